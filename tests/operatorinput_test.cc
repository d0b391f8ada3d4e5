// The operator-input checks: byte entries, the model name, upload files, the
// serial number and the upload estimate, each as a table.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "camera/operatorinput.h"

namespace {

// One row of the byte-entry table. Both outcomes compare refusal, so an accepted row has to carry
// an empty text and a refused one the exact message. The marker -1 cannot collide with a parsed
// value, since those run from 0 to 255.
struct ByteRow {
  const char *text;
  bool hex;
  int value;  // -1: refused
  const char *refusal;
};

TEST(OperatorInput, ByteEntriesAcceptOnlyWholeNumbersUpTo255) {
  // The rows also pin which refusal wins. "300" has three digits and is out of range, while
  // "00000", whose value is 0, is refused for its length. With hex allowed, "0x1F" still fits and
  // "0x100" is already too long.
  const ByteRow rows[] = {
      {"0", false, 0, ""},
      {"255", false, 255, ""},
      {"007", false, 7, ""},
      {"0x1F", true, 0x1F, ""},
      {"0XfF", true, 255, ""},
      {"0x0", true, 0, ""},
      {"", false, -1, "不能为空，请输入 0–255 的整数"},
      {"", true, -1, "不能为空，请输入 0–255 的整数"},
      {"abc", false, -1, "请输入 0–255 的整数"},
      {"-1", false, -1, "不能为负数，请输入 0–255 的整数"},
      {"256", false, -1, "超出范围，请输入 0–255 的整数"},
      {"300", false, -1, "超出范围，请输入 0–255 的整数"},
      {"0x100", true, -1, "过长，请输入 0–255 的整数"},
      {"00000", false, -1, "过长，请输入 0–255 的整数"},
      {"99999999999999999999", false, -1, "过长，请输入 0–255 的整数"},
      {"0x1F", false, -1, "请输入 0–255 的整数"},  // hex only where addresses are typed
      {"0x", true, -1, "请输入 0–255 的整数"},
      {"0xg", true, -1, "请输入 0–255 的整数"},
      {" 1", false, -1, "请输入 0–255 的整数"},
      {"1 ", false, -1, "请输入 0–255 的整数"},
      {"+1", false, -1, "请输入 0–255 的整数"},
      {"1.5", false, -1, "请输入 0–255 的整数"},
  };
  for (const ByteRow &row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\" hex " + std::to_string(row.hex));
    const camera::ByteEntry entry = camera::parseByteEntry(row.text, row.hex);
    if (row.value < 0) {
      EXPECT_FALSE(entry.value);
    } else {
      // This stops the test when the entry is empty, because dereferencing an empty optional on
      // the next line would be undefined.
      ASSERT_TRUE(entry.value);
      EXPECT_EQ(*entry.value, row.value);
    }
    EXPECT_EQ(entry.refusal, row.refusal);
  }
}

TEST(OperatorInput, HexAddressesAreOneOrTwoHexadecimalDigits) {
  // The field is hexadecimal already, so "0x1" is refused here although the same kind of prefix is
  // accepted by parseByteEntry with hex set.
  const std::pair<const char *, int> rows[] = {{"0", 0},    {"1f", 0x1F},  {"EE", 0xEE}, {"ff", 0xFF},  {"", -1},
                                               {"1FF", -1}, {"1FFz", -1}, {"g", -1},    {"0x1", -1}, {" 1", -1}};
  for (const auto &[text, value] : rows) {
    const camera::ByteEntry entry = camera::parseHexAddress(text);
    if (value < 0) {
      EXPECT_FALSE(entry.value) << text;
      EXPECT_EQ(entry.refusal, camera::text(camera::TextId::hexAddressRule)) << text;
    } else {
      // Comparing whole optionals lets an empty entry fail the check without being dereferenced.
      EXPECT_EQ(entry.value, std::optional<uint8_t>(uint8_t(value))) << text;
      EXPECT_TRUE(entry.refusal.empty()) << text;
    }
  }
}

TEST(OperatorInput, ModelNamesFollowTheRule) {
  // The names are std::string so that the row with an embedded NUL keeps its six characters; as a
  // C string it would end at "mod". 64 characters pass and 65 do not, and one dot is fine where
  // two in a row are refused.
  const std::pair<std::string, bool> rows[] = {
      {"model_v1", true},
      {"shelf-det.v5", true},
      {"A", true},
      {std::string(64, 'm'), true},
      {"", false},
      {std::string(65, 'm'), false},
      {"x/../中文 v2", false},
      {"a/b", false},
      {"a\\b", false},
      {"..", false},
      {"a..b", false},
      {"model v1", false},
      {"model\tv1", false},
      {std::string("mod\0el", 6), false},
      {"模型", false},
      {"model:1", false},
  };
  for (const auto &[name, good] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(camera::modelNameRefusal(name), good ? "" : camera::text(camera::TextId::modelNameRule));
  }
}

TEST(OperatorInput, SerialNumbers) {
  const std::pair<std::string, bool> rows[] = {
      {"5be0c13a9d27f468", true}, {"A", true},         {std::string(64, '7'), true}, {"", false},
      {std::string(65, '7'), false}, {"sn 1", false}, {std::string("a\0b", 3), false}, {"序列号", false},
  };
  for (const auto &[sn, good] : rows) {
    SCOPED_TRACE(sn);
    EXPECT_EQ(camera::serialNumberRefusal(sn).empty(), good);
  }
  // The table above checks only whether there is a refusal, so the wording for the empty number is
  // pinned here.
  EXPECT_EQ(camera::serialNumberRefusal(""), "序列号为空");
}

// The name is taken as UTF-8, which the Chinese file names need. The stream closes on return, so
// the bytes are in the file before it is checked.
void writeBytes(const std::string &name, size_t size) {
  std::ofstream out(std::filesystem::u8path(name), std::ios::binary | std::ios::trunc);
  out << std::string(size, 'x');
}

TEST(OperatorInput, UploadFiles) {
  writeBytes("app.bin", 1000);
  writeBytes("空.bin", 0);
  writeBytes("固件.bin", 3);
  // An existing folder from an earlier run is no error here: create_directory then just returns
  // false.
  std::filesystem::create_directory("folder");
  // Sparse: the size without the disk.
  { std::ofstream("big.bin"); }
  std::filesystem::resize_file("big.bin", camera::kMaxUploadSize);
  { std::ofstream("justunder.bin"); }
  std::filesystem::resize_file("justunder.bin", camera::kMaxUploadSize - 1);

  // A file that is too large still reports its size, while the other refused rows report 0. The
  // limit itself is refused and one byte less is accepted.
  const struct {
    const char *path;
    const char *refusal;
    uint64_t size;
  } rows[] = {
      {"app.bin", "", 1000},
      {"固件.bin", "", 3},
      {"justunder.bin", "", camera::kMaxUploadSize - 1},
      {"空.bin", "文件为空", 0},
      {"folder", "无法读取", 0},
      {"big.bin", "文件过大", camera::kMaxUploadSize},
      {"missing.bin", "文件不存在", 0},
      {"", "文件不存在", 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.path);
    const camera::UploadFileCheck check = camera::checkUploadFile(row.path);
    EXPECT_EQ(check.refusal, row.refusal);
    EXPECT_EQ(check.size, row.size);
  }
}

// Root reads any file: the unreadable case then runs in a child as nobody.
TEST(OperatorInput, UnreadableUploadFile) {
  writeBytes("secret.bin", 10);
  chmod("secret.bin", 0);
  const std::string path = std::filesystem::absolute("secret.bin").string();
  if (geteuid() != 0) {
    EXPECT_EQ(camera::checkUploadFile(path).refusal, "无法读取");
    return;
  }
  const passwd *nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "running as root and there is no user nobody";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after setuid has given up root the process may no longer
    // change its group.
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
    // The child is a copy of the test program, so it leaves by _exit, without running exit
    // handlers or the remaining tests. Its status carries the result: 0 for the expected refusal,
    // 1 for another one, 2 when the user could not be changed.
    _exit(camera::checkUploadFile(path).refusal == "无法读取" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(OperatorInput, UploadEstimates) {
  // 2 MB raw at 460800 baud: 45.5 s of line time, 2 s query wait, 4096 chunk pauses.
  const double raw = camera::estimatedUploadSeconds(2u << 20, 460800, camera::UploadLine::raw);
  // Each byte costs ten bit times, so 2097152 bytes take about 45.51 s. With 2 s of waiting and
  // 4096 pauses of 1 ms the sum is about 51.61 s.
  EXPECT_NEAR(raw, 2.0 + 2097152 * 10.0 / 460800 + 4.096, 0.01);
  // The V1 update carries 33 bytes more for each 1024-byte chunk.
  const double v1 = camera::estimatedUploadSeconds(1024 * 100, 115200, camera::UploadLine::v1);
  // 102400 bytes make 100 chunks, so 105700 bytes go over the line in about 9.18 s, plus 1 s.
  EXPECT_NEAR(v1, 1.0 + (102400 + 100 * 33) * 10.0 / 115200, 0.01);
  // The 1.5 GB at 115200 baud: over a day and a half.
  EXPECT_GT(camera::estimatedUploadSeconds(1500000000ull, 115200, camera::UploadLine::raw), 36 * 3600.0);

  // Rounding comes before the choice of unit: 59.5 s becomes a minute, not 60 seconds. 170 s is
  // 2.83 minutes and shows as 3, and 0.2 s is raised to 1 second.
  const std::pair<double, const char *> texts[] = {
      {0.2, "约 1 秒"},        {20, "约 20 秒"},         {59.5, "约 1 分钟"},         {170, "约 3 分钟"},
      {3600, "约 1 小时"},     {7500, "约 2 小时 5 分钟"},
  };
  for (const auto &[seconds, text] : texts) EXPECT_EQ(camera::durationText(seconds), text) << seconds;
}

}  // namespace
