// The seven bodies of a horoscope: how many, their two orders, the maps
// between the orders, and their names. Every program and table takes them
// from here.
#pragma once

#include <array>
#include <cstdint>

namespace kav {

inline constexpr int kBodies = 7;

// Report order (BodyIndex 1..7 less one): the order of the horoscope, of the
// prompts, of every seven-value row and of kav_sky's columns.
enum Body : int { Sun = 0, Moon, Saturn, Jupiter, Mars, Venus, Mercury };

// Names in report order, lower case, as kav_sky's columns and messages write
// them.
inline constexpr std::array<const char*, kBodies> kBodyName = {
    "sun", "moon", "saturn", "jupiter", "mars", "venus", "mercury"};

// Slot order (SlotIndex 1..7; a per-body array holds slot s at s - 1): the
// order of the search's working arrays, of the order comparison and of the
// day filter. Slots 1..6 are the PlanetIndex values of the bodies, the Sun
// taking the Earth's index 3.
enum SlotIndex : std::int32_t { MERCURY = 1, VENUS, SUN, MARS, JUPITER, SATURN, MOON };
inline constexpr int kSlots = kBodies;

// The slot of each body (report order), and the body of each slot.
inline constexpr std::array<std::int32_t, kBodies> kSlotOfBody = {SUN, MOON, SATURN, JUPITER,
                                                                  MARS, VENUS, MERCURY};
inline constexpr std::array<int, kSlots> kBodyOfSlot = {Mercury, Venus, Sun, Mars, Jupiter, Saturn, Moon};
static_assert(kSlotOfBody[kBodyOfSlot[0]] == MERCURY && kSlotOfBody[kBodyOfSlot[2]] == SUN &&
              kSlotOfBody[kBodyOfSlot[6]] == MOON);

// The order in which the classic search computes and tests a day's bodies
// (slots): the Sun, the planets from the slowest, the Moon last.
inline constexpr std::array<std::int32_t, kSlots> kClassicComputeOrder = {SUN,   SATURN,  JUPITER, MARS,
                                                                         VENUS, MERCURY, MOON};

}  // namespace kav
