#pragma once
// WebKit's own context menu: inside editable fields only, and there only its editing items
// (cut, copy, paste and their kin). Anywhere else the page's own menus rule.
#include <webkit2/webkit2.h>

namespace shell::gtk {

// Takes every item that is not about editing out of `menu` (links, images, media and
// navigation: one opened from here would leave the app's pages or start a download), and
// the separators that would then lead, trail or double. Answers whether any item is left.
bool keep_editing_items(WebKitContextMenu* menu);

// A view's "context-menu" handler: answers true (no menu of WebKit's) outside an editable
// field, or when nothing of the menu is left.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                         gpointer data);

}  // namespace shell::gtk
