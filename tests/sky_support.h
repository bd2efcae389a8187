// Test support of the sky tests: the one way they open the installed
// ephemeris files, a suite that has them open for its tests, and angles
// brought into a half turn either side of 0.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "sky/ephemeris/ephemeris.h"

namespace testsupport {

// The installed ephemeris files (the Debian package swe-data), opened at the
// first call and kept open until close_sky_files(): the library holds one
// ephemeris per process.
struct SkyFiles {
  sky::EphemerisInfo info;
  bool open = false;
};

inline SkyFiles& sky_files() {
  static SkyFiles files;
  return files;
}

inline const sky::EphemerisInfo& open_sky_files() {
  SkyFiles& f = sky_files();
  if (!f.open) {
    sky::open_ephemeris(sky::EphemerisChoice{}, f.info);
    f.open = true;
  }
  return f.info;
}

inline void close_sky_files() {
  sky::close_ephemeris();
  sky_files().open = false;
}

// A suite with the files open from its first test to after its last.
class SkyFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { info_ = open_sky_files(); }
  static void TearDownTestSuite() { close_sky_files(); }
  static inline sky::EphemerisInfo info_;
};

// An angle in degrees brought into (-180, 180].
inline double half_turn(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace testsupport
