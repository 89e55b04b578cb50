#include "shell/gtk/freed_memory.h"

#include <glib.h>
#include <malloc.h>

#include <cstddef>

namespace tolvane::shell::gtk {
namespace {

// Fewer scripts than this free too little to be worth a release.
constexpr std::size_t kBurst = 1000;
std::size_t in_flight = 0;
std::size_t since_release = 0;

gboolean release_free_pages(gpointer) {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return G_SOURCE_REMOVE;
}

}  // namespace

void script_sent() {
  ++in_flight;
  ++since_release;
}

void script_done() {
  if (--in_flight != 0 || since_release < kBurst) return;
  // The page has run every script of the burst: their memory is all free now.
  since_release = 0;
  g_idle_add_full(G_PRIORITY_LOW, release_free_pages, nullptr, nullptr);
}

}  // namespace tolvane::shell::gtk
