// _kavsky: the extension of the Python module kavsky. It calls the routines
// kav_sky calls (the options' parser, start_search, search, the rows, the
// candidates, the positions of a span, the explanation) and hands their
// records to Python as dicts keyed like kav_sky's CSV columns and JSON. The
// Python half (kavsky/__init__.py) gives the Pythonic names and defaults.
//
// Threads: a search runs without the GIL. The Swiss Ephemeris library keeps
// its state per thread (Debian builds it with thread-local storage), and
// every call opens the ephemeris in its own thread; the lunar series is read
// once per process (kav_sky_prepare); the options' parser is serialised.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/search/candidates.h"
#include "sky/run/dates.h"
#include "sky/kav_sky_explain.h"
#include "sky/horoscope/horoscope.h"
#include "sky/cli/options.h"
#include "sky/kav_sky_prepare.h"
#include "sky/kav_sky_rows.h"
#include "sky/kav_sky_search.h"
#include "sky/kav_sky_table.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/zodiacs.h"

namespace py = pybind11;
using Json = nlohmann::ordered_json;

namespace {

// A horoscope as read, and the name it goes by in messages and the header
// (its file, or "<text>").
struct PyHoroscope {
  kavsky::Horoscope h;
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

py::object to_python(const Json& j) {
  switch (j.type()) {
    case Json::value_t::boolean: return py::bool_(j.get<bool>());
    case Json::value_t::number_integer: return py::int_(j.get<long long>());
    case Json::value_t::number_unsigned: return py::int_(j.get<unsigned long long>());
    case Json::value_t::number_float: return py::float_(j.get<double>());
    case Json::value_t::string: return py::str(j.get_ref<const std::string&>());
    case Json::value_t::array: {
      py::list l;
      for (const Json& e : j) l.append(to_python(e));
      return l;
    }
    case Json::value_t::object: {
      py::dict d;
      for (const auto& [k, v] : j.items()) {
        if (PyDict_SetItem(d.ptr(), key_of(k).ptr(), to_python(v).ptr()) != 0) throw py::error_already_set();
      }
      return d;
    }
    default: return py::none();
  }
}

// A stop raised by the checks of what the caller gave (the horoscope, the
// options): ValueError with kav_sky's line; any other stop (files, the
// ephemeris, its coverage): RuntimeError with the same line.
[[noreturn]] void raise_input(const io::Stop& stop) { throw py::value_error(io::one_line(stop)); }
[[noreturn]] void raise_run(const io::Stop& stop) { throw std::runtime_error(io::one_line(stop)); }

// parse_options keeps where its messages go in a global.
std::mutex g_options_mutex;

// kav_sky's settings for its arguments (argv[0] aside); a usage error
// raises ValueError with kav_sky's line, less its program name and its
// pointer to --help.
kavsky::Settings settings_of(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"kav_sky"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* messages = ::open_memstream(&text, &length);
  if (!messages) throw std::runtime_error("kavsky: out of memory");
  kavsky::Settings s;
  int status;
  {
    const std::lock_guard<std::mutex> lock(g_options_mutex);
    status = kavsky::parse_options(static_cast<int>(words.size()), argv.data(), s, messages);
  }
  std::fclose(messages);
  std::string message(text, length);
  std::free(text);
  if (status < 0) return s;
  const std::string_view prefix = "kav_sky: ", suffix = " (kav_sky --help shows the usage)\n";
  if (message.starts_with(prefix)) message.erase(0, prefix.size());
  if (message.ends_with(suffix)) message.erase(message.size() - suffix.size());
  throw py::value_error(message.empty() ? "kavsky: the settings do not read" : message);
}

PyHoroscope horoscope_from_file(const std::string& path, std::optional<std::string> layout) {
  PyHoroscope p;
  p.name = path;
  p.from_file = true;
  const kavsky::Layout chosen = layout && *layout == "toml" ? kavsky::Layout::Toml : kavsky::Layout::InputTxt;
  try {
    kavsky::read_horoscope(path, p.h, layout ? &chosen : nullptr);
  } catch (const io::Stop& stop) {
    raise_input(stop);
  }
  return p;
}

PyHoroscope horoscope_from_text(const std::string& text, const std::string& name, std::optional<std::string> layout) {
  PyHoroscope p;
  p.name = name;
  const kavsky::Layout chosen = layout && *layout == "toml" ? kavsky::Layout::Toml : kavsky::Layout::InputTxt;
  try {
    kavsky::horoscope_of_text(name, text, p.h, layout ? &chosen : nullptr);
  } catch (const io::Stop& stop) {
    raise_input(stop);
  }
  return p;
}

// Runs `work` without the GIL; a stop raised in it is turned into a Python
// exception once the GIL is held again (input: stops of the caller's data).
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
  }
}

// The dates of a search as they come, with their candidates' ids; the
// progress callback (when given) and Python's signals (Ctrl-C) now and then.
class Collect : public kavsky::Sink {
 public:
  Collect(int variants, py::handle progress) : grouper_(variants), progress_(progress) {}
  void date(const kavsky::DateRecord& r) override {
    ids_.push_back(grouper_.add(kavsky::date_fit(r)));
    records_.push_back(r);
  }
  void progress(double share_done, double) override {
    py::gil_scoped_acquire held;
    if (!progress_.is_none()) progress_(share_done);
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  sky::CandidateGrouper grouper_;
  std::vector<int> ids_;
  std::vector<kavsky::DateRecord> records_;

 private:
  py::handle progress_;
};

py::dict search(const PyHoroscope& ph, const std::vector<std::string>& args, py::handle progress) {
  std::vector<std::string> all = {ph.name};
  all.insert(all.end(), args.begin(), args.end());
  kavsky::Settings s = settings_of(all);
  kavsky::Prepared run;
  std::optional<Collect> sink;
  without_gil([&] {
    kavsky::start_search(s, ph.h, run, true);
    sink.emplace(static_cast<int>(run.c.variants.size()), progress);
    kavsky::search(run.c, *sink, s.every_day);
    if (!progress.is_none()) {
      py::gil_scoped_acquire held;
      progress(1.0);
    }
  });
  const std::vector<sky::Candidate>& ranked = sink->grouper_.finish();
  py::list dates;
  for (std::size_t i = 0; i < sink->records_.size(); ++i) {
    py::dict d;
    kavsky::record_fields(run.c, sink->records_[i], sink->grouper_.rank_of(sink->ids_[i]),
                          [&](std::string_view key, Json&& value) {
                            if (PyDict_SetItem(d.ptr(), key_of(key).ptr(), to_python(value).ptr()) != 0)
                              throw py::error_already_set();
                          });
    dates.append(d);
  }
  py::dict out;
  out["dates"] = dates;
  out["candidates"] = to_python(sky::candidates_json(ranked, kavsky::variant_labels(run.c)));
  out["header"] = to_python(run.header.json);
  py::list lines;
  for (const kavsky::HeaderItem& item : run.header.lines) lines.append(py::make_tuple(item.label, item.value));
  out["header_lines"] = lines;
  return out;
}

std::string explain(const PyHoroscope& ph, const std::vector<std::string>& args) {
  std::vector<std::string> all = {ph.name};
  all.insert(all.end(), args.begin(), args.end());
  const kavsky::Settings s = settings_of(all);
  std::string text;
  without_gil([&] { text = kavsky::explanation(s, ph.h); });
  return text;
}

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
    if (!kavsky::parse_date(text, y, m, d))
      throw py::value_error("positions: '" + text + "' is not a date: YEAR-M-D of the Julian calendar, the year "
                            "astronomical (-330) or with an era ('331 BC-09-20')");
    w.jd0 = calendar::calendar_to_jd(y, m, d);
  } else if (py::isinstance<py::tuple>(item) && py::len(item) == 3) {
    const py::tuple t = py::reinterpret_borrow<py::tuple>(item);
    const int y = t[0].cast<int>(), m = t[1].cast<int>(), d = t[2].cast<int>();
    const std::string text = kavsky::date_text(y, m, d);
    std::int32_t yy, mm, dd;
    if (std::abs(y) > kavsky::kYearLimit || !kavsky::parse_date(text, yy, mm, dd))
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

// The positions of dates or instants, as columns (kav_sky's --positions
// table: date, jd_ut, delta_t_s, the sky's and the classic theory's
// longitudes in the zodiac's units and in J2000 degrees; None where not
// computed).
py::dict positions(std::optional<PyHoroscope> ph, const std::vector<std::string>& args, py::sequence items) {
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
  auto date_of = [](double jd0) {
    std::int32_t y, m, d;
    calendar::civil_date(jd0 + 0.5, y, m, d);
    return kavsky::date_text(y, m, d);
  };
  std::vector<std::string> all;
  if (ph) all.push_back(ph->name);
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--positions", date_of(first), "--to-date", date_of(last)});
  kavsky::Settings s = settings_of(all);
  kavsky::PositionsRun pr;
  const std::size_t n = when.size();
  std::vector<kavsky::DatePositions> p(n);
  std::vector<char> classic(n);
  without_gil([&] {
    kavsky::start_positions(s, ph ? &ph->h : nullptr, first, last, pr);
    // An instant: noon of a date that begins at jd - 0.5, at the prime meridian.
    std::optional<kavsky::PositionsRun> at_instants;
    for (std::size_t i = 0; i < n; ++i) {
      if (when[i].instant && !at_instants) {
        at_instants = pr;
        for (kavsky::Context* c : {&at_instants->run.c, &at_instants->no_classic}) {
          c->hour = 12;
          c->minute = 0;
          c->lon_deg = 0;
        }
      }
      classic[i] = kavsky::positions_of(when[i].instant ? *at_instants : pr, when[i].jd0, p[i]);
    }
  });
  const kavsky::Context& c = pr.run.c;
  const std::vector<std::string> names = kavsky::positions_columns(pr.zodiac, std::string(sky::zodiac_name(c.zodiac)));
  std::vector<py::list> columns(names.size());
  for (std::size_t i = 0; i < n; ++i) {
    columns[0].append(date_of(day0(when[i])));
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

py::list zodiacs() {
  py::list l;
  for (const sky::ZodiacInfo& z : sky::named_zodiacs()) l.append(std::string(z.name));
  return l;
}

}  // namespace

PYBIND11_MODULE(_kavsky, m) {
  m.doc() = "kav_sky's search in process (the C++ half of kavsky; use kavsky).";
  py::class_<PyHoroscope>(m, "Horoscope")
      .def_static("from_file", &horoscope_from_file, py::arg("path"), py::arg("layout") = py::none())
      .def_static("from_text", &horoscope_from_text, py::arg("text"), py::arg("name"), py::arg("layout") = py::none())
      .def_property_readonly("name", [](const PyHoroscope& p) { return p.name; })
      .def_property_readonly("is_file", [](const PyHoroscope& p) { return p.from_file; })
      .def_property_readonly("layout", [](const PyHoroscope& p) { return std::string(kavsky::layout_name(p.h.layout)); })
      .def_property_readonly("title", [](const PyHoroscope& p) { return p.h.readable.title; })
      .def_property_readonly("zodiac",
                             [](const PyHoroscope& p) {
                               return p.h.layout == kavsky::Layout::Toml
                                          ? std::string(sky::zodiac_name(p.h.readable.zodiac))
                                          : std::string("scale");
                             })
      .def_property_readonly("warnings", [](const PyHoroscope& p) { return p.h.warnings; })
      .def_property_readonly("variants", [](const PyHoroscope& p) {
        std::vector<std::string> labels;
        if (p.h.layout == kavsky::Layout::Toml)
          for (const sky::Variant& v : p.h.readable.variants) labels.push_back(v.label);
        else
          labels.push_back("");
        return labels;
      });
  m.def("search", &search, py::arg("horoscope"), py::arg("args"), py::arg("progress") = py::none());
  m.def("explain", &explain, py::arg("horoscope"), py::arg("args"));
  m.def("positions", &positions, py::arg("horoscope"), py::arg("args"), py::arg("dates"));
  m.def("zodiacs", &zodiacs);
  m.def("settings_check", [](const std::vector<std::string>& args) { settings_of(args); });
}
