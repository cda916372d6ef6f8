#!/usr/bin/python3
"""How smoothly and how cheaply the editor animates its needles in real hosts.

Runs the editor in jalv.gtk3 (at its default 30 Hz and at 60 Hz) and in the Standalone app,
under a virtual X server on a JACK dummy server of their own, with two metronome tones
moving both needles and a console jalv on the same input beside each, while the pointer is
off the window, resting on the L/M drive knob, or moving across the controls. For each run
it prints, from the frame log ("VELQ_FRAME_LOG"), frames per second, the longest gap, the
gaps over two frame periods, the timer's milliseconds per second and its longest callback,
and, from the kernel's per-thread run times, the editor's share of a core: GUI host + X
server - console host.

    benchmarks/editor-smoothness.py [--seconds 15] [--runs 2] [--hosts jalv30,jalv60,standalone]
                                    [--pointers off,knob,moving] [--lv2 DIR] [--standalone APP]

No screen is captured inside a measured window: a capture of the whole screen stalls every
X client for about 0.3 s. The machine's load moves the figures: the script prints the load
average and the CPU model with them.
"""

import argparse
import atexit
import glob
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLUGIN_URI = "https://velq.audio/plugins/velq"
SCREEN = (1600, 1200)
OFF_WINDOW = (SCREEN[0] - 1, SCREEN[1] - 1)  # no window reaches the corner
SETTLE_S = 2.0  # after the pointer is placed: hover delays run out, the bubble shows

# Canvas points (the editor opens at its design size, so canvas units are pixels). The rack
# starts at (18, 131); the L/M drive knob is the rack's (435, 332, 176, 176).
DRIVE_A = (18 + 435 + 88, 131 + 332 + 88)
# A tour across knobs, switches, buttons, the meters and the type selector.
TOUR = [(127, 727), (127, 291), (270, 96), (322, 291), (322, 727), (498, 714), (541, 551),
        (541, 300), (737, 300), (737, 426), (737, 551), (760, 714), (573, 96), (795, 96),
        (720, 38), (446, 38), (85, 96), (127, 727)]
TOUR_STEP_PX = 12
TOUR_STEP_S = 0.016  # about one pointer event per 60 Hz frame

TOP_BAR_PINK = (0xF9, 0xA2, 0xC4)  # the top bar starts at canvas (18, 14)
DISPLAY_RATES = (24, 30, 48, 50, 60, 72, 75, 90, 100, 120, 144, 165, 240)

started = []  # (process, name): stopped in reverse order at exit


def log(text=""):
    print(text, flush=True)


def start(name, command, env=None, **kwargs):
    process = subprocess.Popen(command, env=env, start_new_session=True, **kwargs)
    started.append((process, name))
    return process


def stop(process):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def stop_all():
    while started:
        stop(started.pop()[0])


def run(command, env=None, timeout=30):
    return subprocess.run(command, env=env, capture_output=True, text=True,
                          timeout=timeout).stdout


def wait_for(condition, timeout_s, what):
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.25)
    raise RuntimeError("timed out waiting for " + what)


#==============================================================================
# Machine.

def cpu_model():
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "unknown"


def load_average():
    return open("/proc/loadavg").read().split()[:3]


def run_seconds(pid):
    """CPU time of every thread of a process so far, in seconds (the scheduler's count)."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            total += int(open(path).read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return total / 1e9


#==============================================================================
# Processes.

def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X%d-lock" % n) and \
                not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return ":%d" % n
    raise RuntimeError("no free X display number")


def start_x_server(env):
    display = free_display()
    server = start("Xvfb", ["Xvfb", display, "-screen", "0", "%dx%dx24" % SCREEN,
                            "-noreset", "-nolisten", "tcp"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env["DISPLAY"] = display
    wait_for(lambda: os.path.exists("/tmp/.X11-unix/X" + display[1:]), 20, "Xvfb")
    # No window manager: create the atoms JUCE expects one to have made.
    run(["xprop", "-root", "-f", "WM_PROTOCOLS", "32a", "-set", "WM_PROTOCOLS",
         "WM_DELETE_WINDOW"], env)
    run(["xprop", "-root", "-f", "WM_STATE", "32a", "-set", "WM_STATE", "WM_TAKE_FOCUS"], env)
    return server


def start_jack(env):
    env["JACK_DEFAULT_SERVER"] = "velq-bench-%d" % os.getpid()
    start("jackd", ["jackd", "--no-realtime", "-n", env["JACK_DEFAULT_SERVER"], "-d", "dummy",
                    "-r", "48000", "-p", "512"],
          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run(["jack_wait", "-w", "-t", "20"], env)
    # Two tones that beat at different tempos, peaking near 0 VU: the needles never rest.
    sources = []
    for name, bpm, hz in (("velq-bench-a", 100, 440), ("velq-bench-b", 77, 660)):
        start(name, ["jack_metro", "-n", name, "-b", str(bpm), "-f", str(hz), "-A", "0.15",
                     "-D", "150"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sources.append(wait_for(lambda: port_of(env, name + ":"), 20, name))
    return sources


def port_of(env, prefix, contains=""):
    for port in run(["jack_lsp"], env).splitlines():
        if port.startswith(prefix) and contains in port:
            return port
    return None


def connect_inputs(env, sources, client, inputs):
    ports = [wait_for(lambda i=i: port_of(env, client + ":", i), 60, client + " " + i)
             for i in inputs]
    for source, port in zip(sources, ports):
        run(["jack_connect", source, port], env)


def start_console_host(env, lv2, sources, home):
    console_env = dict(env, HOME=home, LV2_PATH=lv2)
    # jalv's console reads commands from standard input: keep it open and silent.
    process = start("jalv", ["jalv", "-n", "velq-console", PLUGIN_URI], env=console_env,
                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    connect_inputs(env, sources, "velq-console", ["audio_in_1", "audio_in_2"])
    return process


def start_gui_host(host, env, args, sources, home, frame_log):
    gui_env = dict(env, HOME=home, VELQ_FRAME_LOG=frame_log)
    if host.startswith("jalv"):
        rate = host[len("jalv"):]
        command = ["jalv.gtk3", "--jack-name", "velq-gui", PLUGIN_URI]
        if rate != "30":
            command[1:1] = ["-r", rate]
        gui_env["LV2_PATH"] = args.lv2
        process = start("jalv.gtk3", command, env=gui_env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        connect_inputs(env, sources, "velq-gui", ["audio_in_1", "audio_in_2"])
        return process
    # The Standalone mutes its input until told otherwise; it finds the running JACK server.
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "VELQ.settings"), "w") as settings:
        settings.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                       '  <VALUE name="shouldMuteInput" val="0"/>\n</PROPERTIES>\n')
    process = start("VELQ", [args.standalone], env=gui_env, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
    connect_inputs(env, sources, "VELQ", ["in_1", "in_2"])
    return process


#==============================================================================
# The screen, read once per host before anything is measured.

def find_canvas(env):
    """Screen position of the editor's design canvas: where the top bar's pink starts."""
    data = subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True,
                          timeout=30).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    lsb_first, bits, bytes_per_line, colours = header[7] == 0, header[11], header[12], header[19]
    if bits not in (24, 32):
        return None
    size = bits // 8
    pixels = data[header_size + colours * 12:]
    pink = bytes(reversed(TOP_BAR_PINK)) if lsb_first else bytes(TOP_BAR_PINK)
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * size]
        at = row.find(pink)
        while at >= 0:
            if at % size == (0 if lsb_first else size - 3):
                return (at // size - 18, y - 14)
            at = row.find(pink, at + 1)
    return None


#==============================================================================
# The pointer.

def tour_commands(origin, seconds):
    steps = []
    points = [(origin[0] + x, origin[1] + y) for x, y in TOUR]
    elapsed = 0.0
    while elapsed < seconds:
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            n = max(1, int(max(abs(x1 - x0), abs(y1 - y0)) / TOUR_STEP_PX))
            for i in range(1, n + 1):
                steps += ["mousemove", str(round(x0 + (x1 - x0) * i / n)),
                          str(round(y0 + (y1 - y0) * i / n)), "sleep", str(TOUR_STEP_S)]
                elapsed += TOUR_STEP_S
    return steps


def place_pointer(env, place, origin, seconds):
    """Moves the pointer to its place; for "moving", returns the xdotool that tours the
    controls for the given time (one process for the whole tour)."""
    if place == "off":
        run(["xdotool", "mousemove", str(OFF_WINDOW[0]), str(OFF_WINDOW[1])], env)
        return None
    if place == "knob":
        run(["xdotool", "mousemove", str(origin[0] + DRIVE_A[0]), str(origin[1] + DRIVE_A[1])],
            env)
        return None
    return start("xdotool", ["xdotool"] + tour_commands(origin, seconds), env=env,
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


#==============================================================================
# One measured window.

def read_reports(path):
    reports = []
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return reports
    for line in lines:
        fields = dict(token.partition("=")[::2] for token in line.split())
        try:
            reports.append({k: float(v) for k, v in fields.items()})
        except ValueError:
            pass
    return reports


def thread_samples(pid):
    threads = {}
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            run_ns, _, slices = (int(v) for v in open(path).read().split())
            threads[path] = (run_ns, slices)
        except (OSError, ValueError):
            pass
    return threads


def polling_share(before, after, seconds):
    """CPU share (%) of threads waking more than 500 times a second: JUCE's plug-in message
    thread, which polls every millisecond while no UI drives the message loop (the console
    host has one; a GUI host with the editor open does not)."""
    share = 0.0
    for path, (run_ns, slices) in after.items():
        if path in before and (slices - before[path][1]) / seconds > 500:
            share += (run_ns - before[path][0]) / 1e9 / seconds * 100
    return share


def measure(frame_log, pids, seconds):
    """Frame log figures and CPU shares of one window of the given length."""
    first = len(read_reports(frame_log))
    cpu0 = {name: run_seconds(pid) for name, pid in pids.items()}
    console0 = thread_samples(pids["console"])
    t0 = time.monotonic()
    time.sleep(seconds)
    cpu1 = {name: run_seconds(pid) for name, pid in pids.items()}
    console1 = thread_samples(pids["console"])
    elapsed = time.monotonic() - t0
    # The first report after the start covers a second that began before it.
    reports = read_reports(frame_log)[first + 1:]
    share = {name: (cpu1[name] - cpu0[name]) / elapsed * 100 for name in pids}
    share["editor"] = share["gui"] + share["x"] - share["console"]
    share["polling"] = polling_share(console0, console1, elapsed)
    share["strict"] = share["editor"] + share["polling"]
    return reports, share


def summarise(reports, period_ms):
    interval = sum(r["interval_ms"] for r in reports)
    if not reports or interval <= 0:
        return None
    # The log keeps each second's longest gap and counts the gaps over 25 and over 50 ms: a
    # second whose longest gap is within two periods has none over them; otherwise the count
    # lies between the counts over the thresholds next above and next below two periods.
    two_periods = 2 * period_ms
    lower = upper = 0
    for r in reports:
        if r["gap_max_ms"] <= two_periods:
            continue
        above = [r[k] for t, k in ((25, "gaps_gt25"), (50, "gaps_gt50")) if t >= two_periods]
        below = [r[k] for t, k in ((50, "gaps_gt50"), (25, "gaps_gt25")) if t <= two_periods]
        lower += max([1] + above[:1])
        upper += below[0] if below else r["frames"]
    return {
        "fps": sum(r["frames"] for r in reports) / interval * 1000,
        "gap_max": max(r["gap_max_ms"] for r in reports),
        "over_two": (int(lower), int(upper)),
        "timer_ms_s": sum(r["timer_ms"] for r in reports) / interval * 1000,
        "timer_max": max(r["timer_max_ms"] for r in reports),
        "frame_ms_s": sum(r["callback_ms"] for r in reports) / interval * 1000,
        "frame_max": max(r["callback_max_ms"] for r in reports),
    }


def over_two_text(bounds):
    lower, upper = bounds
    return "%d" % lower if lower == upper else "%d-%d" % (lower, upper)


#==============================================================================

def measure_host(host, args, env, sources, rows):
    work = tempfile.mkdtemp(prefix="velq-bench-")
    try:
        frame_log = os.path.join(work, "frames.log")
        console = start_console_host(env, args.lv2, sources, os.path.join(work, "console"))
        gui = start_gui_host(host, env, args, sources, os.path.join(work, "gui"), frame_log)
        wait_for(lambda: len(read_reports(frame_log)) >= 3, 90, "the editor's frame log")
        run(["xdotool", "mousemove", str(OFF_WINDOW[0]), str(OFF_WINDOW[1])], env)
        time.sleep(1.0)
        origin = wait_for(lambda: find_canvas(env), 30, "the editor on screen")
        time.sleep(1.0)  # out of the screen capture's stall
        rate = float(host[len("jalv"):]) if host.startswith("jalv") else None
        pids = {"gui": gui.pid, "console": console.pid, "x": args.x_server.pid}
        for run_index in range(args.runs):
            for place in args.pointers:
                mover = place_pointer(env, place, origin, args.seconds + SETTLE_S + 2)
                time.sleep(SETTLE_S)
                reports, share = measure(frame_log, pids, args.seconds)
                if mover is not None:
                    stop(mover)
                    started.remove((mover, "xdotool"))
                if rate is None and reports:
                    # The Standalone animates at the display's rate as JUCE sees it (100 Hz
                    # where the X server names none, as Xvfb does).
                    measured = sum(r["frames"] for r in reports) / \
                        sum(r["interval_ms"] for r in reports) * 1000
                    rate = min(DISPLAY_RATES, key=lambda r: abs(r - measured))
                figures = summarise(reports, 1000.0 / rate if rate else 1000.0 / 60)
                row = (host, place, run_index + 1, figures, share, load_average()[0])
                rows.append(row)
                print_row(row)
        for process in (gui, console):
            stop(process)
            started[:] = [s for s in started if s[0] is not process]
    finally:
        shutil.rmtree(work, ignore_errors=True)


HEADER = ("%-10s %-7s %3s %6s %7s %6s %10s %9s %8s %8s %6s %6s %6s %6s %5s" %
          ("host", "pointer", "run", "fps", "gap max", ">2 per", "timer ms/s", "timer max",
           "editor%", "strict%", "gui%", "X%", "cons%", "poll%", "load"))


def print_row(row):
    host, place, index, f, share, load = row
    if f is None:
        log("%-10s %-7s %3d   no frame reports" % (host, place, index))
        return
    log("%-10s %-7s %3d %6.1f %7.1f %6s %10.2f %9.2f %8.2f %8.2f %6.2f %6.2f %6.2f %6.2f %5s" %
        (host, place, index, f["fps"], f["gap_max"], over_two_text(f["over_two"]),
         f["timer_ms_s"], f["timer_max"], share["editor"], share["strict"], share["gui"],
         share["x"], share["console"], share["polling"], load))


def print_summary(rows):
    """Each host and pointer place over its runs: the range, worst last for the gaps."""
    log()
    log("%-10s %-7s %11s %9s %7s %11s %9s %13s %13s" %
        ("host", "pointer", "fps", "gap max", ">2 per", "timer ms/s", "timer max",
         "editor%", "strict%"))
    places = []
    for host, place, *_ in rows:
        if (host, place) not in places:
            places.append((host, place))
    for host, place in places:
        runs = [(f, share) for h, p, _, f, share, _ in rows if (h, p) == (host, place) and f]
        if not runs:
            continue
        span = lambda values, form: (form % min(values)) + "-" + (form % max(values))
        log("%-10s %-7s %11s %9.1f %7d %11s %9.2f %13s %13s" %
            (host, place, span([f["fps"] for f, _ in runs], "%.1f"),
             max(f["gap_max"] for f, _ in runs), max(f["over_two"][1] for f, _ in runs),
             span([f["timer_ms_s"] for f, _ in runs], "%.2f"),
             max(f["timer_max"] for f, _ in runs),
             span([s["editor"] for _, s in runs], "%.2f"),
             span([s["strict"] for _, s in runs], "%.2f")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=15.0, help="length of one window")
    parser.add_argument("--runs", type=int, default=2, help="windows per host and pointer")
    parser.add_argument("--hosts", default="jalv30,jalv60,standalone",
                        help="jalvRATE (jalv.gtk3 at that UI rate) and/or standalone")
    parser.add_argument("--pointers", default="off,knob,moving")
    parser.add_argument("--lv2", default=os.path.join(REPO, "build/VELQ_artefacts/Release/LV2"),
                        help="folder holding VELQ.lv2")
    parser.add_argument("--standalone",
                        default=os.path.join(REPO, "build/VELQ_artefacts/Release/Standalone/VELQ"))
    args = parser.parse_args()
    args.hosts = args.hosts.split(",")
    args.pointers = args.pointers.split(",")
    for tool in ("Xvfb", "xprop", "xwd", "xdotool", "jackd", "jack_wait", "jack_metro",
                 "jack_lsp", "jack_connect", "jalv", "jalv.gtk3"):
        if shutil.which(tool) is None:
            sys.exit(tool + " is missing (tools/setup-deps.sh installs the test tools)")

    atexit.register(stop_all)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "VELQ_FRAME_LOG")}
    log("CPU: %s, %d cores; load average %s at the start" %
        (cpu_model(), os.cpu_count(), " ".join(load_average())))
    log("%d x %.0f s per host and pointer place. editor%% = GUI host + X server - console "
        "host, in %% of one core; poll%% = the console host's plug-in message thread, which "
        "polls every millisecond (no UI drives its message loop; a GUI host has no such "
        "thread); strict%% = editor%% + poll%%. '>2 per' = frame gaps over two frame periods "
        "(a range where the log's counts over 25 and 50 ms bound them)"
        % (args.runs, args.seconds))
    args.x_server = start_x_server(env)
    sources = start_jack(env)
    rows = []
    log(HEADER)
    for host in args.hosts:
        measure_host(host, args, env, sources, rows)
    print_summary(rows)
    log("load average %s at the end" % " ".join(load_average()))


if __name__ == "__main__":
    main()
