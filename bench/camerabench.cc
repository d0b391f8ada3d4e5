// camera-bench: measures the camera layer against the line it runs on. A
// simulated camera, paced at the baud rate and in a process of its own, plays
// the far end; every case prints what it achieved as a share of the line's
// limit (8N1: a byte costs 10 bit times) next to the target it must meet.
//
//   camera-bench [--quick] [PART]
//
//   PART, one of (none: every part, as in the README's tables):
//     --layer      the camera layer's cases: the transfers, the short exchanges
//                  and the peak memory
//     --transfers  the transfer cases alone
//     --memory     the peak-memory case alone
//     --cli        camera-cli's uploads to one camera and to eight, and its
//                  production test on the sample plan
//     --plan       the production test on the sample plan alone
//   --quick        a tenth of the sizes, no added latency, fewer repeats, and
//                  the camera layer's fixed pauses short: the smoke run of
//                  scripts/test, which runs --quick --layer and --quick --cli
//                  side by side
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/clibench.h"
#include "bench/simprocess.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationlimits.h"
#include "camera/trafficlines.h"
#include "serial/trafficqueue.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using bench::SimProcess;
using Clock = std::chrono::steady_clock;

const int kLatencies[] = {0, 1, 16};
constexpr char kQuick[] = "--quick";

double lineSeconds(uint64_t bytes, uint32_t baud) { return double(bytes) * 10.0 / baud; }
double seconds(std::chrono::milliseconds pause) { return std::chrono::duration<double>(pause).count(); }

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Bytes noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

void writeFile(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The camera answers at once: its own thinking time is not the tool's.
void answersAtOnce(sim::CameraState &s) { s.uploads.v1ReplyDelayMs = 0; }

sim::CameraSim::Options lineOptions(sim::Model model, uint32_t baud, int latencyMs) {
  sim::CameraSim::Options o;
  o.model = model;
  o.baud = baud;
  o.latencyMs = latencyMs;
  o.rebootSilenceMs = 100;
  o.restartSilenceMs = 100;
  return o;
}

struct Run {
  double wall = 0;
  double cpu = 0;
  SimProcess::Counts bytes;  // on the line during the operation
  size_t requests = 0;       // the camera took during the operation
  bool ok = false;
};

Run measure(SimProcess &camera, const std::function<bool()> &operation) {
  const size_t requestsBefore = camera.requests();
  const SimProcess::Counts before = camera.counts();
  const double cpu = processCpuSeconds();
  const auto start = Clock::now();
  Run run;
  run.ok = operation();
  run.cpu = processCpuSeconds() - cpu;
  // An operation may return while its last bytes still wait in the line's
  // buffers: it is done when the camera has taken them.
  auto end = Clock::now();
  SimProcess::Counts after = camera.counts();
  for (auto quietSince = end; Clock::now() - quietSince < std::chrono::milliseconds(20);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const SimProcess::Counts now = camera.counts();
    if (now.received != after.received) {
      after = now;
      end = quietSince = Clock::now();
    }
  }
  run.wall = std::chrono::duration<double>(end - start).count();
  run.bytes.received = after.received - before.received;
  run.bytes.sent = after.sent - before.sent;
  run.requests = camera.requests() - requestsBefore;
  return run;
}

bool fileHolds(const std::string &path, uint64_t size) {
  std::error_code ec;
  return fs::file_size(path, ec) == size && !ec;
}

// ---- transfers: throughput as a share of the line rate

// The fixed pauses an operation holds whatever the line does, from the limits
// its camera was made with; they are taken out of the elapsed time before it
// is set against the line time.
struct Pauses {
  double once = 0;             // seconds, in every run
  double beforeEachLater = 0;  // seconds, before each request after the first
  double of(const Run &run) const { return once + beforeEachLater * double(run.requests > 0 ? run.requests - 1 : 0); }
};

struct Transfer {
  std::string name;
  sim::Model model;
  uint32_t baud;
  uint64_t payload;  // bytes whose line time is the measure
  Pauses pauses;
  double target;     // least share of the line rate, without added latency
  SimProcess::Setup setup;
  std::function<bool(CameraSp &)> operation;
};

std::vector<Transfer> transfers(uint32_t pictureSize, uint32_t uploadSize, const std::string &uploadPath,
                                const camera::OperationLimits &limits) {
  const Bytes picture = noise(pictureSize, 1);
  const auto originStore = [picture](sim::CameraState &s) {
    sim::OriginPicture p;
    p.id = 1;
    p.jpeg = picture;
    s.originPictures.push_back(p);
  };
  const auto v1Store = [picture](sim::CameraState &s) {
    sim::V1Picture p;
    p.id = 1;
    p.jpeg = picture;
    s.v1Pictures.push_back(p);
  };
  const auto kolvaStore = [picture](sim::CameraState &s) { s.kolva.fixedPicture = picture; };
  const auto origin = [pictureSize](CameraSp &c) {
    fs::remove("1.jpg");
    c.getOriginTargetPic(1, pictureSize);
    return fileHolds("1.jpg", pictureSize);
  };
  const auto v1 = [pictureSize](CameraSp &c) {
    fs::remove("1.jpg");
    c.getTargetPicV1(1, pictureSize);
    return fileHolds("1.jpg", pictureSize);
  };
  const auto kolva = [pictureSize](CameraSp &c) { return c.getKolvaModbusPic(1) && fileHolds("1.jpg", pictureSize); };
  const std::string size = std::to_string(pictureSize / 1000) + " KB";
  const std::string upload = std::to_string(uploadSize / 1000) + " KB";
  // Each piece after the head is asked for after a pause of the dialect's;
  // a raw upload's camera prepares after it answered the query; the V1 update
  // pauses after the query and before the first package.
  const Pauses kolvaPauses{0, seconds(limits.kolvaPiecePause)};
  const Pauses rawPauses{seconds(limits.uploadPrepare)};
  const Pauses v1Pauses{seconds(limits.v1AfterQuery + limits.v1BeforeFirstChunk)};
  std::vector<Transfer> t = {
      {"origin picture " + size, sim::Model::pell, 115200, pictureSize, {}, 0.95, originStore, origin},
      {"origin picture " + size, sim::Model::pell, 460800, pictureSize, {}, 0.95, originStore, origin},
      {"V1 picture " + size, sim::Model::dongxiaoStatic, 115200, pictureSize, {}, 0.95, v1Store, v1},
      {"V1 picture " + size, sim::Model::dongxiaoStatic, 460800, pictureSize, {}, 0.95, v1Store, v1},
      {"Kolva picture " + size, sim::Model::kolva, 230400, pictureSize, kolvaPauses, 0.85, kolvaStore, kolva},
      {"firmware upload " + upload, sim::Model::pell, 460800, uploadSize, rawPauses, 0.90, nullptr,
       [uploadPath](CameraSp &c) {
         c.setFirewareFilePath(uploadPath);
         return c.firewareUpdate().ok();
       }},
      {"application upload " + upload, sim::Model::pell, 460800, uploadSize, rawPauses, 0.90, nullptr,
       [uploadPath](CameraSp &c) {
         c.setAppFilePath(uploadPath);
         return c.appUpdate().ok();
       }},
      {"model upload " + upload, sim::Model::pell, 460800, uploadSize, rawPauses, 0.90, nullptr,
       [uploadPath](CameraSp &c) {
         c.setModelNameAndPath("bench.model", uploadPath);
         return c.modelUpdate().ok();
       }},
      {"V1 application upload " + upload, sim::Model::dongxiaoDynamic, 460800, uploadSize, v1Pauses, 0.85,
       answersAtOnce, [uploadPath](CameraSp &c) { return c.appUpdateV1("bench.bin", uploadPath).ok(); }},
  };
  return t;
}

// ---- the traffic observer, as the traffic monitor attaches it

// The monitor's tap takes the observer's queue this often and turns the runs
// into lines (monitor/traffictap.h); here a thread of the benchmark's own
// does it, so that its cost counts in the process's CPU time.
constexpr std::chrono::milliseconds kTakeEvery{100};

class ObserverTap {
 public:
  ObserverTap() : consumer_([this] { consume(); }) {}
  ~ObserverTap() { stop(); }
  ObserverTap(const ObserverTap &) = delete;
  ObserverTap &operator=(const ObserverTap &) = delete;

  std::shared_ptr<serial::TrafficObserver> observer() const { return queue_; }
  // Takes what is left, ends the lines and joins the consumer.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (consumer_.joinable()) consumer_.join();
  }
  // Lines built and runs the queue lost because the consumer lagged; valid after stop().
  uint64_t lines() const { return lines_; }
  uint64_t lost() const { return lost_; }

 private:
  void consume() {
    lines_ += builder_.portOpened(serial::trafficClockUs(), "bench").size();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      wake_.wait_for(lock, kTakeEvery, [this] { return stopping_; });
      lock.unlock();
      take();
      lock.lock();
    }
    lines_ += builder_.finish().size();
  }
  void take() {
    serial::TrafficQueue::Batch batch = queue_->take();
    lost_ += batch.lost;
    for (const serial::TrafficQueue::Entry &e : batch.entries)
      lines_ += builder_.add(serial::TrafficRun{e.direction, e.timestampUs, e.bytes.data(), e.bytes.size(), e.operation})
                    .size();
    lines_ += builder_.quiet(serial::trafficClockUs()).size();
  }

  std::shared_ptr<serial::TrafficQueue> queue_ = std::make_shared<serial::TrafficQueue>();
  camera::TrafficLineBuilder builder_;
  uint64_t lines_ = 0;
  uint64_t lost_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread consumer_;  // last: it starts once the rest is built
};

// Runs of each transfer without the observer and with it, interleaved, at
// no added latency, whose medians are compared; and runs of each short
// exchange, whose median is shown. The quick run takes fewer.
struct Repeats {
  int observer;
  int shortExchange;
};
constexpr Repeats kRepeats{3, 9};
constexpr Repeats kQuickRepeats{1, 3};

// A share above the line's own limit was not measured: the operation did not
// move its bytes (a tolerance for the clock's and the pauses' rounding).
constexpr double kMostShare = 1.005;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Share {
  double ratio = 0;
  double cpu = 0;  // CPU time over wall time
};

struct TransferResult {
  Share plain;     // medians without the observer, no added latency
  Share observed;  // medians with it
  std::vector<double> latencyRatios;  // with 1 and 16 ms of latency, without the observer
  uint64_t lost = 0;                  // runs the observer's queue lost
  bool ok = true;
};

TransferResult runTransfer(const Transfer &t, const std::vector<int> &latencies, const Repeats &repeats) {
  TransferResult result;
  const auto once = [&](int latency, bool observed) {
    std::fprintf(stderr, "  %s at %u baud, latency %d ms%s\n", t.name.c_str(), t.baud, latency,
                 observed ? ", observed" : "");
    SimProcess camera(lineOptions(t.model, t.baud, latency), t.setup);
    CameraSp cam(camera.portPath(), t.baud);
    std::unique_ptr<ObserverTap> tap;
    if (observed) {
      tap = std::make_unique<ObserverTap>();
      cam.setTrafficObserver(tap->observer());
    }
    Run run = measure(camera, [&] {
      const bool ok = t.operation(cam);
      if (tap) tap->stop();
      return ok;
    });
    if (tap) {
      std::fprintf(stderr, "    observed: %llu lines, %llu runs lost\n", static_cast<unsigned long long>(tap->lines()),
                   static_cast<unsigned long long>(tap->lost()));
      result.lost += tap->lost();
    }
    result.ok = result.ok && run.ok;
    return Share{lineSeconds(t.payload, t.baud) / std::max(1e-9, run.wall - t.pauses.of(run)), run.cpu / run.wall};
  };
  std::vector<double> ratios[2], cpus[2];
  for (int i = 0; i < repeats.observer; ++i)
    for (bool observed : {false, true}) {
      const Share s = once(0, observed);
      ratios[observed].push_back(s.ratio);
      cpus[observed].push_back(s.cpu);
    }
  result.plain = {median(ratios[0]), median(cpus[0])};
  result.observed = {median(ratios[1]), median(cpus[1])};
  for (int latency : latencies)
    if (latency != 0) result.latencyRatios.push_back(once(latency, false).ratio);
  return result;
}

// ---- short exchanges: done as soon as the reply frame is in

// None of these holds a fixed pause of its own.
struct ShortExchange {
  std::string name;
  std::function<bool(CameraSp &)> operation;
};

std::vector<ShortExchange> shortExchanges() {
  return {
      {"property read (compression rate)", [](CameraSp &c) { const auto value = c.getCommonProperty(0x06, 0x02); return value && value->size() == 1; }},
      {"property write (compression rate)", [](CameraSp &c) { return c.setCommonProperty(0x06, {80}, 0x03).ok(); }},
      {"model information", [](CameraSp &c) { const auto info = c.getModelInfo(); return info && !info->empty(); }},
      {"getAppVersion", [](CameraSp &c) { const auto version = c.getAppVersion(); return version && !version->empty(); }},
      {"origin list of 50 pictures", [](CameraSp &c) { const auto list = c.getOriginPicInfos(); return list && list->size() == 50; }},
  };
}

constexpr uint32_t kShortBaud = 115200;

struct ShortTimes {
  double seconds = 0;  // median
  double line = 0;     // line time of the bytes of one exchange
  bool ok = true;
};

ShortTimes timeShort(const ShortExchange &e, int latency, CameraSp::ReplyCollection mode, int repeats) {
  const auto fiftyPictures = [](sim::CameraState &s) {
    for (uint8_t id = 1; id <= 50; ++id) {
      sim::OriginPicture p;
      p.id = id;
      p.createTime = 1700000000u + id;
      p.jpeg = Bytes(1000, id);
      s.originPictures.push_back(p);
    }
  };
  SimProcess camera(lineOptions(sim::Model::pell, kShortBaud, latency), fiftyPictures);
  CameraSp cam(camera.portPath(), kShortBaud);
  cam.setReplyCollection(mode);
  std::vector<double> times;
  ShortTimes result;
  for (int i = 0; i < repeats; ++i) {
    Run run = measure(camera, [&] { return e.operation(cam); });
    result.ok = result.ok && run.ok;
    times.push_back(run.wall);
    result.line = lineSeconds(run.bytes.received + run.bytes.sent, kShortBaud);
  }
  std::sort(times.begin(), times.end());
  result.seconds = times[times.size() / 2];
  return result;
}

// ---- memory: the tool's peak during an unpaced upload

// What an upload may add to the fixed footprint, whatever the file's size.
constexpr long kUploadMemoryKb = 1024;

// The child's own high-water mark: a fresh process, so nothing of the
// benchmark's earlier cases is in it.
long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int uploadPeakChild(const std::string &port, const std::string &path) {
  CameraSp cam(port, 460800);
  cam.setFirewareFilePath(path);
  const bool ok = cam.firewareUpdate().ok();
  std::printf("%ld %d\n", peakKb(), ok ? 1 : 0);
  return 0;
}

// Peak resident memory in kB of a process of the tool's layers that uploads
// the file, with the quick run's pauses when quick.
long uploadPeak(const std::string &self, const std::string &path, bool quick, bool &ok) {
  SimProcess camera(lineOptions(sim::Model::pell, 0, 0), nullptr);
  int out[2];
  if (::pipe(out) != 0) return -1;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(self.c_str(), self.c_str(), "--upload-peak", camera.portPath().c_str(), path.c_str(),
            quick ? kQuick : static_cast<char *>(nullptr), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  long kb = -1;
  int good = 0;
  ok = std::sscanf(text.c_str(), "%ld %d", &kb, &good) == 2 && good == 1;
  return kb;
}

// ---- the report

std::string shareText(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", share);
  return text;
}

std::string ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds * 1000);
  return text;
}

const char *verdict(bool met) { return met ? "met" : "**missed**"; }

// ---- each transfer in a process of its own

// A transfer's runs in a child process, so that its CPU time holds nothing of
// another transfer's; the child works in a folder of its own (the pictures
// land there) and hands its result back as one line of numbers.
class TransferProcess {
 public:
  // Forks; call it while the calling process has no other thread.
  TransferProcess(const Transfer &t, const std::vector<int> &latencies, const Repeats &repeats,
                  const fs::path &folder) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      bool written = false;
      try {
        fs::create_directories(folder);
        fs::current_path(folder);
        auto log = std::make_shared<std::ofstream>(folder / "camera.log");
        camera::setLogSink([log](const std::string &line) { *log << line << '\n'; });
        const std::string text = encode(runTransfer(t, latencies, repeats));
        camera::setLogSink(nullptr);
        written = ::write(out[1], text.data(), text.size()) == ssize_t(text.size());
      } catch (const std::exception &e) {
        std::fprintf(stderr, "  %s: %s\n", t.name.c_str(), e.what());
      }
      ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    if (pid_ < 0)
      ::close(out[0]);
    else
      out_ = out[0];
  }
  TransferProcess(const TransferProcess &) = delete;
  TransferProcess &operator=(const TransferProcess &) = delete;
  ~TransferProcess() { result(); }

  // Waits for the child; a child that gave no result counts as a failed operation.
  TransferResult result() {
    if (out_ >= 0) {
      std::string text;
      char buf[256];
      ssize_t n;
      while ((n = ::read(out_, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
      ::close(out_);
      out_ = -1;
      int status = 0;
      ::waitpid(pid_, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) decode(text, result_);
    }
    return result_;
  }

 private:
  static std::string encode(const TransferResult &r) {
    std::ostringstream text;
    text.precision(17);
    text << r.ok << ' ' << r.lost << ' ' << r.plain.ratio << ' ' << r.plain.cpu << ' ' << r.observed.ratio << ' '
         << r.observed.cpu;
    for (double ratio : r.latencyRatios) text << ' ' << ratio;
    text << '\n';
    return text.str();
  }
  static void decode(const std::string &text, TransferResult &r) {
    std::istringstream in(text);
    TransferResult got;
    if (!(in >> got.ok >> got.lost >> got.plain.ratio >> got.plain.cpu >> got.observed.ratio >> got.observed.cpu))
      return;
    for (double ratio; in >> ratio;) got.latencyRatios.push_back(ratio);
    r = got;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  TransferResult result_{{}, {}, {}, 0, false};  // failed, until the child tells otherwise
};

std::vector<int> latenciesOf(bool quick) {
  return quick ? std::vector<int>{0} : std::vector<int>(std::begin(kLatencies), std::end(kLatencies));
}

// The transfers; true when each met its target.
bool transferCases(const fs::path &work, bool quick) {
  const uint32_t pictureSize = quick ? 20000 : 200000;
  const uint32_t uploadSize = quick ? 200000 : 2000000;
  const std::vector<int> latencies = latenciesOf(quick);
  const Repeats repeats = quick ? kQuickRepeats : kRepeats;
  const std::string uploadPath = (work / "upload.bin").string();
  writeFile(uploadPath, noise(uploadSize, 2));

  bool allMet = true;
  std::printf("Transfers: achieved share of the line rate (bytes x 10 bit / baud over the elapsed time, the\n"
              "operation's fixed pauses taken out), with 0, 1 and 16 ms of adapter latency per turnaround. The\n"
              "tool asks the driver for low latency when it opens a port (a 1 ms latency timer on FTDI\n"
              "adapters); the 16 ms column is what the adapter's default costs where a driver ignores that.\n"
              "Without added latency each case runs %d times without and %d times with a traffic observer\n"
              "attached (a queue taken every %d ms and decoded into the monitor's lines), interleaved; the\n"
              "medians are shown, and both must meet the target. Each case runs in a process of its own%s.\n\n",
              repeats.observer, repeats.observer, int(kTakeEvery.count()), quick ? ", all at once" : "");
  std::printf("| case | baud | share, 0 ms | observed, 0 ms | share, 1 ms | share, 16 ms | CPU / wall |"
              " observed CPU / wall | target | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  // The quick run starts every transfer at once (each is paced by its own
  // line and takes a few percent of a core); the whole run one after another.
  const std::vector<Transfer> all = transfers(pictureSize, uploadSize, uploadPath, camera::operationLimits());
  std::vector<std::unique_ptr<TransferProcess>> processes(all.size());
  const auto start = [&](size_t i) {
    processes[i] = std::make_unique<TransferProcess>(all[i], latencies, repeats, work / ("transfer-" + std::to_string(i)));
  };
  for (size_t i = 0; quick && i < all.size(); ++i) start(i);
  for (size_t i = 0; i < all.size(); ++i) {
    if (!processes[i]) start(i);
    const Transfer &t = all[i];
    const TransferResult r = processes[i]->result();
    const auto meets = [&t](const Share &s) { return s.ratio >= t.target && s.ratio <= kMostShare && s.cpu <= 0.05; };
    const bool met = r.ok && meets(r.plain) && meets(r.observed);
    allMet = allMet && met;
    std::printf("| %s | %u | %s | %s |", t.name.c_str(), t.baud, shareText(r.plain.ratio).c_str(),
                shareText(r.observed.ratio).c_str());
    for (size_t i = 0; i < 2; ++i)
      std::printf(" %s |", i < r.latencyRatios.size() ? shareText(r.latencyRatios[i]).c_str() : "-");
    std::printf(" %.1f %% | %.1f %% | >= %.2f, CPU <= 5 %% | %s%s", r.plain.cpu * 100, r.observed.cpu * 100, t.target,
                verdict(met), !r.ok                                                         ? " (the operation failed)"
                              : std::max(r.plain.ratio, r.observed.ratio) > kMostShare ? " (not measured)"
                                                                                        : "");
    if (r.lost) std::printf(" (the observer lost %llu runs)", static_cast<unsigned long long>(r.lost));
    std::printf(" |\n");
    std::fflush(stdout);
  }
  return allMet;
}

// The short exchanges; true when each met its target.
bool exchangeCases(bool quick) {
  const std::vector<int> latencies = latenciesOf(quick);
  const Repeats repeats = quick ? kQuickRepeats : kRepeats;
  bool allMet = true;
  std::printf("\nShort exchanges at %u baud: median of %d, against the line time of their bytes. Frame-aware\n"
              "is the tool's reply collection; plain reads up to the read size on every attempt and so waits\n"
              "out the read timeout.\n\n",
              kShortBaud, repeats.shortExchange);
  std::printf("| case | line time ms | frame-aware ms, 0 / 1 / 16 ms latency | plain ms | plain / frame-aware |"
              " target | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  for (const ShortExchange &e : shortExchanges()) {
    std::fprintf(stderr, "  %s\n", e.name.c_str());
    std::vector<ShortTimes> aware;
    for (int latency : latencies)
      aware.push_back(timeShort(e, latency, CameraSp::ReplyCollection::frameAware, repeats.shortExchange));
    ShortTimes plain = timeShort(e, 0, CameraSp::ReplyCollection::plain, repeats.shortExchange);
    const bool ok = plain.ok && std::all_of(aware.begin(), aware.end(), [](const ShortTimes &s) { return s.ok; });
    const double bound = 0.005 + aware[0].line;
    // Sooner than the line time of its bytes, or no bytes: not measured.
    const bool measured = aware[0].line > 0 && aware[0].seconds >= aware[0].line;
    const bool met = ok && measured && aware[0].seconds <= bound;
    allMet = allMet && met;
    std::string awareText;
    for (size_t i = 0; i < aware.size(); ++i) awareText += (i ? " / " : "") + ms(aware[i].seconds);
    std::printf("| %s | %s | %s | %s | %.1f | <= %s ms | %s%s |\n", e.name.c_str(), ms(aware[0].line).c_str(),
                awareText.c_str(), ms(plain.seconds).c_str(), plain.seconds / aware[0].seconds, ms(bound).c_str(),
                verdict(met), !ok ? " (the operation failed)" : !measured ? " (not measured)" : "");
    std::fflush(stdout);
  }
  return allMet;
}

// The peak of an upload against the fixed footprint (an empty file): the file
// is read as it is sent, so a file of any size adds no more than a megabyte.
bool memoryCase(const std::string &self, const fs::path &work, bool quick) {
  std::fprintf(stderr, "  peak memory of an unpaced upload\n");
  const uint32_t bigSize = quick ? 8u << 20 : 64u << 20;
  const std::string emptyPath = (work / "empty.bin").string();
  const std::string bigPath = (work / "big.bin").string();
  writeFile(emptyPath, {});
  writeFile(bigPath, noise(bigSize, 3));
  bool emptyOk = false, bigOk = false;
  const long fixedKb = uploadPeak(self, emptyPath, quick, emptyOk);
  const long bigKb = uploadPeak(self, bigPath, quick, bigOk);
  const long allowedKb = fixedKb + kUploadMemoryKb;
  const bool met = emptyOk && bigOk && fixedKb > 0 && bigKb <= allowedKb;
  std::printf("\nPeak resident memory of the tool's layers during an unpaced firmware upload (the camera's\n"
              "process not counted):\n\n");
  std::printf("| file | peak kB | target | verdict |\n|---|---|---|---|\n");
  std::printf("| empty | %ld | the fixed footprint | %s |\n", fixedKb, emptyOk ? "measured" : "**upload failed**");
  std::printf("| %u MB | %ld | <= %ld kB (footprint + 1 MB) | %s%s |\n", bigSize >> 20, bigKb, allowedKb, verdict(met),
              bigOk ? "" : " (the upload failed)");
  std::fflush(stdout);
  return met;
}

// The parts of the run.
struct Parts {
  bool transfers = false, exchanges = false, memory = false, cliUploads = false, plan = false;
};

// The part an option names; nothing when it names none.
std::optional<Parts> partNamed(const std::string &option) {
  if (option == "--layer") return Parts{true, true, true, false, false};
  if (option == "--transfers") return Parts{true, false, false, false, false};
  if (option == "--memory") return Parts{false, false, true, false, false};
  if (option == "--cli") return Parts{false, false, false, true, true};
  if (option == "--plan") return Parts{false, false, false, false, true};
  return std::nullopt;
}

// The quick run shortens the camera layer's fixed pauses to the suite's
// (camera/operationlimits.h) for every camera made afterwards; the read
// limits stay the camera's own. The transfers take the pauses out of their
// elapsed time from the same table, so the shares do not change.
void takeQuickPauses() { camera::setOperationLimits(camera::shortPauses()); }

}  // namespace

int main(int argc, char **argv) {
  if ((argc == 4 || (argc == 5 && std::strcmp(argv[4], kQuick) == 0)) && std::strcmp(argv[1], "--upload-peak") == 0) {
    camera::setLogSink([](const std::string &) {});
    if (argc == 5) takeQuickPauses();
    return uploadPeakChild(argv[2], argv[3]);
  }
  bool quick = false;
  std::optional<Parts> chosen;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::optional<Parts> part = partNamed(argv[i]);
    if (std::strcmp(argv[i], kQuick) == 0 && !quick)
      quick = true;
    else if (part && !chosen)
      chosen = part;
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: camera-bench [--quick] [--layer | --transfers | --memory | --cli | --plan]\n");
    return 2;
  }
  const Parts parts = chosen.value_or(Parts{true, true, true, true, true});
  if (quick) takeQuickPauses();
  ::signal(SIGPIPE, SIG_IGN);

  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path work = fs::temp_directory_path() / ("camera-bench." + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::current_path(work);  // the picture files land here
  // The camera layer's diagnostic lines go to a file, as a technician's log would.
  auto log = std::make_shared<std::ofstream>(work / "camera.log");
  camera::setLogSink([log](const std::string &line) { *log << line << '\n'; });

  bool allMet = true;
  if (parts.transfers) allMet = transferCases(work, quick) && allMet;
  if (parts.exchanges) allMet = exchangeCases(quick) && allMet;
  if (parts.memory) allMet = memoryCase(self, work, quick) && allMet;
  if (parts.cliUploads) allMet = bench::cliCases(work, quick) && allMet;
  if (parts.plan) allMet = bench::planCases(work) && allMet;

  log.reset();
  camera::setLogSink(nullptr);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  std::printf("\n%s\n", allMet ? "every target met" : "some targets missed");
  return allMet ? 0 : 1;
}
