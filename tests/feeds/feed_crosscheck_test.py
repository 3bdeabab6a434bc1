#!/usr/bin/env python3
"""Feed documents of the kinds real sites publish, parsed by `quillstream-cli parse --json`.

Each fixture under tests/fixtures/feeds/crosscheck/ has an entry in expected.json:

    {"base": URL,            optional; passed as --base (the channel's own URL)
     "expect": {...},        the subset of the JSON output that must match, or
     "error": TEXT,          the exact message the parse must fail with, or
     "error_prefix": TEXT}   the start of that message

Only the keys given are compared. Items, attachments and categories are compared by position
and their counts must match. An expected null, false, 0 or "" also accepts a missing key (the
program leaves empty fields out); null also accepts an empty value. {"same_as": KEY} asks for
the value of another key of the same item (a missing date is completed from the receipt time,
which varies from run to run).

Usage: feed_crosscheck_test.py PATH-TO-quillstream-cli [unittest arguments]
"""

import json
import os
import subprocess
import sys
import unittest

FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                         "..", "fixtures", "feeds", "crosscheck"))
CLI = None


def run_parse(name, base):
    args = [CLI, "parse", os.path.join(FIXTURES, name), "--json"]
    if base:
        args += ["--base", base]
    env = dict(os.environ, TZ="UTC")
    return subprocess.run(args, capture_output=True, timeout=60, env=env)


def is_empty(value):
    return value is None or value == "" or (not isinstance(value, str) and value == 0)


class FeedCrosscheckTest(unittest.TestCase):

    def compare(self, expected, actual, path, scope=None):
        """Compares the expected subset with the actual value; reports the first mismatch."""
        if isinstance(expected, dict) and set(expected) == {"same_as"}:
            self.assertIsInstance(scope, dict, path)
            self.assertIn(expected["same_as"], scope, path)
            self.assertEqual(actual, scope[expected["same_as"]], path)
        elif isinstance(expected, dict):
            self.assertIsInstance(actual, dict, path)
            for key, value in expected.items():
                where = "%s.%s" % (path, key)
                if key not in actual:
                    self.assertTrue(is_empty(value), "%s missing, expected %r" % (where, value))
                    continue
                self.compare(value, actual[key], where, actual)
        elif isinstance(expected, list):
            self.assertIsInstance(actual, list, path)
            self.assertEqual(len(actual), len(expected), "%s: number of entries" % path)
            for index, (want, got) in enumerate(zip(expected, actual)):
                self.compare(want, got, "%s[%d]" % (path, index), got)
        elif expected is None:
            self.assertTrue(is_empty(actual), "%s: expected empty, got %r" % (path, actual))
        else:
            self.assertEqual(actual, expected, path)

    def test_fixtures(self):
        with open(os.path.join(FIXTURES, "expected.json"), encoding="utf-8") as f:
            cases = json.load(f)
        self.assertTrue(cases)
        for name, case in sorted(cases.items()):
            with self.subTest(fixture=name):
                result = run_parse(name, case.get("base"))
                stderr = result.stderr.decode("utf-8", "replace").strip()
                if "error" in case or "error_prefix" in case:
                    self.assertNotEqual(result.returncode, 0, "the parse should have failed")
                    if "error" in case:
                        self.assertEqual(stderr.splitlines()[-1:], [case["error"]])
                    else:
                        self.assertTrue(stderr.startswith(case["error_prefix"]), stderr)
                    continue
                self.assertEqual(result.returncode, 0, stderr)
                actual = json.loads(result.stdout.decode("utf-8"))
                self.compare(case["expect"], actual, name)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: feed_crosscheck_test.py PATH-TO-quillstream-cli")
    CLI = sys.argv.pop(1)
    unittest.main()
