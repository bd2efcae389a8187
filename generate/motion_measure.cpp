/*
 * Turns daily longitudes into motion bounds and writes them, with other rows, as generated C++
 * tables. measure_motion unwraps the longitudes into one continuous line, and widest_excursions
 * scans that line once for each span. The writers print values with %.17g, so each double reads
 * back unchanged. A maker's body runs under run_maker and writes between open_table and
 * close_table.
 */
#include "generate/motion_measure.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "io/stop.h"

namespace generate {
namespace {

// The largest forward and backward displacements from a day t to any of the
// days t + 1 .. t + k: the widest excursions of each window [t, t + k] above
// and below its first day, by running maxima and minima over the window
// (each index enters and leaves each queue once).
void widest_excursions(const std::vector<double>& L, std::size_t k, double& forward, double& backward) {
  std::deque<std::size_t> hi, lo;  // window indices with decreasing maxima / increasing minima
  // Scans backward, so each window t .. t + k already holds the later days. A later index whose
  // value is no larger than L[t] can never again be a window maximum and is dropped; the same
  // holds for minima.
  for (std::size_t t = L.size(); t-- > 0;) {
    while (!hi.empty() && L[hi.back()] <= L[t]) hi.pop_back();
    hi.push_back(t);
    while (!lo.empty() && L[lo.back()] >= L[t]) lo.pop_back();
    lo.push_back(t);
    while (hi.front() > t + k) hi.pop_front();
    while (lo.front() > t + k) lo.pop_front();
    // t is always in both queues, so the results never fall below zero and only ever rise from
    // their incoming values. For example, L = 0, 5, 3 with k = 1 gives forward 5 at t = 0 and
    // backward 2 at t = 1.
    forward = std::max(forward, L[hi.front()] - L[t]);
    backward = std::max(backward, L[t] - L[lo.front()]);
  }
}

const char* slot_name(int s) { return kav::kBodyName[kav::kBodyOfSlot[s]]; }

void write_comment(std::FILE* out, std::string_view comment) {
  while (!comment.empty()) {
    const std::size_t end = comment.find('\n');
    const std::string_view line = comment.substr(0, end);
    std::fprintf(out, "// %.*s\n", static_cast<int>(line.size()), line.data());
    comment = end == std::string_view::npos ? std::string_view() : comment.substr(end + 1);
  }
}

}  // namespace

void measure_motion(const double* lon_deg, std::size_t n, zodiac::MotionBound& bound) {
  // With fewer than two days there is no displacement, so bound keeps its values.
  if (n < 2) return;
  std::vector<double> L(n);
  L[0] = lon_deg[0];
  for (std::size_t t = 1; t < n; ++t) {
    // Each step is taken as its equivalent in -180 .. 180 degrees, so moving from 359 to 1 adds +2
    // rather than -358.
    double step = std::remainder(lon_deg[t] - lon_deg[t - 1], 360.0);
    L[t] = L[t - 1] + step;
  }
  for (int i = 0; i < zodiac::kBoundSpans; ++i)
    widest_excursions(L, static_cast<std::size_t>(zodiac::kBoundSpanDays[i]), bound.forward[i],
                      bound.backward[i]);
}

void write_motion_table(std::FILE* out, std::string_view comment, const char* name,
                        const zodiac::MotionBound (&bound)[kav::kSlots]) {
  write_comment(out, comment);
  std::fprintf(out, "inline constexpr zodiac::MotionBound %s[kav::kSlots] = {\n", name);
  for (int s = 0; s < kav::kSlots; ++s) {
    std::fprintf(out, "    {  // %s\n", slot_name(s));
    for (const auto* row : {bound[s].forward, bound[s].backward}) {
      std::fprintf(out, "        {\n");
      for (int i = 0; i < zodiac::kBoundSpans; ++i)
        std::fprintf(out, "%s%.17g,%s", i % 4 == 0 ? "            " : " ", row[i], i % 4 == 3 ? "\n" : "");
      std::fprintf(out, "        },\n");
    }
    std::fprintf(out, "    },\n");
  }
  std::fprintf(out, "};\n");
}

void write_body_row(std::FILE* out, std::string_view comment, const char* name,
                    const std::array<double, kav::kBodies>& v) {
  write_comment(out, comment);
  std::fprintf(out, "inline constexpr std::array<double, kav::kBodies> %s = {\n   ", name);
  for (int b = 0; b < kav::kBodies; ++b) std::fprintf(out, " %.17g,", v[b]);
  std::fprintf(out, "\n};\n");
}

void write_slot_row(std::FILE* out, std::string_view comment, const char* name, const double (&v)[kav::kSlots]) {
  write_comment(out, comment);
  std::fprintf(out, "inline constexpr double %s[kav::kSlots] = {\n", name);
  for (int s = 0; s < kav::kSlots; ++s) std::fprintf(out, "    %.17g,  // %s\n", v[s], slot_name(s));
  std::fprintf(out, "};\n");
}

std::FILE* open_table(const char* path, const char* command) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) io::fail_line(std::string("cannot write ") + path);
  std::fprintf(out, "// Made by: %s\n", command);
  return out;
}

void close_table(std::FILE* out, const char* path) {
  // ferror reports a failure of an earlier fprintf, and fclose reports one on the final flush.
  if (std::ferror(out) != 0 || std::fclose(out) != 0) io::fail_line(std::string("cannot write ") + path);
}

// Returns 2 after printing the usage for bad arguments, 1 after printing an io::Stop on one line,
// and 0 otherwise.
int run_maker(int argc, char** argv, bool args_ok, const char* usage, void (*body)(int argc, char** argv)) {
  if (!args_ok) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  try {
    body(argc, argv);
  } catch (const io::Stop& s) {
    std::fprintf(stderr, "%s\n", io::one_line(s).c_str());
    return 1;
  }
  return 0;
}

}  // namespace generate
