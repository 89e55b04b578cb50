#include "shell/gtk/gtk_file_drop.h"

#include <gtk/gtk.h>

#include <deque>
#include <string_view>

#include "shell/dropped_paths.h"

namespace tolvane::shell::gtk {
namespace {

constexpr char kKey[] = "tolvane-file-drop";

class FileDropTarget {
 public:
  FileDropTarget(GtkWidget* view, std::function<void(FileDrop)> report) : view_(view), report_(std::move(report)) {
    // Connected handlers run before the web view's class handlers, which
    // they stop.
    g_signal_connect(view, "drag-motion", G_CALLBACK(motion), this);
    g_signal_connect(view, "drag-leave", G_CALLBACK(leave), this);
    g_signal_connect(view, "drag-drop", G_CALLBACK(drop), this);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(data_received), this);
  }
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  ~FileDropTarget() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (leave_idle_ != 0) g_source_remove(leave_idle_);
    for (Pending& entry : pending_)
      if (entry.awaiting != nullptr) g_object_unref(entry.awaiting);
  }

 private:
  // A phase waiting, in order, for the drag's data to arrive.
  struct Pending {
    FileDrop drop;
    GdkDragContext* awaiting = nullptr;  // referenced until its data arrives
  };

  static GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

  // GTK has no enter signal: the first motion after a leave is one.
  static gboolean motion(GtkWidget*, GdkDragContext* context, int, int, guint time, gpointer data) {
    auto* self = static_cast<FileDropTarget*>(data);
    if (!self->inside_) {
      self->inside_ = true;
      if (self->take_deferred_leave()) self->cancelled();  // left earlier, without a drop
      self->collect(FileDrop::Phase::hovered, context, time);
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  }

  // GTK sends a leave right before every drop, so a leave only counts as a
  // cancel once the events already queued show no drop after it.
  static void leave(GtkWidget* view, GdkDragContext*, guint, gpointer data) {
    g_signal_stop_emission_by_name(view, "drag-leave");
    auto* self = static_cast<FileDropTarget*>(data);
    self->inside_ = false;
    if (self->leave_idle_ != 0) return;
    self->leave_idle_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<FileDropTarget*>(data);
          self->leave_idle_ = 0;
          self->cancelled();
          return G_SOURCE_REMOVE;
        },
        self);
  }

  static gboolean drop(GtkWidget*, GdkDragContext* context, int, int, guint time, gpointer data) {
    auto* self = static_cast<FileDropTarget*>(data);
    self->inside_ = false;
    self->take_deferred_leave();
    self->collect(FileDrop::Phase::dropped, context, time);
    return TRUE;
  }

  static void data_received(GtkWidget* view, GdkDragContext* context, int, int, GtkSelectionData* selection, guint,
                            guint time, gpointer data) {
    g_signal_stop_emission_by_name(view, "drag-data-received");
    auto* self = static_cast<FileDropTarget*>(data);
    for (Pending& entry : self->pending_) {
      if (entry.awaiting != context) continue;
      const guchar* bytes = gtk_selection_data_get_data(selection);
      const int length = gtk_selection_data_get_length(selection);
      if (bytes != nullptr && length > 0)
        entry.drop.paths = dropped_paths(std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(length)));
      if (entry.drop.phase == FileDrop::Phase::dropped) gtk_drag_finish(context, TRUE, FALSE, time);
      g_object_unref(entry.awaiting);
      entry.awaiting = nullptr;
      self->flush();
      return;
    }
  }

  // Queues `phase`, asking for the file names when the drag offers any; a
  // drag of anything else has none.
  void collect(FileDrop::Phase phase, GdkDragContext* context, guint time) {
    const bool offers_files = g_list_find(gdk_drag_context_list_targets(context), uri_list()) != nullptr;
    if (offers_files) {
      // Queued first: a drag from this very process answers at once.
      pending_.push_back({FileDrop{phase, {}}, GDK_DRAG_CONTEXT(g_object_ref(context))});
      gtk_drag_get_data(view_, context, uri_list(), time);
      return;
    }
    pending_.push_back({FileDrop{phase, {}}});
    if (phase == FileDrop::Phase::dropped) gtk_drag_finish(context, TRUE, FALSE, time);
    flush();
  }

  void cancelled() {
    pending_.push_back({FileDrop{FileDrop::Phase::cancelled, {}}});
    flush();
  }

  bool take_deferred_leave() {
    if (leave_idle_ == 0) return false;
    g_source_remove(leave_idle_);
    leave_idle_ = 0;
    return true;
  }

  void flush() {
    while (!pending_.empty() && pending_.front().awaiting == nullptr) {
      FileDrop drop = std::move(pending_.front().drop);
      pending_.pop_front();
      report_(std::move(drop));
    }
  }

  GtkWidget* view_;
  std::function<void(FileDrop)> report_;
  std::deque<Pending> pending_;
  bool inside_ = false;
  guint leave_idle_ = 0;
};

}  // namespace

void intercept_file_drops(GtkWidget* view, std::function<void(FileDrop)> report) {
  g_object_set_data_full(G_OBJECT(view), kKey, new FileDropTarget(view, std::move(report)),
                         [](gpointer target) { delete static_cast<FileDropTarget*>(target); });
}

void stop_file_drops(GtkWidget* view) { g_object_set_data(G_OBJECT(view), kKey, nullptr); }

}  // namespace tolvane::shell::gtk
