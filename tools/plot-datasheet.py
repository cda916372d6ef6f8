#!/usr/bin/python3
"""Draws the VELQ datasheet pictures from the data `velq-cli measure` writes.

DATA holds one file per measurement, named after its kind (eq.csv, harmonics.csv,
thd.csv, alias.csv, latency.csv; .json works as well). The pictures go to IMAGES; with
--datasheet the latency table between the markers in that Markdown file is rewritten.
tools/make-datasheet.sh runs the measurements and then this script.

    python3 tools/plot-datasheet.py DATA IMAGES [--datasheet docs/datasheet.md]
"""

import argparse
import csv
import json
import math
import os
import sys

KINDS = ("eq", "harmonics", "thd", "alias", "latency")
LATENCY_BEGIN = "<!-- latency table: written by tools/plot-datasheet.py -->"
LATENCY_END = "<!-- end of latency table -->"

# The analogue shelf the digital shelves are matched to: pole quality 0.38.
SHELF_POLE_QUALITY = 0.38
DEFAULT_LOW_CORNER_HZ = 116.0
DEFAULT_HIGH_CORNER_HZ = 3400.0
CHECKED_BELOW_HZ = 10000.0
EQ_TOLERANCE_DB = 0.15  # what tests/e2e/datasheet holds the measured shelves to

FIGURE_SIZE = (10, 5.6)
WIDE_FIGURE_SIZE = (11, 5.6)
DPI = 100


class DataError(Exception):
    pass


def typed(value):
    """Numbers as floats, everything else as it stands."""
    try:
        return float(value)
    except (TypeError, ValueError):
        return value


def read_rows(folder, kind):
    for extension in ("csv", "json"):
        path = os.path.join(folder, f"{kind}.{extension}")
        if not os.path.exists(path):
            continue
        try:
            with open(path, encoding="utf-8") as f:
                rows = json.load(f) if extension == "json" else list(csv.DictReader(f))
        except (OSError, ValueError) as error:
            raise DataError(f"cannot read {path}: {error}")
        if not rows:
            raise DataError(f"{path} holds no rows")
        return [{key: typed(value) for key, value in row.items()} for row in rows]
    raise DataError(f"{folder} has no {kind}.csv or {kind}.json (velq-cli measure {kind})")


def group(rows, *keys):
    """Rows sorted into lists by the values of the keys, in first-seen order."""
    groups = {}
    for row in rows:
        groups.setdefault(tuple(row[k] for k in keys), []).append(row)
    return groups


def column(rows, key):
    return [row[key] for row in rows]


def pyplot():
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    plt.rcParams.update({"font.size": 12, "axes.titlesize": 12, "legend.fontsize": 10,
                         "figure.titlesize": 14})
    return plt


def save(fig, images, name):
    path = os.path.join(images, name)
    fig.savefig(path, format="png", dpi=DPI)
    import matplotlib.pyplot as plt

    plt.close(fig)
    return path


def khz_label(hz):
    return f"{hz / 1000:g} kHz" if hz >= 1000 else f"{hz:g} Hz"


def decibels(gain_db):
    return f"{gain_db:+g} dB" if gain_db else "0 dB"


def frequency_axis(ax):
    from matplotlib.ticker import FixedLocator, NullFormatter

    ticks = [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]
    ax.set_xscale("log")
    ax.set_xlim(20, 20000)
    ax.xaxis.set_major_locator(FixedLocator(ticks))
    ax.set_xticklabels(["20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"])
    ax.xaxis.set_minor_formatter(NullFormatter())
    ax.set_xlabel("frequency (Hz)")
    ax.grid(True, which="both", alpha=0.3)


def conditions(row, *extra):
    parts = [f"{row['rate_hz'] / 1000:g} kHz"]
    if "oversampling" in row:
        os_choice = row["oversampling"]
        parts.append("oversampling off" if os_choice == "off" else f"{os_choice} oversampling")
    return ", ".join(list(extra) + parts)


# --- EQ ---------------------------------------------------------------------------


def analogue_shelf_db(shelf, corner_hz, gain_db, frequency_hz):
    """The analogue prototype's magnitude, from its formula."""
    q_squared = SHELF_POLE_QUALITY ** 2
    a = math.sqrt(10 ** (gain_db / 20))
    x = (frequency_hz / corner_hz) ** 2
    boost = math.sqrt((a - x) ** 2 + (a / q_squared) * x)
    cut = math.sqrt((1 - a * x) ** 2 + (a / q_squared) * x)
    return 20 * math.log10(a * boost / cut if shelf == "low" else a * cut / boost)


def plot_eq_corners(plt, rows, images, shelf):
    curves = group([r for r in rows if r["shelf"] == shelf and abs(r["gain_db"]) == 6],
                   "corner_hz", "gain_db")
    corners = sorted({key[0] for key in curves})
    colours = plt.cm.viridis([i / max(1, len(corners) - 1) * 0.9 for i in range(len(corners))])
    fig, ax = plt.subplots(figsize=FIGURE_SIZE)
    for (corner, gain), points in curves.items():
        colour = colours[corners.index(corner)]
        ax.plot(column(points, "frequency_hz"), column(points, "magnitude_db"), color=colour,
                label=khz_label(corner) if gain > 0 else None)
    frequency_axis(ax)
    ax.set_ylim(-7, 7)
    ax.set_ylabel("gain (dB)")
    ax.axhline(0, color="grey", linewidth=0.8)
    ax.legend(title="corner", loc="upper right" if shelf == "low" else "upper left", ncol=2)
    name = "Low" if shelf == "low" else "High"
    fig.suptitle(f"{name} shelf: every corner at +6 and -6 dB")
    ax.set_title(conditions(next(iter(curves.values()))[0], "other shelf at 0 dB",
                            "saturation drive 0"))
    fig.tight_layout()
    return save(fig, images, f"eq-{shelf}-shelf-corners.png")


def plot_eq_gains(plt, rows, images):
    fig, axes = plt.subplots(1, 2, figsize=WIDE_FIGURE_SIZE, sharey=True)
    for ax, shelf, corner in ((axes[0], "low", DEFAULT_LOW_CORNER_HZ),
                              (axes[1], "high", DEFAULT_HIGH_CORNER_HZ)):
        curves = group([r for r in rows if r["shelf"] == shelf and r["corner_hz"] == corner],
                       "gain_db")
        gains = sorted(key[0] for key in curves)
        colours = plt.cm.coolwarm([(g + 6) / 12 for g in gains])
        for gain, colour in zip(gains, colours):
            points = curves[(gain,)]
            ax.plot(column(points, "frequency_hz"), column(points, "magnitude_db"),
                    color=colour, label=decibels(gain))
        frequency_axis(ax)
        ax.set_title(f"{shelf} shelf at {khz_label(corner)}")
        ax.axhline(0, color="grey", linewidth=0.8)
    axes[0].set_ylim(-7, 7)
    axes[0].set_ylabel("gain (dB)")
    axes[1].legend(title="gain", loc="center left", bbox_to_anchor=(1.02, 0.5))
    fig.suptitle("Shelf gain from -6 to +6 dB at the default corners ("
                 + conditions(rows[0]) + ")")
    fig.tight_layout()
    return save(fig, images, "eq-gains.png")


def plot_eq_against_analogue(plt, rows, images):
    fig, axes = plt.subplots(1, 2, figsize=WIDE_FIGURE_SIZE, sharey=True)
    for ax, shelf in zip(axes, ("low", "high")):
        curves = group([r for r in rows if r["shelf"] == shelf and abs(r["gain_db"]) == 6],
                       "corner_hz", "gain_db")
        corners = sorted({key[0] for key in curves})
        colours = plt.cm.viridis([i / max(1, len(corners) - 1) * 0.9 for i in range(len(corners))])
        for (corner, gain), points in curves.items():
            deviation = [p["magnitude_db"] - analogue_shelf_db(shelf, corner, gain,
                                                                p["frequency_hz"])
                         for p in points]
            ax.plot(column(points, "frequency_hz"), deviation,
                    color=colours[corners.index(corner)],
                    linestyle="-" if gain > 0 else "--",
                    label=khz_label(corner) if gain > 0 else None)
        frequency_axis(ax)
        ax.axvspan(CHECKED_BELOW_HZ, 20000, color="grey", alpha=0.12)
        for limit in (-EQ_TOLERANCE_DB, EQ_TOLERANCE_DB):
            ax.plot([20, CHECKED_BELOW_HZ], [limit, limit], color="black", linewidth=0.8,
                    linestyle=":")
        ax.text(22, -EQ_TOLERANCE_DB - 0.01, f"tested limit \u00b1{EQ_TOLERANCE_DB:g} dB "
                f"below {CHECKED_BELOW_HZ / 1000:g} kHz", fontsize=10, va="top")
        ax.set_title(f"{shelf} shelves (solid +6 dB, dashed -6 dB)")
        ax.legend(title="corner", loc="upper left", ncol=4, fontsize=10, columnspacing=1.0,
                  handlelength=1.5)
    axes[0].set_ylabel("measured minus analogue (dB)")
    axes[0].set_ylim(-0.3, 0.36)
    fig.suptitle("Shelves against their analogue prototype (" + conditions(rows[0]) + ")")
    fig.tight_layout()
    return save(fig, images, "eq-against-analogue.png")


# --- Saturation -------------------------------------------------------------------

VINTAGE_CHANGE_FLOOR_DBC = -120
DRIVE_COLOURS = ("tab:green", "tab:orange", "tab:red", "tab:purple", "tab:blue")


def harmonic_levels(rows, character):
    return {(r["drive_db"], r["vintage"], int(r["harmonic"])): r["level_dbc"] for r in rows
            if r["character"] == character}


def drive_bars(ax, drives, order, positions, values_for_drive, floor=0.0):
    """Bars grouped per harmonic, one colour per drive."""
    width = 0.8 / len(drives)
    for d, drive in enumerate(drives):
        x = [positions[h] + (d - (len(drives) - 1) / 2) * width for h in order]
        values = values_for_drive(drive)
        ax.bar(x, [v - floor for v in values], width=width * 0.95, bottom=floor,
               color=DRIVE_COLOURS[d % len(DRIVE_COLOURS)], label=f"drive {drive:g} dB")


def harmonic_axis(ax, order, positions, label):
    ax.set_xticks([positions[h] for h in order])
    ax.set_xticklabels([f"H{h}" for h in order])
    ax.set_xlabel(label)


def plot_harmonics(plt, rows, images):
    characters = [key[0] for key in group(rows, "character")]
    drives = sorted({r["drive_db"] for r in rows})
    harmonics = sorted({int(r["harmonic"]) for r in rows})
    evens = [h for h in harmonics if h % 2 == 0]
    order = evens + [h for h in harmonics if h % 2 == 1]
    positions = {h: i + (1 if h % 2 == 1 else 0) for i, h in enumerate(order)}  # a gap between
    floor = -160

    fig, axes = plt.subplots(len(characters), 1, figsize=(10, 3.6 * len(characters) + 0.8),
                             sharex=True, squeeze=False)
    for ax, character in zip(axes[:, 0], characters):
        levels = harmonic_levels(rows, character)
        drive_bars(ax, drives, order, positions,
                   lambda drive: [max(floor, levels[(drive, 0.0, h)]) for h in order], floor)
        ax.set_ylim(floor, 0)
        ax.set_ylabel("level (dBc)")
        ax.set_title(character.capitalize())
        ax.grid(True, axis="y", alpha=0.3)
        ax.axvline(len(evens), color="grey", linewidth=0.8)  # the gap between even and odd
    harmonic_axis(axes[-1, 0], order, positions, "harmonic: even (left), odd (right)")
    axes[0, 0].legend(loc="upper left", ncol=len(drives))
    sample = rows[0]
    fig.suptitle(f"Harmonics of a {sample['tone_hz'] / 1000:g} kHz sine at "
                 f"{sample['input_dbfs']:g} dBFS, vintage off\n(" + conditions(sample)
                 + ", relative to the fundamental)")
    fig.tight_layout()
    return save(fig, images, "harmonics.png")


def vintage_change(levels, drive, harmonic):
    """Level with vintage minus without; none where the harmonic is down in the noise."""
    on, off = levels[(drive, 1.0, harmonic)], levels[(drive, 0.0, harmonic)]
    return on - off if min(on, off) > VINTAGE_CHANGE_FLOOR_DBC else float("nan")


def plot_vintage_change(plt, rows, images):
    characters = [key[0] for key in group(rows, "character")]
    drives = sorted({r["drive_db"] for r in rows})
    order = sorted({int(r["harmonic"]) for r in rows})
    positions = {h: i for i, h in enumerate(order)}

    fig, axes = plt.subplots(1, len(characters), figsize=WIDE_FIGURE_SIZE, sharey=True,
                             squeeze=False)
    for ax, character in zip(axes[0], characters):
        levels = harmonic_levels(rows, character)
        drive_bars(ax, drives, order, positions,
                   lambda drive: [vintage_change(levels, drive, h) for h in order])
        ax.set_title(character.capitalize())
        ax.axhline(0, color="grey", linewidth=0.8)
        ax.grid(True, axis="y", alpha=0.3)
        harmonic_axis(ax, order, positions, "harmonic")
    axes[0, 0].set_ylabel("change of level (dB)")
    axes[0, 0].legend(loc="lower left")
    sample = rows[0]
    fig.suptitle(f"What vintage does to the harmonics of a {sample['tone_hz'] / 1000:g} kHz "
                 f"sine at {sample['input_dbfs']:g} dBFS\n(" + conditions(sample)
                 + f"; harmonics above {VINTAGE_CHANGE_FLOOR_DBC} dBc)")
    fig.tight_layout()
    return save(fig, images, "harmonics-vintage.png")


def plot_against_level(plt, rows, images, value, ylabel, title, name, with_auto_gain_off):
    from matplotlib.lines import Line2D

    characters = [key[0] for key in group(rows, "character")]
    drives = sorted({r["drive_db"] for r in rows})
    fig, axes = plt.subplots(1, len(characters), figsize=WIDE_FIGURE_SIZE, sharey=True,
                             squeeze=False)
    for ax, character in zip(axes[0], characters):
        curves = group([r for r in rows if r["character"] == character], "drive_db", "auto_gain")
        for (drive, auto_gain), points in curves.items():
            if auto_gain == 0 and not with_auto_gain_off:
                continue
            ax.plot(column(points, "input_dbfs"), column(points, value),
                    color=DRIVE_COLOURS[drives.index(drive) % len(DRIVE_COLOURS)],
                    linestyle="-" if auto_gain else "--")
        ax.set_title(character.capitalize())
        ax.set_xlabel("input level (dBFS, sine peak)")
        ax.grid(True, alpha=0.3)
        if value == "output_dbfs":
            levels = column(rows, "input_dbfs")
            span = [min(levels), max(levels)]
            ax.plot(span, span, color="grey", linewidth=1, linestyle=":")

    handles = [Line2D([], [], color=DRIVE_COLOURS[i % len(DRIVE_COLOURS)],
                      label=f"drive {drive:g} dB") for i, drive in enumerate(drives)]
    if with_auto_gain_off:
        handles += [Line2D([], [], color="black", label="auto gain on"),
                    Line2D([], [], color="black", linestyle="--", label="auto gain off")]
    if value == "output_dbfs":
        handles.append(Line2D([], [], color="grey", linestyle=":", label="unity"))
    axes[0, 0].set_ylabel(ylabel)
    axes[0, -1].legend(handles=handles,
                       loc="lower right" if value == "output_dbfs" else "upper left")
    fig.suptitle(title + " (" + conditions(rows[0], f"{rows[0]['tone_hz'] / 1000:g} kHz sine")
                 + ")")
    fig.tight_layout()
    return save(fig, images, name)


def plot_alias(plt, rows, images):
    characters = list(group(rows, "character"))
    fig, axes = plt.subplots(1, len(characters), figsize=WIDE_FIGURE_SIZE, sharey=True,
                             squeeze=False)
    choices = list(group(rows, "oversampling"))
    colours = ("tab:red", "tab:orange", "tab:green", "tab:blue")
    for ax, (character,) in zip(axes[0], characters):
        for i, (choice,) in enumerate(choices):
            points = [r for r in rows
                      if r["character"] == character and r["oversampling"] == choice]
            ax.plot([p["tone_hz"] / 1000 for p in points], column(points, "non_harmonic_dbc"),
                    marker="o", color=colours[i % len(colours)],
                    label="off" if choice == "off" else choice)
        ax.set_title(f"{character.capitalize()}, drive {rows[0]['drive_db']:g} dB")
        ax.set_xlabel("tone frequency (kHz)")
        ax.set_xlim(0, 20)
        ax.set_xticks(range(0, 21, 2))
        ax.grid(True, alpha=0.3)
    axes[0, 0].set_ylabel("aliased energy (dBc)")
    axes[0, 0].set_ylim(top=0)
    axes[0, -1].legend(title="oversampling", loc="lower right")
    sample = rows[0]
    fig.suptitle(f"Energy that is neither the tone nor its harmonics, 20 Hz-20 kHz "
                 f"(sine at {sample['input_dbfs']:g} dBFS, {sample['rate_hz'] / 1000:g} kHz)")
    fig.tight_layout()
    return save(fig, images, "alias.png")


# --- Latency ----------------------------------------------------------------------


def latency_table(rows):
    """The Markdown table: samples per choice, then milliseconds at each rate."""
    rates = sorted({r["rate_hz"] for r in rows})
    header = ("| oversampling | latency (samples) | "
              + " | ".join(f"at {rate / 1000:g} kHz" for rate in rates)
              + " | group delay at 1 kHz (samples) |")
    lines = [header, "|" + "---|" * (3 + len(rates))]
    for (choice,), points in group(rows, "oversampling").items():
        samples = sorted({int(p["latency_samples"]) for p in points})
        if len(samples) != 1:
            raise DataError(f"latency of {choice} differs between sample rates: {samples}")
        by_rate = {p["rate_hz"]: p for p in points}
        milliseconds = " | ".join(f"{by_rate[rate]['latency_ms']:.2f} ms" for rate in rates)
        delays = sorted({p["group_delay_1khz_samples"] for p in points})
        delay = f"{delays[0]:g}" if len(delays) == 1 else f"{delays[0]:g} to {delays[-1]:g}"
        lines.append(f"| {choice} | {samples[0]} | {milliseconds} | {delay} |")
    return "\n".join(lines)


def update_latency_table(datasheet, table):
    with open(datasheet, encoding="utf-8") as f:
        text = f.read()
    begin, end = text.find(LATENCY_BEGIN), text.find(LATENCY_END)
    if begin < 0 or end < begin:
        raise DataError(f"{datasheet} lacks the latency table markers")
    text = text[:begin + len(LATENCY_BEGIN)] + "\n" + table + "\n" + text[end:]
    with open(datasheet, "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------------------------


def draw_all(data, images, datasheet):
    plt = pyplot()
    rows = {kind: read_rows(data, kind) for kind in KINDS}
    thd = rows["thd"]
    written = [
        plot_eq_corners(plt, rows["eq"], images, "low"),
        plot_eq_corners(plt, rows["eq"], images, "high"),
        plot_eq_gains(plt, rows["eq"], images),
        plot_eq_against_analogue(plt, rows["eq"], images),
        plot_harmonics(plt, rows["harmonics"], images),
        plot_vintage_change(plt, rows["harmonics"], images),
        plot_against_level(plt, thd, images, "thd_n_db", "THD+N (dB)",
                           "THD+N against input level, auto gain on", "thd-vs-level.png",
                           False),
        plot_against_level(plt, thd, images, "output_dbfs", "output level (dBFS)",
                           "Output against input level", "transfer.png", True),
        plot_alias(plt, rows["alias"], images),
    ]
    table = latency_table(rows["latency"])
    if datasheet:
        update_latency_table(datasheet, table)
    return written, table


def main(argv):
    parser = argparse.ArgumentParser(description="Draw the VELQ datasheet pictures.")
    parser.add_argument("data", help="folder with the velq-cli measure files")
    parser.add_argument("images", help="folder for the pictures")
    parser.add_argument("--datasheet", help="Markdown file whose latency table to rewrite")
    args = parser.parse_args(argv)
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("matplotlib is missing: install python3-matplotlib", file=sys.stderr)
        return 1
    if not os.path.isdir(args.images):
        print(f"no such folder: {args.images}", file=sys.stderr)
        return 1
    try:
        written, table = draw_all(args.data, args.images, args.datasheet)
    except (DataError, KeyError) as error:
        print(f"cannot draw the datasheet: {error}", file=sys.stderr)
        return 1
    for path in written:
        print(path)
    print(table)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
