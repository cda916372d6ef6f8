#!/usr/bin/python3
"""Checks on the Debian package that the build makes (tests/e2e/package/CMakeLists.txt).

    check_package.py unpack DEB ROOT               unpack with dpkg-deb -x into a fresh ROOT
    check_package.py lintian DEB NOTES             no lintian error; every other tag listed
    check_package.py metadata DEB ROOT VERSION     desktop entry, AppStream, icons, versions
    check_package.py programs ROOT VERSION         the unpacked programs answer --version
"""
import fnmatch
import gzip
import os
import re
import shutil
import subprocess
import sys

APP_ID = "audio.velq.velq"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def unpack(deb, root):
    shutil.rmtree(root, ignore_errors=True)
    result = run(["dpkg-deb", "-x", deb, root])
    if result.returncode != 0:
        fail("dpkg-deb -x: " + result.stderr)
    print("unpacked", deb, "into", root)


def read_notes(path):
    """Entries 'SEVERITY TAG CONTEXT-GLOB', each followed by an indented reason."""
    entries, entry = [], None
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        if line[0].isspace():
            if entry is None:
                fail(f"{path}: a reason before any tag: {line.strip()}")
            entry["reason"] += line.strip()
            continue
        severity, tag, context = (line.split(None, 2) + ["*"])[:3]
        entry = {"severity": severity, "tag": tag, "context": context.strip(), "reason": "",
                 "seen": False}
        entries.append(entry)
    for entry in entries:
        if not entry["reason"]:
            fail(f"{path}: {entry['tag']} has no reason")
    return entries


def lintian(deb, notes_path):
    result = run(["lintian", "--display-info", "--tag-display-limit", "0", deb])
    tags = re.findall(r"^([EWIPX]): \S+: (\S+)\s*(.*)$", result.stdout, re.MULTILINE)
    entries = read_notes(notes_path)
    problems = []
    for severity, tag, context in tags:
        pointer = re.search(r"\[(.*)\]$", context)  # the file a tag points at, if any
        context = pointer.group(1) if pointer else context
        if severity == "E":
            problems.append(f"error {tag} {context}")
            continue
        matches = [e for e in entries if e["severity"] == severity and e["tag"] == tag
                   and fnmatch.fnmatch(context, e["context"])]
        for e in matches:
            e["seen"] = True
        if not matches:
            problems.append(f"unlisted {severity}: {tag} {context}")
    stale = [f"{e['severity']} {e['tag']} {e['context']}" for e in entries if not e["seen"]]
    print(result.stdout)
    if problems:
        fail("lintian tags not in " + notes_path + ":\n  " + "\n  ".join(problems))
    if stale:
        fail("listed in " + notes_path + " but no longer reported (remove them):\n  "
             + "\n  ".join(stale))
    print(f"lintian: {len(tags)} tags, no errors, every one listed with its reason")


def control_field(deb, field):
    return run(["dpkg-deb", "-f", deb, field]).stdout.strip()


def metadata(deb, root, version):
    share = os.path.join(root, "usr/share")
    desktop = os.path.join(share, "applications", APP_ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    for command in (["desktop-file-validate", desktop],
                    ["appstreamcli", "validate", "--no-net", "--no-color", metainfo]):
        result = run(command)
        print(" ".join(command[:-1]), "->", result.returncode, result.stdout + result.stderr)
        if result.returncode != 0 or re.search(r"^[EW]:|warning|error", result.stdout, re.M):
            fail(command[0] + " reports problems")

    entry = open(desktop, encoding="utf-8").read()
    icon = re.search(r"^Icon=(.*)$", entry, re.M).group(1)
    for size in ("scalable", "16x16", "48x48", "256x256"):
        folder = os.path.join(share, "icons/hicolor", size, "apps")
        if not any(name.startswith(icon + ".") for name in os.listdir(folder)):
            fail(f"no {size} icon named {icon}")
    command = re.search(r"^Exec=(\S+)", entry, re.M).group(1)
    if not os.access(os.path.join(root, "usr/bin", command), os.X_OK):
        fail(f"Exec={command} is not a program in /usr/bin")

    changelog = gzip.open(os.path.join(share, "doc/velq/changelog.gz"), "rt").readline()
    release = re.search(r'<release version="([^"]+)"', open(metainfo).read()).group(1)
    versions = {"VERSION": version, "package": control_field(deb, "Version"),
                "changelog": re.match(r"velq \(([^)]+)\)", changelog).group(1),
                "metainfo": release}
    print("versions:", versions)
    if len(set(versions.values())) != 1:
        fail("versions disagree (add a changelog entry for a new VERSION)")
    if control_field(deb, "Section") != "sound":
        fail("Section is not sound")
    depends = control_field(deb, "Depends")
    print("Depends:", depends)
    # Computed by dpkg-shlibdeps (versioned libc6), plus what JUCE opens with dlopen.
    for needed in ("libc6 (>= ", "libasound2 (>= ", "libx11-6"):
        if needed not in depends:
            fail(f"Depends lacks {needed}")


def programs(root, version):
    for program, expected in (("velq-cli", "velq-cli " + version), ("velq", "velq " + version)):
        result = run([os.path.join(root, "usr/bin", program), "--version"],
                     env={**os.environ, "DISPLAY": ""}, timeout=60)
        print(program, "--version ->", result.returncode, result.stdout.strip())
        if result.returncode != 0 or result.stdout.strip() != expected:
            fail(f"{program} --version did not print '{expected}': {result.stderr}")
        page = os.path.join(root, "usr/share/man/man1", program + ".1.gz")
        if version not in gzip.open(page, "rt").read():
            fail(f"{page} does not name version {version}")


def main(argv):
    commands = {"unpack": (unpack, 2), "lintian": (lintian, 2), "metadata": (metadata, 3),
                "programs": (programs, 2)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__)
        return 2
    commands[argv[1]][0](*argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
