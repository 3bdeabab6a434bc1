#!/usr/bin/env python3
"""Every feed document of the parser's cross-check fixtures, served from a loopback server,
subscribed to and updated twice with the real quillstream-cli.

The first update must store exactly the items that `parse` finds in each document, or fail
with the message the parse fails with; the second must find every served feed not modified
(the server answers 304 to the ETag it handed out). Redirect documents point at hosts that do
not exist here and are left out.

Usage: cli_update_crosscheck_test.py PATH-TO-quillstream-cli [unittest arguments]
"""

import hashlib
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                         "..", "fixtures", "feeds", "crosscheck"))
CLI = None


class FixtureHandler(http.server.BaseHTTPRequestHandler):
    """Serves the fixture files with an ETag, and 304 to a request that names it."""

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        # Without it, delayed acknowledgements hold every answer back by some 40 ms.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def do_GET(self):
        path = os.path.join(FIXTURES, os.path.basename(self.path.split("?")[0]))
        if not path.endswith(".xml") or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(path, "rb") as f:
            body = f.read()
        etag = '"%s"' % hashlib.sha1(body).hexdigest()
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        self.send_header("ETag", etag)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def run_cli(*args, data=None):
    command = [CLI] + (["--data", data] if data else []) + list(args)
    result = subprocess.run(command, capture_output=True, timeout=300)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def parsed(name):
    """What an update makes of a fixture: the parser's document, or the message it fails
    with. A document the parser finds nothing in (an empty answer) fails the update."""
    status, out, err = run_cli("parse", os.path.join(FIXTURES, name), "--json")
    if status != 0:
        return None, err.strip().splitlines()[-1]
    document = json.loads(out)
    if document["FORMAT"] == "none":
        return None, "Empty document"
    return document, None


def channels(tree):
    for node in tree:
        if node.get("kind") == "NewsFeedSite":
            yield node
        yield from channels(node.get("children", []))


class CliUpdateCrosscheckTest(unittest.TestCase):

    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FixtureHandler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.data = tempfile.mkdtemp(prefix="qs-crosscheck-")
        self.addCleanup(shutil.rmtree, self.data, True)

    def url(self, name):
        return "http://127.0.0.1:%d/%s" % (self.server.server_address[1], name)

    def test_two_updates_store_what_the_parser_finds_then_nothing_changes(self):
        expected = {}
        for name in sorted(os.listdir(FIXTURES)):
            if not name.endswith(".xml"):
                continue
            document, error = parsed(name)
            if document is not None and document["FORMAT"] == "redirect":
                continue
            expected[self.url(name)] = (name, document, error)

        status, out, err = run_cli("add", *expected, data=self.data)
        self.assertEqual(status, 0, err)

        status, first, err = run_cli("update", data=self.data)
        failures = dict(line.removeprefix("quillstream-cli: ").split(": ", 1)
                        for line in err.splitlines() if line.startswith("quillstream-cli: http"))
        failing = sum(1 for _, _, error in expected.values() if error is not None)
        self.assertEqual(status, 1 if failing else 0, first)

        status, out, err = run_cli("list", "--json", data=self.data)
        self.assertEqual(status, 0, err)
        stored = {node["address"]: node["total"] for node in channels(json.loads(out))}
        for url, (name, document, error) in expected.items():
            with self.subTest(fixture=name):
                if error is not None:
                    self.assertEqual(failures.get(url), error)
                    continue
                self.assertNotIn(url, failures)
                self.assertEqual(stored[url], len(document.get("items", [])))

        # The second round brings nothing new and fails where the first failed; a feed's skip
        # hours may hold it back at this hour of the day.
        status, second, err = run_cli("update", data=self.data)
        self.assertIn("%d channels: 0 new items, " % len(expected), second)
        self.assertIn(", %d failed, " % failing, second)
        self.assertNotRegex(second, r": OK, ")
        status, out, err = run_cli("list", "--json", data=self.data)
        self.assertEqual({node["address"]: node["total"] for node in channels(json.loads(out))},
                         stored)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: cli_update_crosscheck_test.py PATH-TO-quillstream-cli")
    CLI = sys.argv.pop(1)
    unittest.main()
