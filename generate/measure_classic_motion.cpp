// Writes the table of the classic filter (classic/filter.h): the motion
// bounds of the classic theory and the errors of its quick estimates over
// every whole day of the 50-century span, and the fingerprint of the lunar
// series measured with. From the project's folder, after a build:
//   build/generate/measure_classic_motion build/SERIES85 generate/tables/classic_motion.inc
// About a minute.
#include <cstdio>
#include <string>

#include "classic/filter.h"
#include "ephemeris/Lune.h"
#include "generate/classic_measure.h"
#include "generate/motion_measure.h"

namespace {

void measure(int, char** argv) {
  const char* series_path = argv[1];
  const char* output_path = argv[2];
  ephemeris::open_lunar_series(series_path);
  ephemeris::read_lunar_series(3);
  zodiac::MotionBound bound[kav::kSlots] = {};
  double estimate_error[kav::kSlots] = {};
  generate::measure_classic_motion(classic::kFirstDay, classic::kLastDay, bound, estimate_error);

  const std::string command = std::string("build/generate/measure_classic_motion ") + series_path + " " + output_path;
  std::FILE* out = generate::open_table(output_path, command.c_str());
  generate::write_motion_table(
      out,
      "Over every whole day " + std::to_string(static_cast<long>(classic::kFirstDay)) + " .. " +
          std::to_string(static_cast<long>(classic::kLastDay)) +
          ". kMotion, by slot: the largest\n"
          "forward, then backward, displacement, degrees, within 1, 2, 3, ... days\n"
          "(zodiac::kBoundSpanDays).",
      "kMotion", bound);
  generate::write_slot_row(out,
                           "By slot: the largest distance, degrees, from ephemeris::estimated_longitude\n"
                           "to geocentric_longitude (-1: no estimate).",
                           "kEstimateError", estimate_error);
  std::fprintf(out,
               "// The fingerprint of the lunar series the Moon's rows were measured with.\n"
               "inline constexpr std::uint64_t kSeries = 0x%016llXu;\n",
               static_cast<unsigned long long>(ephemeris::lunar_series_fingerprint()));
  generate::close_table(out, output_path);
}

}  // namespace

int main(int argc, char** argv) {
  return generate::run_maker(argc, argv, argc == 3, "usage: measure_classic_motion SERIES85 OUTPUT_FILE\n", measure);
}
