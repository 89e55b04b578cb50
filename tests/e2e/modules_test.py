"""The native modules answered from page JavaScript in a real window."""

import unittest

from e2e_support import OpenToolRecorder, PageServer, REPORT_JS, XSession, finish, start_client, stop

PAGE = "<!doctype html><html><body><script>" + REPORT_JS + r"""
const call = (module, message) => window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message })
  .then((v) => ({ ok: v }), (e) => ({ err: e }));
const manage = (type, extra = {}) => call('Window', { cmd: 'manage', data: { cmd: { type }, ...extra } });

addEventListener('load', async () => {
  const out = {};
  await new Promise((r) => setTimeout(r, 300));
  out.permission = Notification.permission;
  out.app = [await call('App', { cmd: 'getAppVersion' }), await call('App', { cmd: 'getAppName' }),
             await call('App', { cmd: 'getBridgeVersion' }), await call('App', { cmd: 'show' })];
  out.notification = [await call('Notification', { cmd: 'isNotificationPermissionGranted' }),
                      await call('Notification', { cmd: 'requestNotificationPermission' }),
                      await call('Notification', { cmd: 'notification', options: { title: 't' } })];
  out.scaleFactor = await manage('scaleFactor');
  out.innerSize = await manage('innerSize');
  out.title = await manage('title');
  out.monitors = await manage('availableMonitors');
  out.current = await manage('currentMonitor');
  out.focused = await manage('isFocused');
  out.setTitle = await call('Window', { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 'hacked' } } });
  out.titleAfter = await manage('title');
  out.create = await call('Window', { cmd: 'createWebview', data: { label: 'x', url: 'https://x/' } });
  out.unknownLabel = await manage('title', { label: 'nope' });
  out.shell = [await call('Shell', { cmd: 'open', path: 'https://example.com/direct' }),
               await call('Shell', { cmd: 'open', path: 'file:///etc/passwd' }),
               await call('Shell', { cmd: 'execute', program: 'sh', args: ['-c', 'touch /tmp/pwned'] })];
  const link = document.createElement('a');
  link.href = 'https://example.com/clicked';
  link.target = '_blank';
  link.textContent = 'open in browser';
  document.body.appendChild(link);
  link.click();
  await new Promise((r) => setTimeout(r, 500));
  out.stillAt = location.href;
  report(out);
});
</script></body></html>"""

POLICY = " not in the allowlist (https://docs.tolvane.com/desktop/page-api#policy)"


class ModulesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.open_tool = OpenToolRecorder()
        cls.session = XSession().__enter__()
        cls.addClassCleanup(cls.session.__exit__, None, None, None)
        cls.server = PageServer({"/": PAGE}).__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)
        cls.client = start_client(cls.session, cls.server.url, env=cls.open_tool.env)
        cls.addClassCleanup(lambda: stop(cls.client))
        cls.out = cls.server.next_report()
        cls.window = cls.session.wait_for_window(cls.client.pid)

    def test_app_and_notification(self):
        self.assertEqual(self.out["app"], [{"ok": "8.31.0"}, {"ok": "Tolvane"}, {"ok": "1.6.1"},
                                           {"err": "'app > show'" + POLICY}])
        self.assertEqual(self.out["notification"], [{"ok": False}, {"ok": "denied"},
                                                    {"err": "'notification > all'" + POLICY}])
        self.assertEqual(self.out["permission"], "denied")

    def test_window_questions_answer_what_the_window_is(self):
        scale = self.out["scaleFactor"]["ok"]
        self.assertEqual(self.out["innerSize"], {"ok": {"width": round(1280 * scale), "height": round(800 * scale)}})
        self.assertEqual(self.out["title"], {"ok": "Tolvane智能助手"})
        self.assertEqual(self.out["focused"], {"ok": True})
        screen = {"name": "Monitor #1", "size": {"width": 1920, "height": 1200}, "position": {"x": 0, "y": 0},
                  "scaleFactor": 1.0}
        self.assertEqual(self.out["monitors"], {"ok": [screen]})
        self.assertEqual(self.out["current"], {"ok": screen})

    def test_window_changes_are_refused(self):
        self.assertEqual(self.out["setTitle"], {"err": "'window > setTitle'" + POLICY})
        self.assertEqual(self.out["titleAfter"], {"ok": "Tolvane智能助手"})
        self.assertEqual(self.session.prop(self.window, "_NET_WM_NAME"), '"Tolvane智能助手"')
        self.assertEqual(self.out["create"], {"err": "'window > create'" + POLICY})
        self.assertEqual(len(self.session.windows_of(self.client.pid)), 1)
        self.assertEqual(self.out["unknownLabel"], {"err": "webview not found: invalid label or it was closed"})

    def test_shell_opens_allowed_addresses_with_the_system_tool(self):
        pattern = r"^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+"
        self.assertEqual(self.out["shell"], [
            {"ok": None},
            {"err": "shell error: failed to open: Scoped command argument at position 0 was found, but failed regex "
                    "validation " + pattern},
            {"err": "'shell > execute or shell > sidecar'" + POLICY},
        ])
        lines = self.open_tool.launches(until=lambda lines: len(lines) >= 2)
        self.assertEqual(lines, ["https://example.com/direct|", "https://example.com/clicked|"])
        self.assertEqual(self.out["stillAt"], self.server.url)

    def test_zz_ends_with_zero_when_the_window_is_closed(self):
        self.session.close(self.window)
        status, stderr = finish(self.client)
        self.assertEqual(status, 0, stderr)


if __name__ == "__main__":
    unittest.main()
