#include "bench/clibench.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/simprocess.h"
#include "camera/cameramodel.h"
#include "station/recordjson.h"
#include "station/resultsplace.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaud = 460800;
constexpr size_t kMany = 8;
// The eight may take this much longer than the one, and the program may use
// this share of one core per camera.
constexpr double kManyOverOne = 1.15;
constexpr double kCpuPerCamera = 0.05;
// The results database may add this share to a production-test run.
constexpr double kDatabaseShare = 0.01;
const int kLatencies[] = {0, 16};

struct Upload {
  std::string name;
  sim::Model model;
  const char *modelName;         // camera-cli's -m
  const char *kind;              // camera-cli's upload KIND
  SimProcess::Store store;
};

const Upload kUploads[] = {
    {"firmware upload", sim::Model::pell, "pell", "firmware", SimProcess::Store::firmware},
    {"V1 update", sim::Model::dongxiaoDynamic, "dx-dt", "app", SimProcess::Store::appV1},
};

struct ProgramRun {
  double wall = 0;
  double cpu = 0;  // user and system time of the program
  int exitCode = -1;
};

// Runs camera-cli with its progress on a pseudo-terminal of its own, as on a
// station's console (one updating line per port), and its JSON lines into a file.
ProgramRun runProgram(const std::vector<std::string> &args, const std::string &jsonFile) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
  const std::string slave = ::ptsname(master);
  std::vector<char *> argv{const_cast<char *>(CAMERA_CLI_PATH)};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(slave.c_str(), O_WRONLY | O_NOCTTY);
    const int out = ::open(jsonFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || out < 0) ::_exit(127);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(master);
    ::execv(CAMERA_CLI_PATH, argv.data());
    ::_exit(127);
  }
  // The terminal is read and thrown away, as a console would show it.
  std::thread drain([master] {
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
  });
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ProgramRun run;
  run.wall = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::close(master);  // ends the drain's read
  drain.join();
  return run;
}

struct Result {
  ProgramRun run;
  bool exact = true;  // every camera holds the exact file, and every line says ok
};

Result uploadTo(size_t cameras, const Upload &u, int latency, const fs::path &work, const std::string &file,
                const Bytes &contents) {
  sim::CameraSim::Options o;
  o.model = u.model;
  // At the address camera-cli takes for the model when none is given.
  o.address = camera::cameraModelFor(int(u.model)).proposedAddress;
  o.baud = kBaud;
  o.latencyMs = latency;
  o.rebootSilenceMs = 100;
  o.restartSilenceMs = 100;
  // The V1 camera answers at once: its own thinking time is not the tool's.
  const auto answersAtOnce = [](sim::CameraState &s) { s.uploads.v1ReplyDelayMs = 0; };
  std::vector<std::unique_ptr<SimProcess>> sims;
  for (size_t i = 0; i < cameras; ++i) sims.push_back(std::make_unique<SimProcess>(o, answersAtOnce));

  std::vector<std::string> args{"-m", u.modelName, "--trace", (work / "cli-trace.txt").string(), "--json"};
  for (const auto &s : sims) {
    args.push_back("-p");
    args.push_back(s->portPath());
  }
  args.insert(args.end(), {"upload", u.kind, file});
  if (u.store == SimProcess::Store::appV1) args.insert(args.end(), {"--name", "bench.bin"});
  const std::string jsonFile = (work / "cli.json").string();
  Result result;
  result.run = runProgram(args, jsonFile);

  const std::string expected = sizeAndDigest(contents);
  for (const auto &s : sims) result.exact = result.exact && s->held(u.store) == expected;
  std::ifstream json(jsonFile);
  size_t good = 0;
  for (std::string line; std::getline(json, line);) good += line.find("\"ok\":true") != std::string::npos;
  result.exact = result.exact && result.run.exitCode == 0 && good == cameras;
  return result;
}

struct PlanRun {
  ProgramRun run;
  std::vector<station::Record> records;  // one per camera, as --json gave them
  bool passed = true;                    // every camera passed, and every record reads back
};

// camera-cli test --plan on the sample plan, with its records and results
// database in a folder of this run's own.
PlanRun testOn(size_t cameras, const fs::path &work) {
  const sim::Model model = sim::Model::pell;
  sim::CameraSim::Options o;
  o.model = model;
  o.address = camera::cameraModelFor(int(model)).proposedAddress;
  o.baud = kBaud;
  std::vector<std::unique_ptr<SimProcess>> sims;
  for (size_t i = 0; i < cameras; ++i) sims.push_back(std::make_unique<SimProcess>(o, [](sim::CameraState &) {}));

  const fs::path output = work / ("plan-" + std::to_string(cameras));
  fs::remove_all(output);
  std::vector<std::string> args{"-m", "pell", "-o", output.string(), "--json"};
  for (const auto &s : sims) {
    args.push_back("-p");
    args.push_back(s->portPath());
  }
  args.insert(args.end(), {"test", "--plan", CAMERA_SAMPLE_PLAN});
  const std::string jsonFile = (work / "plan.json").string();
  PlanRun result;
  result.run = runProgram(args, jsonFile);
  std::ifstream json(jsonFile);
  for (std::string line; std::getline(json, line);) {
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_object() || !parsed.value("ok", false)) {
      result.passed = false;
      continue;
    }
    camera::Result<station::Record> record = station::recordFromJson(parsed.value("result", nlohmann::json()));
    if (!record) {
      result.passed = false;
      continue;
    }
    result.records.push_back(std::move(*record));
  }
  result.passed = result.passed && result.run.exitCode == 0 && result.records.size() == cameras;
  return result;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

}  // namespace

bool cliCases(const fs::path &work, bool quick) {
  const size_t size = quick ? 200000 : 2000000;
  Bytes contents(size);
  std::mt19937 random(4);
  for (uint8_t &b : contents) b = static_cast<uint8_t>(random());
  const std::string file = (work / "cli-upload.bin").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(contents.data()),
                                              std::streamsize(contents.size()));
  // The wait for the camera to come back asks every 100 ms here, not every
  // few seconds: the time measured is the upload's.
  ::setenv("CAMERA_CLI_RESTART_INTERVAL_MS", "100", 1);

  std::printf("\ncamera-cli: a %zu KB upload at %u baud to one camera and to %zu at once (the program as a\n"
              "process, progress on a terminal, --trace and --json on; the cameras in processes of their own).\n"
              "CPU: the program's user and system time over its wall time, per camera.\n\n",
              size / 1000, kBaud, kMany);
  std::printf("| case | latency | one s | %zu s | %zu / one | CPU per camera, one / %zu | exact file | target | verdict |\n",
              kMany, kMany, kMany);
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  bool allMet = true;
  for (const Upload &u : kUploads) {
    for (int latency : kLatencies) {
      if (quick && latency != 0) continue;
      std::fprintf(stderr, "  camera-cli %s, latency %d ms: one camera, then %zu\n", u.name.c_str(), latency, kMany);
      const Result one = uploadTo(1, u, latency, work, file, contents);
      const Result many = uploadTo(kMany, u, latency, work, file, contents);
      const double ratio = many.run.wall / one.run.wall;
      const double cpuOne = one.run.cpu / one.run.wall;
      const double cpuMany = many.run.cpu / many.run.wall / double(kMany);
      const bool exact = one.exact && many.exact;
      const bool met = exact && ratio <= kManyOverOne && cpuOne <= kCpuPerCamera && cpuMany <= kCpuPerCamera;
      allMet = allMet && met;
      std::printf("| %s | %d ms | %s | %s | %.3f | %.2f %% / %.2f %% | %s | <= %.2f, CPU <= %.0f %% | %s |\n",
                  u.name.c_str(), latency, seconds(one.run.wall).c_str(), seconds(many.run.wall).c_str(), ratio,
                  cpuOne * 100, cpuMany * 100, exact ? "yes" : "**no**", kManyOverOne, kCpuPerCamera * 100,
                  met ? "met" : "**missed**");
      std::fflush(stdout);
    }
  }
  return allMet;
}

bool planCases(const fs::path &work) {
  std::fprintf(stderr, "  camera-cli test --plan: one camera, then %zu\n", kMany);
  const PlanRun one = testOn(1, work);
  const PlanRun many = testOn(kMany, work);
  const double ratio = many.run.wall / one.run.wall;

  // What the database adds: each record of the eight kept again, apart from
  // the run, into a results file of its own, set against one camera's run.
  // The median of the eight is what a run pays; the first one, creating the
  // file and its schema, is shown beside it (a station pays that once).
  const station::ResultsPlace place{"", (work / "plan-database").string()};
  fs::remove_all(place.outputFolder);
  fs::create_directories(place.outputFolder);
  std::vector<double> keeping;
  bool stored = !many.records.empty();
  for (const station::Record &record : many.records) {
    const auto start = Clock::now();
    const camera::Result<station::KeptRecord> kept = station::keepRecord(record, place);
    keeping.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    stored = stored && kept && kept->kept == station::Kept::stored;
  }
  const double first = keeping.empty() ? 0 : keeping.front();
  std::sort(keeping.begin(), keeping.end());
  const double perRecord = keeping.empty() ? 0 : keeping[keeping.size() / 2];
  const double share = perRecord / one.run.wall;

  std::printf("\ncamera-cli test --plan on the sample plan (%s) at %u baud, on one camera and on %zu at once\n"
              "(the program as a process; records, pictures and the SQLite results file in its output folder).\n"
              "Database: the eight records kept once more into a fresh results file, the median time per\n"
              "record over one camera's run; the first record, creating the file, beside it.\n\n",
              "station/plans/sample.toml", kBaud, kMany);
  std::printf("| case | one s | %zu s | %zu / one | database ms per record, median / first | database share | all passed | target | verdict |\n",
              kMany, kMany);
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  const bool passed = one.passed && many.passed && stored;
  const bool met = passed && ratio <= kManyOverOne && share < kDatabaseShare;
  std::printf("| production test | %s | %s | %.3f | %.1f / %.1f | %.3f %% | %s | <= %.2f, database < %.0f %% | %s |\n",
              seconds(one.run.wall).c_str(), seconds(many.run.wall).c_str(), ratio, perRecord * 1000, first * 1000,
              share * 100,
              passed ? "yes" : "**no**", kManyOverOne, kDatabaseShare * 100, met ? "met" : "**missed**");
  std::fflush(stdout);
  return met;
}

}  // namespace bench
