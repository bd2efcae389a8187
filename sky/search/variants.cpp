#include "sky/search/variants.h"

#include "sky/search/stretch.h"

namespace sky {

void prepare_variants(const Horoscope& h, Zodiac& zodiac, std::vector<SearchVariant>& variants) {
  variants.clear();
  if (h.layout == Layout::InputTxt) {
    zodiac = Zodiac{ZodiacKind::Scale};
    variants.resize(1);
    prepare_horoscope(h, variants[0].p);
  } else {
    const ReadableHoroscope& r = h.readable;
    zodiac = r.zodiac;
    variants.resize(r.variants.size());
    for (std::size_t v = 0; v < r.variants.size(); ++v) {
      prepare_variant_in_frame(r, r.variants[v], variants[v].p);
      variants[v].label = r.variants[v].label;
    }
  }
  for (SearchVariant& v : variants) v.conditions = stretch_conditions(v.p);
}

}  // namespace sky
