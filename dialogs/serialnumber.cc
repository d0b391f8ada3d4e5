/*
 * Builds a serial number in two steps that depend only on their arguments, choosing an address and
 * hashing it with time and random value. generateSerialNumber() alone touches the system, so the
 * same inputs can be replayed through the other two.
 */
#include "dialogs/serialnumber.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkInterface>
#include <QRandomGenerator>

QString serialNumberAddress(const QList<NetworkInterfaceInfo> &interfaces) {
  for (const NetworkInterfaceInfo &nic : interfaces) {
    if (nic.loopback || !nic.valid) continue;
    if (!nic.hardwareAddress.isEmpty()) return nic.hardwareAddress;
  }
  return QStringLiteral("123456");
}

QString serialNumberFrom(const QString &address, qint64 seconds, quint32 random) {
  // Widened to 64 bits first, as the product exceeds 32. A random value of 2147483648, half the
  // range, gives 500000000.
  const quint64 scaled = (quint64(random) * 1000000000ull) >> 32;
  const QString text = address + QString::number(seconds) + QString::number(scaled);
  const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
  // The digest has 32 hexadecimal characters; this keeps those at index 8 to 23.
  return QString::fromLatin1(digest.mid(8, 16));
}

QString generateSerialNumber() {
  QList<NetworkInterfaceInfo> interfaces;
  for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces())
    interfaces.append({nic.flags().testFlag(QNetworkInterface::IsLoopBack), nic.isValid(),
                       nic.hardwareAddress()});
  return serialNumberFrom(serialNumberAddress(interfaces), QDateTime::currentSecsSinceEpoch(),
                          QRandomGenerator::global()->generate());
}
