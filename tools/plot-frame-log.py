#!/usr/bin/python3
"""Draws a VELQ frame log (written when VELQ_FRAME_LOG names a file) as a PNG.

Three panels over time: how far apart the editor's display frames were (longest and 95th
percentile gap, against one 60 Hz frame), how long the frame callbacks took, and how
often the needles were presented, so a glance shows whether the editor animates smoothly.

    python3 tools/plot-frame-log.py frames.log [frames.png]
"""

import argparse
import sys

FRAME_AT_60_HZ_MS = 1000.0 / 60.0
SLOW_GAP_MS = 25.0


def parse_line(line):
    """The key=value fields of one report line; None for anything else."""
    fields = {}
    for token in line.split():
        key, sep, value = token.partition("=")
        if not sep:
            return None
        try:
            fields[key] = float(value)
        except ValueError:
            return None
    return fields if "interval_ms" in fields and "frames" in fields else None


def read_log(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        return [f for f in (parse_line(line) for line in log) if f is not None]


def plot(reports, png_path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    times, elapsed = [], 0.0
    for r in reports:
        elapsed += r["interval_ms"] / 1000.0
        times.append(elapsed)

    def series(key):
        return [r.get(key, 0.0) for r in reports]

    def per_second(key):
        return [r.get(key, 0.0) * 1000.0 / r["interval_ms"] if r["interval_ms"] > 0 else 0.0
                for r in reports]

    fig, (gaps, callbacks, presents) = plt.subplots(3, 1, sharex=True, figsize=(10, 8))
    fig.suptitle("VELQ editor frame timing")

    gaps.plot(times, series("gap_max_ms"), label="longest gap", color="tab:red")
    gaps.plot(times, series("gap_p95_ms"), label="95th percentile gap", color="tab:blue")
    gaps.axhline(FRAME_AT_60_HZ_MS, color="grey", linestyle=":", label="one 60 Hz frame")
    gaps.axhline(SLOW_GAP_MS, color="tab:orange", linestyle="--", label="25 ms")
    gaps.set_ylabel("frame gap (ms)")
    gaps.set_ylim(bottom=0)
    gaps.legend(loc="upper right", fontsize="small")

    callbacks.plot(times, series("callback_ms"), label="frame callbacks, total per report")
    callbacks.plot(times, series("callback_max_ms"), label="longest frame callback")
    callbacks.plot(times, series("timer_ms"), label="16 ms timer, total per report")
    callbacks.set_ylabel("callback time (ms)")
    callbacks.set_ylim(bottom=0)
    callbacks.legend(loc="upper right", fontsize="small")

    presents.plot(times, series("needle_presents_per_s"), label="needle presents per second")
    presents.plot(times, per_second("frames"), label="display frames per second")
    refresh = series("refresh_hz")
    if any(refresh):
        presents.plot(times, refresh, color="grey", linestyle=":", label="display refresh (Hz)")
    presents.set_ylabel("per second")
    presents.set_xlabel("time (s)")
    presents.set_ylim(bottom=0)
    presents.legend(loc="upper right", fontsize="small")

    fig.tight_layout()
    fig.savefig(png_path, format="png", dpi=100)
    plt.close(fig)


def main(argv):
    parser = argparse.ArgumentParser(description="Plot a VELQ frame log as a PNG.")
    parser.add_argument("log", help="frame log file")
    parser.add_argument("png", nargs="?", help="output image (default: the log's name + .png)")
    args = parser.parse_args(argv)

    try:
        reports = read_log(args.log)
    except OSError as error:
        print(f"cannot read {args.log}: {error.strerror}", file=sys.stderr)
        return 1
    if not reports:
        print(f"{args.log} holds no frame log lines", file=sys.stderr)
        return 1
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("matplotlib is missing: install python3-matplotlib", file=sys.stderr)
        return 1
    png_path = args.png or args.log + ".png"
    plot(reports, png_path)
    print(f"{len(reports)} reports -> {png_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
