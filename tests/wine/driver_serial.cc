// The serial layer's Wine cases (Windows side: wincases_serial.cc). Wine lets
// a COM port be opened twice and does not report a hang-up to ReadFile, so
// exclusivity and hang-ups are tested on Linux only.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "serial/serial.h"
#include "winedriver.h"

namespace winedriver {

namespace {

// The camera received exactly the heartbeat requests, n of them.
void expectHeartbeatsReceived(const CaseRun &run, size_t n) {
  // Picks requests by their command code, so requests with other codes are neither counted nor
  // compared here. The ASSERT on the count ends only this helper; the calling check carries on
  // after it.
  auto sent = run.requestsFor(0x01);
  ASSERT_EQ(sent.size(), n);
  for (const sim::Request &r : sent) EXPECT_EQ(hex(r.raw), hex(kHeartbeatRequest));
}

// Sets only the length of the pause. The cases that use it also inject Fault::split in their
// setup.
sim::CameraSim::Options splitReplies(int pauseMs) {
  sim::CameraSim::Options o = camera();
  o.splitPauseMs = pauseMs;
  return o;
}

// The line settings as the pseudo-terminal holds them after the Windows side
// configured it (Wine keeps them when the port is closed).
termios lineOf(const CaseRun &run) {
  // Zeroed so that a failed open or tcgetattr still returns defined settings; their speed is then
  // B0, which matches none of the speeds expected below.
  termios tio{};
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal,
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_CLOEXEC keeps the descriptor out
  // of programs started later.
  int fd = ::open(run.sim->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // EXPECT and a branch instead of ASSERT, because ASSERT returns without a value and this
  // function has to return one.
  EXPECT_GE(fd, 0);
  if (fd >= 0) {
    EXPECT_EQ(tcgetattr(fd, &tio), 0);
    ::close(fd);
  }
  return tio;
}

// Flow control switched on in both its forms before the Windows side runs, so
// that the settings it asks for must switch off what they leave out.
void dirtyLine(CaseRun &run) {
  int fd = ::open(run.sim->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios tio{};
  // Read first and changed by OR, so that only the flow control bits differ from what the line
  // already held.
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  tio.c_cflag |= CRTSCTS;
  tio.c_iflag |= IXON | IXOFF;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
  ::close(fd);
}

// What varies between the line settings cases. Eight data bits and no parity are the same for all
// of them, so expectLine checks those as constants.
struct Line {
  speed_t speed;
  bool twoStopBits;
  bool rtsCts;
  bool xonXoff;
};

// The arguments of the LineSettings cases are baud rate, data bits, parity, stop bits and flow
// control (0 none, 1 software, 2 hardware). So "9600", "8", "0", "2", "1" goes with {B9600, true,
// false, true}. The lambda keeps its own copy of want, since it runs long after the table is
// built.
std::function<void(const CaseRun &)> expectLine(Line want) {
  return [want](const CaseRun &run) {
    EXPECT_EQ(run.result("open"), "1");
    termios tio = lineOf(run);
    // Speeds are compared as the B constants of termios, not as plain baud numbers, and output and
    // input speed are held separately.
    EXPECT_EQ(cfgetospeed(&tio), want.speed);
    EXPECT_EQ(cfgetispeed(&tio), want.speed);
    // CSIZE covers two bits, and CS8 sets both. Comparing the whole field matters, since a test
    // for a non-zero result would also let CS6 and CS7 through.
    EXPECT_EQ((tio.c_cflag & CSIZE), static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_EQ(bool(tio.c_cflag & CSTOPB), want.twoStopBits);
    EXPECT_EQ(bool(tio.c_cflag & CRTSCTS), want.rtsCts);
    EXPECT_EQ(bool(tio.c_iflag & IXON), want.xonXoff);
    EXPECT_EQ(bool(tio.c_iflag & IXOFF), want.xonXoff);
  };
}

// The heartbeat reply waited in the input and is gone; a discard counted it.
std::function<void(const CaseRun &)> expectInputDropped(bool discard) {
  return [discard](const CaseRun &run) {
    EXPECT_EQ(run.number("before"), 11);
    // A flush prints no count, so its list must be empty, while a discard must report exactly one
    // value, the 11 bytes of the reply.
    EXPECT_EQ(run.all("discarded"), discard ? std::vector<std::string>{"11"} : std::vector<std::string>{});
    EXPECT_EQ(run.number("after"), 0);
    EXPECT_EQ(run.number("read"), 0);
    // One request did reach the camera, so the zeros above come from dropping its reply.
    expectHeartbeatsReceived(run, 1);
  };
}

// Each row gives the test's label, the Windows side's case, its arguments, the camera's options, a
// setup or nullptr, and the check. Time bounds are loose on purpose: a lower bound sits somewhat
// under the wait it proves, an upper bound far below the limit that must not be reached.
const WineCase kSerialCases[] = {
    {"ReadOfNothingWaitsOutTheLimit", "ReadOfNothing", {"200"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("read"), 0);
       EXPECT_GE(run.number("read_ms"), 150);
       EXPECT_EQ(run.sim->bytesReceived(), 0u);
     }},
    {"ReadsAppendAndTheLastWaitsOutTheLimit", "ReadsAppend", {"4", "300"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("first"), 4);
       EXPECT_EQ(run.number("second"), 7);
       EXPECT_GE(run.number("second_ms"), 250);  // 11 of the 100 asked for arrived
       // The whole reply in one buffer, 4 bytes and then 7, shows that the second read appended
       // and did not overwrite the first.
       EXPECT_EQ(run.result("buffer"), hex(heartbeatReply()));
       expectHeartbeatsReceived(run, 1);
     }},
    {"ReadReturnsOnceAllBytesAreIn", "ReadOfAWholeReply", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("read"), 11);
       EXPECT_LT(run.number("read_ms"), 2500);  // the limit is 5000
     }},
    {"InterByteGapEndsARead", "InterByteGap", {"100"}, splitReplies(600),
     [](CaseRun &run) { run.sim->injectFault(sim::Fault::split); },
     [](const CaseRun &run) {
       // The first piece, well before the 5000 ms total limit.
       EXPECT_GT(run.number("read"), 0);
       // Where the reply is split is left open: any piece shorter than 11 bytes will do. The 600
       // ms pause is far longer than the 100 ms gap, so the read ends before the next piece.
       EXPECT_LT(run.number("read"), 11);
       EXPECT_LT(run.number("read_ms"), 2500);
     }},
    {"ReadOfASplitReplyWaitsForEveryPiece", "ReadOfASplitReply", {}, splitReplies(300),
     [](CaseRun &run) { run.sim->injectFault(sim::Fault::split); },
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("read"), 11);
       EXPECT_EQ(run.result("buffer"), hex(heartbeatReply()));
       // The pieces are 300 ms apart, so a read that returned all 11 bytes must have lasted
       // through a pause.
       EXPECT_GE(run.number("read_ms"), 250);
     }},
    {"InterruptEndsAWaitingReadUntilCleared", "InterruptedRead", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("read"), 0);
       EXPECT_LT(run.number("read_ms"), 500);
       // A further read also ends early while the interrupt stands; only after clearing does a
       // read wait again.
       EXPECT_LT(run.number("still_ms"), 500);
       EXPECT_GE(run.number("cleared_ms"), 800);
     }},
    {"MaximumGapWithoutTotalsReturnsAtOnce", "ReadReturnsAtOnce", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("empty"), 0);
       EXPECT_LT(run.number("empty_ms"), 500);
       EXPECT_EQ(run.number("available"), 11);
       EXPECT_EQ(run.number("buffered"), 11);
     }},
    {"FlushInputDropsWhatArrived", "DropInput", {"flush"}, camera(), nullptr, expectInputDropped(false)},
    {"DiscardInputTakesOutWhatArrived", "DropInput", {"discard"}, camera(), nullptr, expectInputDropped(true)},
    {"FlushLetsTheRequestOut", "FlushDrainsTheRequest", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("read"), 11);
       expectHeartbeatsReceived(run, 1);
     }},
    {"PrefixedNameOpensTheSameDevice", "PrefixedName", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.number("read"), 11);
       expectHeartbeatsReceived(run, 1);
     }},
    {"MissingPortNamesThePortAsGiven", "MissingPort", {kUnmappedPort}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_TRUE(run.all("opened").empty());
       const std::string file = "spmodule/src/serial/impl/win.cc";
       auto messages = run.all("message");
       ASSERT_EQ(messages.size(), 2u);
       auto lines = run.all("line");
       ASSERT_EQ(lines.size(), 2u);
       // The line number is taken from what the Windows side printed, so edits that move the
       // throwing line don't break the comparison.
       EXPECT_EQ(messages[0], "IO Exception: Specified port, " + std::string(kUnmappedPort) + ", does not exist., file " + file + ", line " + lines[0] + ".");
       EXPECT_EQ(messages[1], "IO Exception: Specified port, \\\\.\\" + std::string(kUnmappedPort) + ", does not exist., file " + file + ", line " + lines[1] + ".");
       EXPECT_EQ(run.all("file"), (std::vector<std::string>{file, file}));
       EXPECT_GT(std::stoi(lines[0]), 0);
       // ERROR_FILE_NOT_FOUND, read as a port that is not there.
       EXPECT_EQ(run.all("error"), (std::vector<std::string>{"2", "2"}));
       const std::string noSuchPort = std::to_string(static_cast<int>(serial::OpenFailure::noSuchPort));
       EXPECT_EQ(run.all("failure"), (std::vector<std::string>{noSuchPort, noSuchPort}));
     }},
    // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (what a
    // port another program holds gives), ERROR_SHARING_VIOLATION,
    // ERROR_GEN_FAILURE, none.
    {"OpenFailuresReadAsTheirKind", "OpenFailureKinds", {"2", "3", "5", "32", "31", "0"}, camera(), nullptr,
     [](const CaseRun &run) {
       // Builds the text the Windows side prints, the error code, a colon and the failure's enum
       // value as a number.
       auto kind = [](int code, serial::OpenFailure failure) {
         return std::to_string(code) + ":" + std::to_string(static_cast<int>(failure));
       };
       using serial::OpenFailure;
       EXPECT_EQ(run.all("kind"),
                 (std::vector<std::string>{kind(2, OpenFailure::noSuchPort), kind(3, OpenFailure::noSuchPort),
                                           kind(5, OpenFailure::deniedOrBusy), kind(32, OpenFailure::busy),
                                           kind(31, OpenFailure::other), kind(0, OpenFailure::other)}));
     }},
    {"BadSettingCodesRaiseBeforeAnythingIsWritten", "BadSettingCodes", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.all("refused"), (std::vector<std::string>{"invalid char len", "invalid stop bit", "invalid parity"}));
       EXPECT_TRUE(run.all("opened").empty());
       // The port can still be opened after the three refusals.
       EXPECT_EQ(run.result("reopened"), "1");
       EXPECT_EQ(run.sim->bytesReceived(), 0u);
     }},
    {"EveryOperationOnAClosedPortRaises", "ClosedPort", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("open"), "0");
       EXPECT_EQ(run.all("refused"),
                 (std::vector<std::string>{"PortNotOpenedException Serial::read failed.",
                                           "PortNotOpenedException Serial::write failed.",
                                           "PortNotOpenedException Serial::flush failed.",
                                           "PortNotOpenedException Serial::flushInput failed.",
                                           "PortNotOpenedException Serial::discardInput failed."}));
       EXPECT_EQ(run.result("buffer"), "0");
     }},
    {"LineSettingsNoFlowControl", "LineSettings", {"115200", "8", "0", "1", "0"}, camera(), dirtyLine,
     expectLine({B115200, false, false, false})},
    {"LineSettingsSoftwareFlowControl", "LineSettings", {"9600", "8", "0", "2", "1"}, camera(), dirtyLine,
     expectLine({B9600, true, false, true})},
    {"LineSettingsHardwareFlowControl", "LineSettings", {"460800", "8", "0", "1", "2"}, camera(), dirtyLine,
     expectLine({B460800, false, true, false})},
    // A pseudo-terminal holds 8 data bits and no parity only, so the device
    // refuses even parity: the refusal of the settings.
    {"DeviceRefusingTheSettings", "LineSettings", {"115200", "8", "2", "1", "0"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_TRUE(run.all("open").empty());
       std::string message = run.result("refused");
       // rfind with position 0 matches only at the start, which leaves the line number at the end
       // of the message open.
       EXPECT_EQ(message.rfind("IO Exception: Error setting serial port settings., file spmodule/src/serial/impl/win.cc, line ", 0), 0u)
           << message;
     }},
    {"WriteEndsAtItsLimitWhenTheCameraStopsReading", "WriteLimit", {"300"}, camera(),
     [](CaseRun &run) { run.sim->setReading(false); },
     [](const CaseRun &run) {
       // The write must stop short of 1048576 bytes, because the camera has stopped reading and
       // the line can hold only so much.
       EXPECT_LT(run.number("written"), 1 << 20);
       EXPECT_LT(run.number("written_ms"), 2500);
     }},
};

WINE_CASES(Serial, kSerialCases);

}  // namespace

}  // namespace winedriver
