"""MainWindow as a person sees it: title, size, focus, the page it shows, and
how the process ends when the window is closed or the session ends."""

import signal
import unittest

from e2e_support import PageServer, REPORT_JS, XSession, finish, start_client, stop

PAGE = """<!doctype html><html><head><title>page title</title><script>""" + REPORT_JS + """
addEventListener('load', () => {
  document.title = 'a title the window must not take';
  report({href: location.href, width: innerWidth, height: innerHeight, focused: document.hasFocus()});
});
</script></head><body><h1>Tolvane test page</h1></body></html>"""


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.session = XSession().__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.server = PageServer({"/": PAGE, "/app/": PAGE}).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)

    def launch(self, url):
        client = start_client(self.session, url)
        self.addCleanup(stop, client)
        report = self.server.next_report()
        window = self.session.wait_for_window(client.pid)
        return client, report, window

    def test_window_shows_the_page_as_designed_and_closing_it_ends_with_zero(self):
        client, report, window = self.launch(self.server.url)

        self.assertEqual(report["href"], self.server.url)
        self.assertEqual((report["width"], report["height"]), (1280, 800))
        self.assertTrue(report["focused"])
        self.assertEqual(self.server.requests[0], "/")

        self.assertEqual(self.session.prop(window, "_NET_WM_NAME"), '"Tolvane智能助手"')
        # The menu bar sits above the web view: the window grows by its height.
        width, height = self.session.inner_size(window)
        self.assertEqual(width, 1280)
        self.assertGreater(height, 800)
        self.assertEqual(self.session.active_window(), int(window, 16))
        state = self.session.prop(window, "_NET_WM_STATE")
        for unwanted in ("FULLSCREEN", "MAXIMIZED", "HIDDEN"):
            self.assertNotIn(unwanted, state)
        actions = self.session.prop(window, "_NET_WM_ALLOWED_ACTIONS")
        for wanted in ("_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                       "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
            self.assertIn(wanted, actions)

        self.session.close(window)
        status, stderr = finish(client)
        self.assertEqual(status, 0, stderr)

    def test_loads_exactly_the_address_given_with_nothing_appended(self):
        url = self.server.url + "app/?tab=chat"
        client, report, _ = self.launch(url)
        self.assertEqual(report["href"], url)
        self.assertEqual(self.server.requests[0], "/app/?tab=chat")
        client.send_signal(signal.SIGTERM)
        status, stderr = finish(client)
        self.assertEqual(status, 0, stderr)

    def test_session_ending_ends_the_client_with_zero(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                client, _, _ = self.launch(self.server.url)
                client.send_signal(sig)
                status, stderr = finish(client)
                self.assertEqual(status, 0, stderr)


if __name__ == "__main__":
    unittest.main()
