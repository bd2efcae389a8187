// The file SERIES85: what its loader (ephemeris/Lune.cpp) and its builder
// (series85/make_series85) both rely on.
//
// Twelve blocks, in this order: the main problem for longitude V, latitude U
// and distance R; then the perturbations of power 0 of T for V, U, R, of
// power 1, of power 2. Each block is a count record, "(I4)", then that many
// term records, numbered 1, 2, ... in their first field:
//   main problem   "(I3,4I3,2X,F13.5)": number, multipliers of D l' l F,
//                  amplitude (arc seconds; km for R)
//   perturbations  "(I3,13I3,2(2X,F9.5))": number, multipliers of
//                  Me V T Ma J S U N zeta D l' l F, phase (degrees),
//                  amplitude (arc seconds or km per century^power)
// Records end with CR LF. Within a block the terms come by decreasing
// amplitude, so that truncation keeps a block's head.
#pragma once

namespace ephemeris::series85 {

inline constexpr int kBlocks = 12;

// How many terms the loader keeps at most: main-problem terms per
// coordinate, and perturbation terms per coordinate over the three powers.
// The builder writes no more than this.
inline constexpr int kMainCapacity = 218;
inline constexpr int kPertCapacity = 423;

// Record formats, as read.
inline constexpr const char* kCountFormat = "(I4)";
inline constexpr const char* kMainFormat = "(I3,4I3,2X,F13.5)";
inline constexpr const char* kPertFormat = "(I3,13I3,2(2X,F9.5))";

// Truncation thresholds of precision level 1 by coordinate (V, U, R) and
// power of T (the main problem uses the power-0 column): arc seconds, arc
// seconds, km. Level L multiplies them by kLevelFactor[L - 1]. A block is cut
// after its first term whose |amplitude| is below its threshold (that term
// is kept).
inline constexpr double kBaseThreshold[3][3] = {
    {0.01, 0.0003, 1e-05},  // longitude
    {0.01, 0.0003, 1e-05},  // latitude
    {0.02, 0.0006, 2e-05},  // distance
};
inline constexpr double kLevelFactor[3] = {1.0, 50.0, 100.0};

}  // namespace ephemeris::series85
