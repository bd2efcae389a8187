# tests of the real-sky layer (built only when the Swiss Ephemeris library is there)
find_library(KAV_ERFA_LIBRARY erfa REQUIRED)
kav_test(test_sky_ephemeris SOURCES test_sky_ephemeris.cpp LIBS kav_sky_core ${KAV_ERFA_LIBRARY})
