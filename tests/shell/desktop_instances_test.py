#!/usr/bin/env python3
"""The desktop program as processes on an X display: a second start hands its command line
to the running copy and ends; the running copy opens the "Add Newsfeed Channel" wizard with
the addresses, which the test walks with the keyboard as a user would (Enter on each page:
the wizard verifies the feeds, then creates the channels), and updates them by itself and,
on SIGTERM, closes in order with the news saved. Also: a copy killed outright leaves a lock
and a socket that the next start takes over, and the data folder is found in per-user and
in file mode.

Usage: desktop_instances_test.py PATH-TO-quillstream PATH-TO-quillstream-cli
(run under xvfb-run; xdotool presses the keys)
"""

import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = None
CLI = None

FEED = b"""<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Loopback News</title><link>http://example.org/</link>
<item><title>First story</title><link>http://example.org/1</link><guid>one</guid></item>
<item><title>Second story</title><link>http://example.org/2</link><guid>two</guid></item>
</channel></rss>"""


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def do_GET(self):
        self.server.requests.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(FEED)))
        self.end_headers()
        self.wfile.write(FEED)


class DesktopInstancesTest(unittest.TestCase):

    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.requests = []
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.home = tempfile.mkdtemp(prefix="qs-desktop-")
        self.addCleanup(shutil.rmtree, self.home, True)
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "share"),
                        XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                        QTWEBENGINE_DISABLE_SANDBOX="1")
        # Quiet settings: no exit question, no tray, due channels checked at once.
        config = os.path.join(self.home, "config", "Tallowmere")
        os.makedirs(config)
        with open(os.path.join(config, "Quillstream.ini"), "w") as f:
            f.write("[General]\nDontCheckAtStartup=0\n[Confirmations]\nQuitProgram=0\n")
        # The per-user data folder, made by the headless front end.
        self.data = os.path.join(self.home, "share", "Tallowmere", "Quillstream")
        self.cli("mkdir", "Mine")

    def url(self, path="/feed.xml"):
        return "http://127.0.0.1:%d%s" % (self.server.server_address[1], path)

    def cli(self, *args, program=None):
        result = subprocess.run([program or CLI] + list(args), capture_output=True, timeout=120,
                                env=self.env, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout

    def start(self, *args, program=None):
        """Starts the program and waits until it is the running copy: it holds the lock and
        takes second starts on its socket."""
        process = subprocess.Popen([program or PROGRAM] + list(args), env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        folder = os.path.join(self.env["XDG_RUNTIME_DIR"], "quillstream")

        def listening():
            self.assertIsNone(process.poll(), "the program ended")
            try:
                with open(os.path.join(folder, "instance.lock")) as lock:
                    if lock.readline().strip() != str(process.pid):
                        return False
                with socket.socket(socket.AF_UNIX) as probe:
                    probe.connect(os.path.join(folder, "instance.socket"))
                return True
            except OSError:
                return False
        self.wait_for(listening, "the program to listen")
        return process

    def wait_for(self, condition, what, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.1)
        self.fail("timed out waiting for " + what)

    def second_start(self, *args, program=None):
        result = subprocess.run([program or PROGRAM] + list(args), env=self.env, timeout=60,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def wizard_window(self):
        """The id of the visible wizard window, or None."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                "^Add Newsfeed Channel$"], capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def press_enter(self, window):
        """Presses Enter in the window. When the key closes the window (Finish), xdotool's
        release of the key may find the window gone and fail: the key is released once more,
        or the server would repeat it into the next window, and the failure is no failure
        when the window has closed."""
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, timeout=10)
        pressed = subprocess.run(["xdotool", "key", "--window", window, "Return"], timeout=10,
                                 capture_output=True, text=True)
        subprocess.run(["xdotool", "keyup", "Return"], check=False, timeout=10)
        if pressed.returncode != 0 and self.wizard_window() == window:
            self.fail("xdotool: " + pressed.stderr)

    def subscribe_with_wizard(self, fetches):
        """Walks the wizard that a second start opened: Enter verifies the feeds (waiting
        until the server has answered `fetches` requests), then Enter on every page until
        Finish closes the window."""
        self.wait_for(self.wizard_window, "the wizard window")
        window = self.wizard_window()
        time.sleep(0.5)
        before = len(self.server.requests)
        self.press_enter(window)
        self.wait_for(lambda: len(self.server.requests) >= before + fetches, "the verification")
        time.sleep(1)
        for _ in range(10):
            if self.wizard_window() is None:
                return
            self.press_enter(window)
            time.sleep(0.5)
        self.fail("the wizard did not close")

    def stop(self, process):
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=60)
        self.assertEqual(process.returncode, 0)

    def news(self, channel, data=None):
        out = self.cli("--data", data or self.data, "news", channel, "--json")
        return [item["title"] for item in json.loads(out)]

    def test_second_start_hands_feed_addresses_to_the_running_copy(self):
        first = self.start()
        # Without arguments the running copy only comes to the front.
        self.second_start()
        self.assertIsNone(first.poll())
        # "RSS" and "DELAYED" are dropped, "feed://" becomes "http://"; the address is not cut
        # at 255 characters.
        long_query = "?" + "q" * 300
        self.second_start("RSS", "DELAYED",
                          self.url("/feed.xml" + long_query).replace("http://", "feed://"))
        self.subscribe_with_wizard(1)
        self.second_start("feed:" + self.url("/other.xml"))
        self.subscribe_with_wizard(1)
        self.assertIn("/feed.xml" + long_query, self.server.requests)
        time.sleep(1)
        self.stop(first)
        self.assertEqual(self.news(self.url("/feed.xml" + long_query)),
                         ["First story", "Second story"])
        self.assertEqual(self.news(self.url("/other.xml")), ["First story", "Second story"])

    def test_a_killed_copy_leaves_nothing_in_the_way(self):
        first = self.start()
        first.kill()
        first.wait()
        sockets = os.listdir(self.env["XDG_RUNTIME_DIR"] + "/quillstream")
        self.assertIn("instance.socket", sockets)
        again = self.start()
        self.second_start(self.url())
        self.subscribe_with_wizard(1)
        time.sleep(1)
        self.stop(again)
        self.assertEqual(self.news(self.url()), ["First story", "Second story"])

    def test_file_mode_keeps_the_data_folder_beside_the_program(self):
        # A portable copy: quillstream.ini beside the program switches to file mode.
        portable = os.path.join(self.home, "portable", "bin")
        os.makedirs(portable)
        program = os.path.join(portable, "quillstream")
        cli = os.path.join(portable, "quillstream-cli")
        shutil.copy(PROGRAM, program)
        shutil.copy(CLI, cli)
        with open(os.path.join(portable, "quillstream.ini"), "w") as f:
            f.write("[General]\nDontCheckAtStartup=0\n[Confirmations]\nQuitProgram=0\n")
        self.env["QS_DATA_DIR"] = os.path.join(os.path.dirname(PROGRAM), "..", "share",
                                               "quillstream")
        self.cli("mkdir", "Portable", program=cli)
        data = os.path.join(portable, "Database")
        self.assertTrue(os.path.isfile(os.path.join(data, "news.qsw")))
        first = self.start(program=program)
        self.second_start(self.url(), program=program)
        self.subscribe_with_wizard(1)
        time.sleep(1)
        self.stop(first)
        self.assertEqual(self.news(self.url(), data=data), ["First story", "Second story"])
        channels = json.loads(self.cli("--data", self.data, "list", "--json"))[0]["children"]
        self.assertEqual([(c["name"], c["children"]) for c in channels], [("Mine", [])],
                         "the per-user folder is untouched")

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: desktop_instances_test.py PATH-TO-quillstream PATH-TO-quillstream-cli")
    CLI = sys.argv.pop(2)
    PROGRAM = sys.argv.pop(1)
    unittest.main()
