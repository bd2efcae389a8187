#include "sky/cli/outputs_check.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "sky/run/series.h"

namespace sky {

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool has_a = ::stat(a.c_str(), &sa) == 0, has_b = ::stat(b.c_str(), &sb) == 0;
  if (has_a && has_b) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (has_a != has_b) return false;
  namespace fs = std::filesystem;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ea), ea);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, eb), eb);
  return !ea && !eb && pa == pb;
}

int check_outputs(const Request& s) {
  // The files the mode writes: the search's, the table's CSV, the chart.
  const bool search = !s.positions && !s.explain;
  const std::string none;
  const std::string& csv = search || s.span ? s.csv_file : none;
  const std::string& json = search ? s.json_file : none;
  const std::string& candidates = search ? s.candidates_file : none;
  const std::string& chart = s.explain ? s.chart_file : none;
  struct Named {
    const char* what;
    const std::string& path;
  };
  const std::string series = s.theory == Theory::Sky ? std::string() : series_path(s);
  // The inputs, then the outputs: each output is checked against the inputs
  // and the outputs before it.
  const Named files[] = {{"the horoscope", s.positions && !s.horoscope_given ? none : s.horoscope},
                         {"the lunar series", series},
                         {"the JPL file (--jpl)", s.jpl_file},
                         {"the CSV output (--csv)", csv},
                         {"the JSON output (--json)", json},
                         {"the candidates output (--candidates)", candidates},
                         {"the chart (--chart)", chart}};
  constexpr int kFirstOutput = 3;
  const char* const option[] = {"--csv", "--json", "--candidates", "--chart"};
  for (int o = kFirstOutput; o < static_cast<int>(std::size(files)); ++o) {
    const Named out{option[o - kFirstOutput], files[o].path};
    if (out.path.empty() || out.path == "-") continue;
    for (int i = 0; i < o; ++i) {
      const Named& in = files[i];
      if (in.path.empty() || !same_file(out.path, in.path)) continue;
      std::fprintf(stderr,
                   "kav_sky: %s %s is the same file as %s %s: it would be written over; name another "
                   "file (kav_sky --help shows the usage)\n",
                   out.what, out.path.c_str(), in.what, in.path.c_str());
      return 2;
    }
  }
  return -1;
}

}  // namespace sky
