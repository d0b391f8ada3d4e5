// A picture's creation time as the operator reads it. The camera counts
// seconds since 1970-01-01 UTC; the lists show the local date and time of
// that instant in the longest form their cell has room for, and the exact
// instant with the camera's number where there is room (the cell's tooltip).
// A number the camera cannot have meant as a time — 0 or anything else
// before 2000 (a clock never set), or from 2100 on (an erased or garbled
// field, 0xFFFFFFFF) — is shown as the number, so that no invented date
// hides it.
#pragma once

#include <QString>
#include <cstdint>

class QFontMetrics;

// Whether seconds is shown as a date and time: from 2000-01-01 00:00:00 UTC
// up to, not including, 2100-01-01 00:00:00 UTC.
bool isCreationTime(uint32_t seconds);

// The longest of "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "MM-dd HH:mm" and
// "HH:mm" (local time) that is at most width pixels wide in metrics; the
// shortest when none is. The number in decimal when it is no creation time.
QString creationTimeText(uint32_t seconds, const QFontMetrics &metrics, int width);

// The full local date and time and the number: "2023-11-14 22:13:20
// (1700000000)"; the number alone when it is no creation time.
QString creationTimeDetail(uint32_t seconds);
