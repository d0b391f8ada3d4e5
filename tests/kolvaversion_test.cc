// The Kolva version step of the version query: what a camera's answer shows.
#include <gtest/gtest.h>

#include "app/kolvaversion.h"

namespace {

TEST(KolvaVersionTest, ReadsTheVersionUnderResult) {
  struct Case {
    const char *name;
    const char *answer;  // UTF-8, as the camera sends it
    bool parsed;
    const char *version;
  };
  const Case cases[] = {
      {"camera's answer", R"({"timestamp":1,"seqNum":1,"cmdType":145,"result":{"version":"KV-2.3.1"}})", true, "KV-2.3.1"},
      {"no result", R"({"timestamp":1,"seqNum":1,"cmdType":145})", true, ""},
      {"result without version", R"({"result":{"name":"KV"}})", true, ""},
      {"version is a number", R"({"result":{"version":231}})", true, ""},
      {"result is no object", R"({"result":"KV-2.3.1"})", true, ""},
      {"version beside result", R"({"version":"KV-2.3.1","result":{}})", true, ""},
      {"top level is an array", R"([{"result":{"version":"KV-2.3.1"}}])", true, ""},
      {"text beyond ASCII", "{\"result\":{\"version\":\"\xe7\x89\x88\xe6\x9c\xac 2\"}}", true, "\xe7\x89\x88\xe6\x9c\xac 2"},
      {"no JSON", "KV-2.3.1", false, ""},
      {"cut short", R"({"result":{"version":"KV-2.)", false, ""},
      {"empty: the read failed", "", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const KolvaVersion v = kolvaVersionFromAnswer(QString::fromUtf8(c.answer));
    EXPECT_EQ(v.parsed, c.parsed);
    EXPECT_EQ(v.version, QString::fromUtf8(c.version));
    EXPECT_EQ(v.error.isEmpty(), c.parsed);  // the warning line needs the parser's text
  }
}

}  // namespace
