// A horoscope's variants made ready for the search, with their conditions.
#pragma once

#include <vector>

#include "sky/ephemeris/zodiacs.h"
#include "sky/horoscope/horoscope.h"
#include "sky/search/model.h"

namespace sky {

// Every variant of a horoscope ready for the search, in the frame of its
// zodiac, and the zodiac: input.txt gives one variant on the scale; the
// readable layout one for each combination of its alternative readings.
// Each variant's conditions: its bodies' stretches.
void prepare_variants(const Horoscope& h, Zodiac& zodiac, std::vector<SearchVariant>& variants);

}  // namespace sky
