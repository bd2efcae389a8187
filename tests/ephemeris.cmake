# tests of the classic theory: the planets and the lunar series
kav_test(test_ephemeris
  SOURCES test_planets.cpp test_planets_internal.cpp test_lune_loader.cpp test_lune_eval.cpp test_lune_real.cpp
  LIBS kav_ephemeris kav_dialogue)
