"""kavsky: date a horoscope by the real sky, from Python.

The search of kav_sky (JPL DE431 through the Swiss Ephemeris, Delta T, the
observer's place and hour, the classic theory beside it) over the same C++
code: the same dates, margins and candidates as kav_sky's CSV and JSON for
the same settings, as Python lists of dicts keyed like kav_sky's columns.

    >>> import kavsky
    >>> h = kavsky.Horoscope.from_dict({"zodiac": "tropical", "sun": "Leo",
    ...     "moon": ["Aries", "Taurus"], "saturn": "?", "jupiter": "?",
    ...     "mars": "?", "venus": "?", "mercury": "?"})
    >>> result = kavsky.search(h, years=(-100, -90), lon=35.2)
    >>> result.candidates[0]["best_date"]

Errors: bad input (a horoscope, a setting, a date) raises ValueError with
a one-line message that names the keyword (kav_sky's message for a
horoscope); a file that is not there (the horoscope's, series, jpl_file,
the ephemeris's folder or its files) raises FileNotFoundError; another
fault of the run (a year outside the ephemeris's coverage, an unreadable
lunar series) raises RuntimeError with kav_sky's line. A call stopped
before its end raises Cancelled. Nothing is printed unless a progress
display is asked for.

Threads: search(), positions() and explain() release the GIL while they
compute, so a thread pool over a corpus uses every core. Each thread opens
the ephemeris for itself (the Swiss Ephemeris library keeps its state per
thread), so different places, hours and ephemeris settings may run at once.
The classic theory's lunar series is one table per process: every call uses
the same file (by default the one installed with the module).

Stopping: each of the three takes cancel=, a threading.Event; once it is
set the call raises Cancelled at its next check (a search checks about every
20000 days of its span, positions() every date, explain() every variant).
Ctrl-C stops the calls of every thread: imported in the main thread while
SIGINT has Python's default handler, the module installs its own, which
marks every call then running cancelled and raises KeyboardInterrupt as the
default does. A call running in the main thread raises KeyboardInterrupt,
the others Cancelled; calls started afterwards run normally. With a SIGINT
handler of one's own, call cancel_all() from it.
"""

import datetime as _datetime
import json as _json
import math as _math
import os as _os
import re as _re
import signal as _signal
import threading as _threading
import time as _time

from . import _kavsky

__all__ = ["BODIES", "SERIES85", "Cancelled", "Explanation", "Horoscope", "Result", "cancel_all", "explain",
           "positions", "search", "zodiacs"]

#: The project's version, as kav_sky --version gives it.
__version__ = _kavsky.version()

#: Raised by a call stopped before its end (its cancel event, or Ctrl-C).
Cancelled = _kavsky.Cancelled

#: The seven bodies in kav_sky's order (its CSV columns, its reports).
BODIES = tuple(_kavsky.BODIES)

#: The lunar series of the classic theory installed with the module (None
#: when it is missing: the classic theory is then left out).
SERIES85 = _os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "SERIES85")
if not _os.path.isfile(SERIES85):
    SERIES85 = None

_DICT_NAME = "<dict>"
_TOP_KEYS = ("title", "zodiac", "zodiac_user", "stretch", "best", "either")


def zodiacs():
    """The names of the zodiacs a horoscope may be written in ("user" last)."""
    return list(_kavsky.zodiacs())


def _toml_value(key, value):
    """A value of from_dict as TOML text; ValueError naming the key."""
    if isinstance(value, bool):
        raise ValueError(f"Horoscope.from_dict: {key}: {value!r} is not a reading: expected a sign "
                         "('Leo', 'Leo 10-20'), a range ('120-150'), a number, '?' or a list of these")
    if isinstance(value, str):
        return _json.dumps(value)
    if isinstance(value, (int, float)):
        return repr(float(value)) if isinstance(value, float) else str(value)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(_toml_value(key, v) for v in value) + "]"
    raise ValueError(f"Horoscope.from_dict: {key}: {value!r} is not a reading: expected a sign "
                     "('Leo', 'Leo 10-20'), a range ('120-150'), a number, '?' or a list of these")


def _table(name, key, value):
    if not isinstance(value, dict):
        raise ValueError(f"Horoscope.from_dict: {key}: expected a dict, got {type(value).__name__}")
    lines = [f"[{name}]"]
    for k, v in value.items():
        if not isinstance(k, str):
            raise ValueError(f"Horoscope.from_dict: {key}: the key {k!r} is not a string")
        lines.append(f"{_json.dumps(k)} = {_toml_value(key + '.' + k, v)}")
    return lines


def _dict_to_toml(d):
    """The readable horoscope layout (TOML) of a from_dict dict."""
    if not isinstance(d, dict):
        raise ValueError(f"Horoscope.from_dict: expected a dict, got {type(d).__name__}")
    head, stretch, tables = [], {}, []
    for key, value in d.items():
        if not isinstance(key, str):
            raise ValueError(f"Horoscope.from_dict: the key {key!r} is not a string")
        if key in BODIES:
            stretch[key] = value
        elif key in ("title", "zodiac"):
            if not isinstance(value, str):
                raise ValueError(f"Horoscope.from_dict: {key}: expected a string, got {value!r}")
            head.append(f"{key} = {_json.dumps(value)}")
        elif key == "stretch":
            if not isinstance(value, dict):
                raise ValueError(f"Horoscope.from_dict: stretch: expected a dict, got {type(value).__name__}")
            for body, reading in value.items():
                if body in stretch:
                    raise ValueError(f"Horoscope.from_dict: {body} is given twice: at the top and in stretch")
                stretch[body] = reading
        elif key in ("best", "zodiac_user"):
            tables += _table(key, key, value)
        elif key == "either":
            if not isinstance(value, (list, tuple)):
                raise ValueError("Horoscope.from_dict: either: expected a list of dicts "
                                 "{'bodies': [...], 'readings': [...]}")
            for entry in value:
                tables += ["[[either]]"] + _table("either", "either", entry)[1:]
        else:
            raise ValueError(f"Horoscope.from_dict: unknown key {key!r}: expected " + ", ".join(_TOP_KEYS)
                             + " or a body (" + ", ".join(BODIES) + ")")
    lines = head + ["[stretch]"] + [f"{b} = {_toml_value(b, v)}" for b, v in stretch.items()] + tables
    return "\n".join(lines) + "\n"


class Horoscope:
    """A horoscope as kav_sky reads it.

    Two layouts: kav_sky's readable one (signs and degrees in a named
    zodiac, bodies not given, alternative readings; TOML) and kavex's
    input.txt (lower limits, upper limits, best points on the constellation
    scale). Make one with from_file(), from_text() or from_dict().

    Attributes: name (the file, "<text>" or "<dict>"), layout ("toml" or
    "input.txt"), title, zodiac, variants (the labels of the combinations of
    alternative readings; [""] when there is one), warnings (lines that read
    well but look wrong).
    """

    def __init__(self, inner):
        self._inner = inner

    @classmethod
    def from_file(cls, path, format=None):
        """Reads a horoscope file, either layout (told by its content, or
        format="toml" / "input"). FileNotFoundError when there is no such
        file; ValueError with kav_sky's message on a file that does not read
        or a fault of its content."""
        return cls(_kavsky.Horoscope.from_file(_os.fspath(path), _layout(format)))

    @classmethod
    def from_text(cls, text, format=None, name="<text>"):
        """A horoscope from the text of a file (either layout)."""
        if not isinstance(text, str):
            raise ValueError(f"Horoscope.from_text: expected a str, got {type(text).__name__}")
        return cls(_kavsky.Horoscope.from_text(text, name, _layout(format)))

    @classmethod
    def from_dict(cls, d):
        """A readable horoscope from a dict: "zodiac" (a name of zodiacs(),
        default "scale"), optional "title", every body (BODIES) with its
        reading ("Leo", "Leo 10-20", "Cap 15", "120-150", a number, "?" for
        not given, or a list of alternatives), optional "best" (body to
        point), "zodiac_user" (offset_deg, at_year, rate_deg_per_year) and
        "either" (a list of {"bodies": [...], "readings": [...]}). The
        bodies may also come in a "stretch" dict. ValueError naming the key
        and what was expected."""
        text = _dict_to_toml(d)
        try:
            return cls(_kavsky.Horoscope.from_text(text, _DICT_NAME, "toml"))
        except ValueError as e:
            # The lines are those of the TOML made from the dict: no use to its user.
            message = _re.sub(r"^" + _re.escape(_DICT_NAME) + r": line \d+(, column \d+)?: ",
                              "Horoscope.from_dict: ", str(e))
            message = _re.sub(r" \((from )?line \d+\)", "", message)
            raise ValueError(message) from None

    name = property(lambda self: self._inner.name)
    layout = property(lambda self: self._inner.layout)
    title = property(lambda self: self._inner.title)
    zodiac = property(lambda self: self._inner.zodiac)
    variants = property(lambda self: list(self._inner.variants))
    warnings = property(lambda self: list(self._inner.warnings))

    def __repr__(self):
        title = f" {self.title!r}" if self.title else ""
        return f"<kavsky.Horoscope {self.name}{title}: {self.layout}, zodiac {self.zodiac}, " \
               f"{len(self.variants)} variant{'s' if len(self.variants) != 1 else ''}>"


def _layout(format):
    if format is None or format == "auto":
        return None
    if format in ("toml", "input", "input.txt"):
        return "toml" if format == "toml" else "input"
    raise ValueError(f"format: {format!r}: expected 'auto', 'toml' or 'input'")


def _horoscope(h):
    if isinstance(h, Horoscope):
        return h
    if isinstance(h, dict):
        return Horoscope.from_dict(h)
    if isinstance(h, (str, bytes, _os.PathLike)):
        return Horoscope.from_file(h)
    raise ValueError(f"horoscope: expected a kavsky.Horoscope, a dict or a file name, got {type(h).__name__}")


_LIMITS = _kavsky.limits()


def _number(name, value, limits=None, unit=""):
    """A number of the keyword `name`, inside `limits` when given."""
    given = value
    if isinstance(value, bool):
        raise ValueError(f"{name}={given!r}: expected a number{unit}")
    try:
        value = float(value)
    except (TypeError, ValueError):
        raise ValueError(f"{name}={given!r}: expected a number{unit}") from None
    if value != value or (limits and not limits[0] <= value <= limits[1]):
        if limits:
            raise ValueError(f"{name}={given!r}: expected a number from {limits[0]:g} to {limits[1]:g}{unit}")
        raise ValueError(f"{name}={given!r}: expected a number{unit}")
    return value


def _year(value, years):
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        raise ValueError(f"years={years!r}: {value!r} is no year (-330, or '331 BC')")
    year = _kavsky.year_of(str(value))
    if year is None:
        low, high = _LIMITS["year"]
        raise ValueError(f"years={years!r}: {value!r} is no year from {low} to {high} (-330, or '331 BC')")
    return year


def _flag(name, value):
    if not isinstance(value, bool):
        raise ValueError(f"{name}={value!r}: expected True or False")
    return value


def _path(name, value):
    try:
        return _os.fspath(value)
    except TypeError:
        raise ValueError(f"{name}={value!r}: expected a path") from None


def _require(name, value, folder=False):
    """The file (or folder) a keyword names is there: else FileNotFoundError
    naming the keyword (the run's own message would name kav_sky's option)."""
    path = _os.fspath(value)
    if not _os.path.exists(path):
        raise FileNotFoundError(f"{name}={value!r}: no such {'folder' if folder else 'file'}")
    if folder and not _os.path.isdir(path):
        raise NotADirectoryError(f"{name}={value!r}: not a folder")
    if not folder and _os.path.isdir(path):
        raise IsADirectoryError(f"{name}={value!r}: a folder, not a file")


def _request(years=None, lon=0.0, lat=None, height=0.0, time="12:00", any_time=False, tolerance=None,
             theory=None, geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None, moshier=False,
             series=None, every_day=False, zodiac=None):
    """The request of the keyword arguments, checked, as the C++ half takes
    it; ValueError naming the keyword on a bad value."""
    kw = {}
    if years is not None:
        if not isinstance(years, (tuple, list)) or len(years) != 2:
            raise ValueError(f"years={years!r}: expected (first, last), e.g. (-700, -300) or ('700 BC', '301 BC')")
        kw["years"] = (_year(years[0], years), _year(years[1], years))
    kw["lon"] = _number("lon", lon, _LIMITS["lon"], " (degrees east)")
    if lat is not None:
        kw["lat"] = _number("lat", lat, _LIMITS["lat"], " (degrees north)")
    if height:
        if lat is None:
            raise ValueError(f"height={height!r}: needs lat (a height goes with a topocentric place)")
        kw["height"] = _number("height", height, _LIMITS["height"], " (metres)")
    if not isinstance(time, str) or _kavsky.time_of(time) is None:
        raise ValueError(f"time={time!r}: expected 'HH:MM' from '00:00' to '24:00' (local mean time)")
    kw["time"] = _kavsky.time_of(time)
    if tolerance is not None:
        kw["tolerance"] = _number("tolerance", tolerance, _LIMITS["tolerance"], " (degrees)")
    if theory is not None:
        if theory not in ("sky", "classic", "both"):
            raise ValueError(f"theory={theory!r}: expected 'sky', 'classic' or 'both'")
        kw["theory"] = theory
    if delta_t is not None:
        kw["delta_t"] = _number("delta_t", delta_t, unit=" (seconds)")
    for name, value in (("any_time", any_time), ("geometric", geometric), ("moshier", moshier),
                        ("every_day", every_day)):
        kw[name] = _flag(name, value)
    if ephemeris_path is not None and jpl_file is not None:
        raise ValueError("ephemeris_path and jpl_file: give one ephemeris")
    if moshier and (ephemeris_path is not None or jpl_file is not None):
        raise ValueError("moshier=True and " + ("ephemeris_path" if ephemeris_path is not None else "jpl_file")
                         + ": give one ephemeris")
    if ephemeris_path is not None:
        kw["ephemeris_path"] = _path("ephemeris_path", ephemeris_path)
    if jpl_file is not None:
        kw["jpl_file"] = _path("jpl_file", jpl_file)
    # The lunar series: the one named, else the one installed with the module
    # (kav_sky's default too when no SERIES85 lies beside the horoscope);
    # never one beside the horoscope, since the process reads one only.
    named_series = series
    if series is not None:
        kw["series"] = _os.path.realpath(_path("series", series))
    elif SERIES85 is not None:
        kw["installed_series"] = _os.path.realpath(SERIES85)
    if zodiac is not None:
        if zodiac not in zodiacs() or zodiac == "user":
            raise ValueError(f"zodiac={zodiac!r}: expected one of " + ", ".join(z for z in zodiacs() if z != "user"))
        kw["zodiac"] = zodiac
    fault = _kavsky.fault_of(kw)
    if fault == "years_reversed":
        raise ValueError(f"years={tuple(years)!r}: the first year is after the last")
    if fault == "any_time_without_sky":
        raise ValueError("any_time=True needs the sky (theory='sky' or 'both')")
    for name, value, folder in (("ephemeris_path", ephemeris_path, True), ("jpl_file", jpl_file, False),
                                ("series", named_series, False)):
        if value is not None:
            _require(name, value, folder)
    return kw


def _command(function, horoscope, **given):
    """How a call was made, as words for the header: the function, the
    horoscope's name, and the keyword arguments given."""
    words = [f"kavsky.{function}"]
    if horoscope is not None:
        words.append(repr(horoscope.name))
    words += [f"{k}={v!r}" for k, v in given.items() if v is not None]
    return words


def _progress_callable(progress):
    if progress is None or progress is False:
        return None, None
    if callable(progress):
        return progress, None
    if progress is True:
        try:
            from tqdm import tqdm
        except ImportError:
            return None, None
        bar = tqdm(total=1000, unit="‰", leave=False)

        def update(share):
            bar.update(int(share * 1000) - bar.n)
        return update, bar
    raise ValueError(f"progress: expected None, True or a callable taking the share done, got {progress!r}")


# ---- stopping calls ---------------------------------------------------------------------------

def cancel_all():
    """Marks every call of the module running now, in any thread, cancelled:
    each raises Cancelled at its next check. Calls started afterwards run
    normally. The module's SIGINT handler calls it on Ctrl-C; a SIGINT handler
    of one's own may call it too."""
    _kavsky.cancel_all()


def _on_ctrl_c(signum, frame):
    _kavsky.cancel_all()
    _signal.default_int_handler(signum, frame)


# Only over Python's default handler: one that someone else installed stays.
if (_threading.current_thread() is _threading.main_thread()
        and _signal.getsignal(_signal.SIGINT) is _signal.default_int_handler):
    _signal.signal(_signal.SIGINT, _on_ctrl_c)


class _Watch:
    """The cancel events of the calls running, looked at every 50 ms by one
    thread, which sets the token of a call whose event is set: a call
    computes without the GIL and reads its token's atomic flag, never the
    event. The thread ends when no call is watched."""

    def __init__(self):
        self._lock = _threading.Lock()
        self._calls = {}
        self._running = False

    def add(self, token, event):
        with self._lock:
            self._calls[token] = event
            if not self._running:
                self._running = True
                _threading.Thread(target=self._run, name="kavsky-cancel", daemon=True).start()

    def remove(self, token):
        with self._lock:
            self._calls.pop(token, None)

    def _run(self):
        while True:
            with self._lock:
                if not self._calls:
                    self._running = False
                    return
                calls = list(self._calls.items())
            for token, event in calls:
                if event.is_set():
                    token.cancel()
            _time.sleep(0.05)


_watch = _Watch()
# A child of fork() has none of its parent's threads: it watches afresh.
_os.register_at_fork(after_in_child=_watch.__init__)


def _cancel_event(cancel):
    if cancel is not None and not callable(getattr(cancel, "is_set", None)):
        raise ValueError(f"cancel={cancel!r}: expected a threading.Event (or None)")
    return cancel


def _stoppable(call, cancel):
    """call(token), the token watched while it runs when there is a cancel
    event; Cancelled at once when the event is set already."""
    token = _kavsky.Token(_threading.current_thread() is _threading.main_thread())
    if cancel is None:
        return call(token)
    if cancel.is_set():
        raise Cancelled("cancelled: its cancel event was set")
    _watch.add(token, cancel)
    try:
        return call(token)
    finally:
        _watch.remove(token)


# ---- results ------------------------------------------------------------------------------------

_COLUMNS = _kavsky.columns()
# The kinds of the CSV's columns in pandas: text (str, None where empty),
# counts that may be empty (the nullable Int64: empty when the theory was
# not computed), counts, and the rest numbers (float64, NaN where empty).
_TEXT_COLUMNS = frozenset({"date", "order", "window_start", "window_end", "variant", "windows", "first_date",
                           "last_date", "best_date"})
_NULLABLE_COUNT_COLUMNS = frozenset({"sky", "classic"})
_COUNT_COLUMNS = frozenset({"candidate", "rank", "days"})


def _frame(rows, names):
    import numpy
    import pandas
    data = {}
    for name in names:
        values = [row[name] for row in rows]
        if name in _TEXT_COLUMNS:
            data[name] = pandas.Series(values, dtype=object)
        elif name in _NULLABLE_COUNT_COLUMNS:
            data[name] = pandas.array(values, dtype="Int64")
        elif name in _COUNT_COLUMNS:
            data[name] = numpy.array(values, dtype="int64")
        else:
            data[name] = numpy.array([numpy.nan if v is None else v for v in values], dtype="float64")
    return pandas.DataFrame(data, columns=names)


class Result:
    """What a search found.

    dates: one dict per listed date (and variant), keyed like kav_sky's CSV
    columns (date, jd_ut, delta_t_s, the seven longitudes, their margins,
    avg_distance, order, window_start, window_end, sky, classic, variant,
    candidate, needed_tolerance, windows); None where the CSV is empty.
    candidates: the runs of consecutive dates of one variant, ranked, keyed
    like kav_sky's --candidates columns. header: the settings, the ephemeris
    and the horoscope, as kav_sky's JSON header.

    A Result is also the sequence of its dates: len(result), result[0],
    result[-3:], `for date in result`.
    """

    def __init__(self, raw):
        self.dates = raw["dates"]
        self.candidates = raw["candidates"]
        self.header = _json.loads(raw["header_json"])
        self.header_lines = raw["header_lines"]

    def __len__(self):
        return len(self.dates)

    def __iter__(self):
        return iter(self.dates)

    def __getitem__(self, index):
        return self.dates[index]

    def __repr__(self):
        return f"<kavsky.Result: {len(self.dates)} dates, {len(self.candidates)} candidates>"

    def to_pandas(self, what="dates"):
        """The dates (or, what="candidates", the candidates) as a pandas
        DataFrame with kav_sky's columns and the CSV's types: numbers as
        float64 (NaN where the CSV is empty: a body not given has no
        margin), sky and classic as pandas' nullable Int64 (empty when the
        theory was not computed), candidate, rank and days as int64, dates
        and the other text as str (None where empty). The columns are there
        when no date is. Needs pandas."""
        if what not in ("dates", "candidates"):
            raise ValueError(f"what: {what!r}: expected 'dates' or 'candidates'")
        return _frame(self.dates if what == "dates" else self.candidates, _COLUMNS[what])


class Explanation:
    """explain(..., data=True): the text and the numbers of its tables.

    text: explain()'s text (str() of the Explanation gives it too).
    tolerance: the tolerance (degrees) the margins are taken against.
    tables: one dict per variant and theory, in the text's order, with
      variant (its label; "" when the horoscope has one), variant_number
      (from 1, as the text counts), theory ("sky" or "classic"), fits (the
      text's verdict), jd_ut (the sky's instant the table is of, JD UT; None
      for the classic theory), day_number (the classic theory's; None for
      the sky), needed_tolerance (the date's, degrees; None when no body is
      given), decided_by (the body of that needed tolerance, or None), and
      bodies: {body: {"position": in the zodiac's units, "j2000": degrees
      on the ecliptic of J2000, "margin": degrees inside the widened
      stretch (negative: outside; None: not given), "needed": the body's
      own needed tolerance, degrees (None: not given)}}.
    The text shows the same numbers rounded.
    """

    def __init__(self, raw):
        self.text = raw["text"]
        self.tolerance = raw["tolerance"]
        labels = raw["labels"]
        self.tables = []
        for t in raw["tables"]:
            sky = t["theory"] == "sky"
            self.tables.append({"variant": labels[t["variant"]], "variant_number": t["variant"] + 1,
                                "theory": t["theory"], "fits": t["fits"], "jd_ut": t["when"] if sky else None,
                                "day_number": None if sky else t["when"], "needed_tolerance": t["needed_tolerance"],
                                "decided_by": t["decided_by"], "bodies": t["bodies"]})

    def __str__(self):
        return self.text

    def __repr__(self):
        return f"<kavsky.Explanation: {len(self.tables)} tables>"

    def to_pandas(self):
        """A row per table and body: variant, variant_number, theory, fits,
        body, position, j2000, margin, needed (NaN where not given),
        needed_tolerance (the table's). Needs pandas."""
        import pandas
        rows = []
        for t in self.tables:
            for body, b in t["bodies"].items():
                rows.append({"variant": t["variant"], "variant_number": t["variant_number"], "theory": t["theory"],
                             "fits": t["fits"], "body": body, "position": b["position"], "j2000": b["j2000"],
                             "margin": _nan_of(b["margin"]), "needed": _nan_of(b["needed"]),
                             "needed_tolerance": _nan_of(t["needed_tolerance"])})
        return pandas.DataFrame(rows)


def _nan_of(v):
    return _math.nan if v is None else v


# ---- the calls ----------------------------------------------------------------------------------

def search(horoscope, years=(-3000, 1999), *, lon=0.0, lat=None, height=0.0, time="12:00", any_time=False,
           tolerance=None, theory=None, geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None,
           moshier=False, series=None, every_day=False, progress=None, cancel=None):
    """Every date of `years` on which the horoscope fits, and its candidates.

    horoscope: a Horoscope, a dict (Horoscope.from_dict) or a file name.
    years: (first, last), astronomical years (-330) or with an era
      ("331 BC"), Julian calendar.
    lon, lat, height: the place (east longitude and latitude in degrees,
      height in metres); with lat the positions are topocentric.
    time: the local mean time examined on each date, "HH:MM"; any_time=True
      examines the whole local day instead.
    tolerance: degrees added at both ends of every stretch (default: 5 on
      the constellation scale, 3 in a zodiac of signs and degrees).
    theory: "sky", "classic" or "both" (default: both when the lunar series
      is there, else the sky).
    geometric, delta_t (fixed seconds), ephemeris_path, jpl_file, moshier:
      as kav_sky's --geometric, --delta-t, --ephe-path, --jpl, --moshier.
    series: the classic theory's lunar series (default SERIES85).
    every_day: examine every date (no day skipping; for checks).
    progress: a callable taking the share done (0..1), now and then; True
      shows a tqdm bar when tqdm is installed.
    cancel: a threading.Event; once it is set the search raises Cancelled
      at its next check (about every 20000 days of the span, as often as
      the progress).

    Returns a Result (dates, candidates, header). The GIL is released while
    it searches. Ctrl-C stops it: with KeyboardInterrupt in the main thread,
    with Cancelled in another (see the module's documentation).
    FileNotFoundError when a file named is not there.
    """
    h = _horoscope(horoscope)
    given = dict(years=years, lon=lon, lat=lat, height=height or None, time=time, any_time=any_time or None,
                 tolerance=tolerance, theory=theory, geometric=geometric or None, delta_t=delta_t,
                 ephemeris_path=ephemeris_path, jpl_file=jpl_file, moshier=moshier or None, series=series,
                 every_day=every_day or None)
    kw = _request(years=years, lon=lon, lat=lat, height=height, time=time, any_time=any_time, tolerance=tolerance,
                  theory=theory, geometric=geometric, delta_t=delta_t, ephemeris_path=ephemeris_path,
                  jpl_file=jpl_file, moshier=moshier, series=series, every_day=every_day)
    cancel = _cancel_event(cancel)
    call, bar = _progress_callable(progress)
    words = _command("search", h, **given)
    try:
        return Result(_stoppable(lambda token: _kavsky.search(h._inner, kw, words, call, token), cancel))
    finally:
        if bar is not None:
            bar.close()


def explain(horoscope, date, *, lon=0.0, lat=None, height=0.0, time="12:00", any_time=False, tolerance=None,
            theory=None, geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None, moshier=False,
            series=None, chart=None, data=False, cancel=None):
    """Why `date` ("YEAR-M-D", Julian calendar) fits the horoscope or misses
    it, body by body, for each variant and theory: kav_sky --explain's text.
    chart: a file name to draw the date's sky on the horoscope's wheel (SVG).
    data: True returns an Explanation, the text with the numbers of its
      tables (each body's position, margin and needed tolerance, the date's
      needed tolerance, per variant and theory) unrounded.
    cancel: a threading.Event; once it is set the call raises Cancelled
      (checked before each variant and around the long steps).
    theory="classic" on a date outside the classic theory's years
    (-4700..2199) raises ValueError. Other arguments as for search()."""
    h = _horoscope(horoscope)
    when = _kavsky.date_of(date) if isinstance(date, str) else None
    if when is None:
        raise ValueError(f"date={date!r}: expected 'YEAR-M-D' of the Julian calendar ('-0409-04-29', "
                         "'410 BC-4-29')")
    given = dict(lon=lon, lat=lat, height=height or None, time=time, any_time=any_time or None, tolerance=tolerance,
                 theory=theory, geometric=geometric or None, delta_t=delta_t, ephemeris_path=ephemeris_path,
                 jpl_file=jpl_file, moshier=moshier or None, series=series, chart=chart)
    kw = _request(lon=lon, lat=lat, height=height, time=time, any_time=any_time, tolerance=tolerance, theory=theory,
                  geometric=geometric, delta_t=delta_t, ephemeris_path=ephemeris_path, jpl_file=jpl_file,
                  moshier=moshier, series=series)
    data = _flag("data", data)
    cancel = _cancel_event(cancel)
    chart = None if chart is None else _path("chart", chart)
    words = _command("explain", h, date=date, **given)
    raw = _stoppable(lambda token: _kavsky.explain(h._inner, when, kw, words, chart, token), cancel)
    return Explanation(raw) if data else raw["text"]


def _julian_date(d):
    """The (year, month, day) of the Julian calendar of a datetime.date
    (which is of the proleptic Gregorian calendar): the same day."""
    jdn = d.toordinal() + 1721425  # the Julian day number of its noon: 2000-01-01 is 2451545
    # From the day number to the Julian calendar (E. G. Richards's algorithm).
    e = 4 * (jdn + 1401) + 3
    h = 5 * (e % 1461 // 4) + 2
    day = h % 153 // 5 + 1
    month = (h // 153 + 2) % 12 + 1
    return e // 1461 - 4716 + (14 - month) // 12, month, day


def _date_item(d):
    if isinstance(d, list):
        return tuple(d)
    if isinstance(d, _datetime.datetime):
        raise ValueError(f"positions: {d!r} is an instant of no known time scale: give its date() for the date, "
                         "or a Julian day (UT) for the instant")
    if isinstance(d, _datetime.date):
        return _julian_date(d)
    return d


def positions(dates, *, horoscope=None, zodiac=None, lon=0.0, lat=None, height=0.0, time="12:00", theory=None,
              geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None, moshier=False, series=None,
              frame=False, cancel=None):
    """The seven bodies' longitudes on many dates or at many instants.

    dates: a sequence (or numpy array) of dates ("1201-06-13", "331 BC-9-20",
      or (year, month, day) tuples, Julian calendar; positions at `time`,
      local mean time at `lon`), of datetime.date objects and of Julian days
      (numbers: instants, UT); or one of these.
      A datetime.date is of Python's proleptic Gregorian calendar: it is
      taken as the same day and converted to the Julian calendar, in which
      the "date" column gives it (datetime.date(1582, 10, 15) is 1582-10-05,
      datetime.date(2000, 1, 1) is 1999-12-19); a numpy datetime64[D] array
      is taken the same way. A datetime.datetime is refused (its time has no
      scale): give its date() or a Julian day.
    horoscope or zodiac: the zodiac whose units the `<body>_<zodiac>`
      columns give (the horoscope's, or a name of zodiacs()); none: J2000
      degrees only.
    frame: True returns a pandas DataFrame of the same columns.
    cancel: a threading.Event; once it is set the call raises Cancelled
      (checked at every date).
    Other arguments as for search(); theory="classic" on a date outside the
    classic theory's years (-4700..2199) raises ValueError.

    Returns columns as kav_sky's --positions table: date, jd_ut, delta_t_s,
    then `<body>_<zodiac>` and `<body>_j2000` for the sky and
    `classic_<body>_...` for the classic theory (None, or NaN in numpy,
    where not computed: outside the classic theory's years -4700..2199).
    With numpy installed the columns are numpy arrays (date: of str).
    """
    h = None if horoscope is None else _horoscope(horoscope)
    if h is not None and zodiac is not None:
        raise ValueError("zodiac: give the horoscope or the zodiac, not both (the horoscope names its zodiac)")
    kw = _request(lon=lon, lat=lat, height=height, time=time, theory=theory, geometric=geometric, delta_t=delta_t,
                  ephemeris_path=ephemeris_path, jpl_file=jpl_file, moshier=moshier, series=series, zodiac=zodiac)
    frame = _flag("frame", frame)
    cancel = _cancel_event(cancel)
    words = _command("positions", h, zodiac=zodiac, lon=lon, lat=lat, time=time, theory=theory)
    if isinstance(dates, (str, int, float, _datetime.date)):
        dates = [dates]
    if hasattr(dates, "tolist"):
        dates = dates.tolist()
    items = [_date_item(d) for d in dates]
    columns = _stoppable(lambda token: _kavsky.positions(None if h is None else h._inner, kw, words, items, token),
                         cancel)
    try:
        import numpy
    except ImportError:
        if frame:
            raise
        return columns
    out = {}
    for name, values in columns.items():
        if name == "date":
            out[name] = numpy.array(values, dtype=str)
        else:
            out[name] = numpy.array([numpy.nan if v is None else v for v in values], dtype=float)
    if frame:
        import pandas
        return pandas.DataFrame(out)
    return out
