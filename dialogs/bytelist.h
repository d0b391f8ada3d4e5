// Byte values for debug lines: qDebug() << byteList(bytes) shows them as
// numbers, QList(30, 60).
#pragma once

#include <QList>
#include <cstdint>
#include <vector>

inline QList<int> byteList(const std::vector<uint8_t> &bytes) { return QList<int>(bytes.begin(), bytes.end()); }
