// Device information, control and property commands under Wine (Windows
// side: wincases_device.cc): the frames the camera received, the replies the
// Windows side got, and what the camera holds afterwards.
#include "winedriver.h"

namespace winedriver {

namespace {

// Each entry is a command byte followed by the request's data. The answered and the refused case
// share this list, so a refusal must leave the same five requests on the wire as a success, with
// no read skipped or repeated.
const std::vector<SentFrame> kIdentityReads = {
    {0x02, {0x02}}, {0x02, {0x15}}, {0xC2, {0xD4}}, {0xC2, {0xCC}}, {0x02, {0x03}},
};

const WineCase kDeviceCases[] = {
    {"IdentityReadsAndTheirFrames", "DeviceReads", {}, camera(),
     changeState([](sim::CameraState &s) {
       s.appVersion = "SDK_V3.0.1";
       // The explicit length 17 keeps the zero byte after the 16 characters; built from the bare
       // literal, the string would stop before it. The Windows side must report the 16 characters
       // without that zero.
       s.serialNumber = std::string("a1b2c3d4e5f60718\0", 17);
     }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("app"), "SDK_V3.0.1");
       EXPECT_EQ(run.result("system"), "SYS_V1.4.2_20231102");
       EXPECT_EQ(run.result("vt"), "VT_APP_V1.8.3");
       // Every byte of the model information, its zero bytes included.
       const std::string model(sim::kDefaultModelInfo, sizeof sim::kDefaultModelInfo - 1);
       // The text is built from the array's size, since a plain C string would end at the first
       // zero byte inside it. Comparing as hex keeps those zeros visible in a failure message.
       EXPECT_EQ(run.result("model"), hex(Bytes(model.begin(), model.end())));
       EXPECT_EQ(run.result("sn"), "a1b2c3d4e5f60718");
       expectRequests(run, kIdentityReads);
     }},
    // Refusals are answered at once: one request each, no retries, empty texts.
    {"IdentityReadsRefused", "DeviceReads", {}, camera(),
     changeState([](sim::CameraState &s) { s.refusedCommands = {0x02, 0xC2}; }),
     [](const CaseRun &run) {
       for (const char *key : {"app", "system", "vt", "model", "sn"}) EXPECT_EQ(run.result(key), "") << key;
       expectRequests(run, kIdentityReads);
     }},
    {"SerialNumberStored", "SetSn", {"0123456789abcdef"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("set"), "1");
       EXPECT_EQ(run.result("sn"), "0123456789abcdef");
       EXPECT_EQ(run.sim->withState([](sim::CameraState &s) { return s.serialNumber; }),
                 std::string("0123456789abcdef\0", 17));
       // The expected write is 18 bytes: the item 0x03, the 16 characters and a closing zero. The
       // same item byte is then the whole data of the 0x02 request that reads the number back.
       Bytes written{0x03};
       for (char c : std::string("0123456789abcdef")) written.push_back(static_cast<uint8_t>(c));
       written.push_back(0x00);
       expectRequests(run, {{0x03, written}, {0x02, {0x03}}});
     }},
    {"DoorOpenedThenClosed", "Door", {}, camera(), nullptr,
     [](const CaseRun &run) {
       // The lambda returns the list by value, so the checks below work on a copy taken once, not
       // on the camera's live state.
       auto events = run.sim->withState([](sim::CameraState &s) { return s.doorEvents; });
       // This has to be an ASSERT, because the lines below index both events and must not run on a
       // shorter list.
       ASSERT_EQ(events.size(), 2u);
       EXPECT_EQ(events[0].open, 1);
       EXPECT_EQ(events[1].open, 0);
       EXPECT_EQ(events[0].sequence, 0);
       EXPECT_EQ(events[1].sequence, 1);
       for (const sim::DoorEvent &e : events) {
         // The bounds are the Windows side's own readings around the commands. They are inclusive,
         // so an event in the same tick as either reading passes.
         EXPECT_GE(static_cast<long long>(e.time), run.number("before"));
         EXPECT_LE(static_cast<long long>(e.time), run.number("after"));
       }
       for (const sim::Request &r : run.requestsFor(0xCD)) EXPECT_TRUE(r.crcOk);
     }},
    {"RebootAnswered", "Restart", {"reboot"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("done"), "1");
       expectRequests(run, {{0x05, {}}});
     }},
    {"FactoryResetRestoresTheSettings", "Restart", {"reset"}, camera(),
     changeState([](sim::CameraState &s) {
       // Both values differ from the 40 and 80 expected afterwards, so the case cannot pass unless
       // the reset really changed them.
       s.heaterDuty = 60;
       s.compressionRate = 50;
     }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("done"), "1");
       expectRequests(run, {{0x04, {}}});
       run.sim->withState([](sim::CameraState &s) {
         EXPECT_EQ(s.heaterDuty, 40);
         EXPECT_EQ(s.compressionRate, 80);
       });
     }},
    {"FactoryResetRefused", "Restart", {"reset"}, camera(),
     changeState([](sim::CameraState &s) {
       // 60 is not the value a reset restores (40), so finding 60 afterwards shows that the
       // refused command changed nothing.
       s.heaterDuty = 60;
       s.refusedCommands = {0x04};
     }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("done"), "0");
       expectRequests(run, {{0x04, {}}});
       EXPECT_EQ(run.sim->withState([](sim::CameraState &s) { return s.heaterDuty; }), 60);
     }},
    // Four reads of the attitude answer its four readings in turn, one of
    // them the camera's no-value marker.
    {"AttitudeReadingsInTurn", "ReadProperty", {"0x10", "4"}, camera(),
     changeState([](sim::CameraState &s) {
       s.attitude = {12, 3, 0x01020304, 981};
       // Index 1 is the second reading, so its value 3 must not appear; value2 is the marker
       // 00FFFF7F instead.
       s.attitudeNoValue[1] = true;
     }),
     [](const CaseRun &run) {
       // Readings arrive as four bytes, lowest first: 12 gives 0C000000, 0x01020304 gives
       // 04030201, and 981, which is 0x03D5, gives D5030000.
       EXPECT_EQ(run.result("value1"), "0C000000");
       EXPECT_EQ(run.result("value2"), "00FFFF7F");
       EXPECT_EQ(run.result("value3"), "04030201");
       EXPECT_EQ(run.result("value4"), "D5030000");
       // All four requests are identical, so the turn is kept by the camera and not asked for in
       // the frame.
       expectRequests(run, {{0x02, {0x10}}, {0x02, {0x10}}, {0x02, {0x10}}, {0x02, {0x10}}});
     }},
    {"PropertyReadRefused", "ReadProperty", {"0x0F"}, camera(),
     changeState([](sim::CameraState &s) { s.refusedItems = {0x0F}; }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("value1"), "");
       expectRequests(run, {{0x02, {0x0F}}});
     }},
    {"PropertyWriteStored", "WriteProperty", {"0x0A", "2D5A"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("written"), "1");
       // The item byte comes first, then the value bytes as given in the argument: 2D is 45 and 5A
       // is 90, the two angles checked below.
       expectRequests(run, {{0x03, {0x0A, 0x2D, 0x5A}}});
       run.sim->withState([](sim::CameraState &s) {
         EXPECT_EQ(s.captureAngleA, 45);
         EXPECT_EQ(s.captureAngleB, 90);
       });
     }},
    // A refusal ends the write at once: one request, the setting unchanged.
    {"PropertyWriteRefused", "WriteProperty", {"0x0F", "3C"}, camera(),
     changeState([](sim::CameraState &s) { s.refusedItems = {0x0F}; }),
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("written"), "0");
       expectRequests(run, {{0x03, {0x0F, 0x3C}}});
       // 0x3C is 60, so a write that got through despite the refusal would show here as 60 instead
       // of 40.
       EXPECT_EQ(run.sim->withState([](sim::CameraState &s) { return s.heaterDuty; }), 40);
     }},
};

WINE_CASES(Device, kDeviceCases);

}  // namespace

}  // namespace winedriver
