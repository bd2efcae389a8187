# Whole-program timing of kav_sky (run by run-sky-bench.sh): the
# straightforward loop over every date with the same library.
add_executable(kav_sky_straightforward kav_sky_straightforward.cpp)
target_link_libraries(kav_sky_straightforward PRIVATE kav_sky_app)
target_include_directories(kav_sky_straightforward PRIVATE ${PROJECT_SOURCE_DIR})

# Positions computed by the day filter at one instant and over whole days.
add_executable(sky_filter_cost sky_filter_cost.cpp)
target_link_libraries(sky_filter_cost PRIVATE kav_sky_app)
target_include_directories(sky_filter_cost PRIVATE ${PROJECT_SOURCE_DIR})
