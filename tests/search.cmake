# tests of kavex's search: the horoscope input, the report, the day filter,
# the equivalence with the straightforward loop, kavex and kav_scan run as
# a script runs them (arguments and exit statuses)
kav_test(test_search COST 2
  SOURCES test_search_input.cpp test_search_report.cpp test_classic_filter.cpp test_search_equivalence.cpp
          test_search_days.cpp test_kavex_program.cpp test_command_line.cpp
  LIBS kav_search kav_classic kav_generate kav_dialogue util)
target_compile_definitions(test_search PRIVATE KAV_VERSION="${PROJECT_VERSION}")
add_dependencies(test_search kavex kav_scan)
