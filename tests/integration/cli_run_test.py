#!/usr/bin/env python3
"""The headless front end's long-running and reporting behaviour, with the real
quillstream-cli against a loopback server: `run` updates a due feed on the session's schedule
and stops in order on SIGTERM with every new item stored; `update` says why it skipped a
channel and counts it; a node file that cannot be saved makes the exit status 1 and the
summary say so.

Usage: cli_run_test.py PATH-TO-quillstream-cli [unittest arguments]
"""

import http.server
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

CLI = None

FEED = b"""<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Loopback</title><link>http://example.org/</link>%s
<item><title>First</title><link>http://example.org/1</link><guid>one</guid></item>
<item><title>Second</title><link>http://example.org/2</link><guid>two</guid></item>
</channel></rss>"""


class Handler(http.server.BaseHTTPRequestHandler):
    """Serves /feed.xml and /ttl.xml (a time to live of an hour); before answering it runs
    the server's on_request hook, if any."""

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def do_GET(self):
        if self.server.on_request:
            self.server.on_request()
        extra = b"<ttl>60</ttl>" if self.path == "/ttl.xml" else b""
        body = FEED % extra
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class CliRunTest(unittest.TestCase):

    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.on_request = None
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.home = tempfile.mkdtemp(prefix="qs-run-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.data = os.path.join(self.home, "data")
        # The user's settings: due channels are checked at the first tick, not spread.
        config = os.path.join(self.home, "config", "Tallowmere")
        os.makedirs(config)
        with open(os.path.join(config, "Quillstream.ini"), "w") as f:
            f.write("[General]\nDontCheckAtStartup=0\n")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.home, "config"))

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.server.server_address[1], path)

    def cli(self, *args):
        result = subprocess.run([CLI, "--data", self.data] + list(args), capture_output=True,
                                timeout=120, env=self.env)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def add(self, path):
        status, out, err = self.cli("add", self.url(path))
        self.assertEqual(status, 0, err)
        return re.search(r"\{[0-9A-F-]+\}", out).group(0)

    def test_run_updates_on_schedule_and_stops_in_order_on_sigterm(self):
        self.add("/feed.xml")
        run = subprocess.Popen([CLI, "--data", self.data, "run"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=self.env, text=True)
        self.addCleanup(run.kill)
        lines = [run.stdout.readline() for _ in range(2)]
        self.assertRegex(lines[0], r"^Aggregating .*data; stop with Ctrl\+C or SIGTERM\n$")
        self.assertRegex(lines[1], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Loopback: OK, 2 new\n$")
        run.send_signal(signal.SIGTERM)
        out, err = run.communicate(timeout=60)
        self.assertEqual(run.returncode, 0, err)
        self.assertRegex(out, r"\d\d:\d\d:\d\d Stopping\n")
        self.assertTrue(out.endswith("1 channels: 2 new items, 0 not modified, 0 failed, "
                                     "0 skipped\n"), out)
        status, out, err = self.cli("news", "Loopback", "--json")
        self.assertEqual(status, 0, err)
        self.assertEqual([item["title"] for item in json.loads(out)], ["First", "Second"])

    def test_update_says_why_it_skipped_a_channel(self):
        self.add("/ttl.xml")
        status, out, err = self.cli("update")
        self.assertEqual(status, 0, err)
        status, out, err = self.cli("update")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "Loopback: Skipped (time to live of 60 minutes)\n"
                              "1 channels: 0 new items, 0 not modified, 0 failed, 1 skipped\n")
        status, out, err = self.cli("update", "--json")
        self.assertEqual(status, 0, err)
        report = json.loads(out)
        self.assertEqual([(c["name"], c["result"], c["reason"], c["new"])
                          for c in report["channels"]],
                         [("Loopback", "skipped", "time to live of 60 minutes", 0)])
        self.assertEqual((report["new"], report["skipped"], report["failed"],
                          report["not_saved"]), (0, 1, 0, 0))

    def test_a_node_file_that_cannot_be_saved_fails_the_run(self):
        guid = self.add("/feed.xml")
        node = os.path.join(self.data, "Feeds", guid + ".qsn")

        # While the feed is fetched, the node file becomes a folder that a file cannot
        # replace.
        def block_the_node_file():
            if os.path.isfile(node):
                os.remove(node)
                os.makedirs(os.path.join(node, "in-the-way"))
        self.server.on_request = block_the_node_file
        status, out, err = self.cli("update")
        self.assertEqual(status, 1, out + err)
        self.assertIn("Loopback: OK, 2 new\n", out)
        self.assertIn("1 channels: 2 new items, 0 not modified, 0 failed, 0 skipped, "
                      "1 not saved\n", out)
        self.assertRegex(err, r"quillstream-cli: not saved: Loopback: ")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: cli_run_test.py PATH-TO-quillstream-cli")
    CLI = sys.argv.pop(1)
    unittest.main()
