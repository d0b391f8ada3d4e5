/*
 * Keeps records as JSON files in a folder and later moves them into the results store. `put`
 * writes a record's file; `syncSpool` lists the files, reads each back, offers it to the store and
 * removes the file after either good outcome. Because the removal follows the commit, a stop
 * between the two leaves a file that the next sync counts as already stored.
 */
#include "station/spool.h"

#include <algorithm>
#include <filesystem>

#include "camera/md5.h"
#include "camera/picturefile.h"
#include "camera/utf8file.h"
#include "station/recordjson.h"
#include "station/resultsstore.h"

namespace station {

namespace {

namespace fs = std::filesystem;

constexpr const char *kExtension = ".json";

// An id that is a safe file name on every system is the name itself; any
// other id goes by its MD5.
std::string fileNameOf(const std::string &id) {
  // The id "run-7" passes and gives "run-7.json"; "a/b" holds a slash, so its 32-digit MD5 becomes
  // the stem. The same id gives the same name each time, so one record keeps to one path.
  const bool safe = !id.empty() && id.size() <= 100 && id.front() != '.' &&
                    std::all_of(id.begin(), id.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '_' || c == '.';
                    });
  const std::string stem = safe ? id : camera::md5Hex(reinterpret_cast<const uint8_t *>(id.data()), id.size());
  return stem + kExtension;
}

camera::Result<std::string> readFile(const std::string &path) {
  camera::FilePtr file = camera::openUtf8File(path, "rb");
  if (!file) return camera::fail(camera::ResultKind::fileError, "cannot open " + path, {}, camera::lastFileError());
  std::string bytes;
  char buffer[65536];
  // `fread` returns 0 at the end of the file and on an error alike; `ferror` below tells the two
  // apart.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
  if (std::ferror(file.get())) return camera::fail(camera::ResultKind::fileError, "cannot read " + path);
  return bytes;
}

}  // namespace

camera::Result<> Spool::put(const Record &record) const {
  std::error_code error;
  fs::create_directories(fs::u8path(folder_), error);
  if (error)
    return camera::fail(camera::ResultKind::fileError, "cannot make the spool folder " + folder_, {}, error.value());
  const std::string line = recordJsonText(record) + "\n";
  return camera::writePictureFile(camera::picturePath(folder_, fileNameOf(record.id)),
                                  reinterpret_cast<const uint8_t *>(line.data()), line.size());
}

std::vector<std::string> Spool::files() const {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it(fs::u8path(folder_), error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == kExtension && it->is_regular_file(error)) found.push_back(it->path().u8string());
  // Directory iteration has no promised order, so the paths are sorted here.
  std::sort(found.begin(), found.end());
  return found;
}

SyncReport syncSpool(const Spool &spool, ResultsStore &store) {
  SyncReport report;
  const std::vector<std::string> files = spool.files();
  for (const std::string &file : files) {
    // After a store failure the loop goes on only to count. With five files and a failure at the
    // third, `left` ends at 3.
    if (report.failure) {
      ++report.left;
      continue;
    }
    auto bytes = readFile(file);
    // A file that cannot be read and one that cannot be parsed both end up as a failed `record`.
    // Neither sets `report.failure`, so the files after it are still sent.
    auto record = bytes ? recordFromJsonText(*bytes) : camera::Result<Record>(bytes.failure());
    if (!record) {
      report.unreadable.push_back(file + ": " + record.detail());
      ++report.left;
      continue;
    }
    auto written = store.write(*record);
    if (!written) {
      report.failure = written.failure();
      ++report.left;
      continue;
    }
    ++(*written == WriteOutcome::stored ? report.sent : report.alreadyStored);
    camera::removeFile(file);
  }
  return report;
}

}  // namespace station
