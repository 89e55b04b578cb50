"""What the end-to-end tests share: a page server on loopback that records what
pages report, and the client's executables started on a private display."""

import http.server
import json
import os
import pathlib
import queue
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))

from xsession import XSession  # noqa: E402

BIN_DIR = pathlib.Path(os.environ.get("TOLVANE_BIN_DIR", ROOT / "build" / "default"))


class PageServer:
    """Serves `pages` on 127.0.0.1: path to HTML text, or to a tuple (body
    bytes, headers). A page reports by POSTing JSON to /report, and each
    report is queued for the test to read."""

    def __init__(self, pages):
        self.pages = pages
        self.reports = queue.Queue()
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                page = server.pages.get(self.path.split("?")[0])
                if page is None:
                    self.send_error(404)
                    return
                data, headers = page if isinstance(page, tuple) else (page.encode(), {})
                headers = {"Content-Type": "text/html; charset=utf-8", **headers}
                self.send_response(200)
                for name, value in headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                try:
                    self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client gave up on it (a cancelled download)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                server.reports.put(json.loads(self.rfile.read(length) or b"null"))
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self._httpd.server_address[1]}/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()

    def next_report(self, timeout=30):
        return self.reports.get(timeout=timeout)


# A page script that reports to the server it came from.
REPORT_JS = """
function report(value) {
  return fetch('/report', {method: 'POST', body: JSON.stringify(value)});
}
"""


def start_client(session, *args, executable="tolvane-dev", env=None):
    return subprocess.Popen([str(BIN_DIR / executable), *args], env=session.env(env),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class OpenToolRecorder:
    """The system's open tool as the client finds it on PATH: records each
    launch as a line of its arguments, each followed by "|"."""

    def __init__(self):
        folder = tempfile.mkdtemp(prefix="tolvane-tools-")
        self.log = os.path.join(folder, "opened.log")
        tool = os.path.join(folder, "xdg-open")
        with open(tool, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s|" "$@" >> "{self.log}"\necho >> "{self.log}"\n')
        os.chmod(tool, 0o755)
        self.env = {"PATH": folder + os.pathsep + os.environ.get("PATH", "")}

    def launches(self, until=lambda lines: True, timeout=10):
        """The launches so far, once `until` holds for them or the time is up
        (launches run on the client's workers)."""
        deadline = time.monotonic() + timeout
        while True:
            lines = []
            if os.path.exists(self.log):
                with open(self.log) as log:
                    lines = log.read().splitlines()
            if until(lines) or time.monotonic() > deadline:
                return lines
            time.sleep(0.1)


def stop(process):
    """Cleanup: ends the client if it still runs and reaps it."""
    if process.poll() is None:
        process.kill()
    process.communicate()


def finish(process, timeout=30):
    """Waits for the process and returns (status, stderr)."""
    try:
        _, stderr = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        _, stderr = process.communicate()
        raise AssertionError(f"the client did not exit within {timeout} s; stderr:\n{stderr}")
    return process.returncode, stderr
