#!/usr/bin/env python3
"""Refuses, in shell scripts that set pipefail, a pipeline whose reader may stop before the
writer ends: `| head`, `| grep -q` (or --quiet, --silent, -m, --max-count). The reader's
early exit kills the writer with SIGPIPE only when the writer is still writing, and pipefail
turns that into a failure: the result depends on scheduling. Read the whole output first
(out=$(cmd); grep -q x <<<"$out"), or use grep -c, or grep >/dev/null.

A pipeline that means it (its writer's status read apart) carries the comment
"check-pipelines: allow" on one of its lines.

Usage: check-pipelines.py [FILE...]   (default: every shell script git tracks)"""
import re
import subprocess
import sys

PIPEFAIL = re.compile(r"^\s*set\s+[^#\n]*-[a-zA-Z]*o\s*pipefail", re.M)
EARLY_READER = re.compile(r"(?<![|>])\|&?\s*(head\b|grep\b[^|;&)]*?(?:\s-[a-zA-Z]*[qm]|\s--(?:quiet|silent|max-count)\b))")
CONTINUED = re.compile(r"(\||\\|&&|\|\|)\s*$")
ALLOW = "check-pipelines: allow"


def shell_scripts():
    files = subprocess.run(["git", "ls-files", "-z"], capture_output=True, check=True).stdout.decode().split("\0")
    for path in filter(None, files):
        if path.endswith(".sh"):
            yield path
            continue
        try:
            with open(path, "rb") as f:
                first = f.readline()
        except OSError:
            continue
        if first.startswith(b"#!") and re.search(rb"\b(ba)?sh\b", first):
            yield path


def code_of(line):
    """The line without its comment and its quoted texts, but for those that run a command."""
    out = []
    i = 0
    while i < len(line):
        c = line[i]
        if c == "\\":
            out.append(line[i:i + 2])
            i += 2
        elif c == "'":
            close = line.find("'", i + 1)
            close = len(line) if close < 0 else close
            out.append("''")
            i = close + 1
        elif c == '"':
            j = i + 1
            while j < len(line) and line[j] != '"':
                j += 2 if line[j] == "\\" else 1
            text = line[i:j + 1]
            out.append(text if "$(" in text or "`" in text else '""')
            i = j + 1
        elif c == "#" and (i == 0 or line[i - 1].isspace()):
            break
        else:
            out.append(c)
            i += 1
    return "".join(out)


def offences(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if not PIPEFAIL.search(text):
        return []
    found = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        start = i
        logical = [lines[i]]
        while CONTINUED.search(code_of(lines[i])) and i + 1 < len(lines):
            i += 1
            logical.append(lines[i])
        i += 1
        if any(ALLOW in part for part in logical):
            continue
        code = " ".join(code_of(part).rstrip("\\") for part in logical)
        if EARLY_READER.search(code):
            found.append(f"{path}:{start + 1}: {lines[start].strip()}")
    return found


def main():
    paths = sys.argv[1:] or list(shell_scripts())
    found = [offence for path in paths for offence in offences(path)]
    if found:
        print(f"{len(found)} pipelines under pipefail whose reader may end first (SIGPIPE):")
        print("\n".join("  " + offence for offence in found))
        return 1
    print("no pipeline under pipefail ends its reader early")
    return 0


if __name__ == "__main__":
    sys.exit(main())
