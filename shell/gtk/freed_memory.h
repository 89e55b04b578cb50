#pragma once
// Memory freed after a burst of page traffic goes back to the system. Each
// script handed to a web view holds memory until the page has run it; after
// tens of thousands at once, glibc keeps the freed pages that lie between
// blocks still in use, unless asked to let them go.

namespace tolvane::shell::gtk {

// Main thread only: a script was handed to a web view; the page has run it.
void script_sent();
void script_done();

}  // namespace tolvane::shell::gtk
