// Serial numbers for the camera, made on this PC: 16 lower-case hexadecimal
// characters, the middle half of the MD5 digest of a network hardware
// address, the time and a random number.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What the serial number needs of one network interface.
struct NetworkInterfaceInfo {
  bool loopback;
  bool valid;
  QString hardwareAddress;  // as the system reports it, "3C:52:82:0A:1B:7E"
};

// The hardware address of the first interface (in the system's order) that
// is valid, not the loopback and has one; "123456" when none has.
QString serialNumberAddress(const QList<NetworkInterfaceInfo> &interfaces);

// The serial number of an address text, whole seconds since 1970-01-01 UTC
// and a 32-bit random value r, which is scaled into 0 to 999 999 999 as
// (r * 1 000 000 000) >> 32. The three are hashed as one text, without
// separators.
QString serialNumberFrom(const QString &address, qint64 seconds, quint32 random);

// A new serial number from this PC's interfaces, the clock and the
// process-wide random generator.
QString generateSerialNumber();
