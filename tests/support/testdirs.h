// Every test process works in a directory of its own (ctest runs them in
// parallel, and pictures are written into the working directory under fixed
// names), with a private XDG_RUNTIME_DIR (mode 0700) that also keeps the
// simulator's virtual ports apart from any running elsewhere, and a private
// XDG_CONFIG_HOME, so that what the windows remember (QSettings) stays there.
#pragma once

#include <string>

namespace testsupport {

class TestDirs {
 public:
  TestDirs();
  ~TestDirs();
  TestDirs(const TestDirs &) = delete;
  TestDirs &operator=(const TestDirs &) = delete;

  const std::string &root() const { return root_; }
  const std::string &work() const { return work_; }
  const std::string &runtime() const { return runtime_; }

 private:
  std::string root_;
  std::string work_;
  std::string runtime_;
  std::string config_;
};

}  // namespace testsupport
