// Test support of the sky tests: a suite that opens the installed ephemeris
// files once and closes them after its last test.
#pragma once

#include <gtest/gtest.h>

#include "sky/sky_ephemeris.h"

namespace testsupport {

class SkyFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sky::open_ephemeris(sky::EphemerisChoice{}, info_); }
  static void TearDownTestSuite() { sky::close_ephemeris(); }
  static inline sky::EphemerisInfo info_;
};

}  // namespace testsupport
