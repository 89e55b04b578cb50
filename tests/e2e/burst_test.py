"""A burst of calls from the page at once: every one answered exactly once
with the right value, and the client's memory back near where it was."""

import json
import statistics
import time
import unittest

from e2e_support import PageServer, REPORT_JS, XSession, finish, start_client, stop

CALLS = 100_000
WARM_UP = 400
POLICY = " not in the allowlist (https://docs.tolvane.com/desktop/page-api#policy)"
REFUSED = "'window > setTitle'" + POLICY
UNKNOWN = "The `Nope` module is not enabled. You must enable one of its APIs in the allowlist."

PAGE = "<!doctype html><html><body><script>" + REPORT_JS + r"""
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const call = (module, message) => window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message });
const callbacks = () => Object.getOwnPropertyNames(window).filter((k) => /^_\d+$/.test(k)).length;
// Each kind: how a call starts, and the one settlement it must get.
const KINDS = {
  greet: [(i) => window.__BRIDGE_INVOKE__('greet', { name: 'n' + i }),
          (i) => ({ ok: `Hello, n${i}! You've been greeted from C++!` })],
  module: [() => call('App', { cmd: 'getAppName' }), () => ({ ok: 'Tolvane' })],
  refused: [() => call('Window', { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 'burst' } } }),
            () => ({ err: __REFUSED__ })],
  unknown: [() => call('Nope', { cmd: 'x' }), () => ({ err: __UNKNOWN__ })],
};
const NAMES = Object.keys(KINDS);

// `count` calls issued in one go, the kinds in turn; settled, tallied and checked.
async function burst(count) {
  const tally = {};
  for (const kind of NAMES) tally[kind] = { ok: 0, err: 0, wrong: 0, example: null };
  let settled = 0;
  for (let i = 0; i < count; i++) {
    const kind = NAMES[i % NAMES.length];
    const [start, expected] = KINDS[kind];
    const settle = (got) => {
      settled++;
      const t = tally[kind];
      if ('ok' in got) t.ok++; else t.err++;
      if (JSON.stringify(got) !== JSON.stringify(expected(i))) {
        t.wrong++;
        t.example = t.example || [i, got];
      }
    };
    start(i).then((ok) => settle({ ok }), (err) => settle({ err }));
  }
  // A call never answered shows in the tally rather than as a hang.
  for (let seen = 0, quiet = 0; settled < count && quiet < 30000;) {
    await sleep(100);
    quiet = settled === seen ? quiet + 100 : 0;
    seen = settled;
  }
  return tally;
}

addEventListener('load', async () => {
  await sleep(300);  // the script's own permission question settles first
  await burst(__WARM_UP__);  // the module workers start on first use
  const before = callbacks();
  report({ ready: true });
  while ((await fetch('/go')).status !== 200) await sleep(100);

  // A reply to a call already answered finds no callback and warns.
  let warnings = 0;
  const warn = console.warn;
  console.warn = () => warnings++;
  const tally = await burst(__CALLS__);
  await sleep(500);
  console.warn = warn;
  report({ tally, warnings, leftBehind: callbacks() - before });

  // Then the page goes on being used, lightly.
  while ((await fetch('/more')).status !== 200) await sleep(100);
  for (;;) {
    await burst(100);
    await sleep(1000);
  }
});
</script></body></html>"""


def sanitized(pid):
    """Whether the process runs under AddressSanitizer, whose allocator keeps
    freed memory in quarantine by design."""
    with open(f"/proc/{pid}/maps") as maps:
        return "libasan" in maps.read()


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS for process {pid}")


class BurstTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.session = XSession().__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        page = (PAGE.replace("__CALLS__", str(CALLS)).replace("__WARM_UP__", str(WARM_UP))
                .replace("__REFUSED__", json.dumps(REFUSED)).replace("__UNKNOWN__", json.dumps(UNKNOWN)))
        self.server = PageServer({"/": page}).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.client = start_client(self.session, self.server.url)
        self.addCleanup(lambda: stop(self.client))

    def settled_memory(self, seconds=2.0):
        """The client's resident size, the median over a short quiet spell."""
        samples = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            samples.append(resident_kib(self.client.pid))
            time.sleep(0.2)
        return statistics.median(samples)

    def test_every_call_of_a_burst_is_answered_once_and_memory_comes_back(self):
        self.assertEqual(self.server.next_report(60), {"ready": True})
        before = self.settled_memory()
        self.server.pages["/go"] = "go"
        out = self.server.next_report(600)

        quarter = CALLS // 4
        expected = {kind: {"ok": quarter * ok, "err": quarter * (1 - ok), "wrong": 0, "example": None}
                    for kind, ok in (("greet", 1), ("module", 1), ("refused", 0), ("unknown", 0))}
        self.assertEqual(out["tally"], expected)
        self.assertEqual(out["warnings"], 0, "a call was answered twice")
        self.assertEqual(out["leftBehind"], 0)

        with self.subTest("memory back"):
            if sanitized(self.client.pid):
                self.skipTest("the sanitizer's allocator keeps freed memory")
            # GLib before 2.76 keeps the small blocks freed after a burst (a few
            # for every message and script) in caches that it empties only
            # when later use finds them older than 15 s; so the page goes on
            # being used, and memory is given a while to come back.
            self.server.pages["/more"] = "more"
            deadline = time.monotonic() + 45
            after = self.settled_memory()
            while after > before * 1.1 and time.monotonic() < deadline:
                after = self.settled_memory()
            self.assertLessEqual(after, before * 1.1, f"resident {before} KiB before the burst, {after} KiB after")

        self.client.terminate()
        status, stderr = finish(self.client)
        self.assertEqual(status, 0, stderr)


if __name__ == "__main__":
    unittest.main()
