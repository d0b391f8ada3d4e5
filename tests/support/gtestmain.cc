#include <gtest/gtest.h>

#include <QThreadPool>

#include "support/testdirs.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::TestDirs dirs;
  const int failed = RUN_ALL_TESTS();
  // The simulators draw their pictures with Qt, which spreads large images
  // over its global thread pool; without an application object nothing ends
  // that pool's threads before Qt's static teardown, which now and then
  // corrupted the heap at exit: they are ended here, after the last test.
  QThreadPool::globalInstance()->waitForDone();
  return failed;
}
