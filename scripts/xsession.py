"""A private X display for running the client where there is no screen.

Starts Xvfb on a free display number and the openbox window manager on it, so
windows get real frames, focus and close requests, as on a desktop.
"""

import os
import shutil
import subprocess
import tempfile
import time


class XSession:
    def __init__(self, width=1920, height=1200):
        self.width = width
        self.height = height
        self.display = None
        self._xvfb = None
        self._wm = None
        self._home = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.width}x{self.height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self._home = tempfile.mkdtemp(prefix="tolvane-xsession-")
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait_for_window_manager()
        return self

    def __exit__(self, *exc):
        for process in (self._wm, self._xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        if self._home:
            shutil.rmtree(self._home, ignore_errors=True)

    def env(self, extra=None):
        """The environment a program on this display runs with: its own home,
        so that nothing it stores outlives the session."""
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "HOME": self._home,
            "XDG_DATA_HOME": os.path.join(self._home, "data"),
            "XDG_CACHE_HOME": os.path.join(self._home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self._home, "config"),
            "XDG_RUNTIME_DIR": self._home,
            "NO_AT_BRIDGE": "1",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
        })
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra or {})
        return env

    def run(self, *args):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True, check=True).stdout

    def _wait_for_window_manager(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                                    capture_output=True, text=True)
            if "window id" in result.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("the window manager did not start")

    # Reading what a person would see.

    def windows_of(self, pid):
        """Top-level client windows of a process, as hex ids."""
        listing = subprocess.run(["wmctrl", "-lp"], env=self.env(), capture_output=True, text=True).stdout
        return [line.split()[0] for line in listing.splitlines() if line.split()[2] == str(pid)]

    def wait_for_window(self, pid, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.windows_of(pid)
            if windows:
                return windows[0]
            time.sleep(0.1)
        raise TimeoutError(f"no window of process {pid} appeared")

    def prop(self, window, name):
        return self.run("xprop", "-id", window, name).split("=", 1)[-1].strip()

    def active_window(self):
        return int(self.run("xprop", "-root", "_NET_ACTIVE_WINDOW").split()[-1], 16)

    def _geometry(self, window):
        info = self.run("xwininfo", "-id", window)
        return dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)

    def inner_size(self, window):
        fields = self._geometry(window)
        return int(fields["Width"]), int(fields["Height"])

    def close(self, window):
        """The window manager's close, as the title-bar button does it."""
        self.run("wmctrl", "-i", "-c", window)

    def screenshot(self, window, path):
        """The window with the frame the window manager drew around it."""
        fields = self._geometry(window)
        x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
        width, height = int(fields["Width"]), int(fields["Height"])
        extents = self.prop(window, "_NET_FRAME_EXTENTS")
        left, right, top, bottom = (int(v) for v in extents.split(",")) if "," in extents else (0, 0, 0, 0)
        crop = f"{width + left + right}x{height + top + bottom}+{x - left}+{y - top}"
        self.run("import", "-window", "root", "-crop", crop, "+repage", path)
