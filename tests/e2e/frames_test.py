"""Frames inside the service's page: each message is judged by the frame that
sent it. Replies are evaluated in the top-level page, so the frames post with
callback ids of their own choosing and the top-level page records what
reaches those ids."""

import unittest

from e2e_support import OpenToolRecorder, PageServer, REPORT_JS, XSession, start_client, stop

# Posts one raw message with fixed callback ids, through the page's `ipc`.
POST_JS = """
const post = (callback, fields) => ipc.postMessage(JSON.stringify({ callback, error: callback + 1, ...fields }));
const open = (path) => ({ cmd: 'bridge', __bridgeModule: 'Shell', message: { cmd: 'open', path } });
"""

TOP_PAGE = "<!doctype html><html><body><script>" + REPORT_JS + r"""
const answers = {};
for (let id = 10; id < 50; id++) window['_' + id] = (value) => { answers[id] = value; };
addEventListener('message', (event) => { answers.fromFrames = (answers.fromFrames || []).concat([event.data]); });
addEventListener('load', () => {
  for (const src of ['/same', document.body.dataset.cross]) {
    const frame = document.createElement('iframe');
    frame.src = src;
    document.body.appendChild(frame);
  }
  setTimeout(() => report(answers), 3000);
});
</script></body></html>"""

SAME_ORIGIN_FRAME = "<!doctype html><script>" + POST_JS + """
post(20, { cmd: 'greet', name: 'same' });
post(22, open('https://example.com/from-same-origin-frame'));
</script>"""

CROSS_ORIGIN_FRAME = "<!doctype html><script>" + POST_JS + """
post(30, { cmd: 'greet', name: 'cross' });
post(32, open('https://example.com/from-cross-origin-frame'));
// Posting straight to the native handler: page scripts have no way to it.
let raw = 'posted';
try {
  window.webkit.messageHandlers.ipc.postMessage({ body: JSON.stringify({ callback: 34, error: 35, cmd: 'greet', name: 'raw' }),
                                                  frame: parent.location.href });
} catch (e) {
  raw = e.name;
}
// The relay's own event, with a claim to be the top-level page: still judged by this frame.
dispatchEvent(new CustomEvent('tolvane:ipc', { cancelable: true,
  detail: JSON.stringify({ callback: 36, error: 37, cmd: 'greet', name: 'forged', frame: 'TOP' }) }));
parent.postMessage({ raw, webkit: typeof window.webkit }, '*');
</script>"""


SAME_LAUNCH = "https://example.com/from-same-origin-frame|"


class FramesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.open_tool = OpenToolRecorder()
        cls.session = XSession().__enter__()
        cls.addClassCleanup(cls.session.__exit__, None, None, None)
        cls.other = PageServer({"/cross": CROSS_ORIGIN_FRAME}).__enter__()
        cls.addClassCleanup(cls.other.__exit__, None, None, None)
        cls.cross = cls.other.url + "cross"
        top = TOP_PAGE.replace("<body>", f'<body data-cross="{cls.cross}">')
        cls.server = PageServer({"/": top, "/same": SAME_ORIGIN_FRAME}).__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)
        cls.client = start_client(cls.session, cls.server.url, env=cls.open_tool.env)
        cls.addClassCleanup(lambda: stop(cls.client))
        cls.answers = cls.server.next_report()

    def launched(self):
        """What the open tool was given, once the same-origin frame's launch shows."""
        return self.open_tool.launches(until=lambda lines: SAME_LAUNCH in lines)

    def test_a_same_origin_frame_is_served(self):
        self.assertEqual(self.answers.get("20"), "Hello, same! You've been greeted from C++!")
        self.assertIn("22", self.answers)
        self.assertIsNone(self.answers["22"])
        self.assertIn(SAME_LAUNCH, self.launched())

    def test_a_cross_origin_frame_is_refused_by_its_own_address(self):
        refusal = (f"Scope not defined for window `main` and URL `{self.cross}`. See "
                   "https://docs.tolvane.com/desktop/page-api#remote-pages and "
                   "https://docs.tolvane.com/desktop/security#scopes")
        self.assertEqual(self.answers.get("31"), refusal)
        self.assertEqual(self.answers.get("33"), refusal)
        self.assertEqual(self.answers.get("37"), refusal)
        for served in ("30", "32", "36"):
            self.assertNotIn(served, self.answers)
        self.assertNotIn("https://example.com/from-cross-origin-frame|", self.launched())

    def test_the_native_handler_is_out_of_the_pages_reach(self):
        self.assertEqual(self.answers["fromFrames"], [{"raw": "TypeError", "webkit": "undefined"}])
        self.assertNotIn("34", self.answers)
        self.assertNotIn("35", self.answers)


if __name__ == "__main__":
    unittest.main()
