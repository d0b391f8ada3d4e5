// The start-up notice of a working folder where no picture could be kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>

#include "app/workingfolder.h"

namespace {

class WorkingFolder : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(start_); }
  const std::filesystem::path start_ = std::filesystem::current_path();
};

TEST_F(WorkingFolder, AWritableFolderIsNotMentionedAndKeepsNoProbe) {
  EXPECT_TRUE(unwritableWorkingFolderNotice().isEmpty());
  EXPECT_TRUE(QDir::current().entryList(QDir::Files | QDir::Hidden).filter(".camera-tool-").isEmpty());
}

// /proc takes no new file even from root, who writes anywhere else.
TEST_F(WorkingFolder, AFolderThatTakesNoFileIsNamed) {
  std::filesystem::current_path("/proc");
  const QString notice = unwritableWorkingFolderNotice();
  EXPECT_TRUE(notice.startsWith("工作目录不可写")) << notice.toStdString();
  EXPECT_TRUE(notice.contains("：/proc\n")) << notice.toStdString();
}

}  // namespace
