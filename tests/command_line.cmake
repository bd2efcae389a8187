# kavex and kav_scan as a script runs them: arguments and exit statuses; the
# routines' failure stops in-process.
kav_test(test_command_line SOURCES test_command_line.cpp LIBS kav_search util)
target_compile_definitions(test_command_line PRIVATE KAV_VERSION="${PROJECT_VERSION}")
add_dependencies(test_command_line kavex kav_scan)
