/*
 * Checks how a WebKit context menu is cut down to its editing items, using real menu objects but
 * no web view. Each table row lists the actions put in and those expected to remain. A menu is
 * built from the first list, filtered in place, then read back into a list for comparison, so
 * order and separators count as much as the items themselves.
 */
#include "shell/gtk/context-menu.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Actions = std::vector<WebKitContextMenuAction>;
// Stands for a separator in the action lists, in both directions, so a whole menu can be compared
// as one flat vector.
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// The caller owns the returned menu and must unref it; the menu takes over the items appended to
// it.
WebKitContextMenu* menu_of(const Actions& actions) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto action : actions) {
    webkit_context_menu_append(menu, action == kSeparator ? webkit_context_menu_item_new_separator()
                                                          : webkit_context_menu_item_new_from_stock_action(action));
  }
  return menu;
}

// The list belongs to the menu, so it is walked but not freed.
Actions actions_of(WebKitContextMenu* menu) {
  Actions out;
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    out.push_back(webkit_context_menu_item_is_separator(item) ? kSeparator
                                                              : webkit_context_menu_item_get_stock_action(item));
  }
  return out;
}

TEST(ContextMenu, OnlyEditingItemsAreLeftWithTidySeparators) {
  struct Case {
    const char* what;
    Actions given, kept;
  };
  // In the spelling case, dropping Reload would leave two separators side by side, and one
  // survives; dropping Inspect Element would leave one at the end, and it goes too.
  const Case cases[] = {
      {"a text field's menu stays whole",
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI},
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI}},
      {"a link in an editable text loses its link items and their separator",
       {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
        kSeparator, WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE},
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE}},
      {"spelling items stay; navigation in the middle goes without doubling separators",
       {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_PASTE, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
       {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE}},
      {"nothing about editing leaves nothing",
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD},
       {}},
  };
  for (const Case& c : cases) {
    WebKitContextMenu* menu = menu_of(c.given);
    // The result says whether anything is left. This call changes the menu, so it must come before
    // the menu is read back.
    EXPECT_EQ(shell::gtk::keep_editing_items(menu), !c.kept.empty()) << c.what;
    EXPECT_EQ(actions_of(menu), c.kept) << c.what;
    g_object_unref(menu);
  }
}

}  // namespace
