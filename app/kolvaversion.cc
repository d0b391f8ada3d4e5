/*
 * Parses the text and reads result.version; a missing or mistyped level turns into an empty object
 * or string, so only a parse error leaves parsed false.
 */
#include "app/kolvaversion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

KolvaVersion kolvaVersionFromAnswer(const QString &answer) {
  KolvaVersion result;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    result.error = error.errorString();
    return result;
  }
  result.parsed = true;
  result.version = document.object().value(QStringLiteral("result")).toObject().value(QStringLiteral("version")).toString();
  return result;
}
