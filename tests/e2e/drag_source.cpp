// A window to drag from, for the end-to-end tests. It offers the given file
// URIs as text/uri-list (one per line, CRLF-ended, bytes as given), or a
// plain text, and prints what became of each drag.
//
//   drag_source uris <uri>...
//   drag_source text <text>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Holds the payload, built once in main and read by every drag-data-get callback.
struct Offer {
  bool uris = false;
  std::string data;
};

// A URI list is set as raw 8-bit bytes under text/uri-list. Plain text goes through GTK's text
// setter, which serves the text targets. Both take an explicit length.
void data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
  const auto* offer = static_cast<const Offer*>(data);
  if (offer->uris) {
    gtk_selection_data_set(selection, gdk_atom_intern_static_string("text/uri-list"), 8,
                           reinterpret_cast<const guchar*>(offer->data.data()), int(offer->data.size()));
  } else {
    gtk_selection_data_set_text(selection, offer->data.c_str(), int(offer->data.size()));
  }
}

// Each line is flushed at once, so a process reading the pipe sees every drag event as it happens.
void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // At least one value must follow the mode, and the mode must be exactly "uris" or "text".
  if (argc < 3 || (std::strcmp(argv[1], "uris") != 0 && std::strcmp(argv[1], "text") != 0)) {
    std::fprintf(stderr, "usage: drag_source uris <uri>... | drag_source text <text>\n");
    return 2;
  }
  // With null arguments, GTK takes no options from the command line.
  gtk_init(nullptr, nullptr);
  Offer offer;
  offer.uris = std::strcmp(argv[1], "uris") == 0;
  // "uris a b" yields "a\r\nb\r\n". "text a b" joins the values with no separator, giving "ab".
  for (int i = 2; i < argc; ++i) offer.data += offer.uris ? std::string(argv[i]) + "\r\n" : std::string(argv[i]);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  // The event box gives the label a widget that receives the button presses a drag starts from.
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);

  if (offer.uris) {
    GtkTargetEntry uri_list{const_cast<char*>("text/uri-list"), 0, 0};
    // The single target entry has flags and info set to 0, and only left-button copy drags are
    // offered.
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  } else {
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_text_targets(box);
  }
  // offer lives on main's stack until gtk_main returns, so the pointer stays valid for every
  // signal.
  g_signal_connect(box, "drag-data-get", G_CALLBACK(data_get), &offer);
  g_signal_connect(box, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("begin"); }),
                   nullptr);
  g_signal_connect(box, "drag-failed", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
                     say("failed");
                     // Returning FALSE leaves the failure to GTK's default handling.
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("end"); }), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  // Printed once the window is shown and before the loop starts.
  say("shown");
  gtk_main();
  return 0;
}
