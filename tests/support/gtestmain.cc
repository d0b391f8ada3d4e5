/*
 * Runs the GoogleTest cases while a TestDirs keeps their directories in place.
 */
#include <gtest/gtest.h>

#include "support/testdirs.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::TestDirs dirs;
  return RUN_ALL_TESTS();
}
