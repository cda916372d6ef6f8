#!/usr/bin/python3
"""Writes the seven Grit lab branch tables as float32 little-endian data.

Each branch curve is known at a handful of measured magnitudes and by the
slope of its linear tail beyond 32. Between those points the table is a C2
cubic spline through the origin and the measured points: its second
derivative is zero at the origin, so the odd extension used for negative
input stays smooth through zero, and its first derivative at 32 equals the
tail slope, so the tail continues without a kink.

The spline is sampled at a_k = 32 * (k / 8192)^2 for k = 0 .. 8192, dense
near zero where small signals live. Only IEEE double arithmetic (+ - * /)
is used, so every run writes the same bytes.

Usage: generate_gritlab_tables.py [output file]
"""

import struct
import sys
from pathlib import Path

KNOT_MAGNITUDES = (0.0, 0.125, 0.5, 2.0, 4.5, 8.0, 18.0, 32.0)
TABLE_INTERVALS = 8192

# Per branch: tail slope beyond 32, then the curve at the knots after the origin.
BRANCHES = (
    (-0.9592625925682123,
     (-0.230248, -0.696048, 0.365391, -1.07957, -4.35675, -13.9469, -27.3766)),
    (-0.256922911531629,
     (0.034496, 0.0094553, 0.0377, -0.159238, -1.01111, -3.57884, -7.17576)),
    (0.27272152547768197,
     (-0.0134523, 0.00690011, -0.101596, 0.284272, 1.20979, 3.9361, 7.7542)),
    (0.6139710939329814,
     (0.00108308, -0.00814555, -0.207385, 0.544789, 2.60798, 8.74496, 17.3406)),
    (1.2145705032081309,
     (-0.00491251, -0.0168134, -0.385668, 1.03811, 5.11087, 17.2509, 34.2549)),
    (0.38742565655222505,
     (0.00189455, 0.00751785, -0.110482, 0.349802, 1.64996, 5.52244, 10.9464)),
    (-0.3225410390337369,
     (0.000693746, 0.00196294, 0.184136, -0.0894905, -1.15889, -4.3824, -8.89798)),
)

REPOSITORY = Path(__file__).resolve().parents[2]
DEFAULT_OUTPUT = REPOSITORY / "source" / "dsp" / "saturation" / "grit" / "GritLabTables.bin"


def spline_moments(x, y, end_slope):
    """Second derivatives at the knots: zero at the first knot, slope fixed at the last."""
    n = len(x) - 1
    h = [x[i + 1] - x[i] for i in range(n)]
    lower = [0.0] * (n + 1)
    diag = [0.0] * (n + 1)
    upper = [0.0] * (n + 1)
    rhs = [0.0] * (n + 1)

    diag[0] = 1.0  # natural end: M0 = 0
    for i in range(1, n):
        lower[i] = h[i - 1] / 6.0
        diag[i] = (h[i - 1] + h[i]) / 3.0
        upper[i] = h[i] / 6.0
        rhs[i] = (y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]
    lower[n] = h[n - 1] / 6.0
    diag[n] = h[n - 1] / 3.0
    rhs[n] = end_slope - (y[n] - y[n - 1]) / h[n - 1]

    # Thomas algorithm; the system is diagonally dominant.
    for i in range(1, n + 1):
        factor = lower[i] / diag[i - 1]
        diag[i] -= factor * upper[i - 1]
        rhs[i] -= factor * rhs[i - 1]
    moments = [0.0] * (n + 1)
    moments[n] = rhs[n] / diag[n]
    for i in range(n - 1, -1, -1):
        moments[i] = (rhs[i] - upper[i] * moments[i + 1]) / diag[i]
    return moments


def spline_value(x, y, moments, a):
    i = 0
    while i < len(x) - 2 and a > x[i + 1]:
        i += 1
    h = x[i + 1] - x[i]
    left = x[i + 1] - a
    right = a - x[i]
    return (moments[i] * left * left * left / (6.0 * h)
            + moments[i + 1] * right * right * right / (6.0 * h)
            + (y[i] / h - moments[i] * h / 6.0) * left
            + (y[i + 1] / h - moments[i + 1] * h / 6.0) * right)


def grid_magnitude(k):
    # 32 * (k / 8192)^2, exact in binary floating point.
    return float(k * k) / float(TABLE_INTERVALS * TABLE_INTERVALS // 32)


def table_bytes():
    out = bytearray()
    for tail_slope, values in BRANCHES:
        y = (0.0,) + values
        moments = spline_moments(KNOT_MAGNITUDES, y, tail_slope)
        for k in range(TABLE_INTERVALS + 1):
            out += struct.pack("<f", spline_value(KNOT_MAGNITUDES, y, moments, grid_magnitude(k)))
    return bytes(out)


def main(argv):
    output = Path(argv[1]) if len(argv) > 1 else DEFAULT_OUTPUT
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(table_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
