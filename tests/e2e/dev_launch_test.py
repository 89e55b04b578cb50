"""How the two executables start, or refuse to."""

import os
import subprocess
import unittest

from e2e_support import BIN_DIR, XSession, finish, start_client, stop


def run(executable, *args, env=None):
    return subprocess.run([str(BIN_DIR / executable), *args], capture_output=True, text=True, timeout=60,
                          env=env)


class LaunchTest(unittest.TestCase):
    def test_dev_build_refuses_a_missing_or_unusable_url_with_usage_and_status_2(self):
        cases = {
            "missing": [],
            "unparsable": ["http://a b/"],
            "relative": ["index.html"],
            "not a web address": ["file:///tmp/index.html"],
            "two urls": ["http://127.0.0.1:1/", "http://127.0.0.1:2/"],
        }
        for name, args in cases.items():
            with self.subTest(name):
                result = run("tolvane-dev", *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("usage: tolvane-dev URL", result.stderr)
                self.assertEqual(result.stdout, "")

    def test_without_a_display_start_up_fails_with_101_and_the_message(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for executable, args in (("tolvane", []), ("tolvane-dev", ["http://127.0.0.1:1/"])):
            with self.subTest(executable):
                result = run(executable, *args, env=env)
                self.assertEqual(result.returncode, 101)
                self.assertTrue(result.stderr.startswith("error while running bridge application: "), result.stderr)

    def test_product_takes_no_option_and_opens_its_window(self):
        with XSession() as session:
            client = start_client(session, "--help", "--inspect", "http://127.0.0.1:1/", executable="tolvane")
            try:
                window = session.wait_for_window(client.pid)
                self.assertEqual(session.prop(window, "_NET_WM_NAME"), '"Tolvane智能助手"')
                session.close(window)
                status, stderr = finish(client)
                self.assertEqual(status, 0, stderr)
            finally:
                stop(client)


if __name__ == "__main__":
    unittest.main()
