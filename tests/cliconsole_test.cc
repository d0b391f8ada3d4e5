// camera-cli's progress block on a terminal of a given width: each redraw
// first moves the cursor up over every row the block took, wrapped rows of a
// long line (a long port name, Chinese text two columns a character) counted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/console.h"

namespace {

// Standard error into a file while the object lives.
class CapturedStderr {
 public:
  CapturedStderr() : saved_(dup(2)) {
    std::fflush(stderr);
    std::FILE *file = std::fopen(path_, "wb");
    dup2(fileno(file), 2);
    std::fclose(file);
  }
  ~CapturedStderr() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  const char *path_ = "stderr.txt";
  int saved_;
};

TEST(CliConsole, ARedrawMovesUpOverEveryWrappedRow) {
  const std::string port = "/run/user/1000/camera-ports/station-27ab";  // 40 columns
  ASSERT_EQ(port.size(), 40u);
  struct Row {
    int columns;
    std::string line;
    size_t rows;
  };
  const Row rows[] = {
      {80, port, 1},
      {40, port, 1},                                    // exactly as wide: the newline moves on
      {39, port, 2},
      {13, port, 4},
      {20, "上传上传上传上传上传", 1},                  // ten characters, twenty columns
      {20, "上传上传上传上传上传 ", 2},
      {58, port + " 上传  42%  1.0 MB", 1},             // 58 columns
      {57, port + " 上传  42%  1.0 MB", 2},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.columns) + " columns: " + row.line);
    std::string written;
    {
      CapturedStderr captured;
      cli::Console console(true, [&row] { return row.columns; });
      console.progress("a", row.line);
      console.progress("a", "x");
      written = captured.text();
    }
    const std::string up = "\x1b[" + std::to_string(row.rows) + "A\r\x1b[J";
    EXPECT_EQ(written, row.line + "\n" + up + "x\n");
  }
}

// Two ports' lines and a message above them: the message erases the whole block first.
TEST(CliConsole, AMessageErasesTheWholeBlockFirst) {
  std::string written;
  {
    CapturedStderr captured;
    cli::Console console(true, [] { return 10; });
    console.progress("a", std::string(25, 'a'));  // three rows
    console.progress("b", "b");                  // one more
    console.message("m");
    written = captured.text();
  }
  EXPECT_NE(written.find("\x1b[4A\r\x1b[Jm\n" + std::string(25, 'a') + "\nb\n"), std::string::npos) << written;
}

}  // namespace
