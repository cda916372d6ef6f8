#!/usr/bin/python3
"""Runs tools/plot-frame-log.py on a small log and on bad input (exit 77: skipped)."""

import os
import subprocess
import sys
import tempfile

SCRIPT = sys.argv[1]
SKIP = 77

try:
    import matplotlib  # noqa: F401
except ImportError:
    print("python3-matplotlib is not installed")
    sys.exit(SKIP)

LINE = ("interval_ms={interval:.3f} frames={frames} gap_max_ms={gap:.3f} gap_p95_ms=17.000 "
        "gaps_gt25=0 gaps_gt50=0 callback_ms=30.000 callback_max_ms=1.500 timers=62 "
        "timer_ms=3.000 timer_max_ms=0.200 audio_blocks_per_s=93.750 samples_per_block=512.000 "
        "native_frames=0 painted_frames={frames} mixed_frames=0 refresh_hz=0.000 "
        "screen_max_fps=0.000 needle_presents_per_s=0.000 needle_gap_max_ms=0.000 "
        "needle_cpu_ms=0.000 dropped=0\n")


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


with tempfile.TemporaryDirectory() as folder:
    log = os.path.join(folder, "frames.log")
    with open(log, "w") as f:
        for i in range(5):
            f.write(LINE.format(interval=1000.0 + i, frames=60 - i, gap=17.0 + 10 * i))
        f.write("a line cut short by a crash interval_ms=\n")
    png = os.path.join(folder, "frames.png")
    result = run(log, png)
    assert result.returncode == 0, result.stderr
    with open(png, "rb") as f:
        image = f.read()
    assert image.startswith(b"\x89PNG\r\n\x1a\n"), "not a PNG"
    assert len(image) > 10000, f"suspiciously small image: {len(image)} bytes"
    assert "5 reports" in result.stdout, result.stdout

    # Default output name, next to the log.
    assert run(log).returncode == 0 and os.path.exists(log + ".png")

    empty = os.path.join(folder, "empty.log")
    open(empty, "w").close()
    result = run(empty, png)
    assert result.returncode == 1 and "no frame log lines" in result.stderr, result
    result = run(os.path.join(folder, "missing.log"))
    assert result.returncode == 1 and "cannot read" in result.stderr, result

print("plot-frame-log.py: ok")
