// The results store on Windows: the SQLite file under a Chinese folder name,
// four ports writing at once, every record read back whole; and the record a
// postgresql:// address cannot take there (no client in this build) spooled.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "station/resultsplace.h"
#include "support/recordsamples.h"
#include "wincase.h"

namespace {

using wincase::result;

// Arg 0: the output folder (UTF-8, relative to the working directory).
TEST(Wine, ResultsStore) {
  constexpr int kPorts = 4, kRecordsEach = 5;
  const station::ResultsPlace place{"", wincase::arg(0)};
  std::atomic<int> stored{0}, other{0};
  std::vector<std::thread> ports;
  for (int p = 0; p < kPorts; ++p)
    ports.emplace_back([&, p] {
      for (int i = 0; i < kRecordsEach; ++i) {
        station::Record r = testsupport::fullRecord();
        r.id = "win-" + std::to_string(p) + "-" + std::to_string(i);
        auto kept = station::keepRecord(r, place);
        ++(kept.ok() && kept->kept == station::Kept::stored ? stored : other);
      }
    });
  for (std::thread &t : ports) t.join();
  result("stored", stored);
  result("other", other);

  auto store = station::openResultsStore(place);
  auto found = store ? (*store)->find({}) : camera::Result<std::vector<station::Record>>(store.failure());
  result("found", found ? static_cast<long long>(found->size()) : -1);
  int whole = 0;
  if (found)
    for (const station::Record &r : *found) whole += r.steps.size() == 4 && r.steps[1].measurements.size() == 3;
  result("whole", whole);

  station::Record line = testsupport::fullRecord();
  line.id = "win-line";
  auto kept = station::keepRecord(line, station::ResultsPlace{"postgresql:///results", wincase::arg(0)});
  result("lineKept", kept.ok() && kept->kept == station::Kept::spooled ? "spooled" : "other");
}

}  // namespace
