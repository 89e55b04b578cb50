#pragma once
// Files dragged onto a web view, reported as FileDrop window events in place
// of the web view's own drag handling.

#include <functional>

#include "shell/run_event.h"

typedef struct _GtkWidget GtkWidget;

namespace tolvane::shell::gtk {

// From now on every drag over `view` goes to `report` (main thread), never to
// the page: each phase once the drag's file names have arrived, in the order
// the phases happened. Lasts as long as the view, or until stopped.
void intercept_file_drops(GtkWidget* view, std::function<void(FileDrop)> report);
void stop_file_drops(GtkWidget* view);

}  // namespace tolvane::shell::gtk
