#include "sky/ephemeris/ephemeris.h"

#include <swephexp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fstream>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky/ephemeris/angles.h"

namespace sky {
namespace {

using kav::kJ2000;
constexpr double kSecondsPerDay = 86400.0;
// The light time of the farthest body (Saturn, under 1.6 h) reaches back
// before the instant asked for; a day at each end of the files keeps every
// apparent position inside them.
constexpr double kEdgeMargin = 1.0;
// The analytic ephemeris's own range, as the library states it when refusing.
constexpr double kMoshierFirst = 625000.5;
constexpr double kMoshierLast = 2818000.5;

constexpr int kSweBody[kav::kBodies] = {SE_SUN,     SE_MOON, SE_SATURN, SE_JUPITER,
                                   SE_MARS,    SE_VENUS, SE_MERCURY};
constexpr std::int32_t kEphemerisBits = SEFLG_JPLEPH | SEFLG_SWIEPH | SEFLG_MOSEPH;
constexpr std::int32_t kFrame = SEFLG_J2000 | SEFLG_NONUT;

// The ephemeris bit of the open ephemeris (0 while none is open), per thread
// like the library's own state.
thread_local std::int32_t g_ephemeris_flag = 0;

// The library's messages may hold line breaks; a stop is one line.
std::string one_line(const char* text) {
  std::string s(text);
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && (s.back() == ' ' || s.back() == ';')) s.pop_back();
  return s;
}

std::string jd_text(double jd) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.1f", jd);
  return buf;
}

// Civil date of an instant, astronomical year with a sign before year 1.
std::string date_text(double jd) {
  std::int32_t y, m, d;
  calendar::civil_date(jd, y, m, d);
  char buf[40];
  if (y < 0)
    std::snprintf(buf, sizeof buf, "-%04d-%02d-%02d", -y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// One computation that must come from the ephemeris bit `want`.
bool computes_with(double tt, int body, std::int32_t want, char* serr) {
  double xx[6];
  serr[0] = '\0';
  const std::int32_t ret = swe_calc(tt, body, want | kFrame, xx, serr);
  return ret >= 0 && (ret & kEphemerisBits) == want;
}

// Sun (planet file, and the Moon file for the Earth) and Moon at tt.
bool probe(double tt, std::int32_t want, char* serr) {
  return computes_with(tt, SE_MOON, want, serr) && computes_with(tt, SE_SUN, want, serr);
}

// Range common to the planet and the Moon file of the last computation.
void current_files(double& first, double& last, std::string* planet = nullptr,
                   std::string* moon = nullptr, int* de = nullptr) {
  double s0 = 0, e0 = 0, s1 = 0, e1 = 0;
  int d0 = 0, d1 = 0;
  const char* f0 = swe_get_current_file_data(0, &s0, &e0, &d0);
  const char* f1 = swe_get_current_file_data(1, &s1, &e1, &d1);
  first = std::max(s0, s1);
  last = std::min(e0, e1);
  if (planet) *planet = f0 ? f0 : "";
  if (moon) *moon = f1 ? f1 : "";
  if (de) *de = d0;
}

[[noreturn]] void files_missing(const std::string& searched, const char* serr) {
  std::string file;
  if (const char* q = std::strchr(serr, '\'')) {
    if (const char* e = std::strchr(q + 1, '\'')) file = std::string(q + 1, e) + " ";
  }
  io::fail_line("Swiss Ephemeris files missing: " + file + "not found in " + searched +
                "; install the Debian package swe-data, or give their folder with --ephe-path");
}

// The files' names: a block of 600 years from century k (a multiple of 6),
// e.g. sepl_18.se1 for the planets of 1800 to 2399, semom06.se1 for the Moon
// of -600 to -1.
std::string file_name(const char* kind, int k) {
  return std::string(kind) + (k < 0 ? "m" : "_") + (std::abs(k) < 10 ? "0" : "") + std::to_string(std::abs(k)) +
         ".se1";
}

// Is the file in one of the folders of the search path (separated by ':')?
bool installed(const std::string& path, const std::string& name) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = path.find(':', from);
    std::string dir = path.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (::access((dir + name).c_str(), R_OK) == 0) return true;
    if (end == std::string::npos) return false;
    from = end + 1;
  }
}

// The unbroken run of blocks around J2000 whose planet and Moon files are
// both installed, found by the files' names: only the files at its two ends
// are opened (each costs the library a read of its header), to learn the
// days they cover. first, last: the days the run covers (JD, TT); an end
// whose files fail is left out. Returns false when one did.
bool run_of_files(const EphemerisInfo& info, double& first, double& last) {
  constexpr int kBlock = 6;        // centuries a file covers
  constexpr int kJ2000Block = 18;  // the block of J2000 (1800 to 2399)
  auto both = [&](int k) { return installed(info.searched, file_name("sepl", k)) && installed(info.searched, file_name("semo", k)); };
  int low = kJ2000Block, high = kJ2000Block;
  while (both(low - kBlock)) low -= kBlock;
  while (both(high + kBlock)) high += kBlock;
  // A day inside each end block (a block at the end of the ephemeris may
  // hold only part of its years: the one side of it next to its neighbour).
  auto jd_of_year = [](int year) { return 1721057.5 + 365.25 * year; };
  char serr[AS_MAXCH];
  double f, l;
  bool ok = true;
  first = info.file_first;
  last = info.file_last;
  if (low != kJ2000Block) {
    if ((ok = probe(jd_of_year(100 * (low + kBlock)) - 30.0, SEFLG_SWIEPH, serr))) {
      current_files(f, l);
      first = std::min(first, f);
    }
  }
  if (high != kJ2000Block) {
    if (probe(jd_of_year(100 * high) + 30.0, SEFLG_SWIEPH, serr)) {
      current_files(f, l);
      last = std::max(last, l);
    } else {
      ok = false;
    }
  }
  return ok;
}

void open_files(const EphemerisChoice& choice, EphemerisInfo& info) {
  if (choice.folder.empty()) {
    const char* env = std::getenv("SE_EPHE_PATH");
    info.searched = (env != nullptr && *env != '\0') ? env : SE_EPHE_PATH;
    swe_set_ephe_path(nullptr);
  } else {
    // The library would prefer the environment variable to a folder given.
    unsetenv("SE_EPHE_PATH");
    info.searched = choice.folder;
    swe_set_ephe_path(choice.folder.c_str());
  }
  char serr[AS_MAXCH];
  if (!probe(kJ2000, SEFLG_SWIEPH, serr)) files_missing(info.searched, serr);
  current_files(info.file_first, info.file_last, &info.planet_file, &info.moon_file,
                &info.de_number);

  if (!run_of_files(info, info.first_tt, info.last_tt)) {
    // Start afresh after a failed probe at an end.
    swe_close();
    swe_set_ephe_path(choice.folder.empty() ? nullptr : choice.folder.c_str());
    if (!probe(kJ2000, SEFLG_SWIEPH, serr)) files_missing(info.searched, serr);
  }
  info.first_tt += kEdgeMargin;
  info.last_tt -= kEdgeMargin;
}

// A JPL DE file: its first record holds three 84-character titles, 400
// six-character constant names, then start, end and step (JD, doubles), the
// number of constants, AU, Earth/Moon mass ratio, 36 pointers and the DE
// number, in the byte order of the machine that wrote it.
void read_jpl_header(const std::string& path, double& start, double& end, int& de) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    io::fail_line("JPL ephemeris file not found: " + path + " (--jpl): " +
                  std::strerror(errno));
  }
  char rec[2844];
  if (!in.read(rec, sizeof rec)) io::fail_line("not a JPL DE file (too short): " + path);
  double ss[3];
  std::memcpy(ss, rec + 2652, sizeof ss);
  std::int32_t numde;
  std::memcpy(&numde, rec + 2840, sizeof numde);
  auto plausible = [&] { return ss[0] < ss[1] && ss[2] > 0.5 && ss[2] < 1000.0; };
  if (!plausible()) {  // written with the other byte order
    for (double& v : ss) {
      unsigned char b[8];
      std::memcpy(b, &v, 8);
      std::reverse(b, b + 8);
      std::memcpy(&v, b, 8);
    }
    numde = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(numde)));
  }
  if (!plausible()) io::fail_line("not a JPL DE file (no time range in its header): " + path);
  start = ss[0];
  end = ss[1];
  de = numde;
}

void open_jpl(const EphemerisChoice& choice, EphemerisInfo& info) {
  read_jpl_header(choice.jpl_file, info.file_first, info.file_last, info.de_number);
  const std::size_t slash = choice.jpl_file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : choice.jpl_file.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? choice.jpl_file : choice.jpl_file.substr(slash + 1);
  unsetenv("SE_EPHE_PATH");  // the file is looked for in the ephemeris path only
  info.searched = folder;
  info.planet_file = choice.jpl_file;
  swe_set_ephe_path(folder.c_str());
  swe_set_jpl_file(name.c_str());
  info.first_tt = info.file_first + kEdgeMargin;
  info.last_tt = info.file_last - kEdgeMargin;
  const double tt = std::clamp(kJ2000, info.first_tt, info.last_tt);
  char serr[AS_MAXCH];
  if (!probe(tt, SEFLG_JPLEPH, serr)) {
    io::fail_line("the library cannot use the JPL file " + choice.jpl_file + ": " +
                  one_line(serr));
  }
}

void open_moshier(EphemerisInfo& info) {
  swe_set_ephe_path(nullptr);
  info.searched.clear();
  info.first_tt = kMoshierFirst;
  info.last_tt = kMoshierLast;
  info.file_first = kMoshierFirst;
  info.file_last = kMoshierLast;
  char serr[AS_MAXCH];
  if (!probe(kJ2000, SEFLG_MOSEPH, serr))
    io::fail_line("the Moshier ephemeris failed: " + one_line(serr));
}

}  // namespace

void open_ephemeris(const EphemerisChoice& choice, EphemerisInfo& info) {
  close_ephemeris();
  info = EphemerisInfo{};
  info.kind = choice.kind;
  char version[AS_MAXCH];
  info.version = swe_version(version);
  switch (choice.kind) {
    case EphemerisKind::Files:
      open_files(choice, info);
      g_ephemeris_flag = SEFLG_SWIEPH;
      break;
    case EphemerisKind::Jpl:
      open_jpl(choice, info);
      g_ephemeris_flag = SEFLG_JPLEPH;
      break;
    case EphemerisKind::Moshier:
      open_moshier(info);
      g_ephemeris_flag = SEFLG_MOSEPH;
      break;
  }
}

void close_ephemeris() {
  swe_close();
  g_ephemeris_flag = 0;
}

void files_at(double tt, EphemerisFile& planet, EphemerisFile& moon) {
  planet = EphemerisFile{};
  moon = EphemerisFile{};
  if (g_ephemeris_flag != SEFLG_SWIEPH) return;
  char serr[AS_MAXCH];
  if (!probe(tt, SEFLG_SWIEPH, serr))
    io::fail_line("Swiss Ephemeris: no files for JD " + jd_text(tt) + " (TT): " + one_line(serr));
  int de;
  if (const char* f = swe_get_current_file_data(0, &planet.first, &planet.last, &de)) planet.name = f;
  if (const char* f = swe_get_current_file_data(1, &moon.first, &moon.last, &de)) moon.name = f;
}

std::string kind_text(const EphemerisInfo& info) {
  switch (info.kind) {
    case EphemerisKind::Files:
      return "Swiss Ephemeris files (DE" + std::to_string(info.de_number) + ")";
    case EphemerisKind::Jpl:
      return "JPL DE file (DE" + std::to_string(info.de_number) + ")";
    case EphemerisKind::Moshier:
      return "Moshier analytic ephemeris";
  }
  return "?";
}

void require_covered(const EphemerisInfo& info, double first_tt, double last_tt,
                     std::string_view what) {
  if (first_tt >= info.first_tt && last_tt <= info.last_tt) return;
  io::fail_line(std::string(what) + " need JD " + jd_text(first_tt) + " to " + jd_text(last_tt) +
                " (TT), outside the coverage of the " + kind_text(info) + ": JD " +
                jd_text(info.first_tt) + " (" + date_text(info.first_tt) + ") to JD " +
                jd_text(info.last_tt) + " (" + date_text(info.last_tt) + ")");
}

double ut_of_local_time(double jd0, int hour, int minute, double lon_east_deg) {
  return jd0 + (hour * 60 + minute) / 1440.0 - lon_east_deg / 360.0;
}

double delta_t_seconds(const DeltaT& model, double jd_ut) {
  if (model.fixed) return model.fixed_seconds;
  if (g_ephemeris_flag == 0) io::fail_line("Delta T: no ephemeris is open (a program fault)");
  char serr[AS_MAXCH];
  serr[0] = '\0';
  return swe_deltat_ex(jd_ut, g_ephemeris_flag, serr) * kSecondsPerDay;
}

double files_delta_t_seconds(double jd_ut) {
  char serr[AS_MAXCH];
  serr[0] = '\0';
  return swe_deltat_ex(jd_ut, SEFLG_SWIEPH, serr) * kSecondsPerDay;
}

double tt_of_ut(const DeltaT& model, double jd_ut) {
  return jd_ut + delta_t_seconds(model, jd_ut) / kSecondsPerDay;
}

PositionRequest position_request(const EphemerisInfo& info, const Observer& observer) {
  PositionRequest r;
  r.ephemeris_flag = g_ephemeris_flag;
  r.flags = g_ephemeris_flag | kFrame;
  if (observer.geometric) r.flags |= SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  if (observer.speeds) r.flags |= SEFLG_SPEED;
  if (observer.topocentric) {
    swe_set_topo(observer.lon_east_deg, observer.lat_deg, observer.height_m);
    r.flags |= SEFLG_TOPOCTR;
  }
  r.first_tt = info.first_tt;
  r.last_tt = info.last_tt;
  return r;
}

namespace {

[[noreturn]] void outside_coverage(const PositionRequest& request, double jd_tt) {
  io::fail_line("JD " + jd_text(jd_tt) + " (TT) is outside the ephemeris's coverage, JD " +
                jd_text(request.first_tt) + " (" + date_text(request.first_tt) + ") to JD " +
                jd_text(request.last_tt) + " (" + date_text(request.last_tt) + ")");
}

// One body's longitude (degrees, [0, 360)) and speed (when asked for);
// jd_tt and the request checked by the caller.
double body_longitude(const PositionRequest& request, double jd_tt, int b, double* speed) {
  char serr[AS_MAXCH];
  double xx[6];
  serr[0] = '\0';
  const std::int32_t ret = swe_calc(jd_tt, kSweBody[b], request.flags, xx, serr);
  if (ret < 0) {
    io::fail_line(std::string("Swiss Ephemeris: ") + kav::kBodyName[b] + " at JD " + jd_text(jd_tt) +
                  " (TT): " + one_line(serr));
  }
  if ((ret & kEphemerisBits) != request.ephemeris_flag) {
    io::fail_line(std::string("Swiss Ephemeris: ") + kav::kBodyName[b] + " at JD " + jd_text(jd_tt) +
                  " (TT) not computed with the ephemeris opened: " + one_line(serr));
  }
  const double lon = normalised(xx[0], 360.0);
  if (speed != nullptr && (request.flags & SEFLG_SPEED)) *speed = xx[3];
  return lon;
}

// Consecutive files of the installed set overlap by a few weeks at their
// join (sepl_00 ends on JD 1940224.4, sepl_06 starts on 1940207.5), and the
// library computes an instant of the overlap with whichever of the two it
// has open: up to 3.5e-7 degrees apart, enough to turn a fourth decimal. So
// that a position depends on its instant alone, an instant within this many
// days of the end of an open file is always computed with the later file.
constexpr double kJoinDays = 60.0;

// When the library goes on to a later file it keeps each body's segment of
// Chebyshev coefficients from the earlier one while the instant lies in it:
// Saturn's and Jupiter's run up to some 850 days past the join and put them
// up to 2e-7 degrees away from what the later file gives. After a step
// forward to another file every body is computed once this many days ahead
// (beyond any segment), so that the next instant reads the later file.
constexpr double kPastSegmentDays = 3000.0;

// Where jd_tt lies against the open planet and Moon files: near the end of
// one (within kJoinDays), past the end of one, or outside one or with one
// not open.
struct OpenFiles {
  bool near_end = false, past_end = false, outside = false;
};

OpenFiles open_files_at(double jd_tt) {
  OpenFiles f;
  for (const int which : {0, 1}) {  // the planet file, the Moon file
    double start, end;
    int de;
    if (swe_get_current_file_data(which, &start, &end, &de) == nullptr || jd_tt < start) {
      f.outside = true;
    } else if (jd_tt > end) {
      f.outside = f.past_end = true;
    } else if (jd_tt > end - kJoinDays) {
      f.near_end = true;
    }
  }
  return f;
}

[[noreturn]] void no_files_for(double jd_tt, const char* serr) {
  io::fail_line("Swiss Ephemeris: no files for JD " + jd_text(jd_tt) + " (TT): " + one_line(serr));
}

// Has the library open, for jd_tt, the files that cover it and do not end
// within kJoinDays after it, and after a step onto a later file clears the
// earlier file's segments (the files' kind only). Over a search this does
// something about once per file.
void later_file_at_joins(const PositionRequest& request, double jd_tt) {
  if (request.ephemeris_flag != SEFLG_SWIEPH) return;
  OpenFiles f = open_files_at(jd_tt);
  if (!f.near_end && !f.outside) return;
  char serr[AS_MAXCH];
  const bool past_end = f.past_end;
  if (f.outside) {
    if (!probe(jd_tt, SEFLG_SWIEPH, serr)) no_files_for(jd_tt, serr);
    f = open_files_at(jd_tt);
  }
  if (f.near_end && jd_tt + kJoinDays <= request.last_tt && !probe(jd_tt + kJoinDays, SEFLG_SWIEPH, serr))
    no_files_for(jd_tt + kJoinDays, serr);
  // A step back leaves no segment that covers jd_tt; within this reach of
  // the end of the coverage the last join lies centuries behind.
  if (!(past_end || f.near_end) || jd_tt + kPastSegmentDays > request.last_tt) return;
  double xx[6];
  for (const int body : kSweBody) swe_calc(jd_tt + kPastSegmentDays, body, request.flags, xx, serr);  // checked when used
}

void check_request(const PositionRequest& request, double jd_tt) {
  if (!(jd_tt >= request.first_tt && jd_tt <= request.last_tt)) outside_coverage(request, jd_tt);
  if (request.ephemeris_flag == 0 || request.ephemeris_flag != g_ephemeris_flag)
    io::fail_line("sky positions: the ephemeris is not open (a program fault)");
  later_file_at_joins(request, jd_tt);
}

}  // namespace

void sky_positions(const PositionRequest& request, double jd_tt, SkyPositions& out) {
  check_request(request, jd_tt);
  for (int b = 0; b < kav::kBodies; ++b)
    out.lon_deg[b] = body_longitude(request, jd_tt, b, &out.speed_deg_per_day[b]);
}

double sky_longitude(const PositionRequest& request, double jd_tt, int body) {
  check_request(request, jd_tt);
  return body_longitude(request, jd_tt, body, nullptr);
}

}  // namespace sky
