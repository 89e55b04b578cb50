"""Runs a command on a private virtual display with a window manager.

usage: with_display.py COMMAND [ARG...]   (exits with the command's status)
"""

import os
import signal
import subprocess
import sys
import time

from xsession import XSession

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with XSession() as session:
        command = subprocess.Popen(sys.argv[1:], env=session.env(), start_new_session=True)
        status = command.wait()
        # Helpers the command started (web processes) go before the display does.
        deadline = time.monotonic() + 5
        try:
            while time.monotonic() < deadline:
                os.killpg(command.pid, 0)
                time.sleep(0.05)
            os.killpg(command.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        sys.exit(status)
