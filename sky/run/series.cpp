#include "sky/run/series.h"

#include <filesystem>
#include <mutex>

#include "ephemeris/Lune.h"
#include "io/stop.h"

namespace sky {
namespace {

std::mutex g_series_mutex;
std::string g_series_read;  // the file read, "" when none yet

}  // namespace

SeriesChoice series_choice(const Request& r) {
  namespace fs = std::filesystem;
  if (!r.series_file.empty()) return {r.series_file, SeriesFrom::Named};
  const std::string beside = (fs::path(r.horoscope).parent_path() / "SERIES85").string();
  if (r.series_beside_horoscope && fs::is_regular_file(beside)) return {beside, SeriesFrom::BesideHoroscope};
  if (!r.installed_series.empty() && fs::is_regular_file(r.installed_series))
    return {r.installed_series, SeriesFrom::Installed};
  return {beside, SeriesFrom::None};
}

std::string series_path(const Request& r) { return series_choice(r).path; }

const char* series_from_text(SeriesFrom from) {
  switch (from) {
    case SeriesFrom::Named: return "named";
    case SeriesFrom::BesideHoroscope: return "beside the horoscope";
    case SeriesFrom::Installed: return "installed with the program";
    case SeriesFrom::None: break;
  }
  return "none";
}

std::string classic_series(const Request& r) {
  const SeriesChoice c = series_choice(r);
  if (c.from == SeriesFrom::Named && !std::filesystem::is_regular_file(c.path))
    io::fail_line("classic theory: lunar series file not found: " + r.series_file + " (--series)");
  if (c.from != SeriesFrom::None) return c.path;
  if (r.theory_given)
    io::fail_line("classic theory: no lunar series: " + c.path +
                  " is not there and none is installed with the program; give it with --series FILE (the build "
                  "makes build/SERIES85)");
  return {};
}

void read_series_once(const std::string& file, SeriesUse use) {
  const std::lock_guard<std::mutex> lock(g_series_mutex);
  if (g_series_read == file || (!g_series_read.empty() && use == SeriesUse::FilterOnly)) return;
  if (!g_series_read.empty())
    io::fail_line("classic theory: this process already reads the lunar series " + g_series_read +
                  "; it cannot take " + file + " as well (one lunar series per process)");
  try {
    ephemeris::open_lunar_series(file);
    ephemeris::read_lunar_series(3);
  } catch (const io::Stop& stop) {
    ephemeris::lunar_series = ephemeris::LunarSeries{};
    if (use == SeriesUse::Classic)
      io::fail_line("classic theory: cannot read the lunar series " + file + ": " + io::one_line(stop));
    return;
  }
  g_series_read = file;
}

}  // namespace sky
