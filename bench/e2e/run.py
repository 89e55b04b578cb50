#!/usr/bin/python3
"""End-to-end benchmark: the bridge in a real WebKitGTK window against a floor
measured in the same run, a bare window whose page posts to one script-message
handler answered by one evaluate_javascript call each.

Both programs load the same page from a server on loopback. The page times
every call figure itself (performance.now()) and reports to the server; the
driver times start-up (process start to the page's load event, on the wall
clock both share) and reads idle memory (PSS of the process and every process
it started, a few seconds after load).

usage: /usr/bin/python3 bench/e2e/run.py [--build-dir build/default] [options]
"""

import argparse
import os
import pathlib
import queue
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from e2e_support import PageServer, XSession  # noqa: E402

PAGE = (pathlib.Path(__file__).with_name("bench_page.html")).read_text()

# figure, what it is, target (largest ratio to the floor that meets it)
CALL_FIGURES = [
    ("greet_sequential", "greet, {calls} sequential awaited calls", 1.15),
    ("greet_burst", "greet, {calls} started together", 1.15),
    ("module_sequential", "App getAppName, {calls} sequential", 1.25),
    ("module_burst", "App getAppName, {calls} started together", 1.25),
    ("answer_10mb", "10 MiB array answer", 1.2),
    ("event_10mb", "10 MiB event payload to a listener", None),
]
LAUNCH_FIGURES = [
    ("startup", "process start to page load event", 1.1, "ms"),
    ("idle_pss", "idle memory, PSS of the process tree", 1.1, "MiB"),
]


def tree_of(pid):
    """`pid` and every process descended from it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                ppid = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    tree, stack = [], [pid]
    while stack:
        current = stack.pop()
        tree.append(current)
        stack.extend(children.get(current, []))
    return tree


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                total += next(int(line.split()[1]) for line in rollup if line.startswith("Pss:"))
        except (OSError, StopIteration):
            pass  # gone meanwhile, or a kernel thread
    return total


class Programs:
    def __init__(self, session, server, build_dir, log_dir):
        self.session = session
        self.server = server
        self.paths = {
            "floor": build_dir / "bench" / "tolvane_floor_window",
            "bridge": build_dir / "bench" / "tolvane_bench_client",
        }
        for path in self.paths.values():
            if not path.exists():
                sys.exit(f"{path} is missing: cmake --build {build_dir} --target tolvane_e2e_bench")
        self.log_dir = log_dir

    def start(self, name, query):
        log = open(self.log_dir / f"{name}.log", "a")
        process = subprocess.Popen([str(self.paths[name]), f"{self.server.url}?{query}"], env=self.session.env(),
                                   stdout=log, stderr=log)
        log.close()
        return process

    def stop(self, process):
        tree = tree_of(process.pid)
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        # The web and network processes follow their client out; wait for
        # them so that they do not run into the next launch.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(os.path.exists(f"/proc/{pid}") for pid in tree[1:]):
            time.sleep(0.05)

    def report(self, name, timeout):
        try:
            report = self.server.next_report(timeout)
        except queue.Empty:
            log = (self.log_dir / f"{name}.log").read_text()[-4000:]
            sys.exit(f"{name}: no report from the page within {timeout:.0f} s; its output:\n{log}")
        if report.get("kind") == "failed":
            sys.exit(f"{name}: the page failed: {report['error']}")
        if report.get("bridge") != (name == "bridge"):
            sys.exit(f"{name}: the page reported as the other program: {report}")
        return report


def run_calls(programs, args):
    """Each launch runs a shorter warm-up round and then `--rounds`
    rounds of every call figure, and counts the fastest round of each figure:
    the slower ones did the same work while something else (the collector,
    the JIT, another process) took its share. The two programs take turns, so
    that both see the same drift in what else the machine is doing."""
    samples = {name: {figure: [] for figure, _, _ in CALL_FIGURES} for name in ("floor", "bridge")}
    checks = {}
    query = f"mode=calls&calls={args.calls}&warmup={args.calls // 10}&rounds={args.rounds}"
    for launch in range(args.call_launches):
        for name in ("floor", "bridge"):
            process = programs.start(name, query)
            try:
                report = programs.report(name, args.timeout)
            finally:
                programs.stop(process)
            checks.setdefault(name, report["checks"])
            for figure in report["rounds"][0]:
                samples[name][figure].append(min(times[figure] for times in report["rounds"]))
        print(f"  launch {launch + 1}: floor and bridge", flush=True)
    if checks["floor"] != checks["bridge"]:
        sys.exit(f"the programs gave the page different values:\n{checks['floor']}\n{checks['bridge']}")
    return samples


def run_launches(programs, args):
    """Start-up and idle memory, the two programs in turn; a first launch of
    each, uncounted, fills the file cache."""
    samples = {name: {"startup": [], "idle_pss": []} for name in ("floor", "bridge")}
    for launch in range(args.launches + 1):
        for name in ("floor", "bridge"):
            started = time.time()
            process = programs.start(name, "mode=idle")
            try:
                loaded = programs.report(name, args.timeout)["at"]
                time.sleep(args.settle)
                tree = tree_of(process.pid)
                pss = pss_kib(tree) / 1024
            finally:
                programs.stop(process)
            if launch == 0:
                continue
            samples[name]["startup"].append(loaded - started * 1000)
            samples[name]["idle_pss"].append(pss)
        print(f"  launch {launch}{' (uncounted)' if launch == 0 else ''}: {len(tree)} processes", flush=True)
    return samples


def verdict(ratio, target):
    if target is None:
        return "(no target)"
    return f"{'met' if ratio <= target else 'MISSED'} (<= {target}x)"


def print_table(rows):
    """Medians, their ratio, and each sample, floor then bridge."""
    print()
    print(f"{'figure':<44} {'floor':>11} {'bridge':>11} {'x floor':>8}  target")
    for label, unit, floor, bridge, target in rows:
        ratio = statistics.median(bridge) / statistics.median(floor)
        print(f"{label:<44} {statistics.median(floor):>8.1f} {unit:<2} {statistics.median(bridge):>8.1f} {unit:<2} "
              f"{ratio:>8.2f}  {verdict(ratio, target)}")
    print("\nsamples (floor | bridge):")
    for label, unit, floor, bridge, _ in rows:
        print(f"  {label:<44} {' '.join(f'{x:.0f}' for x in floor)} | {' '.join(f'{x:.0f}' for x in bridge)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", type=pathlib.Path, default=ROOT / "build" / "default")
    parser.add_argument("--calls", type=int, default=20000, help="calls per call figure")
    parser.add_argument("--call-launches", type=int, default=3, help="launches of each program for the call figures")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds of the call figures in each launch; the fastest counts")
    parser.add_argument("--launches", type=int, default=5, help="measured launches for start-up and memory")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after load before memory is read")
    parser.add_argument("--timeout", type=float, default=240.0, help="seconds to wait for one page report")
    parser.add_argument("--skip-calls", action="store_true")
    parser.add_argument("--skip-launches", action="store_true")
    args = parser.parse_args()

    rows = []
    began = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="tolvane-e2e-bench-") as logs, XSession() as session, \
            PageServer({"/": PAGE}) as server:
        programs = Programs(session, server, args.build_dir.resolve(), pathlib.Path(logs))
        if not args.skip_calls:
            print(f"call figures: {args.call_launches} launches of each, {args.rounds} rounds each", flush=True)
            calls = run_calls(programs, args)
            for figure, label, target in CALL_FIGURES:
                rows.append((label.format(calls=args.calls), "ms", calls["floor"][figure], calls["bridge"][figure],
                             target))
        if not args.skip_launches:
            print(f"start-up and idle memory: {args.launches} launches of each", flush=True)
            launches = run_launches(programs, args)
            for figure, label, target, unit in LAUNCH_FIGURES:
                rows.append((label, unit, launches["floor"][figure], launches["bridge"][figure], target))
    print_table(rows)
    print(f"\nmedians; whole run {time.monotonic() - began:.0f} s")


if __name__ == "__main__":
    main()
