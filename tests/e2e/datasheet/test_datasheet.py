#!/usr/bin/python3
"""End-to-end checks of `velq-cli measure` and tools/plot-datasheet.py.

    test_datasheet.py CASE VELQ_CLI SOURCE_DIR

Each case is its own CTest test. The figures are checked against computations that share
nothing with the C++ analysis: the analogue shelf formula, and numpy spectra of
`velq-cli render` output. Exit 77 (skipped) where numpy or matplotlib is missing.
"""

import csv
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

SKIP = 77
RATE = 48000

try:
    import numpy as np
except ImportError:
    print("python3-numpy is not installed")
    sys.exit(SKIP)


def velq(*args, check=True):
    result = subprocess.run([CLI, *args], capture_output=True)
    if check and result.returncode != 0:
        raise AssertionError(f"velq-cli {' '.join(args)} failed:\n{result.stdout.decode()}"
                             f"{result.stderr.decode()}")
    return result


def measure(*args):
    """The rows of a measurement, numbers as floats."""
    text = velq("measure", *args).stdout.decode()
    rows = list(csv.DictReader(io.StringIO(text)))
    assert rows, f"measure {' '.join(args)} gave no rows"
    for row in rows:
        for key, value in row.items():
            try:
                row[key] = float(value)
            except ValueError:
                pass
    return rows


# --- independent references ---------------------------------------------------------

POLE_QUALITY = float(np.float32(0.38))  # the shelves' analogue prototype


def analogue_shelf_db(shelf, corner_hz, gain_db, frequency_hz):
    a = 10 ** (gain_db / 40)
    x = (frequency_hz / corner_hz) ** 2
    damping = (a / POLE_QUALITY ** 2) * x
    boost = np.sqrt((a - x) ** 2 + damping)
    cut = np.sqrt((1 - a * x) ** 2 + damping)
    return 20 * np.log10(a * boost / cut if shelf == "low" else a * cut / boost)


def write_stereo_wav(path, samples):
    """24-bit PCM, the same signal on both channels."""
    integers = np.clip(np.round(samples * 8388608.0), -8388608, 8388607).astype("<i4")
    frames = np.repeat(integers, 2)
    packed = frames.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(packed)


def read_left_channel(path):
    """The left channel of a PCM (16, 24, 32 bit) or 32-bit float WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
    position, fmt, payload = 12, None, None
    while position + 8 <= len(data):
        chunk = data[position:position + 4]
        size = struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:  # extensible: the real tag starts the sub-format
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, bits)
        elif chunk == b"data":
            payload = body
        position += 8 + size + (size & 1)
    tag, channels, bits = fmt
    if tag == 3:
        frames = np.frombuffer(payload, dtype="<f4").astype(float)
    elif bits == 24:
        raw = np.frombuffer(payload, dtype=np.uint8).reshape(-1, 3)
        padded = np.zeros((len(raw), 4), dtype=np.uint8)
        padded[:, 1:] = raw
        frames = padded.view("<i4").ravel() / 2147483648.0
    else:
        frames = np.frombuffer(payload, dtype=f"<i{bits // 8}") / float(2 ** (bits - 1))
    return frames.reshape(-1, channels)[:, 0]


def blackman_harris_spectrum(block):
    """Mean-square power per bin through a 4-term Blackman-Harris window."""
    n = len(block)
    k = np.arange(n)
    window = (0.35875 - 0.48829 * np.cos(2 * np.pi * k / n) + 0.14128 * np.cos(4 * np.pi * k / n)
              - 0.01168 * np.cos(6 * np.pi * k / n))
    power = np.abs(np.fft.rfft(block * window)) ** 2 / (n * np.sum(window ** 2))
    power[1:-1] *= 2
    return power


def lobe(power, frequency_hz, bin_hz, half_width=10):
    centre = frequency_hz / bin_hz
    bins = np.arange(len(power))
    return np.abs(bins - centre) <= half_width


# --- cases --------------------------------------------------------------------------


def case_deterministic():
    """The same command gives the same bytes, in a fresh process each time."""
    commands = [
        ["eq", "--points", "31"],
        ["harmonics", "--drives", "18", "--fft", "8192"],
        ["thd", "--levels", "-20,0", "--drives", "12", "--fft", "8192"],
        ["alias", "--tones", "5000,13000", "--fft", "8192"],
        ["latency", "--rate", "96000"],
    ]
    for command in commands:
        first = velq("measure", *command).stdout
        second = velq("measure", *command).stdout
        assert first == second, f"measure {' '.join(command)} differs between runs"

    # JSON carries the same values as CSV; --output writes what standard output shows.
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "alias.json")
        velq("measure", "alias", "--tones", "5000", "--fft", "8192", "--output", target)
        with open(target) as f:
            from_json = json.load(f)
        from_csv = measure("alias", "--tones", "5000", "--fft", "8192")
        assert len(from_json) == len(from_csv) == 8, (len(from_json), len(from_csv))
        for j, c in zip(from_json, from_csv):
            assert {k: (float(v) if isinstance(v, (int, float)) else v) for k, v in j.items()} == c

    for args, message in [
        (["measure"], "measure expects a kind"),
        (["measure", "spectrum"], "got 'spectrum'"),
        (["measure", "eq", "--fft", "8192"], "measure eq does not take --fft"),
        # A value such as "-10" was once taken for "-h" and printed the help.
        (["measure", "thd", "--levels", "-10,loud"], "--levels expects numbers"),
        (["measure", "alias", "--tones", "23000"], "lies outside 20 Hz"),
        (["measure", "harmonics", "--fft", "5000"], "power of two"),
        (["measure", "harmonics", "--os", "16x"], "--os expects off, 2x, 4x, 8x"),
        (["measure", "eq", "--output", "/no/such/folder/eq.csv"], "output folder does not exist"),
    ]:
        result = velq(*args, check=False)
        output = (result.stdout + result.stderr).decode()
        assert result.returncode == 1 and message in output, (args, result.returncode, output)


def case_eq_matches_analogue():
    """Every measured shelf follows its analogue prototype below 10 kHz at 48 kHz."""
    tolerance_db, checked_below_hz = 0.15, 10000.0
    rows = measure("eq", "--points", "121", "--rate", str(RATE))
    curves = {}
    for row in rows:
        curves.setdefault((row["shelf"], row["corner_hz"], row["gain_db"]), []).append(row)
    low = [74, 84, 98, 116, 131, 166, 230, 361]
    high = [1600, 1800, 2100, 2500, 3400, 4800, 7100, 18000]
    expected = {(s, c, g) for s, corners in (("low", low), ("high", high))
                for c in corners for g in (6.0, -6.0)}
    expected |= {("low", 116, g) for g in (-4.0, -2.0, 0.0, 2.0, 4.0)}
    expected |= {("high", 3400, g) for g in (-4.0, -2.0, 0.0, 2.0, 4.0)}
    assert set(curves) == expected, sorted(set(curves) ^ expected)

    worst = (0.0, None)
    for (shelf, corner, gain), points in curves.items():
        f = np.array([p["frequency_hz"] for p in points])
        measured = np.array([p["magnitude_db"] for p in points])
        assert f[0] == 20 and f[-1] == 20000 and len(f) == 121
        checked = f < checked_below_hz
        error = np.abs(measured - analogue_shelf_db(shelf, corner, gain, f))[checked]
        if error.max() > worst[0]:
            worst = (error.max(), (shelf, corner, gain, f[checked][error.argmax()]))
    assert worst[0] <= tolerance_db, f"worst deviation {worst[0]:.3f} dB at {worst[1]}"
    print(f"largest deviation from the analogue shelf below 10 kHz: {worst[0]:.3f} dB at "
          f"{worst[1]}")


def sine_wave(frequency_hz, level_dbfs, length):
    return 10 ** (level_dbfs / 20) * np.sin(2 * np.pi * frequency_hz * np.arange(length) / RATE)


def rendered_spectrum(folder, signal, settings, fft):
    """A numpy spectrum of a steady stretch of `velq-cli render` output: well inside the
    file, so it is the same whether or not the render removes the latency."""
    source, rendered = os.path.join(folder, "in.wav"), os.path.join(folder, "out.wav")
    write_stereo_wav(source, signal)
    arguments = ["render", source, rendered, "--offline"]
    for setting in settings:
        arguments += ["--set", setting]
    velq(*arguments)
    settle = RATE // 2
    return blackman_harris_spectrum(read_left_channel(rendered)[settle:settle + fft])


def case_spectra_match_render():
    """Harmonic levels, THD+N and aliased energy from `measure` agree with numpy spectra of
    renders of the same sines."""
    level_dbfs, fft = -6.0, 32768
    bin_hz = RATE / fft
    frequencies = np.arange(fft // 2 + 1) * bin_hz
    band = (frequencies >= 20) & (frequencies <= 20000)
    length = RATE // 2 + fft + RATE // 10
    harmonics = measure("harmonics", "--drives", "12", "--level", str(level_dbfs))
    thd = measure("thd", "--drives", "12", "--levels", str(level_dbfs))

    # Auto gain scales the output after the saturation: the distortion is the same.
    for character in ("cream", "grit"):
        on, off = ([r["thd_n_db"] for r in thd if r["character"] == character
                    and r["auto_gain"] == a][0] for a in (1, 0))
        assert abs(on - off) < 0.05, (character, on, off)

    with tempfile.TemporaryDirectory() as folder:
        for index, character in enumerate(("cream", "grit")):
            power = rendered_spectrum(folder, sine_wave(1000.0, level_dbfs, length),
                                      ["osRender=2", f"aSatType={index}", f"bSatType={index}",
                                       "aDrive=12"], fft)
            fundamental = power[lobe(power, 1000.0, bin_hz)].sum()

            compared = 0
            for row in harmonics:
                if row["character"] != character or row["vintage"] != 0:
                    continue
                n = int(row["harmonic"])
                harmonic = power[lobe(power, 1000.0 * n, bin_hz)].sum()
                reference = 10 * np.log10(harmonic / fundamental)
                if reference > -90:
                    compared += 1
                    assert abs(row["level_dbc"] - reference) < 0.3, (character, n,
                                                                      row["level_dbc"], reference)
            assert compared >= 4, f"only {compared} harmonics of {character} above -90 dBc"

            residual = power[band & ~lobe(power, 1000.0, bin_hz)].sum()
            reference_thd = 10 * np.log10(residual / power[band].sum())
            measured_thd = [r["thd_n_db"] for r in thd if r["character"] == character
                            and r["auto_gain"] == 1][0]
            assert abs(measured_thd - reference_thd) < 0.3, (character, measured_thd,
                                                             reference_thd)
            print(f"{character}: {compared} harmonics and THD+N {measured_thd:.2f} dB "
                  f"(numpy {reference_thd:.2f} dB) agree")

        # Aliases of an 11 kHz tone: everything in the band but the tone and its harmonic
        # at 22 kHz lies out of band, so all but the tone's lobe is folded back.
        tone = 11000.0
        alias = measure("alias", "--tones", str(tone), "--drives", "18")
        for choice, os_index in (("off", 0), ("4x", 2)):
            power = rendered_spectrum(folder, sine_wave(tone, -3.0, length),
                                      [f"osRender={os_index}", "aDrive=18"], fft)
            tone_lobe = lobe(power, tone, bin_hz)
            reference = 10 * np.log10(power[band & ~tone_lobe].sum() / power[tone_lobe].sum())
            measured = [r["non_harmonic_dbc"] for r in alias if r["character"] == "cream"
                        and r["oversampling"] == choice][0]
            assert abs(measured - reference) < 0.5, (choice, measured, reference)
            print(f"cream at {choice}: aliased energy {measured:.2f} dBc "
                  f"(numpy {reference:.2f} dBc) agree")


def latency_rows_of_markdown(path, first_column_values):
    """{choice: samples} from the first table in the file whose rows start with the choices."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) >= 2 and cells[0] in first_column_values and cells[1].isdigit():
                table.setdefault(cells[0], int(cells[1]))
    return table


def case_latency_matches_documents():
    """The latency the processor reports is what the user guide and the datasheet say, at
    every rate, and the measured group delay agrees with it."""
    rows = measure("latency")
    by_choice = {}
    for row in rows:
        by_choice.setdefault(row["oversampling"], set()).add(int(row["latency_samples"]))
        assert abs(row["group_delay_1khz_samples"] - row["latency_samples"]) < 0.5, row
    assert all(len(v) == 1 for v in by_choice.values()), by_choice
    reported = {choice: v.pop() for choice, v in by_choice.items()}
    assert reported["off"] == 0 and reported["2x"] < reported["4x"] < reported["8x"], reported

    guide = latency_rows_of_markdown(os.path.join(SOURCE, "docs", "user-guide.md"),
                                     {"off", "2x", "4x", "8x"})
    datasheet = latency_rows_of_markdown(os.path.join(SOURCE, "docs", "datasheet.md"),
                                         {"off", "2x", "4x", "8x"})
    assert guide == reported, f"docs/user-guide.md says {guide}, the processor {reported}"
    assert datasheet == reported, f"docs/datasheet.md says {datasheet}, the processor {reported}"


def case_plots():
    """The plot script draws every picture from (reduced) measurements and rewrites the
    latency table of a datasheet, and refuses missing data clearly."""
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("python3-matplotlib is not installed")
        sys.exit(SKIP)
    script = os.path.join(SOURCE, "tools", "plot-datasheet.py")
    reduced = {
        "eq": ["--points", "41"],
        "harmonics": ["--drives", "6,18", "--fft", "8192"],
        "thd": ["--levels", "-30,-20,-10,0", "--drives", "6,18", "--fft", "8192"],
        "alias": ["--tones", "5000,11000", "--fft", "8192"],
        "latency": ["--rate", "48000"],
    }
    with tempfile.TemporaryDirectory() as folder:
        data, images = os.path.join(folder, "data"), os.path.join(folder, "images")
        os.mkdir(data)
        os.mkdir(images)
        for kind, args in reduced.items():
            velq("measure", kind, *args, "--output", os.path.join(data, f"{kind}.csv"))
        datasheet = os.path.join(folder, "datasheet.md")
        shutil.copy(os.path.join(SOURCE, "docs", "datasheet.md"), datasheet)

        run = subprocess.run([sys.executable, script, data, images, "--datasheet", datasheet],
                             capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        pictures = sorted(os.listdir(images))
        assert pictures == sorted(["eq-low-shelf-corners.png", "eq-high-shelf-corners.png",
                                   "eq-gains.png", "eq-against-analogue.png", "harmonics.png",
                                   "harmonics-vintage.png", "thd-vs-level.png", "transfer.png",
                                   "alias.png"]), pictures
        for picture in pictures:
            with open(os.path.join(images, picture), "rb") as f:
                image = f.read()
            assert image.startswith(b"\x89PNG\r\n\x1a\n") and len(image) > 20000, picture

        # Only the table between the markers changes: one rate now, so one ms column.
        with open(os.path.join(SOURCE, "docs", "datasheet.md"), encoding="utf-8") as f:
            original = f.read()
        with open(datasheet, encoding="utf-8") as f:
            rewritten = f.read()
        assert "| at 48 kHz |" in rewritten and "at 44.1 kHz" not in rewritten
        begin, end = "<!-- latency table", "<!-- end of latency table -->"
        assert original.split(begin)[0] == rewritten.split(begin)[0]
        assert original.split(end)[1] == rewritten.split(end)[1]

        os.remove(os.path.join(data, "thd.csv"))
        run = subprocess.run([sys.executable, script, data, images], capture_output=True,
                             text=True)
        assert run.returncode == 1 and "no thd.csv" in run.stderr, run


CASES = {
    "deterministic": case_deterministic,
    "eq_matches_analogue": case_eq_matches_analogue,
    "spectra_match_render": case_spectra_match_render,
    "latency_matches_documents": case_latency_matches_documents,
    "plots": case_plots,
}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(f"usage: {sys.argv[0]} {{{'|'.join(CASES)}}} VELQ_CLI SOURCE_DIR", file=sys.stderr)
        sys.exit(2)
    CLI, SOURCE = sys.argv[2], sys.argv[3]
    CASES[sys.argv[1]]()
    print(f"datasheet {sys.argv[1]}: ok")
