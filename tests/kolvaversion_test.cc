// The Kolva version step of the version query: what a camera's answer shows.
#include <gtest/gtest.h>

#include <string>

#include "app/kolvaversion.h"

namespace {

// An answer that holds depth nested arrays.
std::string nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// Two results are kept apart: parsed says the answer is a JSON document, an object or array at the
// top, and version is filled only by a string under "result". A valid answer without one is parsed
// with an empty version. Of duplicate keys the last counts, so a later empty "result" hides an
// earlier version.
TEST(KolvaVersionTest, ReadsTheVersionUnderResult) {
  struct Case {
    const char *name;
    std::string answer;  // UTF-8, as the camera sends it
    bool parsed;
    const char *version;
  };
  // The parser is lenient inside strings: raw control characters stay, and an unknown escape gives
  // the character after the backslash. Escapes end up as UTF-8, so the pair d83d de00 is one
  // character of four bytes. Elsewhere it is strict: one fault anywhere, such as 1e999 overflowing
  // a double, loses a version that could be read. Nesting passes at 1024 levels and fails at 1025.
  const Case cases[] = {
      // The good cases.
      {"camera's answer", R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":"KV-2.3.1"}})", true, "KV-2.3.1"},
      {"spaces and line ends", " {\r\n \"result\" : { \"version\" : \"KV-2\" }\n}\n ", true, "KV-2"},
      {"escapes", R"({"result":{"version":"KV\u002d2\n\"a\"\\\/\u7248"}})", true, "KV-2\n\"a\"\\/\xe7\x89\x88"},
      {"text beyond ASCII", "{\"result\":{\"version\":\"\xe7\x89\x88\xe6\x9c\xac 2\"}}", true, "\xe7\x89\x88\xe6\x9c\xac 2"},
      {"character beyond the BMP", R"({"result":{"version":"\ud83d\ude00"}})", true, "\xf0\x9f\x98\x80"},
      {"control character unescaped", "{\"result\":{\"version\":\"KV\t2\n\"}}", true, "KV\t2\n"},
      {"unknown escape: the character itself", R"({"result":{"version":"K\x\-"}})", true, "Kx-"},
      {"the last of two versions", R"({"result":{"version":"a","version":"b"}})", true, "b"},
      {"the last of two results", R"({"result":{"version":"a"},"result":{}})", true, ""},
      {"byte order mark", "\xef\xbb\xbf{\"result\":{\"version\":\"KV\"}}", true, "KV"},
      {"nested as deep as allowed", nested(1024), true, ""},
      // No "result", or no string version under it.
      {"no result", R"({"timestamp":1,"seqNum":1,"cmdType":145})", true, ""},
      {"result without version", R"({"result":{"name":"KV"}})", true, ""},
      {"version is a number", R"({"result":{"version":231}})", true, ""},
      {"version is null", R"({"result":{"version":null}})", true, ""},
      {"version is an array", R"({"result":{"version":["KV"]}})", true, ""},
      {"version is an object", R"({"result":{"version":{"app":"KV"}}})", true, ""},
      {"version is true", R"({"result":{"version":true}})", true, ""},
      {"result is no object", R"({"result":"KV-2.3.1"})", true, ""},
      {"version beside result", R"({"version":"KV-2.3.1","result":{}})", true, ""},
      {"top level is an array", R"([{"result":{"version":"KV-2.3.1"}}])", true, ""},
      {"empty object", "{}", true, ""},
      // Not JSON, or not a JSON document.
      {"no JSON", "KV-2.3.1", false, ""},
      {"cut short", R"({"result":{"version":"KV-2.)", false, ""},
      {"empty: the read failed", "", false, ""},
      {"only spaces", "  \n", false, ""},
      {"a number alone", "123", false, ""},
      {"a string alone", R"("KV-2.3.1")", false, ""},
      {"null alone", "null", false, ""},
      {"text after the document", R"({"result":{"version":"KV"}} x)", false, ""},
      {"two documents", R"({"result":{"version":"KV"}}{})", false, ""},
      {"comma before the end", R"({"result":{"version":"KV",}})", false, ""},
      {"single quotes", R"({'result':{'version':'KV'}})", false, ""},
      {"key without quotes", R"({result:{"version":"KV"}})", false, ""},
      {"number too large", R"({"a":1e999,"result":{"version":"KV"}})", false, ""},
      {"nested too deep", nested(1025), false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // fromStdString reads the bytes as UTF-8, so text beyond ASCII reaches the parser as
    // characters.
    const KolvaVersion v = kolvaVersionFromAnswer(QString::fromStdString(c.answer));
    EXPECT_EQ(v.parsed, c.parsed);
    // Checked for failed answers too: a version read before the fault, as in the case with text
    // after the document, must not be passed on.
    EXPECT_EQ(v.version, QString::fromUtf8(c.version));
    EXPECT_EQ(v.error.isEmpty(), c.parsed);  // the warning line needs the parser's text
  }
}

}  // namespace
