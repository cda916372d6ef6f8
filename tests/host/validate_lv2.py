#!/usr/bin/python3
"""Validates the LV2 bundle's description files against the LV2 schemas.

Findings that JUCE's generated files are known to carry are listed, with reasons, in the
allow-list; any other finding fails the test."""
import pathlib
import subprocess
import sys


def findings(report):
    """Each 'error:'/'warning:' line with the subject/predicate/object lines after it."""
    records, current = [], None
    for line in report.splitlines():
        text = line.strip()
        if text.startswith(("error:", "warning:")):
            current = [text]
            records.append(current)
        elif text.startswith(("Found ", "Skipping ")):
            current = None
        elif current is not None and text:
            current.append(text)
    return [" | ".join(r) for r in records]


def allowed_rules(path):
    rules = []
    for line in pathlib.Path(path).read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        pattern = line.split("||")[0]
        rules.append([part.strip() for part in pattern.split("&&")])
    return rules


def main(bundle, allow_list):
    files = sorted(str(p) for p in pathlib.Path(bundle).glob("*.ttl"))
    if not files:
        print(f"no .ttl files in {bundle}")
        return 1
    run = subprocess.run(["lv2_validate", *files], capture_output=True, text=True)
    report = run.stdout + run.stderr
    rules = allowed_rules(allow_list)
    unexpected = [f for f in findings(report) if not any(all(p in f for p in rule) for rule in rules)]
    if unexpected:
        print(report)
        print("Unexpected validator findings:")
        print("\n".join(unexpected))
        return 1
    print(f"lv2_validate: {len(files)} files, only allow-listed findings")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
