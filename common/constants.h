// Constants shared by every program: each has its one definition here.
// Values are doubles written so that each is exactly the double the programs
// have always used; changing a digit changes their output.
#pragma once

namespace kav {

// The tolerance by which every stretch of a horoscope is widened at both
// ends: 5 degrees in radians (5 x kDegToRad, the double nearest 5 pi / 180).
inline constexpr double dopusk = 0.08726646259971647;

// J2000.0 as a Julian day: the last day of the search span, the origin of
// the time arguments of both ephemerides.
inline constexpr double kJ2000 = 2451545.0;

// The first days of the searches' two spans, 25 and 50 centuries before
// J2000: 31 December -501 and 11 July -3000.
inline constexpr double kFirstDay25 = 1538432.0;
inline constexpr double kFirstDay50 = 625500.0;

// Julian centuries (36525 days) and millennia (365250 days) per day: the
// doubles nearest 1/36525 and 1/365250. Day differences are multiplied by
// them, never divided, so that the time arguments are the same to the bit.
inline constexpr double kCenturiesPerDay = 2.7378507871321012e-05;
inline constexpr double kMillenniaPerDay = 2.737850787132101e-06;

// pi in double precision (the double nearest pi) and a turn.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// pi as the scale and arc routines take it: the single-precision 3.1415927
// widened to double (3.1415927410125732, 8.7e-8 above pi), and its turn
// (6.2831854820251465). Longitudes computed with kPi lie below this turn.
inline constexpr double kPiSingle = static_cast<double>(3.1415927f);
inline constexpr double kTwoPiSingle = 2.0 * kPiSingle;

// Degrees and radians: the doubles nearest 180 / pi and pi / 180.
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kDegToRad = 0.017453292519943295;

// Arc seconds per radian: 648000 / pi to the nearest double (the planetary
// theory), and 206264.8062470964 as the lunar solution's own programs type it
// (one unit in the last place above; the lunar series are summed with it).
inline constexpr double kArcsecPerRadian = 206264.80624709636;
inline constexpr double kLunarArcsecPerRadian = 206264.8062470964;

}  // namespace kav
