/*
 * Pins the numbers of the quick-add shortcut and checks how shortcuts map to X11 key symbols and
 * modifier masks, or are refused.
 */
#include "platform/hotkey.hpp"

#include <gtest/gtest.h>

#include "lib/hotkey-constants.hpp"

namespace {

using namespace platform;

TEST(QuickAddHotkey, IsControlOptionSpace) {
  EXPECT_EQ(lib::QUICK_ADD_HOTKEY.modifiers, 9u);
  // The identifier holds the modifiers above the key's 16 bits: 9 * 65536 + 62 = 589886.
  EXPECT_EQ(lib::QUICK_ADD_HOTKEY.id, 589886u);
  EXPECT_EQ(lib::QUICK_ADD_HOTKEY.key, 62u);
  EXPECT_EQ(lib::QUICK_ADD_HOTKEY, make_shortcut(mod::Alt | mod::Control, key::Space));
  EXPECT_EQ(describe(lib::QUICK_ADD_HOTKEY), "Control+Alt+Space");
}

TEST(XKeyMapping, Table) {
  struct Case {
    Shortcut shortcut;
    XKey x;
  };
  // Letters map to their lower-case symbols even with Shift: key A plus 25 gives 0x61 + 25 = 0x7a.
  // Digits count up from 0x30, so 7 gives 0x37.
  for (const auto& c : std::vector<Case>{
           {lib::QUICK_ADD_HOTKEY, {0x20, xmask::Control | xmask::Mod1}},
           {make_shortcut(mod::Super | mod::Shift, key::A), {0x61, xmask::Mod4 | xmask::Shift}},
           {make_shortcut(mod::Control, key::A + 25), {0x7a, xmask::Control}},
           {make_shortcut(mod::Alt, key::Digit0 + 7), {0x37, xmask::Mod1}},
           {make_shortcut(0, key::Enter), {0xff0d, 0}},
           {make_shortcut(mod::Control, key::Tab), {0xff09, xmask::Control}},
       }) {
    auto x = x_key_for(c.shortcut);
    ASSERT_TRUE(x) << c.shortcut.id;
    EXPECT_EQ(x.value(), c.x) << c.shortcut.id;
  }
}

TEST(XKeyMapping, RefusesWhatItCannotGrab) {
  EXPECT_FALSE(x_key_for(make_shortcut(mod::Control, 200)));           // unknown key
  EXPECT_FALSE(x_key_for(make_shortcut(0x4 /* caps lock */, key::Space)));
  Shortcut inconsistent = lib::QUICK_ADD_HOTKEY;
  // 62 is the key without its modifier part, so the identifier contradicts the other fields.
  inconsistent.id = 62;
  EXPECT_FALSE(x_key_for(inconsistent));
}

}  // namespace
