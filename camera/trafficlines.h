// The traffic as lines of text: the decoder's items become one line each, in
// the order the bytes moved, with the time, the direction, the bytes in hex
// and the decoder's reading. Bulk transfers (an upload's raw data, a picture's
// payload, a run of chunks and the camera's short answers between them) become
// one summary line per run, so that megabytes never turn into megabytes of
// text. The tool writes only frames with right checksums and raw upload data,
// so what it wrote that is neither (a frame start that turns up inside a file)
// counts as raw data. Qt-free: the traffic monitor, the session log and the
// command-line trace show the same lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/trafficdecoder.h"
#include "serial/trafficobserver.h"

namespace camera {

enum class LineDirection { sent, received, discarded, note };

struct TrafficLine {
  LineDirection direction = LineDirection::note;
  int64_t sinceOpenUs = 0;  // when its last byte moved, since the port opened
  int64_t wallUs = 0;       // the same moment on the wall clock, since the Unix epoch
  std::string operation;    // as the port was told it; empty when none
  uint64_t length = 0;      // the bytes on the line it stands for
  std::string hex;          // the first kHexShown bytes, "AA 5A ..."
  std::string reading;      // the decoder's reading, or a note's text
  std::string command;      // the command's name; "kolva", "raw" or empty
  // A wrong checksum, noise, an unfinished frame or a refused status.
  bool error = false;
  // A summary of a run of chunks (then items counts them) or one whole item.
  bool summary = false;
  uint64_t items = 1;
  // Every byte it stands for, at most kLineBytesKept; null for a note.
  std::shared_ptr<const Bytes> bytes;
};

// What a line shows of its bytes, of a frame's data in the reading, and of a
// Kolva body: enough to recognise them, little enough that 100,000 lines stay
// under 50 MB (the full bytes are kept apart, within their own bound).
constexpr size_t kHexShown = 24;
constexpr size_t kDataShown = 16;
constexpr size_t kTextShown = 96;
// An item of at least this many bytes is a bulk item.
constexpr size_t kBulkBytes = 256;
constexpr size_t kLineBytesKept = size_t(4) << 20;
// A stream with nothing for this long has ended: what it kept is unfinished.
constexpr int64_t kQuietUs = 2'500'000;

// "发", "收", "丢弃", "注".
const char *directionText(LineDirection direction);
// The columns of a line: time in ms since the port opened, wall-clock time,
// direction, operation ("-" for none), length, hex, reading; and their titles.
std::vector<std::string> lineColumns(const TrafficLine &line);
const std::vector<std::string> &columnTitles();
// The columns in one line of plain text, or as a CSV record.
std::string lineText(const TrafficLine &line);
std::string csvHeader();
std::string lineCsv(const TrafficLine &line);
// "AA 5A 01", cut after at most bytes, "…" when cut.
std::string hexText(const uint8_t *data, size_t size, size_t atMost);
// A wall-clock moment (microseconds since the Unix epoch) as local
// "HH:MM:SS.mmm".
std::string wallClockText(int64_t wallUs);

// Turns the runs a port reports into lines. Not thread-safe: one consumer.
class TrafficLineBuilder {
 public:
  // wallMinusSteadyUs: the wall clock minus the steady clock of the runs'
  // timestamps; by default taken now.
  explicit TrafficLineBuilder(uint8_t originExtraAdd = 0, std::optional<int64_t> wallMinusSteadyUs = {});

  // The origin commands' extra-add value of the camera model in use.
  void setOriginExtraAdd(uint8_t add);

  // A port opened at atUs: what came before ends, times count from here.
  std::vector<TrafficLine> portOpened(int64_t atUs, const std::string &text);
  // A note: what came before ends first (the port closed, runs were lost).
  std::vector<TrafficLine> note(int64_t atUs, const std::string &text);
  std::vector<TrafficLine> add(const serial::TrafficRun &run);
  // Ends what has been quiet for kQuietUs by nowUs.
  std::vector<TrafficLine> quiet(int64_t nowUs);
  // Ends both streams and the open run.
  std::vector<TrafficLine> finish();

  // The run still growing, as its line stands now (without its bytes); null
  // when none.
  const TrafficLine *openRun() const { return run_ ? &run_->line : nullptr; }

 private:
  struct Stream {
    explicit Stream(uint8_t add) : decoder(add) {}
    TrafficDecoder decoder;
    // Runs not yet wholly decoded: where each ends in the stream, and when it moved.
    std::deque<std::pair<uint64_t, int64_t>> runs;
    uint64_t fed = 0;
    uint64_t decoded = 0;
    std::string operation;
  };
  struct Run {
    TrafficLine line;
    LineDirection direction;
    std::string key;
    uint8_t address = 0;
    int64_t firstUs = 0;
    int64_t lastUs = 0;
    uint64_t offset = 0;
    uint64_t answers = 0;
    Bytes bytes;
  };
  struct Placed;

  Stream &stream(LineDirection direction) { return direction == LineDirection::sent ? sent_ : received_; }
  void decoded(Stream &stream, LineDirection direction, std::vector<TrafficItem> items, int64_t nowUs,
               std::vector<TrafficLine> &out);
  void endStream(LineDirection direction, std::vector<TrafficLine> &out);
  void place(const Placed &item, std::vector<TrafficLine> &out);
  void closeRun(std::vector<TrafficLine> &out);
  static void keep(TrafficLine line, std::vector<TrafficLine> &out);
  void refreshRun();
  TrafficLine lineAt(LineDirection direction, int64_t atUs, const std::string &operation) const;

  uint8_t extraAdd_;
  int64_t wallMinusSteadyUs_;
  int64_t openedUs_ = 0;
  int64_t lastUs_ = 0;
  Stream sent_;
  Stream received_;
  // Bytes of the bulk transfer each direction is in, before its open run.
  uint64_t transfer_[3] = {0, 0, 0};
  std::unique_ptr<Run> run_;
};

}  // namespace camera
