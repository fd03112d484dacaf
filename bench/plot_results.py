#!/usr/bin/env python3
"""Draws the benchmark written by run_bench.py as a PNG chart.

The upper panel gives the median speed of every command with its min-max
range, coloured by who runs it: bck, the usual archivers, or the limits
(the chunked-zlib reference and the plain read). The lower panel gives the
goal ratios against the value each must reach. The table in results.md is
the result; the chart is an aid, so a missing plotting package is reported
and not an error.
"""
import argparse
import json
import os
import sys

SYSTEM_PYTHON = "/usr/bin/python3"
GROUPS = [  # key, legend label, colour
    ("ours", "bck", "#1f77b4"),
    ("peers", "usual archivers", "#ff7f0e"),
    ("limits", "limits", "#7f7f7f"),
]


def plot_speeds(ax, result):
    order = [key for key, _, _ in GROUPS]
    rows = sorted(result["rows"], key=lambda row: order.index(row["group"]))
    colours = {key: colour for key, _, colour in GROUPS}
    positions = range(len(rows))
    medians = [row["mbps_median"] for row in rows]
    # The slowest run gives the lowest speed: the range is min..max of MB/s.
    spread = [[row["mbps_median"] - row["mbps_min"] for row in rows],
              [row["mbps_max"] - row["mbps_median"] for row in rows]]
    ax.barh(positions, medians, xerr=spread, capsize=3,
            color=[colours[row["group"]] for row in rows])
    for y, row in zip(positions, rows):
        ax.annotate(f"{row['mbps_median']:.0f}", (row["mbps_max"], y), xytext=(6, 0),
                    textcoords="offset points", va="center", ha="left", fontsize=8)
    ax.set_yticks(list(positions), [row["name"] for row in rows])
    ax.invert_yaxis()
    ax.set_xlabel("speed in MB/s of corpus input (median; whiskers: min–max of the runs)")
    ax.set_xlim(0, max(row["mbps_max"] for row in rows) * 1.1)
    ax.grid(axis="x", alpha=0.3)
    ax.set_axisbelow(True)
    # Above the bars, where it cannot hide one.
    handles = [ax.bar(0, 0, color=colour, label=label) for _, label, colour in GROUPS]
    ax.legend(handles=handles, loc="lower left", bbox_to_anchor=(0, 1), ncol=len(GROUPS),
              frameon=False, fontsize=9)


def plot_goals(ax, goals):
    positions = range(len(goals))
    measured = [goal["measured"] for goal in goals]
    colours = ["#2ca02c" if goal["measured"] >= goal["wanted"] else "#d62728" for goal in goals]
    ax.barh(positions, measured, color=colours)
    for y, goal in zip(positions, goals):
        ax.plot([goal["wanted"]] * 2, [y - 0.45, y + 0.45], color="black", linewidth=2)
        ax.annotate(f"{goal['measured']:.2f}", (max(goal["measured"], goal["wanted"]), y),
                    xytext=(6, 0), textcoords="offset points", va="center", ha="left",
                    fontsize=8)
    ax.set_yticks(list(positions), [goal["name"] for goal in goals])
    ax.invert_yaxis()
    ax.set_xlabel("ratio of speeds (×); black line: wanted at least; green: met, red: not met")
    ax.set_xlim(0, max(max(goal["measured"], goal["wanted"]) for goal in goals) * 1.12)
    ax.grid(axis="x", alpha=0.3)
    ax.set_axisbelow(True)
    ax.set_title("Goals")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("results", help="results.json written by run_bench.py")
    parser.add_argument("--out", help="PNG to write (default: results.png beside the JSON)")
    args = parser.parse_args()
    out = args.out or os.path.join(os.path.dirname(args.results), "results.png")
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        # The Debian package serves the system interpreter; another python3
        # may come first on PATH (a version manager's, a virtualenv's).
        if os.path.exists(SYSTEM_PYTHON) and \
                os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, *sys.argv])
        print("No chart: matplotlib cannot be imported (Debian package python3-matplotlib); "
              "the table above is the result.")
        return
    with open(args.results, encoding="utf-8") as f:
        result = json.load(f)
    rows, goals = len(result["rows"]), len(result["goals"])
    fig, (speeds, ratios) = plt.subplots(
        2, 1, figsize=(10, 1.5 + 0.32 * (rows + goals) + 1.5),
        gridspec_kw={"height_ratios": [max(rows, 1), max(goals, 1) + 1]},
        layout="constrained")
    fig.suptitle(f"Benchmark: {result['corpus_bytes'] / 1024 / 1024:.1f} MB corpus, "
                 f"{result['cores']} cores, {result['reps']} run(s) per command")
    plot_speeds(speeds, result)
    plot_goals(ratios, result["goals"])
    fig.savefig(out, dpi=120)
    print(f"Chart: {out}")


if __name__ == "__main__":
    sys.exit(main())
