#!/usr/bin/env python3
"""Fails on an #include that the layer table in ARCHITECTURE.md does not allow.

Usage: check_includes.py ARCHITECTURE.md SRC_DIR

The table's rows look like  | `display/` | `processing/` `config/` ... | what it holds |
A file may include headers of its own folder and of the folders its row names.
"""
import pathlib
import re
import sys

arch, src = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
allowed = {}
for line in arch.read_text().splitlines():
    m = re.match(r"\|\s*`(\w+)/`\s*\|([^|]*)\|", line)
    if m:
        allowed[m.group(1)] = set(re.findall(r"`(\w+)/`", m.group(2))) | {m.group(1)}
if not allowed:
    sys.exit(f"{arch}: no layer table found")

bad = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    room = path.relative_to(src).parts[0]
    if room not in allowed:
        bad.append(f"{path}: folder {room}/ is not in the layer table")
        continue
    for n, line in enumerate(path.read_text().splitlines(), 1):
        m = re.match(r'\s*#\s*include\s+"(\w+)/', line)
        if m and m.group(1) not in allowed[room]:
            bad.append(f"{path}:{n}: {room}/ may not include {m.group(1)}/ ({line.strip()})")
print("\n".join(bad) if bad else f"{len(allowed)} folders, every include allowed")
sys.exit(1 if bad else 0)
