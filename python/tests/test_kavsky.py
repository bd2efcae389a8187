"""The Python module against kav_sky itself (the same settings give the same
dates, candidates, header and positions), against the Swiss Ephemeris
library called directly, on bad input, and from threads."""

import concurrent.futures
import csv
import ctypes
import ctypes.util
import datetime
import inspect
import io
import json
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

import kavsky

KAV_SKY = os.environ.get("KAV_SKY", "kav_sky")
SOURCE = os.environ.get("KAV_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
BIRTH = os.path.join(EXAMPLES, "birth.toml")
EXPLAINED = "-0409-04-30"  # near birth.toml's best candidate
# The dates of kav_sky --positions -0410-12-20 --to-date -0409-01-01.
DAYS = [f"-0410-12-{d:02d}" for d in range(20, 32)] + ["-0409-01-01"]


def run_kav_sky(args, cwd):
    return subprocess.run([KAV_SKY] + args, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)


def kav_sky_json(tmp_path, horoscope_file, args):
    """kav_sky's JSON and candidates CSV for the settings the module passes."""
    r = run_kav_sky([horoscope_file, "--json", "out.json", "--candidates", "cand.csv", "--csv", "out.csv"] + args,
                    tmp_path)
    assert r.returncode == 0, r.stderr
    with open(tmp_path / "out.json") as f:
        data = json.load(f)
    with open(tmp_path / "out.csv") as f:
        columns = f.readline().strip().split(",")
    return data, columns


# Each keyword argument of the module and the kav_sky option that asks for
# the same, written out here rather than taken from the module.
OPTION_OF = {"lon": "--lon", "lat": "--lat", "height": "--height", "time": "--time", "tolerance": "--tolerance",
             "theory": "--theory", "delta_t": "--delta-t", "ephemeris_path": "--ephe-path", "jpl_file": "--jpl",
             "series": "--series", "zodiac": "--zodiac"}
FLAG_OF = {"any_time": "--any-time", "geometric": "--geometric", "moshier": "--moshier", "every_day": "--every-day"}


def args_of(years, **kw):
    """The kav_sky options that ask for what these keyword arguments ask
    for (the module always names its lunar series)."""
    args = ["--from", str(years[0]), "--to", str(years[1]), "--series", kavsky.SERIES85]
    for key, value in kw.items():
        if key in FLAG_OF:
            args += [FLAG_OF[key]] if value else []
        else:
            args += [OPTION_OF[key], str(value)]
    return args


def without_series_source(header):
    """The JSON header less where the lunar series came from (the module's is
    installed with it; the comparisons name the same file to kav_sky)."""
    header["classic"].pop("series_from", None)
    return header


def write_toml(tmp_path, d):
    path = tmp_path / "h.toml"
    path.write_text(kavsky._dict_to_toml(d))
    return str(path)


SIGNS = ["Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio", "Sagittarius", "Capricorn",
         "Aquarius", "Pisces"]


def random_horoscope(rng, zodiac="tropical"):
    """Signs of the sky of a random date (some bodies left out, the Moon read
    two ways): a horoscope that fits some dates."""
    year = rng.randint(-2500, 1500)
    p = kavsky.positions([(year, rng.randint(1, 12), rng.randint(1, 28))], zodiac=zodiac, theory="sky")
    d = {"zodiac": zodiac}
    for b in kavsky.BODIES:
        sign = SIGNS[int(p[f"{b}_{zodiac}"][0] // 30) % 12]
        d[b] = "?" if rng.random() < 0.3 else sign
    moon = int(p[f"moon_{zodiac}"][0] // 30)
    d["moon"] = [SIGNS[moon % 12], SIGNS[(moon + 1) % 12]]
    return d, year


# ---- the same results as kav_sky --------------------------------------------------------------

EQUIVALENCE = [
    ("birth.toml", None, (-700, -300), dict(lon=44.42, any_time=True)),
    ("input.txt", None, (-1600, -1500), dict(lon=12.5)),
    ("input.txt", None, (150, 250), dict(lon=12.5, theory="sky", tolerance=4)),
    (None, {"zodiac": "babylonian-huber", "title": "made up", "sun": "Leo", "moon": ["Aries", "Taurus"],
            "saturn": "?", "jupiter": "Virgo 10-30", "mars": "?", "venus": "?", "mercury": "Leo"},
     (-800, -200), dict(lon=44.42, lat=32.5, tolerance=2, time="06:30")),
    (None, {"zodiac": "tropical", "sun": "Capricorn", "moon": "?", "mars": "?", "venus": "Sagittarius",
            "mercury": "?",
            "either": [{"bodies": ["saturn", "jupiter"], "readings": ["Aries", "Pisces"]}]},
     (100, 300), dict(lon=-10, any_time=True, geometric=True)),
]


@pytest.mark.parametrize("name,d,years,kw", EQUIVALENCE)
def test_search_equals_kav_sky(tmp_path, name, d, years, kw):
    path = os.path.join(EXAMPLES, name) if name else write_toml(tmp_path, d)
    h = kavsky.Horoscope.from_file(path) if name else kavsky.Horoscope.from_dict(d)
    result = kavsky.search(h, years=years, **kw)
    want, columns = kav_sky_json(tmp_path, path, args_of(years, **kw))
    assert len(result.dates) > 0
    assert result.dates == want["dates"]
    assert result.candidates == want["candidates"]
    assert list(result.dates[0].keys()) == columns
    got_header, want_header = dict(result.header), dict(want["header"])
    for header in (got_header, want_header):
        header.pop("command")
        header["horoscope"].pop("file", None)
        without_series_source(header)
    assert got_header == want_header


def test_the_module_and_kav_sky_take_the_same_lunar_series_by_default(tmp_path):
    # No SERIES85 beside the horoscope: kav_sky takes the series installed
    # with it, the module its own, and they give the same dates.
    h = tmp_path / "input.txt"
    shutil.copy(os.path.join(EXAMPLES, "input.txt"), h)
    result = kavsky.search(str(h), years=(-1600, -1500), lon=12.5)
    r = run_kav_sky([str(h), "--from", "-1600", "--to", "-1500", "--lon", "12.5", "--json", "out.json"], tmp_path)
    assert r.returncode == 0, r.stderr
    with open(tmp_path / "out.json") as f:
        want = json.load(f)
    assert result.header["classic"]["series_from"] == "installed with the program"
    assert want["header"]["classic"]["series_from"] == "installed with the program"
    assert result.header["classic"]["used"] and want["header"]["classic"]["used"]
    with open(result.header["classic"]["series_file"], "rb") as a, open(want["header"]["classic"]["series_file"],
                                                                         "rb") as b:
        assert a.read() == b.read()
    assert result.dates and result.dates == want["dates"]
    assert result.candidates == want["candidates"]


def test_the_search_skips_dates_yet_lists_what_every_date_gives():
    h = kavsky.Horoscope.from_file(os.path.join(EXAMPLES, "birth.toml"))
    kw = dict(years=(-420, -400), lon=44.42, any_time=True)
    dates = kavsky.search(h, **kw).dates
    assert dates and dates == kavsky.search(h, every_day=True, **kw).dates


# ---- each keyword asks what its option asks ----------------------------------------------------

EPHEMERIS_FOLDER = "<the folder of the ephemeris files>"  # found in the test

# Each keyword on its own, with a value that changes what the calls that
# take it give; the same calls without it (or with the companion it
# needs); the calls. Their options come from OPTION_OF and FLAG_OF, not from
# the module, so that a keyword wired to another setting, or to none, gives
# something else than kav_sky with its option. No JPL file is installed:
# jpl_file names a file that is none, and both stop alike.
KEYWORD_CASES = [
    ("years", dict(years=(-700, -300)), {}, "search"),
    ("lon", dict(lon=44.42), {}, "search explain positions"),
    ("lat", dict(lat=32.5), {}, "search explain positions"),
    ("height", dict(lat=32.5, height=3000), dict(lat=32.5), "search explain positions"),
    ("time", dict(time="06:30"), {}, "search explain positions"),
    ("any_time", dict(any_time=True), {}, "search explain"),
    ("tolerance", dict(tolerance=2), {}, "search explain"),
    ("theory", dict(theory="sky"), {}, "search explain positions"),
    ("geometric", dict(geometric=True), {}, "search explain positions"),
    ("delta_t", dict(delta_t=0), {}, "search explain positions"),
    ("ephemeris_path", dict(ephemeris_path=EPHEMERIS_FOLDER), {}, "search explain"),
    ("ephemeris_path", dict(ephemeris_path=EXAMPLES), {}, "positions"),  # no files there: both stop
    ("jpl_file", dict(jpl_file=os.path.join(EXAMPLES, "input.txt")), {}, "search explain positions"),
    ("moshier", dict(moshier=True), {}, "search explain positions"),
    ("zodiac", dict(zodiac="tropical"), dict(zodiac="lahiri"), "positions"),
]
# Keywords checked against their options by tests of their own: every_day
# changes no result by design, series is the process's one table, chart is
# a file.
OWN_TESTS = {"every_day", "series", "chart"}
# Keywords of no kav_sky option.
NO_OPTION = {"horoscope", "dates", "date", "progress", "cancel", "data", "frame"}


def options_of(kw):
    """kav_sky's options for keyword arguments (and the lunar series the
    module always names)."""
    args = ["--series", kavsky.SERIES85]
    for key, value in kw.items():
        if key == "years":
            args += ["--from", str(value[0]), "--to", str(value[1])]
        elif key in FLAG_OF:
            args += [FLAG_OF[key]] if value else []
        else:
            args += [OPTION_OF[key], str(value)]
    return args


def search_outcome(dates, candidates, header):
    header = json.loads(json.dumps(header))
    header.pop("command")
    header["horoscope"].pop("file", None)
    without_series_source(header)
    return dates, candidates, header


def without_command(text):
    """A report's lines less the command and the classic theory's line, which
    names where its lunar series came from (the module's is installed with
    it, kav_sky's here named by --series)."""
    return [line for line in text.splitlines() if not line.startswith(("  command:", "  classic:"))]


def positions_rows(columns):
    """Positions as kav_sky's CSV writes them (NaN empty)."""
    def text(name, v):
        if name == "date":
            return v
        if math.isnan(v):
            return ""
        return f"{v:.1f}" if name == "delta_t_s" else f"{v:.6f}" if name == "jd_ut" else f"{v:.4f}"
    names = list(columns)
    return [{name: text(name, columns[name][i]) for name in names} for i in range(len(columns["date"]))]


def module_outcome(call, kw):
    try:
        if call == "search":
            r = kavsky.search(BIRTH, **kw)
            return search_outcome(r.dates, r.candidates, r.header)
        if call == "explain":
            return without_command(kavsky.explain(BIRTH, EXPLAINED, **kw))
        where = {} if "zodiac" in kw else {"horoscope": BIRTH}
        return positions_rows(kavsky.positions(DAYS, **where, **kw))
    except (RuntimeError, OSError) as e:
        return "stops: " + str(e)


def kav_sky_outcome(call, kw, tmp_path):
    options = options_of(kw)
    if call == "search":
        r = run_kav_sky([BIRTH, "--json", "out.json"] + options, tmp_path)
    elif call == "explain":
        r = run_kav_sky([BIRTH, "--explain", EXPLAINED] + options, tmp_path)
    else:
        where = [] if "zodiac" in kw else [BIRTH]
        r = run_kav_sky(where + ["--positions", DAYS[0], "--to-date", DAYS[-1], "--csv", "t.csv"] + options, tmp_path)
    if r.returncode != 0:
        assert r.stderr.startswith("kav_sky: ")
        return "stops: " + r.stderr[len("kav_sky: "):].strip()
    if call == "search":
        with open(tmp_path / "out.json") as f:
            data = json.load(f)
        return search_outcome(data["dates"], data["candidates"], data["header"])
    if call == "explain":
        return without_command(r.stdout)
    with open(tmp_path / "t.csv") as f:
        return list(csv.DictReader(f))


def ephemeris_folder():
    return os.path.dirname(kavsky.search(GOOD, years=(0, 0), theory="sky").header["ephemeris"]["files"][0])


@pytest.mark.parametrize("keyword,kw,base,calls", KEYWORD_CASES,
                         ids=[f"{k}-{calls.replace(' ', '-')}" for k, _, _, calls in KEYWORD_CASES])
def test_each_keyword_asks_what_its_option_asks(tmp_path, keyword, kw, base, calls):
    kw = {k: ephemeris_folder() if v == EPHEMERIS_FOLDER else v for k, v in kw.items()}
    for call in calls.split():
        got = module_outcome(call, kw)
        assert got == kav_sky_outcome(call, kw, tmp_path), call
        assert got != module_outcome(call, base), call  # the value matters


def test_every_keyword_is_checked_against_its_option():
    checked = {"search": set(), "explain": set(), "positions": set()}
    for keyword, _, _, calls in KEYWORD_CASES:
        for call in calls.split():
            checked[call].add(keyword)
    for call, keywords in checked.items():
        parameters = set(inspect.signature(getattr(kavsky, call)).parameters)
        assert parameters - NO_OPTION - OWN_TESTS == keywords, call
        assert parameters - NO_OPTION <= set(OPTION_OF) | set(FLAG_OF) | {"years", "chart"}, call


def test_every_day_is_the_day_by_day_loop(tmp_path):
    # -460 to -400: 61 years, 16 of them leap years: 22281 days; the loop
    # of every day reports its progress on the first day, 20000 days on, and
    # at the end; the filtered search on the days it examines.
    years = (-460, -400)
    shares, filtered = [], []
    r = kavsky.search(BIRTH, years=years, every_day=True, progress=shares.append)
    assert shares == [0.0, 20000 / 22281, 1.0]
    kavsky.search(BIRTH, years=years, progress=filtered.append)
    assert filtered != shares
    want, _ = kav_sky_json(tmp_path, BIRTH, ["--from", "-460", "--to", "-400", "--every-day", "--series",
                                              kavsky.SERIES85])
    assert r.dates and r.dates == want["dates"] and r.candidates == want["candidates"]


SERIES_CHILD = """
import json, sys, kavsky
horoscope, series, date = sys.argv[1:]
r = kavsky.search(horoscope, series=series)
print(json.dumps([r.dates, r.candidates, r.header, kavsky.explain(horoscope, date, series=series)]))
"""


def test_series_asks_what_its_option_asks(tmp_path):
    # The process reads one lunar series: another file is read by a process
    # of its own, where the header names it.
    copy = tmp_path / "lunar" / "SERIES85"
    copy.parent.mkdir()
    shutil.copy(kavsky.SERIES85, copy)
    copy = os.path.realpath(copy)
    child = subprocess.run([sys.executable, "-c", SERIES_CHILD, BIRTH, copy, EXPLAINED], capture_output=True,
                           text=True)
    assert child.returncode == 0, child.stderr
    dates, candidates, header, text = json.loads(child.stdout)
    assert header["classic"]["series_file"] == copy
    r = run_kav_sky([BIRTH, "--json", "out.json", "--series", copy], tmp_path)
    assert r.returncode == 0, r.stderr
    with open(tmp_path / "out.json") as f:
        want = json.load(f)
    assert search_outcome(dates, candidates, header) == search_outcome(want["dates"], want["candidates"],
                                                                       want["header"])
    r = run_kav_sky([BIRTH, "--explain", EXPLAINED, "--series", copy], tmp_path)
    assert r.returncode == 0, r.stderr
    assert without_command(text) == without_command(r.stdout)
    assert copy in text


# ---- positions ----------------------------------------------------------------------------------

def test_positions_equal_kav_sky_table(tmp_path):
    h = os.path.join(EXAMPLES, "birth.toml")
    got = kavsky.positions([f"-0410-12-{d:02d}" for d in range(20, 32)] + ["-0409-01-01"], horoscope=h, lon=44.42,
                           lat=32.5, time="18:00")
    r = run_kav_sky([h, "--positions", "-0410-12-20", "--to-date", "-0409-01-01", "--lon", "44.42", "--lat", "32.5",
                     "--time", "18:00", "--series", kavsky.SERIES85, "--csv", "t.csv"], tmp_path)
    assert r.returncode == 0, r.stderr
    with open(tmp_path / "t.csv") as f:
        rows = list(csv.DictReader(f))
    assert len(rows) == 13
    assert set(got.keys()) == set(rows[0].keys())
    for i, row in enumerate(rows):
        for column, text in row.items():
            value = got[column][i]
            if column == "date":
                assert value == text
            elif column == "delta_t_s":
                assert f"{value:.1f}" == text
            elif column == "jd_ut":
                assert f"{value:.6f}" == text
            else:
                assert f"{value:.4f}" == text, column


def test_positions_over_a_numpy_array_and_outside_the_classic_years():
    numpy = pytest.importorskip("numpy")
    jd = numpy.array([2451545.0, 2451545.25, 100000.5])  # J2000, six hours later, 4439 BC (no classic theory: -4700)
    p = kavsky.positions(jd)
    assert p["jd_ut"].tolist() == jd.tolist()
    assert p["sun_j2000"][0] == pytest.approx(280.3728, abs=6e-5)  # apparent Sun at 2000-01-01 12h UT
    assert not numpy.isnan(p["classic_sun_j2000"][0])
    far = kavsky.positions(["-6000-01-01"])
    assert numpy.isnan(far["classic_sun_j2000"][0]) and not numpy.isnan(far["sun_j2000"][0])


def swe_longitudes(jd_ut):
    """The library called directly (ctypes), in a thread of its own so that
    its per-thread state is not the module's: apparent geocentric longitudes,
    mean ecliptic and equinox of J2000, no nutation, at TT = UT + its Delta T."""
    lib = ctypes.CDLL(ctypes.util.find_library("swe") or "libswe.so.2")
    lib.swe_calc.argtypes = [ctypes.c_double, ctypes.c_int, ctypes.c_int32, ctypes.POINTER(ctypes.c_double),
                             ctypes.c_char_p]
    lib.swe_deltat_ex.argtypes = [ctypes.c_double, ctypes.c_int32, ctypes.c_char_p]
    lib.swe_deltat_ex.restype = ctypes.c_double
    out = {}

    def work():
        lib.swe_set_ephe_path(None)
        err = ctypes.create_string_buffer(256)
        xx = (ctypes.c_double * 6)()
        bodies = {"sun": 0, "moon": 1, "mercury": 2, "venus": 3, "mars": 4, "jupiter": 5, "saturn": 6}
        for jd in jd_ut:
            tt = jd + lib.swe_deltat_ex(jd, 2, err)
            for name, ipl in bodies.items():
                assert lib.swe_calc(tt, ipl, 2 | 32 | 64, xx, err) >= 0, err.value
                out.setdefault(name, []).append(xx[0])
        lib.swe_close()

    t = threading.Thread(target=work)
    t.start()
    t.join()
    return out


def test_positions_equal_the_library_called_directly():
    jd = [1000000.5 + 123456.789 * k for k in range(12)]
    got = kavsky.positions(jd, theory="sky")
    want = swe_longitudes(jd)
    for body, values in want.items():
        for g, w in zip(got[f"{body}_j2000"], values):
            assert abs((g - w + 180.0) % 360.0 - 180.0) < 1e-9, body


# ---- bad input ----------------------------------------------------------------------------------

GOOD = {"zodiac": "tropical", "sun": "Leo", "moon": "?", "saturn": "?", "jupiter": "?", "mars": "?", "venus": "?",
        "mercury": "?"}

BAD = [
    ("unknown key", lambda: kavsky.Horoscope.from_dict(dict(GOOD, sunn="Leo")), ValueError, "unknown key 'sunn'"),
    ("not a sign", lambda: kavsky.Horoscope.from_dict(dict(GOOD, sun="Leoo")), ValueError, "sun"),
    ("a body missing", lambda: kavsky.Horoscope.from_dict({k: v for k, v in GOOD.items() if k != "mars"}),
     ValueError, "mars"),
    ("a body twice", lambda: kavsky.Horoscope.from_dict(dict(GOOD, either=[{"bodies": ["saturn", "mars"],
                                                                             "readings": ["Leo", "Aries"]}])),
     ValueError, "Horoscope.from_dict: either.bodies: saturn is given twice: in stretch.saturn and here"),
    ("a reading of no type", lambda: kavsky.Horoscope.from_dict(dict(GOOD, sun=True)), ValueError, "sun"),
    ("unknown zodiac", lambda: kavsky.Horoscope.from_dict(dict(GOOD, zodiac="martian")), ValueError, "zodiac"),
    ("no such file", lambda: kavsky.Horoscope.from_file("/nonexistent/h.toml"), FileNotFoundError,
     "cannot read the horoscope /nonexistent/h.toml"),
    ("no such file by name", lambda: kavsky.search("/nonexistent/h.toml", years=(0, 1)), FileNotFoundError,
     "cannot read the horoscope /nonexistent/h.toml"),
    ("a folder for a horoscope", lambda: kavsky.Horoscope.from_file(EXAMPLES), ValueError,
     f"cannot read the horoscope {EXAMPLES}"),
    ("input.txt short of a value", lambda: kavsky.Horoscope.from_text("#\n1 2 3 4 5 6\n#\n1 2 3 4 5 6 7\n"),
     ValueError, "<text>: line 3: the lower limits block (from line 1) has 6 values: mercury missing"),
    ("a longitude off the Earth", lambda: kavsky.search(GOOD, years=(0, 1), lon=500), ValueError,
     "lon=500: expected a number from -180 to 180"),
    ("years the wrong way round", lambda: kavsky.search(GOOD, years=(500, -500)), ValueError,
     "years=(500, -500): the first year is after the last"),
    ("any time without the sky", lambda: kavsky.search(GOOD, years=(0, 1), theory="classic", any_time=True),
     ValueError, "any_time=True needs the sky"),
    ("a time of no day", lambda: kavsky.search(GOOD, years=(0, 1), time="25:00"), ValueError, "25:00"),
    ("a year that is not one", lambda: kavsky.search(GOOD, years=("x", 1)), ValueError, "x"),
    ("years the wrong shape", lambda: kavsky.search(GOOD, years=5), ValueError, "years"),
    ("an unknown theory", lambda: kavsky.search(GOOD, years=(0, 1), theory="sun"), ValueError, "theory"),
    ("no date", lambda: kavsky.positions(["2000-02-30"]), ValueError, "2000-02-30"),
    ("no Julian day", lambda: kavsky.positions([float("nan")]), ValueError, "Julian day"),
    ("no ephemeris folder", lambda: kavsky.search(GOOD, years=(0, 1), ephemeris_path="/nonexistent"),
     FileNotFoundError, "ephemeris_path='/nonexistent': no such folder"),
    ("a file for the ephemeris folder", lambda: kavsky.positions([0.0], ephemeris_path=os.path.join(EXAMPLES,
                                                                                                  "input.txt")),
     NotADirectoryError, "ephemeris_path='" + os.path.join(EXAMPLES, "input.txt") + "': not a folder"),
    ("ephemeris files missing", lambda: kavsky.search(GOOD, years=(0, 1), ephemeris_path=EXAMPLES),
     FileNotFoundError, "Swiss Ephemeris files missing: sepl_18.se1 not found in " + EXAMPLES),
    ("no JPL file", lambda: kavsky.explain(GOOD, "0-1-1", jpl_file="/nonexistent/de431.eph"), FileNotFoundError,
     "jpl_file='/nonexistent/de431.eph': no such file"),
    ("a folder for the JPL file", lambda: kavsky.search(GOOD, years=(0, 1), jpl_file=EXAMPLES), IsADirectoryError,
     f"jpl_file={EXAMPLES!r}: a folder, not a file"),
    ("no lunar series", lambda: kavsky.search(GOOD, years=(0, 1), series="/nonexistent/SERIES85"),
     FileNotFoundError, "series='/nonexistent/SERIES85': no such file"),
    ("no lunar series for the sky either", lambda: kavsky.positions([0.0], theory="sky", series="/nonexistent/S"),
     FileNotFoundError, "series='/nonexistent/S': no such file"),
    ("the classic theory before its years", lambda: kavsky.positions(["-6000-01-01", "-4000-1-1"], theory="classic"),
     ValueError, "theory='classic': the dates -6000-01-01 to -4000-01-01: the classic theory serves the years -4700 "
     "to 2199 only (its calendar's); theory='sky' for the sky there"),
    ("the classic theory after its years", lambda: kavsky.explain(GOOD, "2200-1-1", theory="classic"),
     ValueError, "theory='classic': the date 2200-01-01: the classic theory serves the years -4700 to 2199 only"),
    ("an instant of no time scale", lambda: kavsky.positions([datetime.datetime(2000, 1, 1, 12)]), ValueError,
     "positions: datetime.datetime(2000, 1, 1, 12, 0) is an instant of no known time scale: give its date() for "
     "the date, or a Julian day (UT) for the instant"),
    ("cancel that is no event", lambda: kavsky.search(GOOD, years=(0, 1), cancel=True), ValueError,
     "cancel=True: expected a threading.Event (or None)"),
    ("data that is no flag", lambda: kavsky.explain(GOOD, "0-1-1", data="yes"), ValueError,
     "data='yes': expected True or False"),
    ("frame that is no flag", lambda: kavsky.positions([0.0], frame=1), ValueError, "frame=1: expected True or False"),
    ("years outside the files", lambda: kavsky.search(GOOD, years=(-90000, -89999), theory="sky"), RuntimeError,
     "-90000"),
    ("another lunar series", lambda: kavsky.search(GOOD, years=(0, 1), series=os.path.join(EXAMPLES, "input.txt")),
     RuntimeError, "one lunar series per process"),
]


# The messages of the run that name kav_sky's options still (the module
# words every message it makes itself with the keywords).
NAMES_AN_OPTION = {"ephemeris files missing"}


@pytest.mark.parametrize("what,call,kind,words", BAD, ids=[b[0] for b in BAD])
def test_bad_input_raises_with_the_message(what, call, kind, words):
    kavsky.search(GOOD, years=(0, 0))  # the package's series is the process's from here on
    with pytest.raises(kind) as e:
        call()
    assert type(e.value) is kind
    assert words in str(e.value)
    assert "\n" not in str(e.value)
    assert ("--" in str(e.value)) == (what in NAMES_AN_OPTION)
    assert kavsky.search(GOOD, years=(0, 1)).dates  # the interpreter goes on, and so does the module


def test_horoscope_messages_are_kav_sky_lines(tmp_path):
    path = write_toml(tmp_path, GOOD)
    with pytest.raises(FileNotFoundError) as e:
        kavsky.Horoscope.from_file(path + "x")
    r = run_kav_sky([path + "x"], tmp_path)
    assert r.stderr.strip() == "kav_sky: " + str(e.value)


# ---- threads, progress, pandas --------------------------------------------------------------------

def test_four_threads_give_what_one_gives():
    rng = random.Random(20261213)
    corpus = []
    for k in range(8):
        d, year = random_horoscope(rng, ["tropical", "babylonian-huber"][k % 2])
        corpus.append((d, (year - 60, year + 60), dict(lon=rng.uniform(-180, 180), any_time=k % 3 == 0,
                                                       lat=rng.uniform(-60, 60) if k % 4 == 1 else None)))

    def one(case):
        d, years, kw = case
        r = kavsky.search(d, years=years, **kw)
        return r.dates, r.candidates

    alone = [one(c) for c in corpus]
    open_files = len(os.listdir("/proc/self/fd"))
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(one, corpus))
    assert together == alone
    assert len(os.listdir("/proc/self/fd")) == open_files  # the pool's threads left no ephemeris file open
    assert sum(len(dates) for dates, _ in alone) > 0


def test_progress_and_its_faults():
    few = dict(GOOD, sun="Leo 1-2", venus="Leo", mars="Leo")  # a few dates over 50 centuries
    shares = []
    kavsky.search(few, years=(-3000, 1999), progress=shares.append)
    assert shares and shares[-1] == 1.0 and shares == sorted(shares)

    def stop(share):
        raise KeyError("stopped by the caller")
    with pytest.raises(KeyError):
        kavsky.search(few, years=(-3000, 1999), progress=stop)


def test_to_pandas():
    pytest.importorskip("pandas")
    r = kavsky.search(GOOD, years=(0, 2))
    frame = r.to_pandas()
    assert list(frame.columns) == list(r.dates[0].keys()) and len(frame) == len(r.dates)
    assert len(r.to_pandas("candidates")) == len(r.candidates)


def test_help_shows_the_documentation():
    text = io.StringIO()
    import contextlib
    with contextlib.redirect_stdout(text):
        help(kavsky.search)
    assert "tolerance" in text.getvalue() and "any_time" in text.getvalue()


def test_explain_writes_its_chart_and_leaves_python_its_signals(tmp_path):
    import signal
    before = signal.getsignal(signal.SIGINT)
    h = os.path.join(EXAMPLES, "birth.toml")
    chart = str(tmp_path / "c.svg")
    text = kavsky.explain(h, "-0409-04-29", lon=44.42, any_time=True, chart=chart)
    assert "<svg" in (tmp_path / "c.svg").read_text()
    r = run_kav_sky([h, "--explain", "-0409-04-29", "--lon", "44.42", "--any-time", "--series", kavsky.SERIES85,
                     "--chart", chart], tmp_path)
    assert r.returncode == 0, r.stderr
    assert without_command(text) == without_command(r.stdout)
    assert signal.getsignal(signal.SIGINT) is before  # Ctrl-C still raises KeyboardInterrupt
    assert not [p for p in os.listdir(tmp_path) if ".tmp-" in p]


def test_ctrl_c_stops_a_search_with_keyboard_interrupt():
    import signal
    import sys
    import time
    code = ("import kavsky, sys\n"
            "print('searching', flush=True)\n"
            "try:\n"
            "    kavsky.search(%r, every_day=True, any_time=True)\n"
            "except KeyboardInterrupt:\n"
            "    print('interrupted', flush=True)\n"
            "    sys.exit(3)\n") % (GOOD,)
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    assert child.stdout.readline().strip() == "searching"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=60)
    assert child.returncode == 3, err
    assert out.strip() == "interrupted"


# ---- stopping a call ----------------------------------------------------------------------------

def test_a_set_event_stops_the_searches_of_a_pool():
    # Each search examines 50 centuries day by day: most of a minute.
    cancel = threading.Event()
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        futures = [pool.submit(kavsky.search, GOOD, every_day=True, cancel=cancel) for _ in range(2)]
        time.sleep(0.5)
        cancel.set()
        set_at = time.monotonic()
        for f in futures:
            with pytest.raises(kavsky.Cancelled, match="^cancelled: its cancel event was set$"):
                f.result(timeout=120)
        assert time.monotonic() - set_at < 10
    assert issubclass(kavsky.Cancelled, Exception)
    assert kavsky.search(GOOD, years=(0, 1), cancel=threading.Event()).dates  # an event not set stops nothing


def test_positions_check_the_event_between_dates():
    numpy = pytest.importorskip("numpy")
    jd = 2000000.5 + numpy.arange(1000000.0)  # a million instants: half a minute
    cancel = threading.Event()
    timer = threading.Timer(1.0, cancel.set)
    timer.start()
    began = time.monotonic()
    with pytest.raises(kavsky.Cancelled):
        kavsky.positions(jd, cancel=cancel)
    assert time.monotonic() - began < 10
    timer.join()


EVENT_SET = threading.Event()
EVENT_SET.set()


@pytest.mark.parametrize("call", [
    lambda: kavsky.search(GOOD, years=(0, 1), cancel=EVENT_SET),
    lambda: kavsky.positions([0.0], cancel=EVENT_SET),
    lambda: kavsky.explain(GOOD, "0-1-1", cancel=EVENT_SET),
], ids=["search", "positions", "explain"])
def test_an_event_set_before_the_call_stops_it(call):
    with pytest.raises(kavsky.Cancelled, match="its cancel event was set"):
        call()


# The C++ calls themselves, with a token cancelled before they begin: each
# checks it (the Python half's own look at the event is not what stops them).
CPP_CALLS = {
    "search": lambda h, token: kavsky._kavsky.search(h, kavsky._request(years=(0, 1)), [], None, token),
    "explain": lambda h, token: kavsky._kavsky.explain(h, (0, 1, 1), kavsky._request(), [], None, token),
    "positions": lambda h, token: kavsky._kavsky.positions(None, kavsky._request(), [], [0.0], token),
}


@pytest.mark.parametrize("how,words", [("event", "its cancel event was set"), ("ctrl-c", "Ctrl-C")])
@pytest.mark.parametrize("call", sorted(CPP_CALLS))
def test_each_call_checks_its_token(call, how, words):
    h = kavsky.Horoscope.from_dict(GOOD)._inner
    token = kavsky._kavsky.Token(False)
    if how == "event":
        token.cancel()
    else:
        kavsky.cancel_all()
    with pytest.raises(kavsky.Cancelled, match=words):
        CPP_CALLS[call](h, token)
    CPP_CALLS[call](h, kavsky._kavsky.Token(False))  # a call begun after cancel_all() runs


POOL_CHILD = """
import concurrent.futures, sys, threading, kavsky
good = %r
started = [threading.Event(), threading.Event()]
pool = concurrent.futures.ThreadPoolExecutor(2)
futures = [pool.submit(kavsky.search, good, every_day=True, progress=lambda share, k=k: started[k].set())
           for k in range(2)]
for e in started:
    e.wait()
print("searching", flush=True)
try:
    with pool:
        for f in futures:
            f.result()
except KeyboardInterrupt:
    print(*[type(f.exception()).__name__ for f in futures], flush=True)
    print(len(kavsky.search(good, years=(0, 1)).dates) > 0, flush=True)  # begun after the Ctrl-C: runs
    sys.exit(3)
"""


def test_ctrl_c_stops_the_searches_of_a_pool():
    # Two searches of 50 centuries day by day in worker threads, the main
    # thread waiting for them: Ctrl-C ends the pool in moments, not minutes.
    child = subprocess.Popen([sys.executable, "-c", POOL_CHILD % (GOOD,)], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "searching"
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        sent = time.monotonic()
        out, err = child.communicate(timeout=120)
    finally:
        child.kill()
    assert time.monotonic() - sent < 10
    assert child.returncode == 3, err
    assert out.split() == ["Cancelled", "Cancelled", "True"]


HANDLER_CHILD = """
import signal, sys, threading
def mine(signum, frame):
    pass
if sys.argv[1] == "own":
    signal.signal(signal.SIGINT, mine)
if sys.argv[1] == "thread":
    t = threading.Thread(target=__import__, args=("kavsky",))
    t.start()
    t.join()
import kavsky
h = signal.getsignal(signal.SIGINT)
print("default" if h is signal.default_int_handler else "mine" if h is mine else h.__module__ + "." + h.__name__)
"""


@pytest.mark.parametrize("how,handler", [("main", "kavsky._on_ctrl_c"), ("own", "mine"), ("thread", "default")])
def test_the_module_takes_ctrl_c_only_over_the_default(how, handler):
    child = subprocess.run([sys.executable, "-c", HANDLER_CHILD, how], capture_output=True, text=True)
    assert child.returncode == 0, child.stderr
    assert child.stdout.strip() == handler


# ---- the version, results as data ---------------------------------------------------------------

def test_version_is_kav_sky_s(tmp_path):
    r = run_kav_sky(["--version"], tmp_path)
    assert r.returncode == 0
    assert r.stdout.strip() == "kav_sky " + kavsky.__version__
    assert re.fullmatch(r"\d+\.\d+\.\d+\S*", kavsky.__version__)


def test_a_result_is_the_sequence_of_its_dates():
    r = kavsky.search(GOOD, years=(0, 2))
    assert len(r) == len(r.dates) > 2
    assert list(r) == r.dates
    assert [d["date"] for d in r] == [d["date"] for d in r.dates]
    assert r[0] is r.dates[0] and r[-1] is r.dates[-1] and r[1:3] == r.dates[1:3]
    assert r[0]["date"] == "0000-07-23"  # the Sun enters tropical Leo, widened by 3 degrees, on 23 July
    with pytest.raises(IndexError):
        r[len(r)]


# The dtypes of the CSV's columns in pandas, written out.
DATE_DTYPES = {
    "date": "object", "jd_ut": "float64", "delta_t_s": "float64",
    "sun": "float64", "moon": "float64", "saturn": "float64", "jupiter": "float64", "mars": "float64",
    "venus": "float64", "mercury": "float64",
    "sun_margin": "float64", "moon_margin": "float64", "saturn_margin": "float64", "jupiter_margin": "float64",
    "mars_margin": "float64", "venus_margin": "float64", "mercury_margin": "float64",
    "avg_distance": "float64", "order": "object", "window_start": "object", "window_end": "object",
    "sky": "Int64", "classic": "Int64", "variant": "object", "candidate": "int64", "needed_tolerance": "float64",
    "windows": "object",
}
CANDIDATE_DTYPES = {
    "rank": "int64", "variant": "object", "first_date": "object", "last_date": "object", "best_date": "object",
    "best_jd_ut": "float64", "needed_tolerance": "float64", "days": "int64", "avg_distance": "float64",
    "sky": "Int64", "classic": "Int64",
}


def assert_frame_is_csv(frame, path, dtypes):
    """The frame's types as written out, and its values those of the CSV
    (an empty field missing, a number the CSV's)."""
    pandas = pytest.importorskip("pandas")
    assert {name: str(t) for name, t in frame.dtypes.items()} == dtypes
    with open(path) as f:
        rows = list(csv.DictReader(f))
    assert list(frame.columns) == list(dtypes) and len(frame) == len(rows)
    for i, row in enumerate(rows):
        for name, text in row.items():
            value = frame[name].iloc[i]
            if text == "":
                assert pandas.isna(value), (name, i)
            elif dtypes[name] == "object":
                assert value == text, (name, i)
            else:
                assert value == float(text), (name, i)


@pytest.mark.parametrize("theory", ["sky", "both"])
def test_to_pandas_gives_the_csv_types(tmp_path, theory):
    pytest.importorskip("pandas")
    path = write_toml(tmp_path, dict(GOOD, moon="Aries"))  # five bodies not given: their margins are empty
    r = kavsky.search(path, years=(0, 2), theory=theory)
    run = run_kav_sky([path, "--from", "0", "--to", "2", "--theory", theory, "--series", kavsky.SERIES85, "--csv",
                       "out.csv", "--candidates", "cand.csv"], tmp_path)
    assert run.returncode == 0, run.stderr
    frame = r.to_pandas()
    assert_frame_is_csv(frame, tmp_path / "out.csv", DATE_DTYPES)
    assert_frame_is_csv(r.to_pandas("candidates"), tmp_path / "cand.csv", CANDIDATE_DTYPES)
    assert math.isnan(frame["mars_margin"].iloc[0]) and frame["moon_margin"].notna().all()
    assert frame["classic"].isna().all() == (theory == "sky")


def test_to_pandas_of_no_date_has_the_columns():
    pytest.importorskip("pandas")
    r = kavsky.search(dict(GOOD, venus="Aquarius"), years=(0, 2))  # Venus is never 150 degrees from the Sun
    assert len(r) == 0
    for what, dtypes in (("dates", DATE_DTYPES), ("candidates", CANDIDATE_DTYPES)):
        frame = r.to_pandas(what)
        assert len(frame) == 0 and {name: str(t) for name, t in frame.dtypes.items()} == dtypes


def test_positions_take_python_dates_as_the_same_days():
    numpy = pytest.importorskip("numpy")
    # Python's dates are proleptic Gregorian, the module's Julian: the same
    # day, 13 days apart in 2000, 10 at the reform, 2 the other way in AD 1.
    days = [(datetime.date(2000, 1, 1), "1999-12-19"), (datetime.date(1582, 10, 15), "1582-10-05"),
            (datetime.date(1, 1, 1), "0001-01-03")]
    got = kavsky.positions([d for d, _ in days], lon=44.42)
    want = kavsky.positions([text for _, text in days], lon=44.42)
    assert list(got["date"]) == [text for _, text in days]
    for name in want:
        assert numpy.array_equal(got[name], want[name], equal_nan=name != "date"), name
    as_numpy = kavsky.positions(numpy.array(["2000-01-01", "1582-10-15", "0001-01-01"], dtype="datetime64[D]"),
                                lon=44.42)
    assert list(as_numpy["date"]) == list(want["date"]) and numpy.array_equal(as_numpy["sun_j2000"],
                                                                                want["sun_j2000"])
    assert list(kavsky.positions(datetime.date(2000, 1, 1))["date"]) == ["1999-12-19"]


def test_positions_as_a_data_frame():
    pytest.importorskip("pandas")
    numpy = pytest.importorskip("numpy")
    columns = kavsky.positions(DAYS, horoscope=BIRTH)
    frame = kavsky.positions(DAYS, horoscope=BIRTH, frame=True)
    assert list(frame.columns) == list(columns)
    assert frame["date"].dtype == object and list(frame["date"]) == DAYS
    for name, values in columns.items():
        if name != "date":
            assert frame[name].dtype == "float64" and numpy.array_equal(frame[name].to_numpy(), values,
                                                                        equal_nan=True), name


# explain()'s text, read back: a table's header line, a body's line, its
# needed tolerance.
TABLE_SKY = re.compile(r"^  (?:sky|at the day's instant).*JD (?P<jd>-?\d+\.\d+) \(UT\)")
TABLE_CLASSIC = re.compile(r"^  classic theory at the day number (?P<day>-?\d+\.\d+) .*: (?P<fit>fits|does not fit)$")
VERDICT_SKY = re.compile(r"^  sky[ ,].*?: (?P<fit>fits|does not fit)")
BODY_LINE = re.compile(r"^    (?P<body>[a-z]+) +(?P<position>-?\d+\.\d+) \([^)]*\) +(?P<j2000>-?\d+\.\d+) .*?"
                       r"(?: (?P<margin>-?\d+\.\d+) (?:inside|outside) +(?P<needed>-?\d+\.\d+))?$")
NEEDED_LINE = re.compile(r"^    needed tolerance: (?:(?P<needed>-?\d+\.\d+) \((?P<body>[a-z]+)\), against the "
                         r"tolerance (?P<tolerance>[\d.]+)|none .*)$")


def read_tables(text):
    tables, variant, fit = [], 1, None
    for line in text.splitlines():
        if m := re.match(r"^variant (\d+) of \d+: ", line):
            variant = int(m.group(1))
        if m := VERDICT_SKY.match(line):
            fit = m.group("fit")
        if m := TABLE_SKY.match(line):
            tables.append({"variant_number": variant, "theory": "sky", "jd": m.group("jd"), "fit": fit, "bodies": {}})
        elif m := TABLE_CLASSIC.match(line):
            tables.append({"variant_number": variant, "theory": "classic", "day": m.group("day"),
                           "fit": m.group("fit"), "bodies": {}})
        elif m := BODY_LINE.match(line):
            tables[-1]["bodies"][m.group("body")] = m.groupdict()
        elif m := NEEDED_LINE.match(line):
            tables[-1]["needed"] = m.groupdict()
    return tables


def shown(value, text):
    """value as the text shows it, to as many decimals (-0 as 0)."""
    if text is None:
        return value is None
    decimals = len(text.split(".")[1])
    return f"{value:.{decimals}f}".replace("-0." + "0" * decimals, "0." + "0" * decimals) == \
        text.replace("-0." + "0" * decimals, "0." + "0" * decimals)


@pytest.mark.parametrize("horoscope,date,kw", [
    ("birth.toml", "-0409-04-30", dict(any_time=True)),
    ("birth.toml", "-0409-04-29", dict(lon=44.42, time="18:00", tolerance=1)),
    ("input.txt", "-1550-03-10", dict(lon=12.5)),
    ("input.txt", "-5000-03-10", dict(theory="sky")),
])
def test_explain_data_are_the_numbers_of_its_text(horoscope, date, kw):
    e = kavsky.explain(os.path.join(EXAMPLES, horoscope), date, data=True, **kw)
    assert str(e) == e.text == kavsky.explain(os.path.join(EXAMPLES, horoscope), date, **kw)
    tables = read_tables(e.text)
    assert len(tables) == len(e.tables) > 0
    for want, got in zip(tables, e.tables):
        assert got["variant_number"] == want["variant_number"] and got["theory"] == want["theory"]
        assert got["fits"] == (want["fit"] == "fits")
        if got["theory"] == "sky":
            assert f"{got['jd_ut']:.6f}" == want["jd"] and got["day_number"] is None
        else:
            assert f"{got['day_number']:.1f}" == want["day"] and got["jd_ut"] is None
        assert list(got["bodies"]) == list(kavsky.BODIES) == list(want["bodies"])
        for body, b in got["bodies"].items():
            line = want["bodies"][body]
            for key, text in (("position", line["position"]), ("j2000", line["j2000"]), ("margin", line["margin"]),
                              ("needed", line["needed"])):
                assert shown(b[key], text), (body, key, b[key], text)
        assert shown(got["needed_tolerance"], want["needed"]["needed"])
        assert got["decided_by"] == want["needed"]["body"]
        assert want["needed"]["tolerance"] is None or float(want["needed"]["tolerance"]) == e.tolerance
