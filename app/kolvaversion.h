// The version a Kolva camera gives in its answer to the version request (the
// reply body of getKolvaModbusProperty, converted from UTF-8). Pure: no
// window, no camera; the version query shows what it returns.
#pragma once

#include <QString>

struct KolvaVersion {
  // False when the answer is no JSON document; error then holds the parser's
  // text for the warning log, and there is no version to show.
  bool parsed = false;
  QString error;
  // The string under "version" in the object under "result" of the top-level
  // object; empty when either is missing or not of that kind.
  QString version;
};

KolvaVersion kolvaVersionFromAnswer(const QString &answer);
