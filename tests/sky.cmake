# tests of the real-sky layer (built only when the Swiss Ephemeris library is
# there); the planets are checked against ERFA (Debian package liberfa-dev).
find_library(KAV_ERFA_LIBRARY erfa)
find_path(KAV_ERFA_INCLUDE erfa.h)
if(NOT KAV_ERFA_LIBRARY OR NOT KAV_ERFA_INCLUDE OR NOT TARGET kav_sky)
  message(WARNING "ERFA (Debian package liberfa-dev) or kav_sky not found: the sky tests are left out")
  return()
endif()
find_package(nlohmann_json 3 QUIET)  # the tests read the JSON the writers make
# The rooms' routines (the ephemeris and its motion bounds and estimates, the
# zodiacs, the windows of a day, the frame's shift, the readable horoscope,
# the candidates, the chart), and kav_sky run as a program: its options and
# outputs, the search against every date, the readable horoscope (zodiacs,
# variants, candidates, the explanation and its chart, the table of
# positions, bad input), bad input and failing writes.
kav_test(test_sky COST 1
  SOURCES test_sky_ephemeris.cpp test_sky_motion.cpp test_sky_any_time.cpp test_sky_estimate.cpp
          test_sky_zodiacs.cpp test_kav_sky_frame.cpp test_readable_horoscope.cpp test_candidates.cpp test_chart.cpp
          test_kav_sky_program.cpp test_kav_sky_search.cpp test_kav_sky_readable.cpp
          test_kav_sky_readable_errors.cpp test_kav_sky_readable_equivalence.cpp test_hardening_kav_sky.cpp
          test_kav_sky_chart.cpp test_kav_sky_outputs.cpp test_kav_sky_faults.cpp
  # Three units: the routines, the readers and the chart, and the sources
  # that read kav_sky's JSON (the JSON reader's templates compiled once).
  GROUPS routines test_sky_ephemeris.cpp test_sky_motion.cpp test_sky_any_time.cpp test_sky_estimate.cpp
                  test_sky_zodiacs.cpp test_kav_sky_frame.cpp
         readers test_readable_horoscope.cpp test_chart.cpp test_kav_sky_readable_errors.cpp
                 test_hardening_kav_sky.cpp test_kav_sky_chart.cpp test_kav_sky_outputs.cpp
         json test_candidates.cpp test_kav_sky_program.cpp test_kav_sky_search.cpp test_kav_sky_readable.cpp
              test_kav_sky_readable_equivalence.cpp test_kav_sky_faults.cpp
  LIBS kav_sky_app kav_sky_measure kav_dialogue ${KAV_ERFA_LIBRARY} nlohmann_json::nlohmann_json)
target_include_directories(test_sky PRIVATE ${KAV_ERFA_INCLUDE})
add_dependencies(test_sky kav_sky)
