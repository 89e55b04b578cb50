/*
 * Tests how dropped files reach a page: `dropped_paths` turns a text/uri-list into local paths,
 * and the window event forwarder turns each file-drop phase into its own bridge event. Deliveries
 * go only to listeners unlabelled or labelled for this window.
 */
#include <gtest/gtest.h>

#include "bridge/event_channel.h"
#include "bridge/event_scripts.h"
#include "bridge/reply.h"
#include "bridge_fixture.h"
#include "shell/dropped_paths.h"
#include "webview/window_event_forwarder.h"

namespace tolvane {
namespace {

using shell::FileDrop;
using Paths = std::vector<std::string>;

TEST(DroppedPaths, FileUrisBecomePathsInOrderAndAnythingElseGivesNone) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string uri_list;
    Paths paths;
  };
  // Percent escapes are decoded, so %20 becomes a space. An invalid UTF-8 byte becomes the
  // replacement character rather than losing the path. A host other than localhost, or an encoded
  // NUL, yields no path. The scheme is matched without regard to case.
  const Case cases[] = {
      {"two files, CRLF", "file:///tmp/one.txt\r\nfile:///home/u/two%20words.pdf\r\n",
       {"/tmp/one.txt", "/home/u/two words.pdf"}},
      {"order kept", "file:///z\nfile:///a\nfile:///m", {"/z", "/a", "/m"}},
      {"comments, blanks and spaces", "# from a file manager\r\n\r\n  file:///tmp/a  \r\n#file:///tmp/b\r\n",
       {"/tmp/a"}},
      {"invalid UTF-8 replaced, not dropped", "file:///tmp/a%FFb\r\nfile:///tmp/%C3%A9t%C3%A9\r\n",
       {"/tmp/a" + fffd + "b", "/tmp/\xC3\xA9t\xC3\xA9"}},
      {"localhost and no authority", "file://localhost/etc/hosts\nFILE:/etc/passwd", {"/etc/hosts", "/etc/passwd"}},
      {"a web link", "https://example.com/page.html\r\n", {}},
      {"links beside files are left out", "http://a.example/\r\nfile:///tmp/x\r\n", {"/tmp/x"}},
      {"plain text", "just some words", {}},
      {"another machine's file", "file://fileserver/share/doc.txt", {}},
      {"a NUL cannot be in a file name", "file:///tmp/a%00b", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::dropped_paths(c.uri_list), c.paths) << c.name;
}

std::string delivery(const char* event, std::string_view payload) {
  return bridge::delivery_script(bridge::json_string(event), "\"main\"", payload);
}

TEST(WindowEventForwarder, FileDropPhasesBecomeTheirEventsForListenersOfThisWindow) {
  testing::PageFixture f;
  f.shell->commit_page(f.window);
  auto events = std::make_shared<bridge::EventChannel>([&] { return std::vector{f.page}; });
  auto forwarder = std::make_shared<webview::WindowEventForwarder>(*f.shell, f.page, events);
  f.shell->on_window_event(f.window, [forwarder](const shell::WindowEvent& e) { (*forwarder)(e); });
  // Scripts already evaluated when the page committed are skipped by counting from here.
  const std::size_t before = f.scripts().size();

  // Another window's label only: nothing is heard.
  f.page->listeners().add({"other", "bridge://file-drop"}, 1);
  f.shell->raise(f.window, FileDrop{FileDrop::Phase::dropped, {"/tmp/a"}});
  EXPECT_EQ(f.scripts().size(), before);

  f.page->listeners().add({"main", "bridge://file-drop-hover"}, 2);
  f.page->listeners().add({std::nullopt, "bridge://file-drop"}, 3);
  f.page->listeners().add({"main", "bridge://file-drop-cancelled"}, 4);
  // The second path ends in the UTF-8 replacement character, checking that non-ASCII path bytes
  // pass through unchanged.
  const Paths paths{"/tmp/a \"quoted\".txt", "/tmp/\xEF\xBF\xBD"};
  f.shell->raise(f.window, FileDrop{FileDrop::Phase::hovered, paths});
  f.shell->raise(f.window, FileDrop{FileDrop::Phase::dropped, paths});
  f.shell->raise(f.window, FileDrop{FileDrop::Phase::hovered, {}});
  f.shell->raise(f.window, FileDrop{FileDrop::Phase::cancelled, {}});
  const Paths delivered(f.scripts().begin() + std::ptrdiff_t(before), f.scripts().end());
  // `substr(5)` drops "/tmp/" and leaves the raw replacement bytes, so the expected JSON escapes
  // quotes but not non-ASCII text.
  const std::string json_paths = R"(["/tmp/a \"quoted\".txt","/tmp/)" + paths[1].substr(5) + R"("])";
  // A hover with no paths still delivers an empty array, while a cancel carries null.
  EXPECT_EQ(delivered, (Paths{
                           delivery("bridge://file-drop-hover", json_paths),
                           delivery("bridge://file-drop", json_paths),
                           delivery("bridge://file-drop-hover", "[]"),
                           delivery("bridge://file-drop-cancelled", "null"),
                       }));
}

}  // namespace
}  // namespace tolvane
