#!/usr/bin/env python3
"""Searches of random horoscopes from Python (kavsky) against the same
searches by kav_sky processes: one after another, and on a pool of threads
(kavsky) or of concurrent processes (kav_sky), each search over -3000..1999.

    PYTHONPATH=build/python python3 bench/python_bench.py [--searches N] [--workers W] [--kav-sky PATH]

Every kav_sky run writes its dates, candidates and header as JSON (--json),
what a kavsky search hands back; both use the same lunar series. Before it
prints the times it checks that both gave the same dates and candidates.
Times are medians of --repeats passes (wall clock); the machines are shared,
so compare the ratios of one run.
"""

import argparse
import concurrent.futures
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

import kavsky

SIGNS = ["Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio", "Sagittarius", "Capricorn",
         "Aquarius", "Pisces"]
ZODIACS = ["tropical", "babylonian-huber", "lahiri", "scale"]


def random_horoscopes(n, seed):
    """n readable horoscopes: the signs of the sky of random dates (a body
    left out one time in four, the Moon read two ways), random places."""
    rng = random.Random(seed)
    dates = [(rng.randint(-2900, 1900), rng.randint(1, 12), rng.randint(1, 28)) for _ in range(n)]
    corpus = []
    for k, date in enumerate(dates):
        zodiac = ZODIACS[k % len(ZODIACS)]
        lon = round(rng.uniform(-20, 80), 2)
        p = kavsky.positions([date], zodiac=zodiac, lon=lon, theory="sky")
        units = 12.0 if zodiac == "scale" else 360.0
        d = {"title": f"random {k}", "zodiac": zodiac}
        for body in kavsky.BODIES:
            v = p[f"{body}_{zodiac}"][0]
            if zodiac == "scale":  # constellations: a stretch of the scale around the value
                d[body] = f"{max(v - 0.4, 0):.2f}-{min(v + 0.4, units - 0.01):.2f}"
            else:
                d[body] = SIGNS[int(v // 30) % 12]
            if body != "moon" and rng.random() < 0.25:
                d[body] = "?"
        if zodiac != "scale":
            sign = int(p[f"moon_{zodiac}"][0] // 30)
            d["moon"] = [SIGNS[sign % 12], SIGNS[(sign + 1) % 12]]
        corpus.append((d, lon))
    return corpus


def kavsky_one(case):
    d, lon = case
    r = kavsky.search(d, lon=lon)
    return r.dates, r.candidates


def kav_sky_one(args):
    kav_sky, path, lon, out = args
    subprocess.run([kav_sky, path, "--lon", str(lon), "--quiet", "--time", "12:00", "--series", kavsky.SERIES85,
                    "--json", out], check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return out


def timed(work):
    start = time.perf_counter()
    value = work()
    return time.perf_counter() - start, value


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--searches", type=int, default=1000)
    ap.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--kav-sky", default=os.environ.get("KAV_SKY", "build/sky/kav_sky"))
    ap.add_argument("--seed", type=int, default=20261213)
    a = ap.parse_args()

    corpus = random_horoscopes(a.searches, a.seed)
    folder = tempfile.mkdtemp(prefix="kavsky-bench-")
    jobs = []
    for k, (d, lon) in enumerate(corpus):
        path = os.path.join(folder, f"h{k}.toml")
        with open(path, "w") as f:
            f.write(kavsky._dict_to_toml(d))
        jobs.append((a.kav_sky, path, lon, os.path.join(folder, f"h{k}.json")))

    modes = {
        "kavsky, one after another": lambda: [kavsky_one(c) for c in corpus],
        f"kavsky, {a.workers} threads": lambda: list(concurrent.futures.ThreadPoolExecutor(a.workers).map(
            kavsky_one, corpus)),
        "kav_sky processes, one after another": lambda: [kav_sky_one(j) for j in jobs],
        f"kav_sky processes, {a.workers} at once": lambda: list(concurrent.futures.ThreadPoolExecutor(
            a.workers).map(kav_sky_one, jobs)),
    }
    times = {name: [] for name in modes}
    results = {}
    for _ in range(a.repeats):
        for name, work in modes.items():
            seconds, value = timed(work)
            times[name].append(seconds)
            results[name] = value

    # The same dates and candidates both ways.
    module = results["kavsky, one after another"]
    assert results[f"kavsky, {a.workers} threads"] == module
    listed = 0
    for (dates, candidates), job in zip(module, jobs):
        with open(job[3]) as f:
            data = json.load(f)
        assert data["dates"] == dates and data["candidates"] == candidates, job[1]
        listed += len(dates)

    print(f"{a.searches} searches of random horoscopes over -3000..1999 ({listed} dates listed in all), "
          f"median of {a.repeats} passes:")
    base = statistics.median(times["kav_sky processes, one after another"])
    for name, t in times.items():
        m = statistics.median(t)
        print(f"  {name:<40} {m:8.3f} s  {1000 * m / a.searches:7.3f} ms a search  "
              f"{m / base:5.2f} of kav_sky's processes one after another")


if __name__ == "__main__":
    sys.exit(main())
