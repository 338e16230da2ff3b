#pragma once
// Running a closure on a GLib main context (the GTK main loop's, or a thread's own).
#include <glib.h>

#include <functional>

namespace shell::gtk {

// Runs `task` on `context` (null: the default one, the GTK main loop's); safe from any thread.
inline void invoke_on(GMainContext* context, std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      context, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace shell::gtk
