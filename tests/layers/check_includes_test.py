#!/usr/bin/env python3
"""The include check fails where it must: a small planted tree of three layers
that passes, then one fault planted at a time (a cycle in the table, an include
the table refuses, a table that disagrees with the CMake dependencies, ...),
each of which must fail the check with a line naming it.

Usage: check_includes_test.py  (finds check_includes.py beside itself)
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_includes.py")

TABLE = """# Architecture

| Folder | May include | Holds |
|---|---|---|
| `base/` | | errors |
| `mid/` | `base/` | the middle |
| `top/` | `base/` `mid/` | the program |
"""

CMAKE = """# As src/CMakeLists.txt writes it: variables inside the function are no layer.
function(wx_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  add_library(wx_${name} STATIC ${srcs})
  target_link_libraries(wx_${name} PUBLIC ${L_DEPS})
endfunction()

wx_layer(base)
wx_layer(mid DEPS wx_base)
# top reaches base/ through mid/ only; a commented wx_layer(mid DEPS wx_top) is none.
wx_layer(top DEPS wx_mid Threads::Threads)
add_library(wx_helpers INTERFACE)
target_link_libraries(wx_mid PRIVATE wx_helpers)
add_executable(prog top/prog_main.cpp)
target_link_libraries(prog PRIVATE wx_top)
"""

FILES = {
    "ARCHITECTURE.md": TABLE,
    "src/CMakeLists.txt": CMAKE,
    "src/base/errors.h": "#pragma once\n",
    "src/mid/mid.h": '#pragma once\n#include "base/errors.h"\n',
    "src/mid/mid.cpp": '#include "mid/mid.h"\n',
    "src/top/prog_main.cpp": '#include "mid/mid.h"\n#include "base/errors.h"\n#include <vector>\n',
}

# name, edits (path, text to replace or None for a new file, new text), what the output must hold
CASES = [
    ("as planted", [], None),
    ("a cycle of two in the table",
     [("ARCHITECTURE.md", "| `base/` | |", "| `base/` | `top/` |")],
     "the layer table has a cycle: base/ -> top/ -> base/"),
    ("a cycle of three in the table",
     [("ARCHITECTURE.md", "| `base/` | |", "| `base/` | `top/` |"),
      ("ARCHITECTURE.md", "| `top/` | `base/` `mid/` |", "| `top/` | `mid/` |")],
     "the layer table has a cycle: base/ -> top/ -> mid/ -> base/"),
    ("an include the row does not allow",
     [("src/mid/mid.cpp", None, '#include "mid/mid.h"\n#include "top/top.h"\n')],
     'mid/ may not include top/ (#include "top/top.h")'),
    ("a folder without a row",
     [("src/extra/extra.h", None, "#pragma once\n")],
     "folder extra/ is not in the layer table"),
    ("a row naming a folder without a row",
     [("ARCHITECTURE.md", "| `mid/` | `base/` |", "| `mid/` | `base/` `nowhere/` |")],
     "the row of mid/ names nowhere/, which has no row"),
    ("a row naming a folder the library does not reach",
     [("src/CMakeLists.txt", "wx_layer(top DEPS wx_mid Threads::Threads)", "wx_layer(top DEPS wx_base)")],
     "top/ may include mid/ by ARCHITECTURE.md, but wx_top does not link wx_mid"),
    ("a library linking a layer its row does not name",
     [("src/CMakeLists.txt", "target_link_libraries(wx_mid PRIVATE wx_helpers)",
       "target_link_libraries(wx_mid PRIVATE wx_helpers wx_top)")],
     "wx_mid links wx_top, but the row of mid/ in ARCHITECTURE.md does not name top/"),
    ("a wx_layer DEPS its row does not name",
     [("src/CMakeLists.txt", "wx_layer(base)", "wx_layer(base DEPS wx_mid)")],
     "wx_base links wx_mid, but the row of base/"),
    ("a program in a folder linking a layer its row does not name",
     [("src/CMakeLists.txt", "add_executable(prog", "add_executable(tool mid/tool_main.cpp)\n"
       "target_link_libraries(tool PRIVATE wx_mid wx_top)\nadd_executable(prog")],
     "wx_mid links wx_top"),
    ("a wx_layer without a row",
     [("src/CMakeLists.txt", "wx_layer(base)", "wx_layer(base)\nwx_layer(spare DEPS wx_base)")],
     "wx_layer(spare) has no row in the layer table"),
    ("a row without a library",
     [("ARCHITECTURE.md", "| `top/` |", "| `lone/` | `base/` | alone |\n| `top/` |")],
     "no library or program for lone/"),
    ("no CMakeLists.txt",
     [("src/CMakeLists.txt", CMAKE, None)],
     "CMakeLists.txt: not found"),
]


def plant(root, edits):
    files = dict(FILES)
    for path, old, new in edits:
        if old is None:
            files[path] = new
        elif new is None:
            del files[path]
        else:
            assert old in files[path], f"{old!r} not in {path}"
            files[path] = files[path].replace(old, new, 1)
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self):
        for name, edits, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                plant(root, edits)
                run = subprocess.run([sys.executable, str(CHECKER), "ARCHITECTURE.md", "src"], cwd=root,
                                     capture_output=True, text=True, timeout=60)
                output = run.stdout + run.stderr
                if expected is None:
                    self.assertEqual(run.returncode, 0, output)
                    self.assertIn("3 folders, every include allowed; the table has no cycle", output)
                else:
                    self.assertEqual(run.returncode, 1, output)
                    self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
