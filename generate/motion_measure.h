// Measuring how far bodies move, and writing what was measured as generated
// tables: the makers of the tables and the tests that measure them again use
// these routines. They allocate; none is for a day loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "common/bodies.h"
#include "zodiac/day_filter.h"

namespace generate {

// Raises `bound` to cover the longitudes lon_deg[0 .. n-1] (degrees, any
// turn) of n consecutive days: forward[i] (backward[i]) becomes at least the
// largest forward (backward) displacement from a day t to any of the days
// t + 1 .. t + zodiac::kBoundSpanDays[i]. Consecutive days must differ by
// less than 180 degrees (any body of the searches does). Spans longer than
// the days given are covered by what the days show.
void measure_motion(const double* lon_deg, std::size_t n, zodiac::MotionBound& bound);

// The writers of a table's definitions. Each writes `comment` first, every
// line of it behind "// ", then the definition, every value with 17
// significant digits (read back as the same double).

// `inline constexpr zodiac::MotionBound NAME[kav::kSlots] = {...};`, a row
// for each slot with the body's name as a comment.
void write_motion_table(std::FILE* out, std::string_view comment, const char* name,
                        const zodiac::MotionBound (&bound)[kav::kSlots]);

// `inline constexpr std::array<double, kav::kBodies> NAME = {...};` (report
// order).
void write_body_row(std::FILE* out, std::string_view comment, const char* name,
                    const std::array<double, kav::kBodies>& v);

// `inline constexpr double NAME[kav::kSlots] = {...};`, a line for each slot
// with the body's name as a comment.
void write_slot_row(std::FILE* out, std::string_view comment, const char* name, const double (&v)[kav::kSlots]);

// Opens a generated table for writing (stops with one line when it cannot)
// and writes its first line, "// Made by: COMMAND".
std::FILE* open_table(const char* path, const char* command);
// Closes it; stops with one line when the writing failed.
void close_table(std::FILE* out, const char* path);

// The entry point of a maker: with args_ok false, the usage on standard
// error and status 2; else runs body, and a stop ends with its one line on
// standard error and status 1. Returns the exit status.
int run_maker(int argc, char** argv, bool args_ok, const char* usage, void (*body)(int argc, char** argv));

}  // namespace generate
