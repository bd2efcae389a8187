// Small SERIES85 files for tests: a block's header and the records of the
// file's two layouts, as the lunar series loader reads them. A file is the
// headers and records of its twelve blocks in order, each ended with CR LF
// (testsupport::crlf).
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

// A block's header "(I4)": how many records follow.
inline std::string series_header(int count) {
  char b[16];
  std::snprintf(b, sizeof b, "%4d", count);
  return b;
}

// A main-problem record "(I3,4I3,2X,F13.5)": its number, the multipliers of
// D l' l F, and the amplitude as its 13 columns hold it (right-aligned; a
// damaged field may be written there).
inline std::string series_main_record(int n, const std::array<int, 4>& m, const std::string& amplitude) {
  char b[96];
  std::snprintf(b, sizeof b, "%3d%3d%3d%3d%3d  %13s", n, m[0], m[1], m[2], m[3], amplitude.c_str());
  return b;
}

// The same with the amplitude (km or arc seconds) written F13.5.
inline std::string series_main_record(int n, const std::array<int, 4>& m, double amplitude) {
  char a[64];
  std::snprintf(a, sizeof a, "%.5f", amplitude);
  return series_main_record(n, m, std::string(a));
}

// A perturbation record "(I3,13I3,2(2X,F9.5))": its number, the multipliers
// of Me V T Ma J S U N zeta D l' l F, the phase in degrees and the amplitude.
inline std::string series_pert_record(int n, const std::array<int, 13>& m, double phase, double amplitude) {
  char b[128];
  int k = std::snprintf(b, sizeof b, "%3d", n);
  for (int x : m) k += std::snprintf(b + k, sizeof b - static_cast<std::size_t>(k), "%3d", x);
  std::snprintf(b + k, sizeof b - static_cast<std::size_t>(k), "  %9.5f  %9.5f", phase, amplitude);
  return b;
}

}  // namespace testsupport
