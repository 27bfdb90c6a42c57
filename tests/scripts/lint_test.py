#!/usr/bin/env python3
"""scripts/lint on small planted trees: each row plants one file and says
whether the lint must pass, and which line it must name."""

import os
import subprocess
import sys
import tempfile
import unittest

LINT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lint")

ROWS = [
    # (name, files {path: text}, expected fault lines (empty: passes))
    ("downward include passes", {"ui/A.cpp": '#include "net/B.h"\n#include "core/C.h"\n', "net/B.h": "", "core/C.h": ""}, []),
    ("upward include fails", {"net/A.cpp": '#include "net/A.h"\n\n#include "ui/Window.h"\n'}, ["net/A.cpp:3:"]),
    ("sideways into a higher layer fails", {"script/A.h": '#pragma once\n#include "document/Doc.h"\n'}, ["script/A.h:2:"]),
    ("platform includes only platform", {"platform/dos/A.cpp": '#include "platform/exec/B.h"\n#include "core/Prefs.h"\n'},
     ["platform/dos/A.cpp:2:"]),
    ("plugins reach no program layer", {"plugins/x/A.cpp": '#include "include/Ids.h"\n#include "net/URL.h"\n'},
     ["plugins/x/A.cpp:2:"]),
    ("tests may include any layer", {"tests/app/A_test.cpp": '#include "app/Startup.h"\n'}, []),
    ("a source file included fails", {"tests/x/A_test.cpp": '#include "core/B.cpp"\n'}, ["tests/x/A_test.cpp:1:"]),
    ("a declaration another file defines fails",
     {"core/A.cpp": 'int Other_Count(int x);\nint A_Use() { return Other_Count(1); }\n',
      "core/Other.cpp": 'int Other_Count(int x)\n{\n    return x;\n}\n'}, ["core/A.cpp:1:"]),
    ("a local helper in an anonymous namespace passes",
     {"core/A.cpp": 'namespace {\nint helper(int x);\n}\nint A_Use() { return 0; }\n',
      "core/B.cpp": 'namespace {\nint helper(int x)\n{\n    return x;\n}\n}\n'}, []),
]


def run_lint(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as handle:
                handle.write(text)
        result = subprocess.run([sys.executable, LINT, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout


class LintRows(unittest.TestCase):
    def test_rows(self):
        for name, files, expected in ROWS:
            with self.subTest(name):
                code, out = run_lint(files)
                self.assertEqual(code, 1 if expected else 0, out)
                for place in expected:
                    self.assertIn(place, out)
                self.assertEqual(len(out.splitlines()), len(expected), out)

    def test_the_tree_itself_passes(self):
        result = subprocess.run([sys.executable, LINT], capture_output=True, text=True,
                                cwd=os.path.join(os.path.dirname(LINT), ".."))
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
