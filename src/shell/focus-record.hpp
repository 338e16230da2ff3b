#pragma once
// The focus state a window's event handler last heard, so that each change is told once and a
// focus the window lost unseen still lets the next gain through.
#include <optional>

namespace shell {

// Whether a window holds the focus now. GTK counts a keyboard grab (the global shortcut's own,
// while its key is down) and the hand-over from pointer focus to real focus as a loss, so the
// X server's focus counts too; a window that is not mapped holds none, whatever GTK last heard.
inline bool holds_focus(bool mapped, bool gtk_active, bool x_focus) { return mapped && (gtk_active || x_focus); }

class FocusRecord {
 public:
  // The window's focus as seen now; answers the change to report, nothing when it is unchanged.
  std::optional<bool> update(bool focused) {
    if (focused == reported_) return std::nullopt;
    reported_ = focused;
    return focused;
  }
  bool reported() const { return reported_; }

 private:
  bool reported_ = false;
};

}  // namespace shell
