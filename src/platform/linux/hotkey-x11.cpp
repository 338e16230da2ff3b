/*
 * Grabs keys on the root window over GDK's X connection and reports presses and releases to one
 * handler. register_shortcut turns a shortcut into a keycode and modifier mask, grabs it and
 * records it in grabs_; the GDK filter matches incoming key events against that list. held_
 * remembers the shortcut that is down, which suppresses repeated presses and pairs the release
 * with its press. The handler runs inside GDK's event dispatch.
 */
#include "platform/linux/hotkey-x11.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <optional>
#include <vector>

namespace platform {

namespace {

struct Grab {
  Shortcut shortcut;
  KeyCode keycode = 0;
  unsigned int modifiers = 0;
};

class X11Hotkeys : public HotkeyRegistrar {
 public:
  // Holds a reference on the display, because the destructor still needs it to ungrab.
  X11Hotkeys(GdkDisplay* display, ShortcutHandler handler)
      : display_(GDK_DISPLAY(g_object_ref(display))), handler_(std::move(handler)) {
    xdisplay_ = GDK_DISPLAY_XDISPLAY(display_);
    root_ = DefaultRootWindow(xdisplay_);
    // A null window makes the filter see events for all windows. It gets a bare `this`, so the
    // destructor must remove it.
    gdk_window_add_filter(nullptr, &X11Hotkeys::filter, this);
  }

  ~X11Hotkeys() override {
    gdk_window_remove_filter(nullptr, &X11Hotkeys::filter, this);
    for (const auto& g : grabs_) ungrab(g);
    XFlush(xdisplay_);
    g_object_unref(display_);
  }

  shell::Result<void> register_shortcut(const Shortcut& shortcut) override {
    // Registering twice succeeds without a second entry, so one unregister is enough.
    if (is_registered(shortcut)) return {};
    auto x = x_key_for(shortcut);
    if (!x) return shell::fail(x.error());
    Grab grab{shortcut, XKeysymToKeycode(xdisplay_, x.value().keysym), x.value().modifiers};
    // Keycode 0 means AnyKey to XGrabKey, so going on would grab the whole keyboard.
    if (grab.keycode == 0)
      return shell::fail("couldn't register the shortcut " + describe(shortcut) + ": the keyboard has no such key");

    // NumLock and CapsLock change the modifier state, so grab every combination of them.
    gdk_x11_display_error_trap_push(display_);
    // A grab matches the modifier state exactly: Ctrl+K needs grabs for Ctrl alone, with CapsLock,
    // with NumLock and with both.
    for (unsigned int extra : lock_variants())
      XGrabKey(xdisplay_, grab.keycode, grab.modifiers | extra, root_, False, GrabModeAsync, GrabModeAsync);
    // XGrabKey fails asynchronously; popping the trap waits for the server's answer. Some of the
    // four grabs may have succeeded, so all are undone.
    if (gdk_x11_display_error_trap_pop(display_) != 0) {  // BadAccess: another client holds it
      ungrab(grab);
      return shell::fail("couldn't register the shortcut " + describe(shortcut) +
                         ": another program already uses it");
    }
    grabs_.push_back(grab);
    return {};
  }

  shell::Result<void> unregister_shortcut(const Shortcut& shortcut) override {
    for (auto it = grabs_.begin(); it != grabs_.end(); ++it)
      if (it->shortcut == shortcut) {
        ungrab(*it);
        // Otherwise letting go of the key would still report Released for a shortcut that is gone.
        if (held_ && held_->shortcut == shortcut) held_.reset();
        grabs_.erase(it);
        return {};
      }
    return {};
  }

  bool is_registered(const Shortcut& shortcut) const override {
    for (const auto& g : grabs_)
      if (g.shortcut == shortcut) return true;
    return false;
  }

 private:
  // NumLock has no fixed modifier bit, so this searches the eight modifier rows for its key. With
  // four keys per row, a match at index 16 is row 4, giving 1 << 4, which is Mod2Mask; that is
  // also the fallback.
  unsigned int numlock_mask() const {
    unsigned int mask = 0;
    KeyCode numlock = XKeysymToKeycode(xdisplay_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(xdisplay_);
    if (!map) return Mod2Mask;
    for (int m = 0; m < 8; ++m)
      for (int k = 0; k < map->max_keypermod; ++k)
        if (numlock && map->modifiermap[m * map->max_keypermod + k] == numlock) mask = 1u << m;
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
  }

  std::vector<unsigned int> lock_variants() const {
    const unsigned int num = numlock_mask();
    return {0, LockMask, num, LockMask | num};
  }

  void ungrab(const Grab& grab) {
    gdk_x11_display_error_trap_push(display_);
    for (unsigned int extra : lock_variants()) XUngrabKey(xdisplay_, grab.keycode, grab.modifiers | extra, root_);
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<X11Hotkeys*>(data);
    auto* event = static_cast<XEvent*>(native);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    if (event->xkey.window != self->root_) return GDK_FILTER_CONTINUE;
    const KeyCode code = static_cast<KeyCode>(event->xkey.keycode);

    if (event->type == KeyPress) {
      const unsigned int ignored = LockMask | self->numlock_mask();
      // Drops the lock and mouse button bits: Ctrl with CapsLock and NumLock on is 4 + 2 + 16 =
      // 22, which becomes 4 and matches a plain Ctrl grab.
      const unsigned int state = event->xkey.state & ~ignored & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
      for (auto& g : self->grabs_) {
        if (g.keycode != code || g.modifiers != state) continue;
        if (self->held_ && self->held_->shortcut == g.shortcut) return GDK_FILTER_REMOVE;  // key repeat
        self->held_ = g;
        // Copied because the handler may register or unregister shortcuts, which can invalidate
        // `g`.
        const Shortcut shortcut = g.shortcut;
        if (self->handler_) self->handler_(shortcut, ShortcutState::Pressed);
        return GDK_FILTER_REMOVE;
      }
      return GDK_FILTER_CONTINUE;
    }
    // The release comes with the modifiers already let go: match the key alone while held.
    if (self->held_ && self->held_->keycode == code) {
      const Shortcut shortcut = self->held_->shortcut;
      // Cleared before the handler runs, so the handler sees the key as no longer held.
      self->held_.reset();
      if (self->handler_) self->handler_(shortcut, ShortcutState::Released);
      return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
  }

  GdkDisplay* display_;
  Display* xdisplay_ = nullptr;
  Window root_ = 0;
  ShortcutHandler handler_;
  std::vector<Grab> grabs_;
  std::optional<Grab> held_;
};

}  // namespace

// The display is looked up when the returned factory is called, so GDK must be initialised by
// then.
HotkeyFactory x11_hotkey_factory() {
  return [](ShortcutHandler handler) -> shell::Result<std::unique_ptr<HotkeyRegistrar>> {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
      return shell::fail("the global shortcut needs an X11 display");
    return std::unique_ptr<HotkeyRegistrar>(std::make_unique<X11Hotkeys>(display, std::move(handler)));
  };
}

}  // namespace platform
