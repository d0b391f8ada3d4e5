// The plan file: every bad plan refused with the line it is wrong on, before
// any port opens; a good plan read whole; the limits its steps judge by.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "station/limits.h"
#include "station/plan.h"
#include "station/sha256.h"

namespace {

namespace fs = std::filesystem;

// Leaves plans/fw.bin on disk below the working directory, so that plans naming "fw.bin" find a
// real file. Repeated calls are harmless: an existing folder is no error, and the file is written
// over. The stream is a temporary, so the file is closed before the folder is returned.
std::string folderWithFirmware() {
  const fs::path folder = fs::current_path() / "plans";
  fs::create_directories(folder);
  std::ofstream(folder / "fw.bin") << "firmware";
  return folder.string();
}

// The plan text is handed over directly and plan.toml itself is never written. Its path still
// matters: error messages name it, and the file names in a plan are taken relative to its folder.
station::PlanRead parse(const std::string &text) {
  return station::parsePlan(text, folderWithFirmware() + "/plan.toml");
}

// One refused plan: a label, the text, the line the error must name (counted from 1) and a
// fragment its message must hold.
struct BadPlan {
  const char *what;
  const char *text;
  int line;
  const char *says;
};

class BadPlans : public testing::TestWithParam<BadPlan> {};

// The plan must be absent as well as the error present. ASSERT stops the case there, since a plan
// that was accepted leaves no error worth comparing.
TEST_P(BadPlans, RefusedNamingTheLine) {
  const BadPlan &c = GetParam();
  const station::PlanRead read = parse(c.text);
  ASSERT_FALSE(read.plan) << c.what;
  EXPECT_NE(read.error.find("plan.toml:" + std::to_string(c.line) + ": "), std::string::npos) << read.error;
  EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPlans,
    testing::Values(
        BadPlan{"not TOML", "name = \"a\"\n\n[[step]\nkind = \"heartbeat\"\n", 3, ""},
        BadPlan{"no name", "model = \"pell\"\n[[step]]\nkind = \"heartbeat\"\n", 1, "name"},
        BadPlan{"no steps", "name = \"a\"\n", 1, "没有步骤"},
        BadPlan{"unknown top key", "name = \"a\"\nmodle = \"pell\"\n[[step]]\nkind = \"heartbeat\"\n", 2, "modle"},
        BadPlan{"unknown model", "name = \"a\"\nmodel = \"nikon\"\n[[step]]\nkind = \"heartbeat\"\n", 2, "型号"},
        BadPlan{"unknown step", "name = \"a\"\n[[step]]\nkind = \"heartbeat\"\n\n[[step]]\nkind = \"hartbeat\"\n", 6,
                "未知的步骤 \"hartbeat\""},
        BadPlan{"step without kind", "name = \"a\"\n[[step]]\nname = \"x\"\n", 2, "kind"},
        BadPlan{"unknown key of a step", "name = \"a\"\n[[step]]\nkind = \"picture\"\nbrightnes = [1, 2]\n", 4,
                "brightnes"},
        BadPlan{"low above high", "name = \"a\"\n[[step]]\nkind = \"picture\"\n\nbrightness = [200, 40]\n", 5,
                "下限大于上限"},
        BadPlan{"brightness past 255", "name = \"a\"\n[[step]]\nkind = \"picture\"\nbrightness = [40, 300]\n", 4,
                "0–255"},
        BadPlan{"limit of text", "name = \"a\"\n[[step]]\nkind = \"picture\"\ncontrast = \"high\"\n", 4, "contrast"},
        BadPlan{"bad pattern", "name = \"a\"\n[[step]]\nkind = \"serial-number\"\npattern = \"~ ^SN[0-9\"\n", 4,
                "模式"},
        BadPlan{"version floor without a number", "name = \"a\"\n[[step]]\nkind = \"versions\"\napp = \">= v\"\n", 4,
                "没有数字"},
        BadPlan{"versions without a rule", "name = \"a\"\n[[step]]\nkind = \"versions\"\n", 3, "至少"},
        BadPlan{"unknown property", "name = \"a\"\n[[step]]\nkind = \"property\"\nproperty = \"heat\"\nvalue = 1\n", 4,
                "未知的属性"},
        BadPlan{"property byte out of range", "name = \"a\"\n[[step]]\nkind = \"property\"\nid = 15\nset = [300]\n", 5,
                "0–255"},
        BadPlan{"property without a check", "name = \"a\"\n[[step]]\nkind = \"property\"\nid = 15\n", 3, "value"},
        BadPlan{"missing file", "name = \"a\"\n[[step]]\nkind = \"flash\"\nupload = \"firmware\"\nfile = \"gone.bin\"\nversion = \"1\"\n",
                5, "文件不存在"},
        BadPlan{"flash without version", "name = \"a\"\n[[step]]\nkind = \"flash\"\nupload = \"firmware\"\nfile = \"fw.bin\"\n",
                2, "version"},
        BadPlan{"model upload without name",
                "name = \"a\"\n[[step]]\nkind = \"flash\"\nupload = \"model\"\nfile = \"fw.bin\"\nversion = \"v5\"\n", 2,
                "name"},
        BadPlan{"unknown upload", "name = \"a\"\n[[step]]\nkind = \"flash\"\nupload = \"bios\"\n", 4, "upload"},
        BadPlan{"door wait of nothing", "name = \"a\"\n[[step]]\nkind = \"door\"\nwithin = 0\n", 4, "within"},
        BadPlan{"two steps of one name", "name = \"a\"\n[[step]]\nkind = \"heartbeat\"\n[[step]]\nkind = \"heartbeat\"\n",
                4, "重复"},
        BadPlan{"a name that is no file name", "name = \"a\"\n[[step]]\nkind = \"picture\"\nname = \"../x\"\n", 4,
                "步骤名"},
        BadPlan{"stop-on-fail of text", "name = \"a\"\n[[step]]\nkind = \"heartbeat\"\nstop-on-fail = \"yes\"\n", 4,
                "true"},
        BadPlan{"a step Kolva does not speak", "name = \"a\"\nmodel = \"kolva\"\n[[step]]\nkind = \"door\"\n", 4,
                "Kolva"}),
    [](const testing::TestParamInfo<BadPlan> &info) {
      // GoogleTest takes only letters, digits and underscores in a case name, so "low above high"
      // becomes low_above_high. Labels must stay distinct after this replacement, because
      // duplicate names are rejected. The cast is needed as isalnum is undefined for negative char
      // values.
      std::string name = info.param.what;
      for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Covers the forms a value may take: a model alias, rules with and without an operator, a property
// given by name, a range, a single limit and a relative file.
TEST(Plan, AGoodPlanReadsWhole) {
  const std::string text =
      "name = \"出厂检验\"\nmodel = \"dx\"\n"
      "[[step]]\nkind = \"heartbeat\"\nstop-on-fail = true\n"
      "[[step]]\nkind = \"versions\"\napp = \">= 2.6\"\nsystem = \"~ ^SYS_\"\nvt = \"VT_APP_V1.8.3\"\n"
      "[[step]]\nkind = \"property\"\nproperty = \"heater-duty\"\nrange = [30, 60]\n"
      "[[step]]\nkind = \"picture\"\nname = \"front\"\nwidth = 640\nbrightness = [40, 200]\ncontrast = 30\n"
      "[[step]]\nkind = \"flash\"\nupload = \"firmware\"\nfile = \"fw.bin\"\nversion = \"SYS_V2\"\n";
  const station::PlanRead read = parse(text);
  ASSERT_TRUE(read.plan) << read.error;
  const station::Plan &plan = *read.plan;
  EXPECT_EQ(plan.name, "出厂检验");
  EXPECT_EQ(plan.model, 2);
  // The digest is that of the text as written, so even a changed space or comment in a plan gives
  // another one.
  EXPECT_EQ(plan.sha256, station::sha256Hex(text));
  ASSERT_EQ(plan.steps.size(), 5u);
  EXPECT_TRUE(plan.steps[0].stopOnFail);
  EXPECT_EQ(plan.steps[0].line, 3);
  // The plan gives vt without an operator, which reads as an exact match and is shown with "= "
  // ahead of it.
  EXPECT_EQ(plan.steps[1].vt->text(), "= VT_APP_V1.8.3");
  // The name heater-duty resolves to 15, the same id that rows of the table above write as a
  // number.
  EXPECT_EQ(plan.steps[2].propertyId, 0x0F);
  EXPECT_EQ(*plan.steps[2].range.low, 30);
  EXPECT_EQ(plan.steps[3].name, "front");
  // A single number is a lower limit only: contrast = 30 sets low and leaves high open.
  EXPECT_EQ(*plan.steps[3].contrast.low, 30);
  EXPECT_FALSE(plan.steps[3].contrast.high);
  // A key left out stays unset, so it can be told from a limit of zero.
  EXPECT_FALSE(plan.steps[3].height);
  EXPECT_EQ(fs::path(plan.steps[4].file), fs::path(folderWithFirmware()) / "fw.bin");
}

TEST(Plan, AFileThatCannotBeReadIsRefused) {
  const station::PlanRead read = station::readPlanFile("no-such-plan.toml");
  EXPECT_FALSE(read.plan);
  EXPECT_NE(read.error.find("no-such-plan.toml"), std::string::npos);
}

// FIPS 180-4's examples, one of them two blocks long.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(station::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(station::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes spill into a second block because the padding byte and the 8-byte length no
  // longer fit: 56 + 1 + 8 = 65, over the 64 of a block.
  EXPECT_EQ(station::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding falls in a block of its own.
  EXPECT_EQ(station::sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct RuleCase {
  const char *rule;
  const char *value;
  bool holds;
};

class TextRules : public testing::TestWithParam<RuleCase> {};

TEST_P(TextRules, Judge) {
  std::string error;
  // A rule that can't be parsed gives an empty optional and its reason in error, so the assert
  // must come before the rule is used.
  const std::optional<station::TextRule> rule = station::TextRule::parse(GetParam().rule, error);
  ASSERT_TRUE(rule) << error;
  EXPECT_EQ(rule->holds(GetParam().value), GetParam().holds) << GetParam().rule << " on " << GetParam().value;
}

// The floor rules skip the text ahead of the number and ignore a suffix such as _20231102. A
// version with fewer parts ranks lower, so 2.6 fails >= 2.6.1, and a value without digits meets no
// floor. The pattern's escaped dot is what keeps SYS_V10.0 from passing as V1. Cases are named by
// position, so inserting a row renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, TextRules,
    testing::Values(RuleCase{"= SDK_V2.6.14", "SDK_V2.6.14", true}, RuleCase{"SDK_V2.6.14", "SDK_V2.6.1", false},
                    RuleCase{"~ ^SYS_V1\\.", "SYS_V1.4.2_20231102", true}, RuleCase{"~ ^SYS_V1\\.", "SYS_V10.0", false},
                    // Part by part as numbers: 2.10 is after 2.9, not before.
                    RuleCase{">= 2.9", "SDK_V2.10.0", true}, RuleCase{">= 2.10", "SDK_V2.9.9", false},
                    RuleCase{">= 2.6", "SDK_V2.6", true}, RuleCase{">= 2.6.1", "SDK_V2.6", false},
                    RuleCase{">= 1.4.2", "SYS_V1.4.2_20231102", true}, RuleCase{">= 1", "no version", false}),
    [](const testing::TestParamInfo<RuleCase> &info) { return "Case" + std::to_string(info.index); });

TEST(Limits, AMeasurementOutsideItsRangeNamesItsLimit) {
  const station::Measurement dark = station::numberMeasurement("meanBrightness", 12.5, "", {40.0, 200.0});
  EXPECT_FALSE(dark.passed);
  EXPECT_EQ(station::failureText(dark), "meanBrightness 12.5 不满足 40–200");
  // Limits are inclusive and either side may be open: with a low of 30 and no high, 30 passes and
  // 29.9 fails.
  EXPECT_TRUE(station::numberMeasurement("contrast", 30, "", {30.0, std::nullopt}).passed);
  EXPECT_FALSE(station::numberMeasurement("contrast", 29.9, "", {30.0, std::nullopt}).passed);
}

}  // namespace
