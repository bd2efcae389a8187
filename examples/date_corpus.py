#!/usr/bin/env python3
"""Dates a small corpus of horoscopes kept in a table (examples/corpus.csv:
one record a row, a body's alternative readings separated by "|"), on a
thread pool, and draws the needed tolerance of each record's best
candidates (corpus-tolerance.png in the current folder with the default
arguments; the README's copy is docs/corpus-tolerance.png).

    PYTHONPATH=build/python python3 examples/date_corpus.py [CORPUS.csv] [PICTURE.png]
"""

import concurrent.futures
import csv
import os
import sys

import kavsky

here = os.path.dirname(os.path.abspath(__file__))
corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "corpus.csv")
picture = sys.argv[2] if len(sys.argv) > 2 else "corpus-tolerance.png"


def horoscope(row):
    d = {"title": row["title"], "zodiac": row["zodiac"]}
    for body in kavsky.BODIES:
        readings = row[body].split("|")
        d[body] = readings if len(readings) > 1 else readings[0]
    return d


def date(row):
    result = kavsky.search(horoscope(row), years=(int(row["from"]), int(row["to"])), lon=float(row["lon"]),
                           any_time=row["any_time"] == "yes")
    return row, result


with open(corpus, newline="") as f:
    rows = list(csv.DictReader(f))
with concurrent.futures.ThreadPoolExecutor() as pool:
    dated = list(pool.map(date, rows))

TOP = 5
for row, result in dated:
    print(f"{row['record']}: {row['title']}, {row['zodiac']}, {row['from']} to {row['to']}: "
          f"{len(result.dates)} dates, {len(result.candidates)} candidate{'s' if len(result.candidates) != 1 else ''}")
    for c in result.candidates[:3]:
        variant = f"  ({c['variant']})" if c["variant"] else ""
        print(f"  {c['rank']}. {c['best_date']}  needed tolerance {c['needed_tolerance']:+.3f} deg, "
              f"{c['days']} day{'s' if c['days'] != 1 else ''}{variant}")

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed (Debian: python3-matplotlib): no picture")
    sys.exit(0)

fig, ax = plt.subplots(figsize=(8, 4.2))
for x, (row, result) in enumerate(dated):
    top = result.candidates[:TOP]
    ax.scatter([x] * len(top), [c["needed_tolerance"] for c in top], color="tab:gray", s=18, zorder=2)
    if top:
        best = top[0]
        ax.scatter([x], [best["needed_tolerance"]], color="tab:red", s=40, zorder=3)
        ax.annotate(best["best_date"], (x, best["needed_tolerance"]), textcoords="offset points", xytext=(6, -3),
                    fontsize=8)
ax.axhline(0, color="black", linewidth=0.6)
ax.set_xticks(range(len(dated)))
ax.set_xticklabels([f"{row['record']}\n{row['zodiac']}" for row, _ in dated], fontsize=8)
ax.set_xlim(-0.5, len(dated) - 0.3)
ax.set_ylabel("needed tolerance, degrees")
ax.set_title(f"The {TOP} best candidates of each record (red: the first, with its date)", fontsize=10)
ax.grid(axis="y", linewidth=0.3)
fig.tight_layout()
fig.savefig(picture, dpi=110)
print(f"picture: {picture}")
