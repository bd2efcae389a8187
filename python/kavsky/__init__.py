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
kav_sky's one-line message; a fault of the run (missing ephemeris files, a
year outside their coverage, an unreadable lunar series) raises
RuntimeError. Nothing is printed unless a progress display is asked for.

Threads: search(), positions() and explain() release the GIL while they
compute, so a thread pool over a corpus uses every core. Each thread opens
the ephemeris for itself (the Swiss Ephemeris library keeps its state per
thread), so different places, hours and ephemeris settings may run at once.
The classic theory's lunar series is one table per process: every call uses
the same file (by default the one installed with the module).
"""

import json as _json
import os as _os
import re as _re

from . import _kavsky

__all__ = ["BODIES", "SERIES85", "Horoscope", "Result", "search", "positions", "explain", "zodiacs"]

#: The seven bodies in kav_sky's order (its CSV columns, its reports).
BODIES = ("sun", "moon", "saturn", "jupiter", "mars", "venus", "mercury")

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
        format="toml" / "input"). ValueError with kav_sky's message on a
        file that does not read or a fault of its content."""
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


def _number(name, value):
    if isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    if isinstance(value, bool) or not isinstance(value, float):
        try:
            value = float(value)
        except (TypeError, ValueError):
            raise ValueError(f"{name}: expected a number, got {value!r}") from None
    return repr(value)


def _options(lon=0.0, lat=None, height=0.0, time="12:00", any_time=False, tolerance=None, theory=None,
             geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None, moshier=False, series=None):
    """kav_sky's options for the common keyword arguments."""
    if height and lat is None:
        raise ValueError("height: needs lat (a height goes with a topocentric place)")
    if not isinstance(time, str):
        raise ValueError(f"time: expected 'HH:MM', got {time!r}")
    if theory is not None and theory not in ("sky", "classic", "both"):
        raise ValueError(f"theory: {theory!r}: expected 'sky', 'classic' or 'both'")
    if series is None:
        series = SERIES85
    # The lunar series is always named (with theory="sky" too, where it gives
    # the sky filter its quick Moon): else kav_sky would look for a SERIES85
    # beside the horoscope or in the working folder, and the process reads
    # one only.
    def text(_, value):
        return str(value)

    def path(_, value):
        return _os.fspath(value)

    def real_path(_, value):
        return _os.path.realpath(_os.fspath(value))

    valued = [  # option, value (None: not given), how it is written
        ("--lon", lon, _number), ("--lat", lat, _number), ("--height", height or None, _number),
        ("--time", time, text), ("--tolerance", tolerance, _number), ("--theory", theory, text),
        ("--delta-t", delta_t, _number), ("--ephe-path", ephemeris_path, path), ("--jpl", jpl_file, path),
        ("--series", series, real_path),
    ]
    flags = [("--any-time", any_time), ("--geometric", geometric), ("--moshier", moshier)]
    args = ["--quiet"]
    for option, value, write in valued:
        if value is not None:
            args += [option, write(option[2:].replace("-", "_"), value)]
    args += [option for option, on in flags if on]
    return args


def _year(name, value):
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        raise ValueError(f"{name}: expected a year (-330, or '331 BC'), got {value!r}")
    return str(value)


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


class Result:
    """What a search found.

    dates: one dict per listed date (and variant), keyed like kav_sky's CSV
    columns (date, jd_ut, delta_t_s, the seven longitudes, their margins,
    avg_distance, order, window_start, window_end, sky, classic, variant,
    candidate, needed_tolerance, windows); None where the CSV is empty.
    candidates: the runs of consecutive dates of one variant, ranked, keyed
    like kav_sky's --candidates columns. header: the settings, the ephemeris
    and the horoscope, as kav_sky's JSON header.
    """

    def __init__(self, raw):
        self.dates = raw["dates"]
        self.candidates = raw["candidates"]
        self.header = raw["header"]
        self.header_lines = raw["header_lines"]

    def __len__(self):
        return len(self.dates)

    def __repr__(self):
        return f"<kavsky.Result: {len(self.dates)} dates, {len(self.candidates)} candidates>"

    def to_pandas(self, what="dates"):
        """The dates (or, what="candidates", the candidates) as a pandas
        DataFrame with kav_sky's columns (pandas must be installed)."""
        import pandas
        if what not in ("dates", "candidates"):
            raise ValueError(f"what: {what!r}: expected 'dates' or 'candidates'")
        rows = self.dates if what == "dates" else self.candidates
        if rows:
            return pandas.DataFrame.from_records(rows, columns=list(rows[0].keys()))
        return pandas.DataFrame()


def search(horoscope, years=(-3000, 1999), *, lon=0.0, lat=None, height=0.0, time="12:00", any_time=False,
           tolerance=None, theory=None, geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None,
           moshier=False, series=None, every_day=False, progress=None):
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

    Returns a Result (dates, candidates, header). The GIL is released while
    it searches; Ctrl-C stops it with KeyboardInterrupt.
    """
    h = _horoscope(horoscope)
    if not isinstance(years, (tuple, list)) or len(years) != 2:
        raise ValueError(f"years: expected (first, last), got {years!r}")
    args = ["--from", _year("years", years[0]), "--to", _year("years", years[1])]
    args += _options(lon, lat, height, time, any_time, tolerance, theory, geometric, delta_t, ephemeris_path,
                     jpl_file, moshier, series)
    if every_day:
        args.append("--every-day")
    call, bar = _progress_callable(progress)
    try:
        return Result(_kavsky.search(h._inner, args, call))
    finally:
        if bar is not None:
            bar.close()


def explain(horoscope, date, *, lon=0.0, lat=None, height=0.0, time="12:00", any_time=False, tolerance=None,
            theory=None, geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None, moshier=False,
            series=None, chart=None):
    """Why `date` ("YEAR-M-D", Julian calendar) fits the horoscope or misses
    it, body by body, for each variant and theory: kav_sky --explain's text.
    chart: a file name to draw the date's sky on the horoscope's wheel (SVG).
    Other arguments as for search()."""
    h = _horoscope(horoscope)
    if not isinstance(date, str):
        raise ValueError(f"date: expected 'YEAR-M-D', got {date!r}")
    args = ["--explain", date] + _options(lon, lat, height, time, any_time, tolerance, theory, geometric,
                                          delta_t, ephemeris_path, jpl_file, moshier, series)
    if chart is not None:
        args += ["--chart", _os.fspath(chart)]
    return _kavsky.explain(h._inner, args)


def positions(dates, *, horoscope=None, zodiac=None, lon=0.0, lat=None, height=0.0, time="12:00", theory=None,
              geometric=False, delta_t=None, ephemeris_path=None, jpl_file=None, moshier=False, series=None):
    """The seven bodies' longitudes on many dates or at many instants.

    dates: a sequence (or numpy array) of dates ("1201-06-13", "331 BC-9-20",
      or (year, month, day) tuples, Julian calendar; positions at `time`,
      local mean time at `lon`) and of Julian days (numbers: instants, UT);
      or one date or Julian day.
    horoscope or zodiac: the zodiac whose units the `<body>_<zodiac>`
      columns give (the horoscope's, or a name of zodiacs()); none: J2000
      degrees only.
    Other arguments as for search().

    Returns columns as kav_sky's --positions table: date, jd_ut, delta_t_s,
    then `<body>_<zodiac>` and `<body>_j2000` for the sky and
    `classic_<body>_...` for the classic theory (None, or NaN in numpy,
    where not computed: outside the classic theory's years -4700..2199).
    With numpy installed the columns are numpy arrays (date: of str).
    """
    h = None if horoscope is None else _horoscope(horoscope)
    if h is not None and zodiac is not None:
        raise ValueError("zodiac: give the horoscope or the zodiac, not both (the horoscope names its zodiac)")
    args = _options(lon, lat, height, time, False, None, theory, geometric, delta_t, ephemeris_path, jpl_file,
                    moshier, series)
    if zodiac is not None:
        args += ["--zodiac", str(zodiac)]
    if isinstance(dates, (str, int, float)):
        dates = [dates]
    if hasattr(dates, "tolist"):
        dates = dates.tolist()
    items = [tuple(d) if isinstance(d, list) else d for d in dates]
    columns = _kavsky.positions(None if h is None else h._inner, args, items)
    try:
        import numpy
    except ImportError:
        return columns
    out = {}
    for name, values in columns.items():
        if name == "date":
            out[name] = numpy.array(values, dtype=str)
        else:
            out[name] = numpy.array([numpy.nan if v is None else v for v in values], dtype=float)
    return out
