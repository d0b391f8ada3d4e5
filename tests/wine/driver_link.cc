// The camera link's Wine cases (Windows side: wincases_link.cc): frames on the
// wire and the camera's replies, through CameraSp on a COM port.
#include "winedriver.h"

namespace winedriver {

namespace {

// Whatever the camera answered, the request on the wire is the same.
void expectHeartbeatRequests(const CaseRun &run, uint8_t address, size_t count) {
  auto sent = run.requestsFor(0x01);
  // A wrong count ends only this helper, not the case that called it; checks after the call still
  // run.
  ASSERT_EQ(sent.size(), count);
  Bytes expected = kHeartbeatRequest;
  // Byte 2 carries the address, and the checksum at the end of the frame depends on it. The
  // patched copy therefore still has the old last two bytes, which is why the comparison leaves
  // them out on both sides and crcOk covers them.
  expected[2] = address;
  for (const sim::Request &r : sent) {
    EXPECT_EQ(hex(Bytes(r.raw.begin(), r.raw.end() - 2)), hex(Bytes(expected.begin(), expected.end() - 2)));
    EXPECT_TRUE(r.crcOk);
  }
}

std::function<void(CaseRun &)> fault(sim::Fault f) {
  // The fault is captured by value because the returned function runs after this call has ended.
  return [f](CaseRun &run) { run.sim->injectFault(f); };
}

std::function<void(CaseRun &)> scripted(Bytes reply) {
  // The reply is a whole frame, its last two bytes included, so a case can choose a checksum such
  // as 12 34 freely.
  return [reply](CaseRun &run) { run.sim->scriptReply(reply); };
}

std::function<void(const CaseRun &)> heartbeatIs(bool answered) {
  return [answered](const CaseRun &run) {
    EXPECT_EQ(run.result("heartbeat1"), answered ? "1" : "0");
    // The count is 1 for both outcomes: an unanswered or rejected heartbeat must not be sent
    // again.
    expectHeartbeatRequests(run, 0x01, 1);
  };
}

const WineCase kLinkCases[] = {
    {"HeartbeatAnswered", "Heartbeat", {}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("heartbeat1"), "1");
       auto sent = run.requestsFor(0x01);
       ASSERT_EQ(sent.size(), 1u);
       // Here the whole frame is spelled out, with its checksum 5EFA, which the shared helper does
       // not compare literally.
       EXPECT_EQ(hex(sent[0].raw), "AA5A010101000000005EFA");
       EXPECT_TRUE(run.printed("hex str:AA5A110001"));
       EXPECT_TRUE(run.printed("in ~CameraSp"));
     }},
    {"HeartbeatFromAnyAddressWithAnyChecksum", "Heartbeat", {}, camera(),
     scripted({0xAA, 0x5A, 0x07, 0x01, 0x01, 0, 0, 0, 0x01, 0x12, 0x34}), heartbeatIs(true)},
    {"HeartbeatDataZeroRefused", "Heartbeat", {}, camera(),
     scripted({0xAA, 0x5A, 0x01, 0x01, 0x01, 0, 0, 0, 0x00, 0x12, 0x34}), heartbeatIs(false)},
    {"HeartbeatSilence", "Heartbeat", {}, camera(), fault(sim::Fault::silence), heartbeatIs(false)},
    {"HeartbeatTrailingBytes", "Heartbeat", {}, camera(), fault(sim::Fault::trailing), heartbeatIs(false)},
    {"HeartbeatLeadingNoise", "Heartbeat", {}, camera(), fault(sim::Fault::noise), heartbeatIs(false)},
    {"HeartbeatTruncated", "Heartbeat", {}, camera(), fault(sim::Fault::truncate), heartbeatIs(false)},
    {"HeartbeatSplitWithinTheRead", "Heartbeat", {}, camera(), fault(sim::Fault::split), heartbeatIs(true)},
    {"SlaveAddressGoesIntoByteTwo", "Heartbeat", {"5", "2"}, camera(sim::Model::pell, 5), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("heartbeat1"), "1");
       EXPECT_EQ(run.result("heartbeat2"), "1");
       // Both heartbeats must carry address 5, not just the first.
       expectHeartbeatRequests(run, 0x05, 2);
     }},
    {"OtherCameraDoesNotAnswer", "Heartbeat", {}, camera(sim::Model::pell, 5), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("heartbeat1"), "0");
       // The request still reaches the camera and is recorded with address 1; only the reply is
       // missing, as this camera is set to 5.
       expectHeartbeatRequests(run, 0x01, 1);
     }},
};

WINE_CASES(Link, kLinkCases);

}  // namespace

}  // namespace winedriver
