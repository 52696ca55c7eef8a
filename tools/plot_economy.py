#!/usr/bin/env python3
"""Plots the economy simulator's samples: total earned, coins earned per minute and upgrade levels
over game time, one line per run.

    plot_economy.py OUT.png LABEL=samples.csv [LABEL=samples.csv ...]
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def main(argv):
    if len(argv) < 3 or any("=" not in a for a in argv[2:]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[1]
    fig, axes = plt.subplots(3, 1, figsize=(6.4, 7.2), sharex=True)
    for arg in argv[2:]:
        label, path = arg.split("=", 1)
        rows = read(path)
        minutes = [float(r["seconds"]) / 60 for r in rows]
        line = axes[0].plot(minutes, [float(r["total_earned"]) for r in rows], label=label)[0]
        colour = line.get_color()
        axes[1].plot(minutes[1:], [float(r["earned_per_minute"]) for r in rows][1:], color=colour, label=label)
        axes[2].plot(minutes, [int(r["income_level"]) for r in rows], color=colour, label=label + ": income")
        axes[2].plot(minutes, [int(r["speed_level"]) for r in rows], color=colour, linestyle="--",
                     label=label + ": speed")
    axes[0].set_ylabel("total earned")
    axes[0].set_yscale("log")
    axes[1].set_ylabel("earned per minute")
    axes[1].set_yscale("log")
    axes[2].set_ylabel("upgrade level")
    axes[2].set_yscale("symlog", linthresh=10)
    axes[2].set_ylim(bottom=0)
    axes[2].set_xlabel("game minutes")
    for ax in axes:
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(out, dpi=80)
    print("plot: " + out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
