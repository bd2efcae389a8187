"""The Python module against kav_sky itself (the same settings give the same
dates, candidates, header and positions), against the Swiss Ephemeris
library called directly, on bad input, and from threads."""

import concurrent.futures
import csv
import ctypes
import ctypes.util
import io
import json
import os
import random
import subprocess
import threading

import pytest

import kavsky

KAV_SKY = os.environ.get("KAV_SKY", "kav_sky")
SOURCE = os.environ.get("KAV_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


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
             "series": "--series"}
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
    assert got_header == want_header


def test_the_search_skips_dates_yet_lists_what_every_date_gives():
    h = kavsky.Horoscope.from_file(os.path.join(EXAMPLES, "birth.toml"))
    kw = dict(years=(-420, -400), lon=44.42, any_time=True)
    dates = kavsky.search(h, **kw).dates
    assert dates and dates == kavsky.search(h, every_day=True, **kw).dates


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
    ("no such file", lambda: kavsky.Horoscope.from_file("/nonexistent/h.toml"), ValueError,
     "cannot read the horoscope /nonexistent/h.toml"),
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
    ("ephemeris files missing", lambda: kavsky.search(GOOD, years=(0, 1), ephemeris_path="/nonexistent"),
     RuntimeError, "Swiss Ephemeris files missing"),
    ("years outside the files", lambda: kavsky.search(GOOD, years=(-90000, -89999), theory="sky"), RuntimeError,
     "-90000"),
    ("another lunar series", lambda: kavsky.search(GOOD, years=(0, 1), series=os.path.join(EXAMPLES, "input.txt")),
     RuntimeError, "one lunar series per process"),
]


@pytest.mark.parametrize("what,call,kind,words", BAD, ids=[b[0] for b in BAD])
def test_bad_input_raises_with_the_message(what, call, kind, words):
    kavsky.search(GOOD, years=(0, 0))  # the package's series is the process's from here on
    with pytest.raises(kind) as e:
        call()
    assert words in str(e.value)
    assert "\n" not in str(e.value)
    assert kavsky.search(GOOD, years=(0, 1)).dates  # the interpreter goes on, and so does the module


def test_horoscope_messages_are_kav_sky_lines(tmp_path):
    path = write_toml(tmp_path, GOOD)
    with pytest.raises(ValueError) as e:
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

    def without_command(t):
        return [line for line in t.splitlines() if not line.startswith("  command:")]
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
