// The faults of the disk a picture is written to, made for real: a file-size
// limit the system enforces (writes past it fail, as on a full disk), and a
// folder that cannot be written to. Linux only.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// Writes of this process (and of the programs it starts) fail past bytes of
// a file, with EFBIG instead of the signal: the disk is full at that size.
inline bool limitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Makes folder read-only for this process and its children. A process that
// may mount (root, whom permissions do not stop) gets a mount namespace of its
// own with the folder bound read-only in it; any other gets the folder's
// permissions taken away (given back by restoreFolder). Call it in a child
// process: the namespace is the process's for the rest of its life.
inline bool makeFolderReadOnly(const std::string &folder) {
  const std::string path = std::filesystem::absolute(folder).string();
  if (unshare(CLONE_NEWNS) == 0) {
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  return chmod(path.c_str(), 0555) == 0;
}

inline void restoreFolder(const std::string &folder) { chmod(folder.c_str(), 0755); }

// A disk that is full almost at once: a tmpfs of 8 KB at folder, in a mount
// namespace of this process's own, for as long as the object lives. Only a
// process that may mount (root) gets it, and only when made before the
// process starts threads: the namespace is the one of the calling thread and
// of the threads it starts afterwards. folder() is empty without it.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string &folder) {
    std::filesystem::create_directories(folder);
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k") == 0) {
      mounted = folder;
      current() = this;
    }
  }
  ~SmallDisk() {
    if (mounted.empty()) return;
    current() = nullptr;
    umount2(mounted.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  // The folder of the process's small disk; empty when it has none.
  static std::string folder() { return current() ? current()->mounted : std::string(); }

 private:
  static SmallDisk *&current() {
    static SmallDisk *disk = nullptr;
    return disk;
  }
  std::string mounted;
};

// Runs check in a child process and gives its exit code (-1 when it did not
// exit normally).
inline int inChild(const std::function<int()> &check) {
  const pid_t pid = fork();
  if (pid == 0) _exit(check());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
