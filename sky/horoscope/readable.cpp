#include "sky/horoscope/readable.h"

#include "sky/horoscope/reading.h"

#include <fmt/core.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "common/constants.h"
#include "io/stop.h"
#include "sky/ephemeris/angles.h"
#include "sky/horoscope/toml_guard.h"
#include "zodiac/angle-csn.h"

namespace sky {
namespace {

constexpr std::string_view kTopKeys = "title, zodiac, zodiac_user, stretch, best, either";
// "sun, moon, ...": the bodies' names in their order, for messages.
const std::string kBodies = [] {
  std::string names;
  for (const char* b : kav::kBodyName) names += (names.empty() ? "" : ", ") + std::string(b);
  return names;
}();

std::int64_t line_of(const toml::node& n) { return static_cast<std::int64_t>(n.source().begin.line); }
std::int64_t line_of(const toml::key& k) { return static_cast<std::int64_t>(k.source().begin.line); }


int body_of_name(std::string_view name) {
  for (int b = 0; b < kav::kBodies; ++b)
    if (name == kav::kBodyName[b]) return b;
  return -1;
}

const char* node_type_text(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "a list";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "true or false";
    default: return "a date or time";
  }
}

// A reading written as a TOML string or number.
Reading reading_of_node(const Source& src, const std::string& key, const toml::node& n, const Zodiac& z) {
  const ValueText v{src, line_of(n), key, {}};
  if (const auto* s = n.as_string()) {
    const ValueText sv{src, line_of(n), key, s->get()};
    return reading_of_text(sv, z);
  }
  if (n.is_integer() || n.is_floating_point()) {
    const double x = n.is_integer() ? static_cast<double>(n.as_integer()->get()) : n.as_floating_point()->get();
    const double turn = units_per_turn(z);
    if (!std::isfinite(x) || x < 0.0 || x > turn)
      v.fail(fmt::format("{} is outside 0-{}: a point in the zodiac's units", fmt::format("{}", x), turn));
    Reading r;
    r.kind = StretchKind::Point;
    r.lower = r.upper = wrap(x, turn);
    r.text = fmt::format("{}", x);
    return r;
  }
  v.fail(fmt::format("{} where a reading was expected: {}", node_type_text(n), kValueForms));
}

// The readings of a [stretch] value: one, or a non-empty list.
std::vector<Reading> readings_of_node(const Source& src, const std::string& key, const toml::node& n,
                                      const Zodiac& z, std::vector<std::string>& warnings) {
  std::vector<Reading> out;
  if (const auto* list = n.as_array()) {
    if (list->empty()) src.fail(line_of(n), key, "an empty list: give at least one reading, \"?\" if none");
    std::string sign;  // the sign of the last reading written with one
    for (const toml::node& item : *list) {
      out.push_back(reading_of_node(src, key, item, z));
      if (const auto* text = item.as_string()) {
        const std::string_view t = trim(text->get());
        std::size_t end = 0;
        while (end < t.size() && is_letter(t[end])) ++end;
        if (end > 0) sign = std::string(t.substr(0, end));
      }
      // A bare number after a sign is a longitude of the zodiac (Aries 20
      // for 20), which a reader who meant "20 degrees of that sign" would
      // not expect.
      if (!sign.empty() && (item.is_integer() || item.is_floating_point()) && z.kind != ZodiacKind::Scale)
        warnings.push_back(fmt::format("{}: line {}: {}: {} after \"{}\" is the longitude {} of the zodiac ({} "
                                       "{:g}), not degrees of {}: for those write \"{} {}\"",
                                       src.name, line_of(item), key, out.back().text, sign, out.back().text,
                                       kSignName[static_cast<int>(out.back().lower / 30.0) % 12],
                                       std::fmod(out.back().lower, 30.0), sign, sign, out.back().text));
    }
  } else {
    out.push_back(reading_of_node(src, key, n, z));
  }
  return out;
}

bool same_reading(const Reading& a, const Reading& b) {
  return a.kind == b.kind && (a.kind == StretchKind::NotGiven || (a.lower == b.lower && a.upper == b.upper));
}

void read_zodiac(const Source& src, const toml::table& top, Zodiac& z) {
  const toml::node* n = top.get("zodiac");
  const toml::node* user = top.get("zodiac_user");
  if (n) {
    const auto* s = n->as_string();
    if (!s) src.fail(line_of(*n), "zodiac", fmt::format("{}: expected a name, one of {}", node_type_text(*n),
                                                        zodiac_names_text()));
    if (!find_zodiac(s->get(), z))
      src.fail(line_of(*n), "zodiac",
               fmt::format("unknown zodiac '{}': expected one of {}", s->get(), zodiac_names_text()));
  }
  if (z.kind != ZodiacKind::User) {
    if (user) src.fail(line_of(*user), "zodiac_user", "a [zodiac_user] table needs zodiac = \"user\"");
    return;
  }
  const auto* t = user ? user->as_table() : nullptr;
  if (!t)
    src.fail(line_of(*n), "zodiac",
             "zodiac = \"user\" needs a [zodiac_user] table with offset_deg, at_year and rate_deg_per_year");
  struct Field {
    const char* name;
    double* to;
    double limit;
  } fields[] = {{"offset_deg", &z.user_offset_deg, 360.0},
                {"at_year", &z.user_at_year, 20000.0},
                {"rate_deg_per_year", &z.user_rate_deg_per_year, 1.0}};
  for (auto&& [k, v] : *t) {
    const toml::key& key = k;  // a structured binding cannot be captured by every compiler
    if (std::none_of(std::begin(fields), std::end(fields), [&](const Field& f) { return key.str() == f.name; }))
      src.fail(line_of(k), fmt::format("zodiac_user.{}", k.str()),
               "unknown key: expected offset_deg, at_year, rate_deg_per_year");
  }
  for (const Field& f : fields) {
    const toml::node* v = t->get(f.name);
    const std::string key = fmt::format("zodiac_user.{}", f.name);
    if (!v) src.fail(line_of(*user), key, "missing: the user's zodiac needs offset_deg, at_year and rate_deg_per_year");
    const std::optional<double> x = v->value<double>();
    if (!x || !std::isfinite(*x) || std::fabs(*x) > f.limit)
      src.fail(line_of(*v), key, fmt::format("expected a number between -{} and {}", f.limit, f.limit));
    *f.to = *x;
  }
}

// Which line and key each body was given on (0: not yet).
struct Given {
  std::array<std::int64_t, kav::kBodies> line{};
  std::array<std::string, kav::kBodies> where;
};

int body_key(const Source& src, const toml::key& k, std::string_view table) {
  const int b = body_of_name(k.str());
  if (b < 0)
    src.fail(line_of(k), fmt::format("{}.{}", table, k.str()), fmt::format("unknown body: expected {}", kBodies));
  return b;
}

void read_stretch(const Source& src, const toml::table& top, ReadableHoroscope& h, Given& given) {
  const toml::node* n = top.get("stretch");
  if (!n) src.fail(1, "stretch", fmt::format("no [stretch] table: every body must be given ({})", kBodies));
  const auto* t = n->as_table();
  if (!t) src.fail(line_of(*n), "stretch", "expected a table [stretch] with a value for every body");
  for (auto&& [k, v] : *t) {
    const int b = body_key(src, k, "stretch");
    const std::string key = fmt::format("stretch.{}", k.str());
    h.readings[b] = readings_of_node(src, key, v, h.zodiac, h.warnings);
    given.line[b] = line_of(k);
    given.where[b] = key;
  }
}

// One [[either]] table: its bodies take its readings in every order.
struct Either {
  std::vector<int> bodies;
  std::vector<Reading> readings;  // distinct
  std::vector<int> cls;           // per reading given: its index in `readings`
  std::int64_t line = 0;
};

std::vector<Either> read_either(const Source& src, const toml::table& top, ReadableHoroscope& h, Given& given) {
  std::vector<Either> out;
  const toml::node* n = top.get("either");
  if (!n) return out;
  const auto* list = n->as_array();
  if (!list || !list->is_array_of_tables())
    src.fail(line_of(*n), "either", "expected [[either]] tables, each with bodies = [...] and readings = [...]");
  for (const toml::node& item : *list) {
    const toml::table& t = *item.as_table();
    Either e;
    e.line = line_of(item);
    for (auto&& [k, v] : t)
      if (k.str() != "bodies" && k.str() != "readings")
        src.fail(line_of(k), fmt::format("either.{}", k.str()), "unknown key: expected bodies and readings");
    const toml::node* bodies = t.get("bodies");
    const toml::node* readings = t.get("readings");
    const auto* bl = bodies ? bodies->as_array() : nullptr;
    const auto* rl = readings ? readings->as_array() : nullptr;
    if (!bl || bl->size() < 2)
      src.fail(bodies ? line_of(*bodies) : e.line, "either.bodies", "expected a list of two bodies or more");
    if (!rl || rl->size() != bl->size())
      src.fail(readings ? line_of(*readings) : e.line, "either.readings",
               fmt::format("expected a list of {} readings, one for each body", bl->size()));
    for (const toml::node& bn : *bl) {
      const auto* s = bn.as_string();
      const int b = s ? body_of_name(s->get()) : -1;
      if (b < 0) src.fail(line_of(bn), "either.bodies", fmt::format("unknown body: expected {}", kBodies));
      if (given.line[b] != 0)
        src.fail(line_of(bn), "either.bodies",
                 fmt::format("{} is given twice: in {} (line {}) and here", kav::kBodyName[b], given.where[b],
                             given.line[b]));
      given.line[b] = line_of(bn);
      given.where[b] = "[[either]]";
      e.bodies.push_back(b);
    }
    for (const toml::node& rn : *rl) {
      const Reading r = reading_of_node(src, "either.readings", rn, h.zodiac);
      std::size_t c = 0;
      while (c < e.readings.size() && !same_reading(e.readings[c], r)) ++c;
      if (c == e.readings.size()) e.readings.push_back(r);
      e.cls.push_back(static_cast<int>(c));
    }
    for (int b : e.bodies) h.readings[b] = e.readings;
    out.push_back(std::move(e));
  }
  return out;
}

// Does some reading of body b (zodiac units) hold the value? A body not
// given holds every value.
bool inside_a_reading(const ReadableHoroscope& h, int b, double value) {
  const double turn = units_per_turn(h.zodiac);
  for (const Reading& r : h.readings[b]) {
    if (r.kind == StretchKind::NotGiven) return true;
    if (forward_arc(r.lower, value, turn) <= forward_arc(r.lower, r.upper, turn)) return true;
  }
  return false;
}

void read_best(const Source& src, const toml::table& top, ReadableHoroscope& h) {
  const toml::node* n = top.get("best");
  if (!n) return;
  const auto* t = n->as_table();
  if (!t) src.fail(line_of(*n), "best", "expected a table [best] of best points");
  for (auto&& [k, v] : *t) {
    const int b = body_key(src, k, "best");
    const std::string key = fmt::format("best.{}", k.str());
    const Reading r = reading_of_node(src, key, v, h.zodiac);
    if (r.kind == StretchKind::Arc)
      src.fail(line_of(v), key,
               fmt::format("\"{}\" is a stretch: a best point is one place (\"Capricorn 20\", a number, or \"?\")",
                           r.text));
    h.best[b].given = r.kind == StretchKind::Point;
    h.best[b].value = r.lower;
    h.best[b].text = r.text;
    if (h.best[b].given && !inside_a_reading(h, b, r.lower))
      h.warnings.push_back(fmt::format("{}: line {}: {}: \"{}\" lies outside every reading of {} in [stretch]: "
                                       "is it the right body, sign or degree?",
                                       src.name, line_of(v), key, r.text, kav::kBodyName[b]));
  }
}

// n! / (m1! m2! ...): the distinct orders of a group's readings.
double distinct_orders(const Either& e) {
  double count = 1;
  std::vector<int> seen(e.readings.size(), 0);
  for (std::size_t i = 0; i < e.cls.size(); ++i) count = count * static_cast<double>(i + 1) / ++seen[e.cls[i]];
  return count;
}

// Every variant: the bodies' own readings and the [[either]] orders, the
// earlier body varying slower.
void make_variants(const Source& src, ReadableHoroscope& h, const std::vector<Either>& groups,
                   const Given& given) {
  // A factor is one body with its own readings, or one group.
  struct Factor {
    int first_body;
    int group;  // -1: the body's own readings
  };
  std::vector<Factor> factors;
  std::vector<bool> in_group(kav::kBodies, false);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (int b : groups[g].bodies) in_group[b] = true;
    factors.push_back({*std::min_element(groups[g].bodies.begin(), groups[g].bodies.end()), static_cast<int>(g)});
  }
  double count = 1;
  for (int b = 0; b < kav::kBodies; ++b) {
    if (in_group[b]) continue;
    factors.push_back({b, -1});
  }
  std::sort(factors.begin(), factors.end(), [](const Factor& a, const Factor& b) { return a.first_body < b.first_body; });
  // Each factor's choices: per choice, the reading of each body it sets.
  std::vector<std::vector<std::vector<std::pair<int, int>>>> choices;
  for (const Factor& f : factors) {
    count *= f.group < 0 ? static_cast<double>(h.readings[f.first_body].size()) : distinct_orders(groups[f.group]);
    if (count > kMaxVariants) {
      const int b = f.first_body;
      src.fail(given.line[b], f.group < 0 ? given.where[b] : "either",
               fmt::format("the readings give {} variants or more; at most {} are searched in one run: "
                           "leave out the least likely readings", count, kMaxVariants));
    }
    std::vector<std::vector<std::pair<int, int>>> list;
    if (f.group < 0) {
      for (int i = 0; i < static_cast<int>(h.readings[f.first_body].size()); ++i) list.push_back({{f.first_body, i}});
    } else {
      const Either& e = groups[f.group];
      std::vector<int> order = e.cls;
      std::sort(order.begin(), order.end());
      do {
        std::vector<std::pair<int, int>> set;
        for (std::size_t i = 0; i < e.bodies.size(); ++i) set.push_back({e.bodies[i], order[i]});
        list.push_back(set);
      } while (std::next_permutation(order.begin(), order.end()));
    }
    choices.push_back(std::move(list));
  }
  std::vector<std::size_t> at(choices.size(), 0);
  for (;;) {
    Variant v;
    for (std::size_t f = 0; f < choices.size(); ++f)
      for (auto [b, i] : choices[f][at[f]]) v.choice[b] = i;
    h.variants.push_back(v);
    std::size_t f = choices.size();
    while (f > 0 && ++at[f - 1] == choices[f - 1].size()) at[--f] = 0;
    if (f == 0) break;
  }
  if (h.variants.size() == 1) return;
  for (Variant& v : h.variants)
    for (int b = 0; b < kav::kBodies; ++b)
      if (h.readings[b].size() > 1)
        v.label += fmt::format("{}{}={}", v.label.empty() ? "" : ";", kav::kBodyName[b], h.readings[b][v.choice[b]].text);
}

// A TOML syntax error as one line; a decimal comma and a key given twice in
// plain words.
[[noreturn]] void syntax_error(const Source& src, std::string_view text, const toml::parse_error& e) {
  const auto line = static_cast<std::int64_t>(e.source().begin.line);
  const auto column = static_cast<std::int64_t>(e.source().begin.column);
  std::string_view row = text;
  for (std::int64_t i = 1; i < line; ++i) {
    const std::size_t nl = row.find('\n');
    row = nl == std::string_view::npos ? std::string_view{} : row.substr(nl + 1);
  }
  row = row.substr(0, row.find('\n'));
  const std::size_t eq = row.find('=');
  const std::string_view key = eq == std::string_view::npos ? std::string_view{} : trim(row.substr(0, eq));
  const std::string_view description = e.description();
  for (std::size_t c = row.find(','); eq != std::string_view::npos && c != std::string_view::npos; c = row.find(',', c + 1))
    if (c > eq && c + 1 < row.size() && is_digit(row[c - 1]) && is_digit(row[c + 1]))
      src.fail(line, key, "decimal comma in a number: write a decimal point");
  if (description.find("cannot redefine existing") != std::string_view::npos) {
    const std::size_t q = description.find('\'');
    const std::string_view what = q == std::string_view::npos ? description : description.substr(q);
    src.fail(line, key.empty() ? trim(row) : key, fmt::format("{} is given twice: each key once", what));
  }
  const bool in_string = description.find("while parsing string") != std::string_view::npos;
  io::fail_line(fmt::format("{}: line {}, column {}: TOML syntax error: {}{}", src.name, line, column, description,
                            in_string ? " (a string must close with \" on its line)" : ""));
}

}  // namespace

void parse_readable_horoscope(std::string_view text, std::string_view name, ReadableHoroscope& h) {
  h = ReadableHoroscope{};
  const Source src{name};
  toml::table top;
  require_ascii_outside_strings(text, name);
  try {
    top = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    syntax_error(src, text, e);
  }
  for (auto&& [k, v] : top) {
    const std::string_view key = k.str();
    if (key != "title" && key != "zodiac" && key != "zodiac_user" && key != "stretch" && key != "best" &&
        key != "either")
      src.fail(line_of(k), key, fmt::format("unknown key: expected {}", kTopKeys));
  }
  if (const toml::node* t = top.get("title")) {
    if (!t->is_string()) src.fail(line_of(*t), "title", fmt::format("{}: expected a string", node_type_text(*t)));
    h.title = t->as_string()->get();
  }
  read_zodiac(src, top, h.zodiac);
  Given given;
  read_stretch(src, top, h, given);
  const std::vector<Either> groups = read_either(src, top, h, given);
  const std::int64_t stretch_line = line_of(*top.get("stretch"));
  for (int b = 0; b < kav::kBodies; ++b)
    if (given.line[b] == 0)
      src.fail(stretch_line, "stretch",
               fmt::format("{} is missing: every body must be given (\"?\" when the text does not give it)",
                           kav::kBodyName[b]));
  read_best(src, top, h);
  make_variants(src, h, groups, given);
}

void read_readable_horoscope(const std::string& path, ReadableHoroscope& h) {
  std::ifstream in(path, std::ios::binary);
  if (!in) io::fail_line(fmt::format("cannot read the horoscope {}: {}", path, std::strerror(errno)));
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) io::fail_line(fmt::format("cannot read the horoscope {}: {}", path, std::strerror(errno)));
  parse_readable_horoscope(all.str(), path, h);
}

namespace {

// A reading's limits in radians, each value turned by `radians`.
template <class Radians>
J2000Stretch stretch_rad(const Reading& r, Radians&& radians) {
  J2000Stretch s;
  s.kind = r.kind;
  if (r.kind == StretchKind::NotGiven) return s;
  s.lower_rad = radians(r.lower);
  s.upper_rad = r.kind == StretchKind::Point ? std::nextafter(s.lower_rad, 10.0) : radians(r.upper);
  return s;
}

// A variant's stretches and best points through `degrees`, a value to
// degrees (the scale's limits by longitude_of_cs, as for input.txt).
template <class Degrees>
void prepare_with(const ReadableHoroscope& h, const Variant& v, zodiac::Prepared& p, Degrees&& degrees) {
  p = zodiac::Prepared{};
  auto radians = [&](double value) {
    if (h.zodiac.kind == ZodiacKind::Scale) {
      double x = value;  // longitude_of_cs reduces its argument in place
      return zodiac::longitude_of_cs(x);
    }
    return degrees(value) * kav::kDegToRad;
  };
  for (int b = 0; b < kav::kBodies; ++b) {
    const int slot = kav::kSlotOfBody[b] - 1;
    const J2000Stretch s = stretch_rad(h.readings[b][v.choice[b]], radians);
    p.lower_rad[slot] = s.lower_rad;
    p.upper_rad[slot] = s.upper_rad;
    if (!h.best[b].given) {
      p.iund[slot] = 1;
      ++p.undetermined;
      continue;
    }
    p.best_deg[slot] = h.zodiac.kind == ZodiacKind::Scale ? radians(h.best[b].value) * kav::kRadToDeg
                                                          : degrees(h.best[b].value);
  }
  zodiac::prepare_order(p);
}

}  // namespace

J2000Stretch j2000_stretch(const Zodiac& z, const Reading& r, double jd_tt) {
  return stretch_rad(r, [&](double value) {
    if (z.kind == ZodiacKind::Scale) {
      double x = value;  // longitude_of_cs reduces its argument in place
      return zodiac::longitude_of_cs(x);
    }
    return to_j2000_deg(z, value, jd_tt) * kav::kDegToRad;
  });
}

void prepare_variant(const ReadableHoroscope& h, const Variant& v, double jd_tt, zodiac::Prepared& p) {
  prepare_with(h, v, p, [&](double value) { return to_j2000_deg(h.zodiac, value, jd_tt); });
}

void prepare_variant_in_frame(const ReadableHoroscope& h, const Variant& v, zodiac::Prepared& p) {
  prepare_with(h, v, p, [&](double value) { return frame_deg_of_value(h.zodiac, value); });
}

}  // namespace sky
