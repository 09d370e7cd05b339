#!/usr/bin/env python3
"""Fails on an #include that the layer table in ARCHITECTURE.md does not allow,
and on a layer table that cannot hold: one with a cycle, or one that disagrees
with the libraries SRC_DIR/CMakeLists.txt links.

Usage: check_includes.py ARCHITECTURE.md SRC_DIR

The table's rows look like  | `display/` | `processing/` `config/` ... | what it holds |
A file may include headers of its own folder and of the folders its row names.

The table and the build agree when
- every folder with a row has a library or program in src/CMakeLists.txt
  (wx_layer(NAME ...), add_library(wx_NAME ...), or add_executable whose
  sources lie in the folder), and every wx_layer has a row;
- every folder a row names is reached through the folder's CMake
  dependencies, directly or through theirs, so what may be included is linked;
- every direct dependency on one of our layers (wx_layer DEPS,
  target_link_libraries) is a folder the row names, so the build has no arrow
  the table does not show.
Each disagreement is one line of the output.
"""
import pathlib
import re
import sys

FOLDER_IN_ROW = re.compile(r"`(\w+)/`")


def read_table(arch):
    """{folder: set of folders its row names (itself left out)}"""
    rows = {}
    for line in arch.read_text().splitlines():
        m = re.match(r"\|\s*`(\w+)/`\s*\|([^|]*)\|", line)
        if m:
            rows[m.group(1)] = set(FOLDER_IN_ROW.findall(m.group(2))) - {m.group(1)}
    return rows


def cycles(rows):
    """One cycle for each group of folders that reach one another (Tarjan's
    strongly connected components), as a list of folders that starts and ends
    with the same one."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(rows.get(v, ())):
            if w not in rows:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(group)

    for v in sorted(rows):
        if v not in index:
            visit(v)

    return sorted(way_round(rows, group) for group in groups)


def way_round(rows, group):
    """A shortest way from the group's first folder back to it, within the group."""
    start = min(group)
    paths, frontier = {start: [start]}, [start]
    while frontier:
        following = []
        for v in frontier:
            for w in sorted(rows[v] & group):
                if w == start:
                    return paths[v] + [start]
                if w not in paths:
                    paths[w] = paths[v] + [w]
                    following.append(w)
        frontier = following
    raise AssertionError(f"no way round {sorted(group)}")


def cmake_commands(text):
    """(name, [arguments]) of each command in a CMakeLists.txt, comments and
    quotes taken off; arguments that use a variable are kept as written."""
    commands, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "#":
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        m = re.compile(r"([A-Za-z_]\w*)\s*\(").match(text, i)
        if not m or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            i += 1
            continue
        i, depth, args, word, quoted = m.end(), 1, [], "", False
        while i < n and depth:
            c = text[i]
            if quoted:
                if c == "\\" and i + 1 < n:
                    word += text[i:i + 2]
                    i += 1
                elif c == '"':
                    quoted = False
                else:
                    word += c
            elif c == '"':
                quoted = True
            elif c == "#":
                i = text.find("\n", i)
                i = n if i < 0 else i
                continue
            elif c == "(":
                depth += 1
                word += c
            elif c == ")":
                depth -= 1
                if depth:
                    word += c
            elif c.isspace():
                if word:
                    args.append(word)
                word = ""
            else:
                word += c
            i += 1
        if word:
            args.append(word)
        commands.append((m.group(1).lower(), args))
    return commands


def read_build(cmake, folders):
    """({folder: set of our layers it links directly}, set of wx_layer names).
    A folder's targets are its library wx_<folder> and the programs whose
    sources lie in it."""
    owner = {}  # target -> folder
    links = {}  # target -> linked targets
    layers = set()
    for name, args in cmake_commands(cmake.read_text()):
        if not args or "${" in args[0]:
            continue
        target = args[0]
        if name == "wx_layer":
            layers.add(target)
            owner[f"wx_{target}"] = target
            if "DEPS" in args:
                links.setdefault(f"wx_{target}", []).extend(args[args.index("DEPS") + 1:])
        elif name == "add_library" and target.startswith("wx_") and target[3:] in folders:
            owner[target] = target[3:]
        elif name == "add_executable":
            homes = {pathlib.PurePosixPath(a).parts[0] for a in args[1:] if "/" in a and "${" not in a}
            if len(homes) == 1:
                owner[target] = homes.pop()
        elif name == "target_link_libraries":
            links.setdefault(target, []).extend(args[1:])
    deps = {}
    for target, folder in owner.items():
        mine = deps.setdefault(folder, set())
        for item in links.get(target, ()):
            if item.startswith("wx_") and item[3:] in layers | folders and item[3:] != folder:
                mine.add(item[3:])
    return deps, layers


def reach(deps, folder):
    seen, todo = set(), list(deps.get(folder, ()))
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(deps.get(f, ()))
    return seen - {folder}


def table_problems(rows, cmake, arch):
    bad = []
    for folder in sorted(rows):
        for named in sorted(rows[folder] - set(rows)):
            bad.append(f"{arch}: the row of {folder}/ names {named}/, which has no row")
    for cycle in cycles(rows):
        bad.append(f"{arch}: the layer table has a cycle: {' -> '.join(f + '/' for f in cycle)}")
    if not cmake.is_file():
        return bad + [f"{cmake}: not found, so the table cannot be held against the build"]
    deps, layers = read_build(cmake, set(rows))
    for layer in sorted(layers - set(rows)):
        bad.append(f"{cmake}: wx_layer({layer}) has no row in the layer table of {arch}")
    for folder in sorted(rows):
        if folder not in deps:
            bad.append(f"{cmake}: no library or program for {folder}/, which has a row in {arch}")
            continue
        reached = reach(deps, folder)
        for named in sorted(rows[folder] & set(rows) - reached):
            bad.append(f"{cmake}: {folder}/ may include {named}/ by {arch}, "
                       f"but wx_{folder} does not link wx_{named}, directly or through its dependencies")
        for linked in sorted(deps[folder] - rows[folder]):
            bad.append(f"{cmake}: wx_{folder} links wx_{linked}, but the row of {folder}/ in {arch} "
                       f"does not name {linked}/")
    return bad


def include_problems(rows, src):
    bad = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        room = path.relative_to(src).parts[0]
        if room not in rows:
            bad.append(f"{path}: folder {room}/ is not in the layer table")
            continue
        allowed = rows[room] | {room}
        for n, line in enumerate(path.read_text().splitlines(), 1):
            m = re.match(r'\s*#\s*include\s+"(\w+)/', line)
            if m and m.group(1) not in allowed:
                bad.append(f"{path}:{n}: {room}/ may not include {m.group(1)}/ ({line.strip()})")
    return bad


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_includes.py ARCHITECTURE.md SRC_DIR")
    arch, src = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    rows = read_table(arch)
    if not rows:
        sys.exit(f"{arch}: no layer table found")
    bad = table_problems(rows, src / "CMakeLists.txt", arch) + include_problems(rows, src)
    print("\n".join(bad) if bad else
          f"{len(rows)} folders, every include allowed; the table has no cycle and agrees with "
          f"{src / 'CMakeLists.txt'}")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
