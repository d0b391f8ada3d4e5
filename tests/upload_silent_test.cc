// Uploads against a camera that says nothing: only the full retry counts end
// these, taken at the short read limits of the test table.
#include <gtest/gtest.h>

#include "support/shortlimits.h"
#include "support/uploadcamera.h"

namespace {

using testsupport::Kind;
using testsupport::kindName;
using testsupport::testFile;
using testsupport::writeFile;

struct Silent {
  Kind kind;
  const char *line;
};

void PrintTo(const Silent &s, std::ostream *os) { *os << kindName(s.kind); }

class NoQueryReplyTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Silent> {
 protected:
  testsupport::ScopedLimits shortWaits;
};

// Ten reads, then the kind's line; nothing of the file sent.
TEST_P(NoQueryReplyTest, GivesUpAfterTenReads) {
  const Silent &s = GetParam();
  startFor(s.kind);
  sim->injectFault(sim::Fault::silence, -1);
  const std::string path = writeFile("image.bin", testFile(1000));
  markSent();
  EXPECT_FALSE(run(s.kind, path));
  EXPECT_EQ(requestsFor(testsupport::queryCommand(s.kind)).size(), 1u);
  EXPECT_EQ(dataSent(s.kind), 0u);
  EXPECT_TRUE(log.has(s.line));
}

INSTANTIATE_TEST_SUITE_P(Uploads, NoQueryReplyTest,
                         ::testing::Values(Silent{Kind::firmware, "firewareupdate queryfireware cmd checkfailed"},
                                           Silent{Kind::app, "appupdate queryCanUpdate checkfailed"},
                                           Silent{Kind::model, "updateModel queryModelInfo checkfailed"}),
                         [](const ::testing::TestParamInfo<Silent> &info) { return kindName(info.param.kind); });

class SilentClosingTest : public testsupport::UploadCameraTest, public ::testing::WithParamInterface<Silent> {
 protected:
  testsupport::ScopedLimits shortWaits;
};

// The camera takes the whole file and never says how it went.
TEST_P(SilentClosingTest, NoClosingFrameAtAll) {
  const Silent &s = GetParam();
  startFor(s.kind);
  answers([](sim::UploadState &u) { u.closingFrame = false; });
  const testsupport::Bytes file = testFile(1000);
  EXPECT_FALSE(run(s.kind, writeFile("image.bin", file)));
  EXPECT_EQ(held(s.kind), file);
  EXPECT_TRUE(log.has(s.line));
}

INSTANTIATE_TEST_SUITE_P(Uploads, SilentClosingTest,
                         ::testing::Values(Silent{Kind::app, "appupdate update-end failed"},
                                           Silent{Kind::model, "modelupdate update-end failed2"}),
                         [](const ::testing::TestParamInfo<Silent> &info) { return kindName(info.param.kind); });

class SilentV1Test : public testsupport::UploadCameraTest {
 protected:
  void SetUp() override { startFor(Kind::appV1); }
  testsupport::ScopedLimits shortWaits;
};

// Five passes of ten reads; the fifth failing ends the update.
TEST_F(SilentV1Test, NoQueryReplyInFivePasses) {
  sim->injectFault(sim::Fault::silence, -1);
  EXPECT_FALSE(run(Kind::appV1, writeFile("app.bin", testFile(1000))));
  EXPECT_EQ(requestsFor(0x1D).size(), 5u);
  EXPECT_EQ(log.count("appupdateV1 queryCanUpdate checkfailed"), 5u);
  EXPECT_TRUE(requestsFor(0x1E).empty());
}

// Eleven end passes of thirty reads, every one unanswered.
TEST_F(SilentV1Test, NoEndReplyInElevenPasses) {
  const testsupport::Bytes file = testFile(1000);
  holdBefore(Kind::appV1, file, file.size());
  answers([](sim::UploadState &u) { u.v1AnswerEnd = false; });
  EXPECT_FALSE(run(Kind::appV1, writeFile("app.bin", file)));
  EXPECT_EQ(endFramesV1().size(), 11u);
  EXPECT_EQ(log.count("continue last cmd"), 11u);
  EXPECT_TRUE(log.has("after data-send3"));
  EXPECT_FALSE(log.has("packageResult:0"));
}

}  // namespace
