"""Starts a built client on a private virtual display, saves a screenshot of
its window once the page has settled, prints the screenshot's path, then
closes the window as a user would and reports how the client ended.

usage: show_app.py EXECUTABLE [ARG...]
"""

import hashlib
import os
import subprocess
import sys
import tempfile
import time

from xsession import XSession


def settled_screenshot(session, window, path, timeout=30):
    """Screenshots until two in a row, half a second apart, are the same."""
    previous = None
    deadline = time.monotonic() + timeout
    time.sleep(1)
    while time.monotonic() < deadline:
        session.screenshot(window, path)
        with open(path, "rb") as image:
            digest = hashlib.sha256(image.read()).digest()
        if digest == previous:
            return
        previous = digest
        time.sleep(0.5)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with XSession() as session:
        client = subprocess.Popen(sys.argv[1:], env=session.env())
        try:
            window = session.wait_for_window(client.pid)
            path = os.path.join(tempfile.gettempdir(), f"tolvane-{time.strftime('%Y%m%d-%H%M%S')}.png")
            settled_screenshot(session, window, path)
            print(f"screenshot of the window: {path}", flush=True)
            session.close(window)
            status = client.wait(30)
        finally:
            if client.poll() is None:
                client.kill()
        print(f"the window was closed; the client exited with status {status}")
        sys.exit(status)


if __name__ == "__main__":
    main()
