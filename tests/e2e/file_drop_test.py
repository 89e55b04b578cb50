"""Files dragged onto the window: a real drag from another program, over the
XDND protocol, becomes the page's file-drop events, and the page itself never
sees the drag."""

import os
import queue
import subprocess
import threading
import time
import unittest

from e2e_support import BIN_DIR, PageServer, REPORT_JS, XSession, start_client, stop

DRAG_SOURCE = os.environ.get("TOLVANE_DRAG_SOURCE", str(BIN_DIR / "tests" / "tolvane_drag_source"))

PAGE = "<!doctype html><html style='height:100%'><body style='height:100%;margin:0'><script>" + REPORT_JS + r"""
const call = (message) => window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: 'Event', message });
const listen = (event, handler) =>
  call({ cmd: 'listen', event, handler: window.__BRIDGE__.transformCallback(handler) });

addEventListener('load', async () => {
  for (const event of ['bridge://file-drop-hover', 'bridge://file-drop', 'bridge://file-drop-cancelled'])
    await listen(event, (e) => report({ event: e.event, payload: e.payload }));
  // The page's own handling, which must never see a drag.
  let over = false;
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (e) => {
      e.preventDefault();
      if (!over) report({ event: 'page-' + type });
      over = true;
    });
  }
  document.addEventListener('drop', (e) => { e.preventDefault(); report({ event: 'page-drop' }); });
  report({ event: 'ready' });
});
</script></body></html>"""


class FileDropTest(unittest.TestCase):
    def setUp(self):
        self.session = self.enterContext(XSession())
        self.server = self.enterContext(PageServer({"/": PAGE}))
        client = start_client(self.session, self.server.url)
        self.addCleanup(stop, client)
        self.assertEqual(self.server.next_report(), {"event": "ready"})
        self.target = self.place(self.session.wait_for_window(client.pid), 0, 0)
        self.reports = []

    def place(self, window, x, y):
        """Moves a window's top-left corner to (x, y); answers its centre once there."""
        self.session.run("wmctrl", "-i", "-r", window, "-e", f"0,{x},{y},-1,-1")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            fields = self.session._geometry(window)
            left, top = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
            if left >= x and top >= y and left - x < 50 and top - y < 50:
                return left + int(fields["Width"]) // 2, top + int(fields["Height"]) // 2
            time.sleep(0.1)
        self.fail(f"window {window} did not move to {x},{y}")

    def source(self, *args):
        """A drag source window at the right of the screen; answers its centre."""
        process = subprocess.Popen([DRAG_SOURCE, *args], env=self.session.env(), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        self.addCleanup(stop, process)
        self.drag_log = queue.Queue()
        threading.Thread(target=lambda: [self.drag_log.put(line.strip()) for line in process.stdout],
                         daemon=True).start()
        self.assertEqual(self.source_says(), "shown")
        window = self.session.wait_for_window(process.pid)
        return self.place(window, 1500, 100)

    def source_says(self, timeout=10):
        try:
            return self.drag_log.get(timeout=timeout)
        except queue.Empty:
            self.fail("the drag source said nothing")

    def pointer(self, *args):
        self.session.run("xdotool", *args)

    def glide(self, start, end, steps=12):
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.pointer("mousemove", str(x), str(y))
            time.sleep(0.04)

    def drag(self, source, to, then=None):
        """Presses on the source, drags onto `to` (and on to `then`) and lets
        go; answers what the source saw become of the drag."""
        self.pointer("mousemove", str(source[0]), str(source[1]))
        time.sleep(0.2)
        self.pointer("mousedown", "1")
        self.glide(source, (source[0] - 30, source[1]), steps=6)  # past the drag threshold
        self.assertEqual(self.source_says(), "begin")
        self.glide((source[0] - 30, source[1]), to)
        self.wait_for("bridge://file-drop-hover")
        if then:
            self.glide(to, then)
        time.sleep(0.3)
        self.pointer("mouseup", "1")
        outcome = [self.source_says()]
        while outcome[-1] != "end":
            outcome.append(self.source_says())
        return outcome

    def wait_for(self, event, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                report = self.server.next_report(max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                break
            self.reports.append(report)
            if report.get("event") == event:
                return report
        self.fail(f"no {event}; the page reported {self.reports}")

    def events_until(self, last):
        """The page's reports up to `last`, then any more within half a second."""
        self.wait_for(last)
        time.sleep(0.5)
        while not self.server.reports.empty():
            self.reports.append(self.server.reports.get())
        reports, self.reports = self.reports, []
        return reports

    def test_files_dropped_arrive_as_hover_then_drop_in_their_order(self):
        two = ["/tmp/drop here/one.txt", "/tmp/two.txt"]
        self.assertEqual(self.drag(self.source("uris", "file:///tmp/drop%20here/one.txt", "file:///tmp/two.txt"),
                                   self.target), ["end"])
        self.assertEqual(self.events_until("bridge://file-drop"), [
            {"event": "bridge://file-drop-hover", "payload": two},
            {"event": "bridge://file-drop", "payload": two},
        ])
        # A second drag, of a name that is not UTF-8.
        self.assertEqual(self.drag(self.source("uris", "file:///tmp/bad%FFname.txt"), self.target), ["end"])
        self.assertEqual(self.events_until("bridge://file-drop"), [
            {"event": "bridge://file-drop-hover", "payload": ["/tmp/bad\ufffdname.txt"]},
            {"event": "bridge://file-drop", "payload": ["/tmp/bad\ufffdname.txt"]},
        ])

    def test_dragged_text_gives_no_paths_and_never_reaches_the_page(self):
        self.assertEqual(self.drag(self.source("text", "some words"), self.target), ["end"])
        self.assertEqual(self.events_until("bridge://file-drop"), [
            {"event": "bridge://file-drop-hover", "payload": []},
            {"event": "bridge://file-drop", "payload": []},
        ])

    def test_files_dragged_in_and_out_again_are_cancelled(self):
        outcome = self.drag(self.source("uris", "file:///tmp/a.txt", "file:///tmp/b.txt"), self.target,
                            then=(1700, 1000))
        self.assertEqual(outcome, ["failed", "end"], "let go over the bare desktop, the drag goes nowhere")
        self.assertEqual(self.events_until("bridge://file-drop-cancelled"), [
            {"event": "bridge://file-drop-hover", "payload": ["/tmp/a.txt", "/tmp/b.txt"]},
            {"event": "bridge://file-drop-cancelled", "payload": None},
        ])


if __name__ == "__main__":
    unittest.main()
