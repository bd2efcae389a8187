// Per-body arrays of the search and of the order comparison hold seven
// entries in slot order (common/bodies.h): slot s is element s - 1.
#pragma once

#include <array>
#include <cstdint>

#include "common/bodies.h"

namespace zodiac {

// The zodiac routines count slots by this name.
using kav::kSlots;

using SlotDoubles = std::array<double, kav::kSlots>;
using SlotInts = std::array<std::int32_t, kav::kSlots>;  // iund flags, PlanetOrder ranks

}  // namespace zodiac
