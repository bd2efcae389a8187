# tests of planets
kav_test(test_planets SOURCES test_planets.cpp LIBS kav_ephemeris)
# The module's internal routines, through ephemeris/planets_internal.h.
kav_test(test_planets_internal SOURCES test_planets_internal.cpp LIBS kav_ephemeris)
