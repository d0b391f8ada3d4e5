/*
 * Builds a fresh tree under /tmp, moves the process and its environment into it, and removes the
 * tree at the end.
 */
#include "support/testdirs.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace testsupport {

TestDirs::TestDirs() {
  // mkdtemp fills in the X's in place, so the array must be writable.
  char tmpl[] = "/tmp/cameratest-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  work_ = root_ + "/work";
  runtime_ = root_ + "/run";
  config_ = root_ + "/config";
  ::mkdir(work_.c_str(), 0700);
  ::mkdir(runtime_.c_str(), 0700);
  ::mkdir(config_.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  if (::chdir(work_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TestDirs::~TestDirs() {
  (void)!::chdir("/");
  // Keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace testsupport
