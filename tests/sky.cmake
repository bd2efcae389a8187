# tests of the real-sky layer (built only when the Swiss Ephemeris library is
# there); the planets are checked against ERFA (Debian package liberfa-dev).
find_library(KAV_ERFA_LIBRARY erfa)
find_path(KAV_ERFA_INCLUDE erfa.h)
if(NOT KAV_ERFA_LIBRARY OR NOT KAV_ERFA_INCLUDE)
  message(WARNING "ERFA not found (Debian package liberfa-dev): the sky tests are left out")
  return()
endif()
kav_test(test_sky_ephemeris SOURCES test_sky_ephemeris.cpp LIBS kav_sky_core ${KAV_ERFA_LIBRARY})
target_include_directories(test_sky_ephemeris PRIVATE ${KAV_ERFA_INCLUDE})
kav_test(test_sky_motion SOURCES test_sky_motion.cpp LIBS kav_sky_core)
kav_test(test_sky_any_time SOURCES test_sky_any_time.cpp LIBS kav_sky_core)
