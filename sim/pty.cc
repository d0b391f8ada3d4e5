#include "sim/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace sim {

namespace {
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }
}  // namespace

Pty::Pty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("grantpt/unlockpt");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname");
  slavePath_ = name;
  // While this end stays open, the master does not report a hangup each time the tool closes the
  // port.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) fail("open " + slavePath_);
  // Raw from the start: a line discipline in canonical mode would echo the
  // camera's bytes back to it before the tool has opened the port.
  termios tio{};
  tcgetattr(slave_, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave_, TCSANOW, &tio);
  int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

Pty::~Pty() { close(); }

void Pty::close() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  // Marks both as closed, so the destructor can call this again after an explicit close.
  master_ = slave_ = -1;
}

PublishedPort::PublishedPort(const std::string &folder, const std::string &name, const std::string &target) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail("mkdir " + folder);
  struct stat st {};
  // lstat does not follow links, so the folder itself must be a directory of this user; mode 0755
  // passes, 0775 does not.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw std::runtime_error("virtual-port folder " + folder + " is not private to this user");
  path_ = folder + "/" + name;
  retarget(target);
}

PublishedPort::~PublishedPort() { ::unlink(path_.c_str()); }

// The link is made under a hidden name and renamed into place: a listing never
// sees a half-made port, and the port's own name never names a missing device.
void PublishedPort::retarget(const std::string &target) {
  const size_t slash = path_.find_last_of('/');
  const std::string tmp = path_.substr(0, slash + 1) + "." + path_.substr(slash + 1) + ".new";
  ::unlink(tmp.c_str());
  if (::symlink(target.c_str(), tmp.c_str()) != 0) fail("symlink " + tmp);
  if (::rename(tmp.c_str(), path_.c_str()) != 0) fail("rename " + path_);
}

}  // namespace sim
