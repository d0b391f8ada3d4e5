// A pseudo-terminal pair: the simulator plays the camera on the master; the
// tool opens the slave like a serial device. The simulator keeps a descriptor
// of the slave open for the pair's whole life, so the master never sees a
// hang-up when the tool closes and reopens the port.
#pragma once

#include <string>

namespace sim {

class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty &) = delete;
  Pty &operator=(const Pty &) = delete;

  int master() const { return master_; }
  const std::string &slavePath() const { return slavePath_; }
  // Closes both ends: the tool's descriptor of the slave is hung up.
  void close();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// A symbolic link in the virtual-port folder that names the slave, so the
// tool's port list shows the simulator. Removed when destroyed.
class PublishedPort {
 public:
  // Creates the folder (mode 0700) when missing; refuses one that another
  // user owns or others may write.
  PublishedPort(const std::string &folder, const std::string &name, const std::string &target);
  ~PublishedPort();
  PublishedPort(const PublishedPort &) = delete;
  PublishedPort &operator=(const PublishedPort &) = delete;

  const std::string &path() const { return path_; }
  void retarget(const std::string &target);

 private:
  std::string path_;
};

}  // namespace sim
