# tests of the real-sky layer (built only when the Swiss Ephemeris library is
# there); the planets are checked against ERFA (Debian package liberfa-dev).
find_library(KAV_ERFA_LIBRARY erfa)
find_path(KAV_ERFA_INCLUDE erfa.h)
if(NOT KAV_ERFA_LIBRARY OR NOT KAV_ERFA_INCLUDE)
  message(WARNING "ERFA not found (Debian package liberfa-dev): the sky tests are left out")
  return()
endif()
find_package(nlohmann_json 3 QUIET)  # the tests read the JSON the writers make
kav_test(test_sky_ephemeris SOURCES test_sky_ephemeris.cpp LIBS kav_sky_core ${KAV_ERFA_LIBRARY})
target_include_directories(test_sky_ephemeris PRIVATE ${KAV_ERFA_INCLUDE})
kav_test(test_sky_motion SOURCES test_sky_motion.cpp LIBS kav_sky_measure)
kav_test(test_sky_any_time SOURCES test_sky_any_time.cpp LIBS kav_sky_search)
kav_test(test_sky_estimate SOURCES test_sky_estimate.cpp LIBS kav_sky_measure kav_dialogue)
kav_test(test_sky_zodiacs SOURCES test_sky_zodiacs.cpp LIBS kav_sky_core)
if(TARGET kav_sky)
  kav_test(test_kav_sky_program SOURCES test_kav_sky_program.cpp LIBS kav_sky_app)
  add_dependencies(test_kav_sky_program kav_sky)
  kav_test(test_kav_sky_search SOURCES test_kav_sky_search.cpp LIBS kav_sky_app)
  kav_test(test_kav_sky_frame SOURCES test_kav_sky_frame.cpp LIBS kav_sky_app)
  add_dependencies(test_kav_sky_search kav_sky)
  kav_test(test_readable_horoscope SOURCES test_readable_horoscope.cpp LIBS kav_sky_app)
  kav_test(test_candidates SOURCES test_candidates.cpp LIBS kav_sky_report nlohmann_json::nlohmann_json)
  kav_test(test_chart SOURCES test_chart.cpp LIBS kav_sky_app)
  # kav_sky with the readable horoscope, run as a program: zodiacs, variants,
  # candidates, --explain and its chart, the table of positions, bad input,
  # the filtered search against every date.
  foreach(t test_kav_sky_readable test_kav_sky_readable_errors test_kav_sky_readable_equivalence)
    kav_test(${t} SOURCES ${t}.cpp LIBS kav_sky_app)
    add_dependencies(${t} kav_sky)
  endforeach()
endif()
