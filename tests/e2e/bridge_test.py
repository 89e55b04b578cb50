"""The page bridge in a real window: the injected globals, greet, refusals,
the link handler, and pages from another origin."""

import unittest

from e2e_support import PageServer, REPORT_JS, XSession, finish, start_client, stop

CHECKS = REPORT_JS + r"""
const invoke = (cmd, args) => window.__BRIDGE_INVOKE__(cmd, args).then((v) => ({ ok: v }), (e) => ({ err: e }));
const callbacks = () => Object.getOwnPropertyNames(window).filter((k) => /^_\d+$/.test(k)).sort();
const kind = (object, key) => {
  const d = Object.getOwnPropertyDescriptor(object, key);
  return d && { writable: !!d.writable, configurable: d.configurable, frozen: Object.isFrozen(d.value), type: typeof d.value };
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function checks() {
  const out = {};
  await sleep(200);  // the script's own permission question settles first
  const before = callbacks();
  out.greet = [];
  for (const name of ['World', '', '世界', 'q"uote \'s \\back']) out.greet.push(await invoke('greet', { name }));
  out.errors = [await invoke('greet', {}), await invoke('greet', { name: 42 }), await invoke('greet', { name: null }),
                await invoke('hello', {}), await invoke('Greet', { name: 'x' })];
  out.together = await Promise.all(['a', 'b', 'c'].map((name) => invoke('greet', { name })));
  // Random callback ids that repeat: each call still gets its own answer.
  const random = crypto.getRandomValues;
  const drawn = [7, 7, 7, 8, 8, 9, 9, 10];
  crypto.getRandomValues = (array) => { array[0] = drawn.length ? drawn.shift() : random.call(crypto, array)[0]; return array; };
  out.repeatedIds = await Promise.all(['d', 'e'].map((name) => invoke('greet', { name })));
  crypto.getRandomValues = random;
  out.objectForm = await invoke({ cmd: 'greet', name: 'object form' });
  out.invalidArgument = await window.__BRIDGE_INVOKE__(5).catch((e) => e instanceof Error && e.message);
  out.leftBehind = callbacks().filter((k) => !before.includes(k));
  out.noticeCallbacks = before.length;

  out.kinds = {};
  for (const name of ['ipc', '__BRIDGE_POST_MESSAGE__', '__BRIDGE_METADATA__', '__BRIDGE_PATTERN__', '__BRIDGE_IPC__',
                      '__BRIDGE__', '__BRIDGE_INVOKE__']) out.kinds[name] = kind(window, name);
  out.bridgeMembers = Object.keys(window.__BRIDGE__).map((k) => [k, typeof window.__BRIDGE__[k]]);
  out.metadata = JSON.parse(JSON.stringify(window.__BRIDGE_METADATA__));
  out.convertFileSrc = window.__BRIDGE__.convertFileSrc('my file.png');
  out.reassignIpc = (() => { try { 'use strict'; window.ipc = 1; } catch (e) {} return typeof window.ipc; })();

  out.alert = window.alert('nothing to see');
  out.confirm = await invoke('bridge', { __bridgeModule: 'Dialog', message: { cmd: 'confirmDialog', message: 'x' } });
  out.confirmReplacement = await window.confirm('sure?').then((v) => ({ ok: v }), (e) => ({ err: e }));
  out.readonlyPermission = (() => { try { Notification.permission = 'granted'; } catch (e) { return e.message; } })();
  out.permission = Notification.permission;

  out.frame = await new Promise((resolve) => {
    window.addEventListener('message', (e) => resolve(e.data), { once: true });
    const frame = document.createElement('iframe');
    frame.src = '/frame';
    document.body.appendChild(frame);
  });

  const calls = [];
  const original = window.__BRIDGE_INVOKE__;
  window.__BRIDGE_INVOKE__ = (cmd, args) => { calls.push([cmd, JSON.parse(JSON.stringify(args))]); return original(cmd, args); };
  const link = document.createElement('a');
  link.href = 'https://example.com/page?x=1';
  link.target = '_blank';
  link.innerHTML = '<img alt="x" width="10" height="10">';
  document.body.appendChild(link);
  link.firstChild.click();
  const ftp = document.createElement('a');
  ftp.href = 'ftp://example.com/';
  ftp.target = '_blank';
  ftp.addEventListener('click', (e) => e.preventDefault());
  document.body.appendChild(ftp);
  ftp.click();

  const region = document.createElement('div');
  region.setAttribute('data-bridge-drag-region', '');
  document.body.appendChild(region);
  let laterListenerSaw = 0;
  document.addEventListener('mousedown', () => laterListenerSaw++);
  const mouse = (type, detail, x) =>
    region.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, detail, clientX: x, clientY: 5 }));
  out.pressCancelled = !mouse('mousedown', 1, 5);
  mouse('mouseup', 1, 5);
  mouse('mousedown', 2, 5);
  mouse('mouseup', 2, 5);   // a double click in place toggles
  mouse('mousedown', 2, 5);
  mouse('mouseup', 2, 9);   // one whose pointer moved does not
  out.laterListenerSaw = laterListenerSaw;
  new Notification('Hi', { body: 'there' });
  await sleep(300);
  window.__BRIDGE_INVOKE__ = original;
  out.linkCalls = calls;
  out.stillAt = location.href;
  out.userAgent = navigator.userAgent;

  // What the native side writes to the console, and what it ignores.
  const consoleLines = [];
  const { error: consoleError, warn: consoleWarn } = console;
  console.error = (...args) => consoleLines.push(['error', ...args]);
  console.warn = (...args) => consoleLines.push(['warn', ...args]);
  window.ipc.postMessage(42);
  window.ipc.postMessage({ cmd: 'greet' });
  window.ipc.postMessage('[1, 2]');
  window.__BRIDGE_IPC__({ cmd: 'greet', name: 'nobody listens', callback: 12345, error: 12346 });
  out.afterOddMessages = await invoke('greet', { name: 'still here' });
  console.error = consoleError;
  console.warn = consoleWarn;
  out.console = consoleLines;
  return out;
}
"""

MAIN_PAGE = "<!doctype html><html><body><script>" + CHECKS + """
addEventListener('load', async () => {
  await report(await checks());
  location.href = document.body.dataset.next;
});
</script></body></html>"""

# Replies are evaluated in the top-level page, so a frame's own calls never
# settle; what matters here is that every frame gets the scripts.
FRAME_PAGE = """<!doctype html><script>
parent.postMessage({ invoke: typeof window.__BRIDGE_INVOKE__, ipc: Object.isFrozen(window.ipc),
                     label: window.__BRIDGE_METADATA__.__currentWindow.label }, '*');
</script>"""

OTHER_ORIGIN_PAGE = "<!doctype html><html><body><script>" + REPORT_JS + """
addEventListener('load', async () => {
  const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e }));
  const greet = await settle(window.__BRIDGE_INVOKE__('greet', { name: 'x' }));
  const module = await settle(window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: 'App', message: { cmd: 'getAppName' } }));
  const plugin = await settle(window.__BRIDGE_INVOKE__('plugin:x|y', {}));
  const left = Object.getOwnPropertyNames(window).filter((k) => /^_\\d+$/.test(k)).length;
  report({ href: location.href, greet, module, plugin, left });
});
</script></body></html>"""


def greeting(name):
    return f"Hello, {name}! You've been greeted from C++!"


class BridgeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession().__enter__()
        cls.addClassCleanup(cls.session.__exit__, None, None, None)
        cls.other = PageServer({"/other": OTHER_ORIGIN_PAGE}).__enter__()
        cls.addClassCleanup(cls.other.__exit__, None, None, None)
        main = MAIN_PAGE.replace("<body>", f'<body data-next="{cls.other.url}other">')
        cls.server = PageServer({"/": main, "/frame": FRAME_PAGE}).__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)
        cls.client = start_client(cls.session, cls.server.url)
        cls.addClassCleanup(lambda: stop(cls.client))
        cls.out = cls.server.next_report()
        cls.remote = cls.other.next_report()

    def test_ends_with_zero_when_the_session_ends(self):
        self.client.terminate()
        status, stderr = finish(self.client)
        self.assertEqual(status, 0, stderr)

    def test_greet_answers_and_errors(self):
        names = ["World", "", "世界", "q\"uote 's \\back"]
        self.assertEqual(self.out["greet"], [{"ok": greeting(n)} for n in names])
        invalid = "invalid args `name` for command `greet`: "
        self.assertEqual(self.out["errors"], [
            {"err": invalid + "command greet missing required key name"},
            {"err": invalid + "invalid type: integer `42`, expected a borrowed string"},
            {"err": invalid + "invalid type: null, expected a borrowed string"},
            {"err": "command hello not found"},
            {"err": "command Greet not found"},
        ])
        self.assertEqual(self.out["together"], [{"ok": greeting(n)} for n in "abc"])
        self.assertEqual(self.out["repeatedIds"], [{"ok": greeting(n)} for n in "de"])
        self.assertEqual(self.out["objectForm"], {"ok": greeting("object form")})
        self.assertEqual(self.out["invalidArgument"], "Invalid argument type.")

    def test_replies_leave_no_callback_behind(self):
        self.assertEqual(self.out["leftBehind"], [])
        self.assertEqual(self.out["noticeCallbacks"], 2, "the page-load notice is never answered")

    def test_globals_have_their_kinds(self):
        kinds = self.out["kinds"]
        read_only = {"writable": False, "configurable": False}
        for name in ("ipc", "__BRIDGE_POST_MESSAGE__", "__BRIDGE_METADATA__", "__BRIDGE_PATTERN__", "__BRIDGE_IPC__",
                     "__BRIDGE__"):
            self.assertLessEqual(read_only.items(), kinds[name].items(), name)
        for name in ("ipc", "__BRIDGE_PATTERN__", "__BRIDGE_IPC__"):
            self.assertTrue(kinds[name]["frozen"], name)
        self.assertFalse(kinds["__BRIDGE__"]["frozen"])
        self.assertEqual(kinds["__BRIDGE_INVOKE__"]["writable"], True)
        self.assertEqual(kinds["__BRIDGE_INVOKE__"]["configurable"], True)
        self.assertEqual(self.out["bridgeMembers"], [["convertFileSrc", "function"], ["transformCallback", "function"]])
        self.assertEqual(self.out["metadata"], {"__windows": [{"label": "main"}], "__currentWindow": {"label": "main"}})
        self.assertEqual(self.out["convertFileSrc"], "asset://localhost/my%20file.png")
        self.assertEqual(self.out["reassignIpc"], "object")

    def test_browser_functions_are_routed_to_modules(self):
        self.assertNotIn("alert", self.out)  # alert returns nothing
        not_enabled = {"err": "The `Dialog` module is not enabled. You must enable one of its APIs in the allowlist."}
        self.assertEqual(self.out["confirm"], not_enabled)
        self.assertEqual(self.out["confirmReplacement"], not_enabled)
        self.assertEqual(self.out["readonlyPermission"], "Readonly property")

    def test_unreadable_messages_and_lost_callbacks_reach_the_console(self):
        self.assertEqual(self.out["console"], [
            ["error", "JSON error: invalid type: sequence, expected a map at line 1 column 6"],
            ["warn", "[BRIDGE] Couldn't find callback id 12345 in window. This happens when the app is reloaded while "
                     "the native side is running an asynchronous operation."],
        ])
        self.assertEqual(self.out["afterOddMessages"], {"ok": greeting("still here")})

    def test_drag_regions_and_notifications_call_their_modules(self):
        manage = lambda kind: ["bridge", {"__bridgeModule": "Window",
                                          "message": {"cmd": "manage", "data": {"cmd": {"type": kind}}}}]
        notification = ["bridge", {"__bridgeModule": "Notification",
                                   "message": {"cmd": "notification", "options": {"body": "there", "title": "Hi"}}}]
        self.assertEqual(self.out["linkCalls"][1:], [manage("startDragging"), manage("__toggleMaximize"), notification])
        self.assertTrue(self.out["pressCancelled"])
        self.assertEqual(self.out["laterListenerSaw"], 2, "only the single press is kept from later listeners")

    def test_scripts_run_in_frames_too(self):
        self.assertEqual(self.out["frame"], {"invoke": "function", "ipc": True, "label": "main"})

    def test_blank_links_go_to_the_shell_module_and_do_not_navigate(self):
        self.assertEqual(self.out["linkCalls"][0], [
            "bridge", {"__bridgeModule": "Shell", "message": {"cmd": "open", "path": "https://example.com/page?x=1"}}])
        self.assertEqual(self.out["stillAt"], self.server.url)
        self.assertEqual(len(self.session.windows_of(self.client.pid)), 1)

    def test_another_origin_gets_the_scope_refusal_for_every_call(self):
        address = self.other.url + "other"
        refusal = (f"Scope not defined for window `main` and URL `{address}`. See "
                   "https://docs.tolvane.com/desktop/page-api#remote-pages and "
                   "https://docs.tolvane.com/desktop/security#scopes")
        self.assertEqual(self.remote["href"], address)
        for call in ("greet", "module", "plugin"):
            self.assertEqual(self.remote[call], {"err": refusal}, call)
        # Every call was answered, but its page-load notice got no reply: its two callbacks are still there.
        self.assertEqual(self.remote["left"], 2)


if __name__ == "__main__":
    unittest.main()
