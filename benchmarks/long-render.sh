#!/usr/bin/env bash
# Renders a long stereo file through velq-cli and prints its speed against real time and
# its peak resident memory (GNU time, tools/setup-bench.sh installs it). The input, white
# noise at -18 dBFS RMS as 24-bit WAV, is generated in a temporary folder and removed
# afterwards with the output.
#   benchmarks/long-render.sh MINUTES [RATE] [velq-cli render options...]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:?usage: benchmarks/long-render.sh MINUTES [RATE] [render options...]}"
rate="${2:-96000}"
shift $(($# >= 2 ? 2 : 1))
cli="${VELQ_CLI:-build/apps/velq-cli/velq-cli}"

work="$(mktemp -d /tmp/velq-long-render.XXXXXX)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/in.wav" "$minutes" "$rate" <<'PY'
import sys, wave
import numpy as np
path, minutes, rate = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
rms = 10 ** (-18 / 20)
random = np.random.default_rng(1)
with wave.open(path, "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(3)
    out.setframerate(rate)
    left = int(minutes * 60 * rate)
    while left > 0:
        n = min(left, 10 * rate)
        x = np.clip(random.standard_normal((n, 2)) * rms, -1, 1)
        ints = np.round(x * 8388607).astype("<i4")
        out.writeframes(ints.view(np.uint8).reshape(-1, 4)[:, :3].tobytes())
        left -= n
PY

echo "$(uptime)"
echo "$(grep -m1 'model name' /proc/cpuinfo)"
/usr/bin/time -v "$cli" render "$work/in.wav" "$work/out.wav" --quiet --rate-check "$@" \
    2> "$work/time.txt" | grep -E "^(format|latency|speed)"
grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$work/time.txt"
