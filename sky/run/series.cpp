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

std::string series_path(const Request& r) {
  if (!r.series_file.empty()) return r.series_file;
  return (std::filesystem::path(r.horoscope).parent_path() / "SERIES85").string();
}

std::string classic_series(const Request& r) {
  const std::string path = series_path(r);
  if (std::filesystem::is_regular_file(path)) return path;
  if (!r.series_file.empty())
    io::fail_line("classic theory: lunar series file not found: " + r.series_file + " (--series)");
  if (r.theory_given)
    io::fail_line("classic theory: lunar series file " + path +
                  " not found beside the horoscope; give it with --series FILE (the build makes build/SERIES85)");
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
