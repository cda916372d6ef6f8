#!/usr/bin/python3
"""Judges what RealtimeSanitizer reported during a test run.

    check_realtime_reports.py clear REPORTS
    check_realtime_reports.py check ALLOWED REPORTS
    check_realtime_reports.py at-rest ALLOWED FOLDER COMMAND...

The programs linked with the runtime write one file per process into REPORTS (the audio
path through the plug-in formats, velq-cli and the Standalone). Each report names an unsafe
call and the stack that made it. ALLOWED lists, with a reason each, the calls allowed and
who may make them:

    <tier> <side> <function> <caller>

The caller is the first frame below the intercepted function that is neither an allocation
entry point such as operator new nor the standard library; the side says whether that frame
lies in a VELQ plug-in bundle ("plug-in") or in the program running it ("host": a test host,
the Standalone, velq-cli). "check" allows both tiers, "at-rest" and "parameters", and fails
on any other report. (The processor called directly allows nothing: those tests stop at the
first report.)

"at-rest" runs COMMAND (a host running a plug-in with nothing changing) with its reports
in FOLDER and allows the tier "at-rest" only. It also fails when the plug-in reported
nothing: the format wrappers always take JUCE's callback lock, so silence there means the
checks did not reach into the plug-in.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

TIERS = ("at-rest", "parameters")
SIDES = ("plug-in", "host")
PASS_THROUGH = ("operator new", "operator delete", "__libc_", "std::", "void std::")
PLUGIN_MODULES = ("VELQ.so", "libVELQ.so")


def clear(reports):
    shutil.rmtree(reports, ignore_errors=True)
    reports.mkdir(parents=True)


def read_allowed(path):
    allowed = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        parts = line.split(None, 3)
        if len(parts) != 4 or parts[0] not in TIERS or parts[1] not in SIDES:
            sys.exit(f"{path}:{number}: expected '<at-rest|parameters> <plug-in|host> "
                     "<function> <caller>'")
        allowed.append(tuple(parts))
    return allowed


def frames(report):
    """(function, module) of each stack frame, innermost first; the function is None where
    it has no symbol, the module empty where the report names a source file instead."""
    result = []
    for line in report.splitlines():
        match = re.match(r"\s*#\d+ 0x[0-9a-f]+ (in (.*)|\((.*)\+0x[0-9a-f]+\))", line)
        if not match:
            continue
        text = match.group(2)
        module = match.group(3) or ""
        if text is not None:
            text = re.sub(r" \(BuildId: [0-9a-f]+\)$", "", text)
            inside = re.search(r" \((/[^()]*)\+0x[0-9a-f]+\)$", text)
            if inside:
                module = inside.group(1)
                text = text[: inside.start()]
            text = re.sub(r" /\S+:\d+(:\d+)?$", "", text)  # source file and line
        result.append((text or None, module))
    return result


def parse_reports(text):
    """(function, caller, side, report) for each report of a log file."""
    for report in text.split("==ERROR: RealtimeSanitizer")[1:]:
        match = re.search(r"function `([^`]+)`", report)
        function = match.group(1) if match else "?"
        caller, module = next(((f, m) for f, m in frames(report)[1:]
                               if f is None or not f.startswith(PASS_THROUGH)), (None, ""))
        side = "plug-in" if os.path.basename(module) in PLUGIN_MODULES else "host"
        yield function, caller, side, "==ERROR: RealtimeSanitizer" + report.rstrip()


def calls(caller, pattern):
    """Whether the symbolised caller is the function the pattern names (any arguments)."""
    return caller is not None and (caller == pattern or caller.startswith(pattern + "("))


def judge(allowed, log, tiers):
    """What the tiers do not allow in one log file (one message per call and caller, with
    its first stack), and how many reports it holds."""
    refused, counted = {}, {side: 0 for side in SIDES}
    for function, caller, side, report in parse_reports(log.read_text(errors="replace")):
        counted[side] += 1
        if not any(tier in tiers and side == where and function == name and calls(caller, by)
                   for tier, where, name, by in allowed):
            key = (function, caller, side)
            count, first = refused.get(key, (0, report))
            refused[key] = (count + 1, first)
    failures = [f"{log}: `{function}` from {caller or 'an unnamed frame'} ({side}) is not "
                f"allowed there ({count} report(s)); the first:\n{first}\n"
                for (function, caller, side), (count, first) in refused.items()]
    return failures, counted


def judge_folder(allowed_path, folder, tiers):
    allowed = read_allowed(allowed_path)
    failures, counted = [], {side: 0 for side in SIDES}
    for log in sorted(folder.glob("report.*")):
        more, n = judge(allowed, log, tiers)
        failures += more
        for side in SIDES:
            counted[side] += n[side]
    print(f"{sum(counted.values())} distinct report(s) of real-time unsafe calls in {folder} "
          f"({counted['plug-in']} from the plug-ins), {len(failures)} not allowed by "
          f"{allowed_path}")
    print("\n".join(failures), end="")
    return failures, counted


def check(allowed_path, reports):
    failures, _ = judge_folder(allowed_path, reports, TIERS)
    return 1 if failures else 0


def at_rest(allowed_path, folder, command):
    clear(folder)
    environment = dict(os.environ, VELQ_RTSAN_REPORTS=str(folder))
    if subprocess.run(command, env=environment).returncode != 0:
        print(f"{command[0]} failed")
        return 1
    failures, counted = judge_folder(allowed_path, folder, ("at-rest",))
    if counted["plug-in"] == 0:
        print(f"nothing of the plug-in's reported in {folder}: the real-time checks did not see "
              "its callback lock, so they did not run")
        return 1
    return 1 if failures else 0


def main():
    arguments = sys.argv[1:]
    if len(arguments) == 2 and arguments[0] == "clear":
        clear(pathlib.Path(arguments[1]))
        return 0
    if len(arguments) == 3 and arguments[0] == "check":
        return check(pathlib.Path(arguments[1]), pathlib.Path(arguments[2]))
    if len(arguments) > 3 and arguments[0] == "at-rest":
        return at_rest(pathlib.Path(arguments[1]), pathlib.Path(arguments[2]), arguments[3:])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
