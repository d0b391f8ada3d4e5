#pragma once
// Text as a database column takes it: valid UTF-8 with no NUL. A camera's
// garbled bytes become U+FFFD (as in the record's JSON), so PostgreSQL, which
// refuses invalid UTF-8, and SQLite keep the same text.
#include <string>

namespace station {

std::string validUtf8(const std::string &text);

}  // namespace station
