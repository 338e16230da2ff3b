/*
 * Reduces WebKit's context menu to its editing items in one pass, then trims a separator left at
 * the end. The signal handler rules out places that are not editable before it runs the filter.
 */
#include "context-menu.hpp"

namespace shell::gtk {
namespace {

// This is an allow list: an action not named here, custom items included, falls to the default and
// is removed.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool keep_editing_items(WebKitContextMenu* menu) {
  // A copy: removing an item changes the menu's own list.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  // True right after a kept editing item, the one place where a separator may stay. With Cut,
  // separator, link, separator, Paste, the first separator stays and clears the flag, the link
  // goes without touching it, and the second separator goes.
  bool after_item = false;
  for (GList* at = items; at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    bool separator = webkit_context_menu_item_is_separator(item);
    bool keep = separator ? after_item : is_editing_action(webkit_context_menu_item_get_stock_action(item));
    if (!keep) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    after_item = !separator;
  }
  g_list_free(items);
  guint count = webkit_context_menu_get_n_items(menu);
  // The pass never keeps two separators in a row, so removing one is enough. The count is
  // unsigned, and count - 1 would wrap on an empty menu.
  if (count > 0) {
    WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
    if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
  }
  return webkit_context_menu_get_n_items(menu) > 0;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  return keep_editing_items(menu) ? FALSE : TRUE;
}

}  // namespace shell::gtk
