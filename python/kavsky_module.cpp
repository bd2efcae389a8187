// _kavsky: the extension of the Python module kavsky. It builds the sky
// layer's request from the keyword arguments the Python half hands it
// (already checked there, with the limits and readers it takes from here),
// runs the search, the positions and the explanation of the rooms run/,
// search/ and report/, and hands their records to Python as dicts keyed like
// kav_sky's CSV columns and JSON.
//
// Threads: a search runs without the GIL. The Swiss Ephemeris library keeps
// its state per thread (Debian builds it with thread-local storage), and
// every call opens the ephemeris in its own thread; the lunar series is read
// once per process (run/series.h). A call stops when its token says so
// (its cancel event, or a Ctrl-C since it began): it reads atomics only, so
// that a worker thread never waits for the GIL to learn it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calendar/date.h"
#include "common/bodies.h"
#include "io/atomic_file.h"
#include "io/stop.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/zodiacs.h"
#include "sky/horoscope/horoscope.h"
#include "sky/report/explain.h"
#include "sky/report/candidates.h"
#include "sky/report/fields.h"
#include "sky/report/header.h"
#include "sky/report/rows.h"
#include "sky/report/table.h"
#include "sky/run/dates.h"
#include "sky/run/prepare.h"
#include "sky/run/request.h"
#include "sky/search/candidates.h"
#include "sky/search/search.h"

namespace py = pybind11;

namespace {

// A horoscope as read, and the name it goes by in messages and the header
// (its file, or "<text>").
struct PyHoroscope {
  sky::Horoscope h;
  std::string name;
  bool from_file = false;
};

// The keys of records, made once: a search may hand back millions of
// records of the same keys, which come from static storage; they are found
// by where their text lies (and checked by what it says). Used with the GIL
// held; never freed (the strings would outlive the interpreter otherwise).
py::handle key_of(std::string_view key) {
  struct Key {
    std::string text;
    PyObject* str;
  };
  static auto* keys = new std::unordered_map<const char*, Key>();
  auto it = keys->find(key.data());
  if (it != keys->end() && it->second.text == key) return it->second.str;
  PyObject* s = PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size()));
  if (!s) throw py::error_already_set();
  PyUnicode_InternInPlace(&s);
  (*keys)[key.data()] = Key{std::string(key), s};  // another text at a known place: the newer wins
  return s;
}

py::object python_of(sky::FieldValue&& v) {
  switch (v.kind) {
    case sky::FieldValue::Kind::Number: return py::float_(v.number);
    case sky::FieldValue::Kind::Whole: return py::int_(v.whole);
    case sky::FieldValue::Kind::Text: return py::str(v.text);
    case sky::FieldValue::Kind::Null: break;
  }
  return py::none();
}

// A record's fields into a dict.
sky::FieldSink into(py::dict& d) {
  return [&d](std::string_view key, sky::FieldValue&& value) {
    if (PyDict_SetItem(d.ptr(), key_of(key).ptr(), python_of(std::move(value)).ptr()) != 0)
      throw py::error_already_set();
  };
}

[[noreturn]] void raise_as(PyObject* type, const std::string& line) {
  PyErr_SetString(type, line.c_str());
  throw py::error_already_set();
}

// A stop raised by the checks of what the caller gave (the horoscope):
// ValueError with kav_sky's line; any other stop (files, the ephemeris, its
// coverage): RuntimeError with the same line. The ephemeris's files missing
// from their folder: FileNotFoundError, told by its line (a stop has no
// kind); the Python half finds the other missing files before the run.
[[noreturn]] void raise_input(const io::Stop& stop) { throw py::value_error(io::one_line(stop)); }
[[noreturn]] void raise_run(const io::Stop& stop) {
  const std::string line = io::one_line(stop);
  raise_as(line.starts_with("Swiss Ephemeris files missing:") ? PyExc_FileNotFoundError : PyExc_RuntimeError, line);
}

sky::Horoscope read_as(const std::string& name, std::optional<std::string> layout, bool file, const std::string& text) {
  sky::Horoscope h;
  const sky::Layout chosen = layout && *layout == "toml" ? sky::Layout::Toml : sky::Layout::InputTxt;
  try {
    if (file)
      sky::read_horoscope(name, h, layout ? &chosen : nullptr);
    else
      sky::horoscope_of_text(name, text, h, layout ? &chosen : nullptr);
  } catch (const io::Stop& stop) {
    std::error_code ec;
    if (file && !std::filesystem::exists(name, ec)) raise_as(PyExc_FileNotFoundError, io::one_line(stop));
    raise_input(stop);
  }
  return h;
}

PyHoroscope horoscope_from_file(const std::string& path, std::optional<std::string> layout) {
  return {read_as(path, std::move(layout), true, {}), path, true};
}

PyHoroscope horoscope_from_text(const std::string& text, const std::string& name, std::optional<std::string> layout) {
  return {read_as(name, std::move(layout), false, text), name, false};
}

// ---- the request --------------------------------------------------------------------------------

// The request of the keyword arguments the Python half checked: `kw` holds
// only those given, by their Python names, with values of their types
// (years as two astronomical years, time as (hour, minute), theory as its
// name); `command` says how the call was made, for the header.
sky::Request request_of(const PyHoroscope* ph, const py::dict& kw, const std::vector<std::string>& command) {
  sky::Request r;
  r.horoscope = ph ? ph->name : std::string();
  r.horoscope_given = ph != nullptr;
  auto has = [&](const char* key) { return kw.contains(key) && !kw[key].is_none(); };
  if (has("years")) {
    const auto years = kw["years"].cast<std::pair<int, int>>();
    r.from_year = years.first;
    r.to_year = years.second;
  }
  if (has("time")) {
    const auto time = kw["time"].cast<std::pair<int, int>>();
    r.hour = time.first;
    r.minute = time.second;
  }
  if (has("lon")) r.lon_deg = kw["lon"].cast<double>();
  if (has("lat")) r.lat_deg = kw["lat"].cast<double>();
  if (has("height")) r.height_m = kw["height"].cast<double>();
  if (has("delta_t")) r.delta_t_s = kw["delta_t"].cast<double>();
  r.tolerance_given = has("tolerance");
  sky::set_tolerance(r, r.tolerance_given ? kw["tolerance"].cast<double>() : r.tolerance_deg);
  r.theory_given = has("theory");
  if (r.theory_given) {
    const std::string t = kw["theory"].cast<std::string>();
    r.theory = t == "sky" ? sky::Theory::Sky : t == "classic" ? sky::Theory::Classic : sky::Theory::Both;
  }
  for (const auto& [key, flag] : {std::pair{"any_time", &r.any_time}, std::pair{"geometric", &r.geometric},
                                  std::pair{"moshier", &r.moshier}, std::pair{"every_day", &r.every_day}})
    if (has(key)) *flag = kw[key].cast<bool>();
  if (has("ephemeris_path")) r.ephe_path = kw["ephemeris_path"].cast<std::string>();
  if (has("jpl_file")) r.jpl_file = kw["jpl_file"].cast<std::string>();
  if (has("series")) r.series_file = kw["series"].cast<std::string>();
  if (has("installed_series")) r.installed_series = kw["installed_series"].cast<std::string>();
  r.series_beside_horoscope = false;  // the module's series is the process's: one beside a horoscope is not taken
  if (has("zodiac")) r.zodiac = kw["zodiac"].cast<std::string>();
  r.command = command;
  r.command_line = command.empty() ? std::string() : command.front() + "(";
  for (std::size_t i = 1; i < command.size(); ++i) r.command_line += (i > 1 ? ", " : "") + command[i];
  if (!command.empty()) r.command_line += ")";
  return r;
}

// ---- stopping a call ----------------------------------------------------------------------------

// The Ctrl-C's of the process, counted by the Python half's SIGINT handler
// (cancel_all()): a call that began under another count is stopped. A count
// rather than a flag, so that calls started after a Ctrl-C run normally.
std::atomic<std::uint64_t> g_interrupts{0};

// What a call checks now and then (as often as a search's progress, every
// date of positions, every variant of an explanation): atomics that the
// Python half sets, read without the GIL.
struct Token {
  explicit Token(bool main) : generation(g_interrupts.load()), main_thread(main) {}
  std::atomic<bool> cancelled{false};  // the call's cancel event was set
  const std::uint64_t generation;      // g_interrupts when the call began
  const bool main_thread;              // Python's signal handlers run in this thread only
};

// A call stopped by its token, raised as kavsky.Cancelled.
struct Cancel {
  const char* why;
};
PyObject* g_cancelled = nullptr;  // the class kavsky.Cancelled

void check(const Token& t) {
  if (t.cancelled.load(std::memory_order_relaxed)) throw Cancel{"cancelled: its cancel event was set"};
  if (g_interrupts.load(std::memory_order_relaxed) != t.generation)
    throw Cancel{"cancelled: Ctrl-C (KeyboardInterrupt in the main thread)"};
}

// check(), and in the main thread Python's signals: Ctrl-C runs the
// handler there, which raises KeyboardInterrupt. Other threads skip it, as
// it needs the GIL and runs no handler there.
void check_all(const Token& t) {
  check(t);
  if (!t.main_thread) return;
  py::gil_scoped_acquire held;
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// Runs `work` without the GIL; a stop raised in it is turned into a Python
// exception once the GIL is held again.
template <class Work>
void without_gil(Work&& work) {
  std::exception_ptr failed;
  {
    py::gil_scoped_release released;
    try {
      work();
    } catch (...) {
      failed = std::current_exception();
    }
    // Every call opens the ephemeris in its thread; closed at its end, so
    // that the threads of a pool leave no open files behind when they go.
    sky::close_ephemeris();
  }
  if (!failed) return;
  try {
    std::rethrow_exception(failed);
  } catch (const io::Stop& stop) {
    raise_run(stop);
  } catch (const Cancel& cancel) {
    raise_as(g_cancelled, cancel.why);
  }
}

// ---- the search ---------------------------------------------------------------------------------

// The dates of a search as they come, with their candidates' ids; at each
// progress report (every 20000 days or so), the token, the progress
// callback (when given) and, in the main thread, Python's signals (Ctrl-C).
// A worker thread with no callback takes no GIL there.
class Collect : public sky::Sink {
 public:
  Collect(int variants, py::handle progress, const Token& token)
      : grouper_(variants), progress_(progress), token_(token) {}
  void date(const sky::DateRecord& r) override {
    ids_.push_back(grouper_.add(sky::date_fit(r)));
    records_.push_back(r);
  }
  void progress(double share_done, double) override {
    check(token_);
    if (progress_.is_none() && !token_.main_thread) return;
    py::gil_scoped_acquire held;
    if (!progress_.is_none()) progress_(share_done);
    if (token_.main_thread && PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  sky::CandidateGrouper grouper_;
  std::vector<int> ids_;
  std::vector<sky::DateRecord> records_;

 private:
  py::handle progress_;
  const Token& token_;
};

py::dict search(const PyHoroscope& ph, const py::dict& kw, const std::vector<std::string>& command,
                py::handle progress, const Token& token) {
  sky::Request r = request_of(&ph, kw, command);
  sky::Run run;
  sky::Header header;
  std::optional<Collect> sink;
  without_gil([&] {
    check(token);
    sky::start_search(r, ph.h, run);
    sky::make_header(r, run, &ph.h, header, true);
    sink.emplace(static_cast<int>(run.c.variants.size()), progress, token);
    sky::search(run.c, *sink, r.every_day);  // its last progress report is the share 1
  });
  const std::vector<sky::Candidate>& ranked = sink->grouper_.finish();
  py::list dates;
  for (std::size_t i = 0; i < sink->records_.size(); ++i) {
    py::dict d;
    sky::record_fields(run.c, sink->records_[i], sink->grouper_.rank_of(sink->ids_[i]), into(d));
    dates.append(d);
  }
  const std::vector<std::string> labels = sky::variant_labels(run.c);
  py::list candidates;
  for (const sky::Candidate& k : ranked) {
    py::dict d;
    sky::candidate_fields(k, labels[k.variant], into(d));
    candidates.append(d);
  }
  py::dict out;
  out["dates"] = dates;
  out["candidates"] = candidates;
  out["header_json"] = header.json;
  py::list lines;
  for (const sky::HeaderItem& item : header.lines) lines.append(py::make_tuple(item.label, item.value));
  out["header_lines"] = lines;
  return out;
}

// ---- the explanation ----------------------------------------------------------------------------

// The classic theory alone on dates outside its years is refused here, in
// the keywords' words (the run's own stop names the command line's option).
void require_classic_years(const sky::Request& r, double first_jd0, double last_jd0) {
  if (r.theory != sky::Theory::Classic) return;
  if (sky::classic_serves(first_jd0 + 0.5) && sky::classic_serves(last_jd0 + 0.5)) return;
  const std::string dates = first_jd0 == last_jd0 ? "the date " + sky::date_text_of_jd0(first_jd0)
                                                  : "the dates " + sky::date_text_of_jd0(first_jd0) + " to " +
                                                        sky::date_text_of_jd0(last_jd0);
  throw py::value_error("theory='classic': " + dates + ": the classic theory serves the years -4700 to 2199 only "
                        "(its calendar's); theory='sky' for the sky there");
}

py::object or_none(double v) { return std::isnan(v) ? py::object(py::none()) : py::object(py::float_(v)); }

// The explanation's text, and its tables' numbers as dicts (the Python half
// makes them its Explanation).
py::dict explain(const PyHoroscope& ph, std::tuple<int, int, int> date, const py::dict& kw,
                 const std::vector<std::string>& command, std::optional<std::string> chart, const Token& token) {
  sky::Request r = request_of(&ph, kw, command);
  r.explain = true;
  std::tie(r.pos_year, r.pos_month, r.pos_day) = date;
  if (chart) r.chart_file = *chart;
  const double jd0 = calendar::calendar_to_jd(r.pos_year, r.pos_month, r.pos_day);
  require_classic_years(r, jd0, jd0);
  sky::Explanation e;
  without_gil([&] {
    check_all(token);
    e = sky::explain_date(r, ph.h, [&] { check_all(token); });
    check_all(token);
    if (!chart) return;
    io::AtomicFile f;
    f.open(*chart, "chart");
    f.write(e.chart);
    f.commit();
  });
  py::list tables;
  for (const sky::ExplainedTable& t : e.tables) {
    py::dict bodies;
    for (int b = 0; b < kav::kBodies; ++b) {
      const sky::ExplainedBody& k = t.bodies[b];
      py::dict d;
      d["position"] = k.position;
      d["j2000"] = k.j2000_deg;
      d["margin"] = or_none(k.margin_deg);
      d["needed"] = or_none(k.needed_deg);
      bodies[py::str(kav::kBodyName[b])] = d;
    }
    py::dict d;
    d["variant"] = t.variant;
    d["theory"] = t.classic ? "classic" : "sky";
    d["fits"] = t.fits;
    d["when"] = t.when;
    d["needed_tolerance"] = or_none(t.needed_deg);
    d["decided_by"] = t.decided_by < 0 ? py::object(py::none()) : py::object(py::str(kav::kBodyName[t.decided_by]));
    d["bodies"] = bodies;
    tables.append(d);
  }
  py::dict out;
  out["text"] = e.text;
  out["tables"] = tables;
  out["labels"] = e.labels;
  out["tolerance"] = e.tolerance_deg;
  return out;
}

// ---- positions ----------------------------------------------------------------------------------

// One date of positions(): the civil date's 0h UT (a date), or an instant
// (JD, UT).
struct When {
  double jd0 = 0;
  bool instant = false;
};

When when_of(py::handle item) {
  When w;
  if (py::isinstance<py::str>(item)) {
    const std::string text = item.cast<std::string>();
    std::int32_t y, m, d;
    if (!sky::parse_date(text, y, m, d))
      throw py::value_error("positions: '" + text + "' is not a date: YEAR-M-D of the Julian calendar, the year "
                            "astronomical (-330) or with an era ('331 BC-09-20')");
    w.jd0 = calendar::calendar_to_jd(y, m, d);
  } else if (py::isinstance<py::tuple>(item) && py::len(item) == 3) {
    const py::tuple t = py::reinterpret_borrow<py::tuple>(item);
    const int y = t[0].cast<int>(), m = t[1].cast<int>(), d = t[2].cast<int>();
    std::int32_t yy, mm, dd;
    if (std::abs(y) > sky::kYearLimit || !sky::parse_date(sky::date_text(y, m, d), yy, mm, dd))
      throw py::value_error("positions: (" + std::to_string(y) + ", " + std::to_string(m) + ", " +
                            std::to_string(d) + ") is not a date of the Julian calendar");
    w.jd0 = calendar::calendar_to_jd(y, m, d);
  } else if (py::isinstance<py::float_>(item) || py::isinstance<py::int_>(item) ||
             py::hasattr(item, "__float__")) {
    const double jd = item.cast<double>();
    if (!std::isfinite(jd) || jd < -1e8 || jd > 1e8)
      throw py::value_error("positions: " + py::repr(item).cast<std::string>() + " is not a Julian day");
    w.jd0 = jd - 0.5;  // the instant is the "noon" of a date beginning 12 hours before it
    w.instant = true;
  } else {
    throw py::value_error("positions: " + py::repr(item).cast<std::string>() +
                          " is neither a date ('1201-06-13', (1201, 6, 13)) nor a Julian day (a number)");
  }
  return w;
}

// The positions of dates or instants, as columns (kav_sky's positions
// table: date, jd_ut, delta_t_s, the sky's and the classic theory's
// longitudes in the zodiac's units and in J2000 degrees; None where not
// computed).
py::dict positions(std::optional<PyHoroscope> ph, const py::dict& kw, const std::vector<std::string>& command,
                   py::sequence items, const Token& token) {
  std::vector<When> when;
  for (py::handle item : items) when.push_back(when_of(item));
  if (when.empty()) throw py::value_error("positions: no date given");
  // 0h UT of the civil date of an item (an instant's date at the prime meridian).
  auto day0 = [](const When& w) { return w.instant ? std::floor(w.jd0) + 0.5 : w.jd0; };
  double first = day0(when[0]), last = first;
  for (const When& w : when) {
    first = std::min(first, day0(w));
    last = std::max(last, day0(w));
  }
  sky::Request r = request_of(ph ? &*ph : nullptr, kw, command);
  r.positions = r.span = true;
  require_classic_years(r, first, last);
  sky::PositionsRun pr;
  const std::size_t n = when.size();
  std::vector<sky::DatePositions> p(n);
  std::vector<char> classic(n);
  without_gil([&] {
    check_all(token);
    sky::start_positions(r, ph ? &ph->h : nullptr, first, last, pr);
    // An instant: noon of a date that begins at jd - 0.5, at the prime meridian.
    std::optional<sky::PositionsRun> at_instants;
    for (std::size_t i = 0; i < n; ++i) {
      // Python's signals about every tenth of a second; the token every date.
      if (i % 4096 == 0)
        check_all(token);
      else
        check(token);
      if (when[i].instant && !at_instants) {
        at_instants = pr;
        for (sky::Context* c : {&at_instants->run.c, &at_instants->no_classic}) {
          c->hour = 12;
          c->minute = 0;
          c->lon_deg = 0;
        }
      }
      classic[i] = sky::positions_of(when[i].instant ? *at_instants : pr, when[i].jd0, p[i]);
    }
  });
  const sky::Context& c = pr.run.c;
  const std::vector<std::string> names = sky::positions_columns(pr.zodiac, std::string(sky::zodiac_name(c.zodiac)));
  std::vector<py::list> columns(names.size());
  for (std::size_t i = 0; i < n; ++i) {
    columns[0].append(sky::date_text_of_jd0(day0(when[i])));
    columns[1].append(c.sky ? p[i].jd_ut : p[i].classic_day);
    columns[2].append(c.sky ? py::object(py::float_(p[i].delta_t_s)) : py::object(py::none()));
    // Then the columns in the table's order: per theory, the zodiac's units
    // (when one is given), then J2000 degrees; None where not computed.
    std::size_t k = 3;
    for (const bool is_classic : {false, true}) {
      const bool computed = is_classic ? classic[i] != 0 : c.sky;
      const auto& frame = is_classic ? p[i].classic_frame_deg : p[i].sky_frame_deg;
      const auto& j2000 = is_classic ? p[i].classic_deg : p[i].sky_deg;
      for (const bool in_zodiac : {true, false}) {
        if (in_zodiac && !pr.zodiac) continue;
        for (int b = 0; b < kav::kBodies; ++b, ++k) {
          const double v = in_zodiac ? sky::value_of_frame_deg(c.zodiac, frame[b]) : j2000[b];
          columns[k].append(computed ? py::object(py::float_(v)) : py::object(py::none()));
        }
      }
    }
  }
  py::dict out;
  for (std::size_t k = 0; k < names.size(); ++k) out[py::str(names[k])] = columns[k];
  return out;
}

// ---- what the Python half checks with -----------------------------------------------------------

py::dict limits() {
  py::dict d;
  d["lon"] = py::make_tuple(-sky::kLonLimitDeg, sky::kLonLimitDeg);
  d["lat"] = py::make_tuple(-sky::kLatLimitDeg, sky::kLatLimitDeg);
  d["height"] = py::make_tuple(sky::kLowestHeightM, sky::kHighestHeightM);
  d["tolerance"] = py::make_tuple(0.0, sky::kMaxToleranceDeg);
  d["year"] = py::make_tuple(-sky::kYearLimit, sky::kYearLimit);
  return d;
}

py::object year_of(const std::string& text) {
  std::int32_t y;
  return sky::parse_year(text, y) ? py::object(py::int_(y)) : py::object(py::none());
}

py::object time_of(const std::string& text) {
  int h, m;
  return sky::parse_time(text, h, m) ? py::object(py::make_tuple(h, m)) : py::object(py::none());
}

py::object date_of(const std::string& text) {
  std::int32_t y, m, d;
  return sky::parse_date(text, y, m, d) ? py::object(py::make_tuple(y, m, d)) : py::object(py::none());
}

// The fault of the values together, in the request's terms: None, or
// "years_reversed", "any_time_without_sky".
py::object fault_of(const py::dict& kw) {
  switch (sky::request_fault(request_of(nullptr, kw, {}))) {
    case sky::RequestFault::YearsReversed: return py::str("years_reversed");
    case sky::RequestFault::AnyTimeWithoutSky: return py::str("any_time_without_sky");
    case sky::RequestFault::None: break;
  }
  return py::none();
}

// The columns of the dates' CSV and of the candidates' CSV, as their writers
// name them (for tables of no row).
py::dict columns() {
  auto split = [](const std::string& text) {
    py::list names;
    const std::string row = text.substr(0, text.find('\n'));
    std::size_t at = 0;
    for (std::size_t comma; (comma = row.find(',', at)) != std::string::npos; at = comma + 1)
      names.append(row.substr(at, comma - at));
    names.append(row.substr(at));
    return names;
  };
  py::dict d;
  d["dates"] = split(sky::csv_header());
  d["candidates"] = split(sky::candidates_csv({}, {}));
  return d;
}

}  // namespace

PYBIND11_MODULE(_kavsky, m) {
  m.doc() = "kav_sky's search in process (the C++ half of kavsky; use kavsky).";
  g_cancelled = PyErr_NewExceptionWithDoc(
      "kavsky.Cancelled",
      "A call of kavsky stopped before its end: its cancel event was set, or Ctrl-C reached the main thread "
      "while it ran in another thread (kavsky.cancel_all()).",
      PyExc_Exception, nullptr);
  if (!g_cancelled) throw py::error_already_set();
  m.attr("Cancelled") = py::handle(g_cancelled);
  py::class_<Token>(m, "Token")
      .def(py::init<bool>(), py::arg("main_thread"))
      .def("cancel", [](Token& t) { t.cancelled.store(true); });
  m.def("cancel_all", [] { g_interrupts.fetch_add(1); });
  m.def("version", [] { return std::string(io::version()); });
  m.def("columns", &columns);
  py::class_<PyHoroscope>(m, "Horoscope")
      .def_static("from_file", &horoscope_from_file, py::arg("path"), py::arg("layout") = py::none())
      .def_static("from_text", &horoscope_from_text, py::arg("text"), py::arg("name"), py::arg("layout") = py::none())
      .def_property_readonly("name", [](const PyHoroscope& p) { return p.name; })
      .def_property_readonly("is_file", [](const PyHoroscope& p) { return p.from_file; })
      .def_property_readonly("layout", [](const PyHoroscope& p) { return std::string(sky::layout_name(p.h.layout)); })
      .def_property_readonly("title", [](const PyHoroscope& p) { return p.h.readable.title; })
      .def_property_readonly("zodiac",
                             [](const PyHoroscope& p) {
                               return p.h.layout == sky::Layout::Toml ? std::string(sky::zodiac_name(p.h.readable.zodiac))
                                                                     : std::string("scale");
                             })
      .def_property_readonly("warnings", [](const PyHoroscope& p) { return p.h.warnings; })
      .def_property_readonly("variants", [](const PyHoroscope& p) {
        std::vector<std::string> labels;
        if (p.h.layout == sky::Layout::Toml)
          for (const sky::Variant& v : p.h.readable.variants) labels.push_back(v.label);
        else
          labels.push_back("");
        return labels;
      });
  m.def("search", &search, py::arg("horoscope"), py::arg("kw"), py::arg("command"), py::arg("progress"),
        py::arg("token"));
  m.def("explain", &explain, py::arg("horoscope"), py::arg("date"), py::arg("kw"), py::arg("command"),
        py::arg("chart"), py::arg("token"));
  m.def("positions", &positions, py::arg("horoscope"), py::arg("kw"), py::arg("command"), py::arg("dates"),
        py::arg("token"));
  m.def("zodiacs", [] {
    py::list l;
    for (const sky::ZodiacInfo& z : sky::named_zodiacs()) l.append(std::string(z.name));
    return l;
  });
  m.def("limits", &limits);
  m.def("year_of", &year_of);
  m.def("time_of", &time_of);
  m.def("date_of", &date_of);
  m.def("fault_of", &fault_of);
  py::tuple bodies(kav::kBodies);
  for (int b = 0; b < kav::kBodies; ++b) bodies[b] = py::str(kav::kBodyName[b]);
  m.attr("BODIES") = bodies;
}
