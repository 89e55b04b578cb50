"""Events between the window and its page: listening, emitting, close
prevention, and what the window system reports."""

import json
import time
import unittest

from e2e_support import PageServer, REPORT_JS, XSession, finish, start_client, stop

PAGE = "<!doctype html><html><body><script>" + REPORT_JS + r"""
const call = (message) => window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: 'Event', message })
  .then((v) => ({ ok: v }), (e) => ({ err: e }));
const listen = (event, windowLabel, handler) =>
  call({ cmd: 'listen', event, windowLabel, handler: window.__BRIDGE__.transformCallback(handler) });

addEventListener('load', async () => {
  const out = {};
  const order = [];
  const first = await listen('greeting', null, (e) => order.push(['first', e.id, e.windowLabel, e.payload]));
  const second = await listen('greeting', null, (e) => order.push(['second', e.id, e.windowLabel, e.payload]));
  await listen('greeting', 'elsewhere', () => order.push(['other window']));
  out.emit = await call({ cmd: 'emit', event: 'greeting', payload: { n: 1 } });
  out.emitNowhere = await call({ cmd: 'emit', event: 'greeting', windowLabel: 'nobody', payload: 2 });
  out.unlistenUnknown = await call({ cmd: 'unlisten', event: 'greeting', eventId: 7 });
  await new Promise((r) => setTimeout(r, 100));
  out.order = order;
  out.ids = [first.ok, second.ok];

  // Over 10 KB, so it reaches the page through JSON.parse('…').
  const big = { title: "it's \"big\"", rows: [] };
  for (let i = 0; i < 450; i++) {
    big.rows.push({ i, text: `row ${i}: it's "q" \\ \\' \u2028 \u2029 \0 智能 😀 <\/script>\n\t`, more: [i, null, true, 1.5] });
  }
  let bigArrived;
  const bigReceived = new Promise((resolve) => { bigArrived = resolve; });
  await listen('big', null, (e) => bigArrived(e.payload));
  out.bigEmit = await call({ cmd: 'emit', event: 'big', payload: big });
  out.big = { sent: big, received: await bigReceived };
  out.errors = [
    await call({ cmd: 'listen', event: 'has space', handler: 1 }),
    await call({ cmd: 'listen', event: 'ok', windowLabel: 'a.b', handler: 1 }),
    await call({ cmd: 'unlisten', event: 'ok', eventId: -1 }),
    await call({ cmd: 'unlisten', event: 'ok', eventId: 4294967296 }),
    await call({ cmd: 'listen', handler: 1 }),
    await call({ cmd: 'shout', event: 'x' }),
    await call({ cmd: 'listen', event: '中文/名:字_-', handler: 1 }).then((r) => typeof r.ok),
  ];

  const seen = (event) => listen(event, null, (e) => report({ event: e.event, payload: e.payload, label: e.windowLabel }));
  for (const event of ['bridge://resize', 'bridge://move', 'bridge://focus', 'bridge://blur']) await seen(event);
  const keeper = await listen('bridge://close-requested', 'main', async () => {
    report({ event: 'bridge://close-requested' });
    await call({ cmd: 'unlisten', event: 'bridge://close-requested', eventId: keeper.ok });
    report({ event: 'unlistened' });
  });
  const from = document.getElementById('from');
  const to = document.getElementById('to');
  document.addEventListener('copy', () => setTimeout(() => to.focus(), 0));
  to.addEventListener('input', () => report({ event: 'pasted', payload: to.value }));
  from.focus();
  from.select();
  report(out);
});
</script><input id="from" value="copy me"><input id="to"></body></html>"""


class EventsTest(unittest.TestCase):
    def setUp(self):
        self.session = XSession().__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.server = PageServer({"/": PAGE}).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.client = start_client(self.session, self.server.url)
        self.addCleanup(lambda: stop(self.client))
        self.window = self.session.wait_for_window(self.client.pid)

    def next_result(self):
        """The page's summary, skipping window events that arrive meanwhile."""
        while True:
            report = self.server.next_report()
            if "event" not in report:
                return report

    def wait_for(self, event, timeout=15, **fields):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            report = self.server.next_report(max(0.1, deadline - time.monotonic()))
            if report.get("event") == event and all(report.get(k) == v for k, v in fields.items()):
                return report
        self.fail(f"no {event} {fields}")

    def test_page_events_listen_emit_and_their_refusals(self):
        out = self.next_result()
        first, second = out["ids"]
        self.assertTrue(0 <= first <= 4294967295 and 0 <= second <= 4294967295)
        self.assertEqual(out["order"], [["second", second, "main", {"n": 1}], ["first", first, "main", {"n": 1}]])
        self.assertEqual(out["emit"], {"ok": None})
        self.assertEqual(out["emitNowhere"], {"ok": None})
        self.assertEqual(out["unlistenUnknown"], {"ok": None})
        name_rule = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."
        label_rule = "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`."
        self.assertEqual(out["errors"], [
            {"err": name_rule}, {"err": label_rule},
            {"err": "invalid value: integer `-1`, expected u32"},
            {"err": "invalid value: integer `4294967296`, expected u32"},
            {"err": "missing field `event`"},
            {"err": "unknown variant `shout`, expected one of `listen`, `unlisten`, `emit`"},
            "number",
        ])

    def test_a_large_payload_arrives_whole(self):
        out = self.next_result()
        self.assertEqual(out["bigEmit"], {"ok": None})
        sent, received = out["big"]["sent"], out["big"]["received"]
        self.assertGreater(len(json.dumps(sent, ensure_ascii=False).encode()), 40_000)
        self.assertIn("\u2028 \u2029 \0 智能 😀", sent["rows"][0]["text"])
        self.assertEqual(received, sent)

    def test_window_system_happenings_reach_the_page(self):
        self.next_result()
        menu_bar = self.session.inner_size(self.window)[1] - 800
        self.session.run("wmctrl", "-i", "-r", self.window, "-e", "0,-1,-1,1000,700")
        self.wait_for("bridge://resize", payload={"width": 1000, "height": 700 - menu_bar}, label="main")
        self.session.run("wmctrl", "-i", "-r", self.window, "-e", "0,40,60,-1,-1")
        self.wait_for("bridge://move")
        self.session.run("wmctrl", "-i", "-r", self.window, "-b", "add,hidden")
        self.wait_for("bridge://blur", payload=None)
        self.session.run("wmctrl", "-i", "-a", self.window)
        self.wait_for("bridge://focus", payload=None)

    def test_menu_shortcuts_work_while_the_page_has_the_focus(self):
        self.next_result()
        self.session.run("wmctrl", "-i", "-a", self.window)
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+c")
        time.sleep(0.3)
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+v")
        self.wait_for("pasted", payload="copy me")
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+w")
        self.wait_for("bridge://close-requested")
        self.wait_for("unlistened")
        self.assertIsNone(self.client.poll(), "Close Window asks first; the page kept the window")
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+q")
        status, stderr = finish(self.client)
        self.assertEqual(status, 0, stderr)

    def test_quit_ends_at_once_without_a_close_request(self):
        self.next_result()
        self.session.run("wmctrl", "-i", "-a", self.window)
        self.session.run("xdotool", "key", "--clearmodifiers", "ctrl+q")
        status, stderr = finish(self.client)
        self.assertEqual(status, 0, stderr)
        self.assertTrue(all(r.get("event") != "bridge://close-requested" for r in self.drain()))

    def drain(self):
        reports = []
        while not self.server.reports.empty():
            reports.append(self.server.reports.get())
        return reports

    def test_own_close_listener_keeps_the_window_until_it_unlistens(self):
        self.next_result()
        self.session.close(self.window)
        self.wait_for("bridge://close-requested")
        self.wait_for("unlistened")
        time.sleep(0.5)
        self.assertIsNone(self.client.poll(), "the page's own listener must keep the window open")
        self.session.close(self.window)
        status, stderr = finish(self.client)
        self.assertEqual(status, 0, stderr)


if __name__ == "__main__":
    unittest.main()
