#include "shell/focus-record.hpp"

#include <gtest/gtest.h>

namespace {

using shell::FocusRecord;
using shell::holds_focus;

TEST(HoldsFocus, AnUnmappedWindowHoldsNoneWhateverGtkOrXLastSaid) {
  struct Case {
    bool mapped, gtk_active, x_focus, expected;
  };
  for (const Case& c : {Case{true, true, true, true}, Case{true, true, false, true}, Case{true, false, true, true},
                        Case{true, false, false, false}, Case{false, true, true, false},
                        Case{false, true, false, false}, Case{false, false, true, false}}) {
    EXPECT_EQ(holds_focus(c.mapped, c.gtk_active, c.x_focus), c.expected)
        << c.mapped << c.gtk_active << c.x_focus;
  }
}

TEST(FocusRecord, EachChangeIsToldOnce) {
  FocusRecord record;
  EXPECT_FALSE(record.update(false));  // starts unfocused
  EXPECT_EQ(record.update(true), std::optional<bool>(true));
  EXPECT_FALSE(record.update(true));
  EXPECT_EQ(record.update(false), std::optional<bool>(false));
  EXPECT_FALSE(record.update(false));
}

// Shown and focused; the shortcut's press grabs the keyboard, so GTK calls the window inactive
// while the X server still gives it the focus; the shortcut hides it, and GTK hears nothing more.
// Checked again at the hide, the window reports the loss, and the next show reports the gain.
TEST(FocusRecord, AHideDuringTheShortcutsGrabIsALossAndTheNextShowAGain) {
  FocusRecord record;
  EXPECT_EQ(record.update(holds_focus(true, true, true)), std::optional<bool>(true));
  EXPECT_FALSE(record.update(holds_focus(true, false, true)));  // the grab
  EXPECT_EQ(record.update(holds_focus(false, false, false)), std::optional<bool>(false));  // hidden
  EXPECT_EQ(record.update(holds_focus(true, true, true)), std::optional<bool>(true));  // shown again
}

}  // namespace
