"""The web view's rules in a real window: the app's own URL scheme, no
downloads, no new windows, and scripts sent before the page exists."""

import os
import subprocess
import time
import unittest

from e2e_support import BIN_DIR, REPORT_JS, PageServer, XSession, finish, start_client, stop

CHECKS = "<!doctype html><html><body><script>" + REPORT_JS + r"""
const settle = (p) => p.then((r) => ({ status: r.status, type: r.headers.get('content-type'), ok: r.ok }),
                             (e) => ({ failed: String(e) }));
addEventListener('load', async () => {
  // Scripts sent before the commit are evaluated after it, whenever the engine gets to them.
  for (let i = 0; i < 60 && !window.__early; i++) await new Promise((r) => setTimeout(r, 50));
  const out = { early: window.__early };
  out.missing = await settle(fetch('bridge://localhost/missing.png'));
  out.page = await settle(fetch('bridge://localhost/page.html'));
  out.pageText = await fetch('bridge://localhost/page.html').then((r) => r.text(), () => null);
  out.logo = await settle(fetch('bridge://localhost/logo.png'));
  out.opened = window.open('https://example.com/') === null ? 'null' : 'a window';
  const link = document.createElement('a');
  link.href = '/secret-download.bin';
  link.download = 'secret-download.bin';
  document.body.appendChild(link);
  link.click();
  const frame = document.createElement('iframe');
  frame.src = '/attachment';
  document.body.appendChild(frame);
  await new Promise((r) => setTimeout(r, 1500));
  out.stillAt = location.href;
  report(out);
});
</script></body></html>"""

CLICKS = "<!doctype html><html><body style='height: 100vh'><script>" + REPORT_JS + r"""
for (const type of ['mousedown', 'mouseup', 'click']) document.addEventListener(type, () => report(type));
report('ready');
</script></body></html>"""

MICROPHONE = "<!doctype html><html><body><script>" + REPORT_JS + r"""
navigator.mediaDevices.getUserMedia({ audio: true })
  .then((stream) => { stream.getTracks().forEach((t) => t.stop()); return 'allowed'; }, (e) => e.name)
  .then(report);
</script></body></html>"""

FILES = {
    "/": CHECKS,
    "/microphone": MICROPHONE,
    "/clicks": CLICKS,
    "/secret-download.bin": (b"\x00download me", {"Content-Type": "application/octet-stream"}),
    "/attachment": (b"\x00attached", {"Content-Type": "application/octet-stream",
                                       "Content-Disposition": 'attachment; filename="attachment.bin"'}),
}


def files_named(root, names):
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.join(folder, f) for f in files if f in names]
    return found


class WebViewRulesTest(unittest.TestCase):
    def setUp(self):
        self.session = XSession().__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.server = PageServer(FILES).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)

    def test_assets_downloads_new_windows_and_early_scripts(self):
        asset_client = os.environ.get("TOLVANE_ASSET_CLIENT", str(BIN_DIR / "tests" / "tolvane_asset_client"))
        client = subprocess.Popen([asset_client, self.server.url], env=self.session.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(stop, client)
        out = self.server.next_report()
        window = self.session.wait_for_window(client.pid)

        self.assertEqual(out["early"], ["first", "second"], "scripts sent before the commit run after it, in order")
        self.assertIn("failed", out["missing"])
        self.assertEqual(out["page"], {"status": 200, "type": "text/html", "ok": True})
        self.assertIn("served from the table", out["pageText"])
        self.assertEqual(out["logo"], {"status": 200, "type": "image/png", "ok": True})
        self.assertEqual(out["opened"], "null")
        self.assertEqual(out["stillAt"], self.server.url)
        self.assertEqual(len(self.session.windows_of(client.pid)), 1)
        self.assertEqual(files_named(self.session.env()["HOME"], {"secret-download.bin", "attachment.bin"}), [])

        self.session.close(window)
        status, stderr = finish(client)
        self.assertEqual(status, 0, stderr)
        self.assertIn("Asset `missing.png` not found; fallback to missing.png.html\n", stderr)

    def reports_within(self, seconds):
        reports, deadline = [], time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                reports.append(self.server.next_report(timeout=max(0.01, deadline - time.monotonic())))
            except Exception:
                break
        return reports

    def wait_until_active(self, window, timeout=10):
        deadline = time.monotonic() + timeout
        while self.session.active_window() != int(window, 16):
            self.assertLess(time.monotonic(), deadline, f"window {window} never became active")
            time.sleep(0.1)

    def test_a_click_that_activates_the_window_does_not_reach_the_page(self):
        client = start_client(self.session, self.server.url + "clicks")
        self.addCleanup(stop, client)
        self.assertEqual(self.server.next_report(), "ready")
        window = self.session.wait_for_window(client.pid)
        other = subprocess.Popen(["xmessage", "-geometry", "200x80+1650+1050", "another application"],
                                 env=self.session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(other.kill)
        other_window = self.session.run("xdotool", "search", "--sync", "--onlyvisible", "--class", "Xmessage").split()[0]
        self.wait_until_active(hex(int(other_window)))

        geometry = self.session._geometry(window)
        x, y = int(geometry["Absolute upper-left X"]) + 600, int(geometry["Absolute upper-left Y"]) + 400
        self.session.run("xdotool", "mousemove", str(x), str(y), "click", "1")
        self.wait_until_active(window)
        self.assertEqual(self.reports_within(1.0), [])
        self.session.run("xdotool", "click", "1")
        self.assertEqual(self.reports_within(1.5), ["mousedown", "mouseup", "click"])

    def test_the_microphone_is_the_users_to_allow(self):
        # A sound server with one silent microphone.
        sound = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm",
                                  "-L", "module-null-source", "-L", "module-native-protocol-unix"],
                                 env=self.session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(sound.kill)
        deadline = time.monotonic() + 10
        while subprocess.run(["pactl", "info"], env=self.session.env(), capture_output=True).returncode != 0:
            self.assertLess(time.monotonic(), deadline, "the sound server did not start")
            time.sleep(0.1)
        for key, answer in (("Escape", "NotAllowedError"), ("alt+a", "allowed")):  # dismissed; allowed
            client = start_client(self.session, self.server.url + "microphone")
            self.addCleanup(stop, client)
            window = self.session.wait_for_window(client.pid)
            deadline = time.monotonic() + 20
            while not (prompts := [w for w in self.session.windows_of(client.pid) if w != window]):
                self.assertLess(time.monotonic(), deadline, "no prompt appeared")
                time.sleep(0.1)
            self.session.run("xdotool", "windowactivate", "--sync", str(int(prompts[0], 16)), "key", key)
            self.assertEqual(self.server.next_report(), answer)
            stop(client)

    def test_product_table_is_empty_so_every_request_is_not_found(self):
        client = start_client(self.session, self.server.url)
        self.addCleanup(stop, client)
        out = self.server.next_report()
        self.assertIn("failed", out["page"])
        self.assertIn("failed", out["logo"])
        client.terminate()
        status, stderr = finish(client)
        self.assertEqual(status, 0, stderr)
        self.assertIn("Asset `page.html` not found; fallback to page.html.html\n", stderr)
        self.assertIn("Asset `logo.png` not found; fallback to logo.png.html\n", stderr)


if __name__ == "__main__":
    unittest.main()
