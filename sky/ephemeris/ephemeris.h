// The real sky: geocentric or topocentric longitudes of the seven bodies from
// the Swiss Ephemeris library (its files derived from JPL DE431, a JPL DE file,
// or its analytic Moshier ephemeris on purpose), civil time to UT, and Delta T.
//
// The library never fails silently here: when a file is missing it would
// compute with its analytic ephemeris and say so only in the returned flags;
// every call checks those flags and a negative return, and raises. Every
// failure is an io::fail_line stop: one line naming what failed and where.
//
// The library holds global state (path, open files, observer's place), so
// there is one open ephemeris per process; open_ephemeris comes first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bodies.h"

namespace sky {

enum class EphemerisKind {
  Files,    // the library's compressed files (sepl_*.se1, semo_*.se1)
  Jpl,      // a JPL DE file the user has
  Moshier,  // the analytic ephemeris, asked for on purpose
};

// What to open. Files: folder empty = the library's standard search path
// (SE_EPHE_PATH from the environment when set, else the built-in Debian path,
// which has /usr/share/libswe/ephe/ after the working folder), else that
// folder alone (the environment variable is then ignored). Jpl: jpl_file is
// the path of the DE file. Moshier: nothing else.
struct EphemerisChoice {
  EphemerisKind kind = EphemerisKind::Files;
  std::string folder;
  std::string jpl_file;
};

// What was opened, for the report.
struct EphemerisInfo {
  EphemerisKind kind = EphemerisKind::Files;
  std::string searched;      // Files: the search path used; Jpl: the file's folder
  std::string planet_file;   // full name of the first planet file used, or the JPL file
  std::string moon_file;     // full name of the first Moon file used (Files only)
  double file_first = 0;     // time range of those two files (Files) or of the
  double file_last = 0;      // JPL file, JD (TT)
  int de_number = 0;         // JPL ephemeris the files derive from (431), the
                             // DE file's number, 0 for Moshier
  double first_tt = 0;       // coverage: positions can be computed for
  double last_tt = 0;        // first_tt <= TT <= last_tt (JD)
  std::string version;       // library version, e.g. "2.10.03-deb1"
};

// Opens the chosen ephemeris and proves it with a computation of the Sun and
// the Moon; fills info. Coverage: Files: the unbroken run of installed files
// around J2000 (found by walking from file to file; the whole Debian set
// swe-data reaches about -13000 to +16800), less one day at each end for the
// light time; Moshier: JD 625000.5 .. 2818000.5 (-3000 to +3000) as the
// library states; Jpl: the file's own range from its header, less one day at
// each end. Raises when the files are missing ("... install the Debian package
// swe-data ..." with the folder searched), when the JPL file is missing or is
// no DE file, or when the library falls back to another ephemeris.
void open_ephemeris(const EphemerisChoice& choice, EphemerisInfo& info);
// Releases the library's files and memory. open_ephemeris may follow.
void close_ephemeris();

// One of the library's files and the time it covers (JD, TT).
struct EphemerisFile {
  std::string name;  // full name
  double first = 0, last = 0;
};
// The planet and Moon files that serve the instant tt (JD, TT, inside the
// coverage), for a report that names the files of a span (e.g. at its two
// ends). Files only: for the other kinds both come back empty.
void files_at(double tt, EphemerisFile& planet, EphemerisFile& moon);

// Short name of the kind for reports: "Swiss Ephemeris files (DE431)",
// "JPL DE file", "Moshier analytic ephemeris".
std::string kind_text(const EphemerisInfo& info);

// Raises unless first_tt..last_tt (JD, TT) lies inside the coverage; the
// message gives `what` (e.g. "years -3000 to 1999"), the JDs asked for and the
// coverage as JDs and civil dates.
void require_covered(const EphemerisInfo& info, double first_tt, double last_tt,
                     std::string_view what);

// ---- time ----

// UT of local mean time hour:minute (0 <= minutes of day <= 1440) on the civil
// date whose 0h UT is jd0 (calendar::calendar_to_jd), at east longitude
// lon_east_deg (-180..180, west negative): UT = local - lon/15 h. JD.
double ut_of_local_time(double jd0, int hour, int minute, double lon_east_deg);

// Delta T = TT - UT: the library's default model (Stephenson, Morrison and
// Hohenkerk 2016 before 1955, then the Astronomical Almanac and IERS values,
// scaled to the tidal acceleration of the open ephemeris), or a fixed value.
struct DeltaT {
  bool fixed = false;
  double fixed_seconds = 0;  // used when fixed
};
// Seconds at the instant jd_ut (JD, UT). Needs an open ephemeris for the model.
double delta_t_seconds(const DeltaT& model, double jd_ut);
// TT = UT + Delta T, JD.
double tt_of_ut(const DeltaT& model, double jd_ut);
// The model's Delta T (seconds) at jd_ut as it is with the files (scaled to
// DE431's tidal acceleration) whatever ephemeris is open: beside the Moshier
// ephemeris's own (DE404's), it tells how far the two differ (-104 s at
// -330, none in the modern era).
double files_delta_t_seconds(double jd_ut);

// ---- positions ----

// Where and how positions are seen. Apparent (light time, aberration,
// deflection) unless geometric; geocentric unless topocentric, then at the
// place east longitude lon_east_deg, latitude lat_deg (degrees), height
// height_m (metres above sea level).
struct Observer {
  bool geometric = false;
  bool topocentric = false;
  double lon_east_deg = 0;
  double lat_deg = 0;
  double height_m = 0;
  bool speeds = false;  // also the daily motions (about 1.4 times the cost)
};

// The library's flags for an observer; also sets the library's place when
// topocentric. Call once after open_ephemeris and whenever the observer
// changes; sky_positions uses the result.
struct PositionRequest {
  std::int32_t flags = 0;
  std::int32_t ephemeris_flag = 0;  // the ephemeris bit every result must carry
  double first_tt = 0, last_tt = 0;  // coverage, copied from the info
};
PositionRequest position_request(const EphemerisInfo& info, const Observer& observer);

// Longitudes of the seven bodies at jd_tt (JD, TT), degrees in [0, 360), on
// the mean ecliptic and equinox of J2000, without nutation, in Body order;
// speed_deg_per_day filled when the request has speeds (else left as is).
struct SkyPositions {
  std::array<double, kav::kBodies> lon_deg{};
  std::array<double, kav::kBodies> speed_deg_per_day{};
};
// Raises when jd_tt is outside the coverage, on a library error, and when the
// library answered with another ephemeris than the one opened.
void sky_positions(const PositionRequest& request, double jd_tt, SkyPositions& out);
// The same for one body (report order), degrees in [0, 360): the value
// sky_positions gives it.
double sky_longitude(const PositionRequest& request, double jd_tt, int body);

}  // namespace sky
