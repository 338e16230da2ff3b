#pragma once
// The window positioner's tray part: remembers where the tray icon is (from its events) and
// places a window centred under it, kept on the monitor.
#include <optional>
#include <vector>

#include "platform/positioner.hpp"
#include "platform/tray.hpp"
#include "shell/app.hpp"

namespace lib {

class TrayPositioner {
 public:
  void record(const platform::TrayEvent& event);
  void set_tray_rect(const shell::Rect& rect) { rect_ = rect; }
  const std::optional<shell::Rect>& tray_rect() const { return rect_; }
  void clear() { rect_.reset(); }

 private:
  std::optional<shell::Rect> rect_;
};

// The process's positioner, fed by the tray handler; the page's positioner commands use it too.
TrayPositioner& tray_positioner();

using Point = platform::Point;

// Top-left corner of a window of `size` (width, height) centred under `icon` with its top edge
// at the icon's bottom edge. When that runs off the bottom of the monitor (a panel at the
// bottom of the screen) the window goes above the icon instead; then it is kept inside the
// monitor. Nothing when no monitor holds the icon.
std::optional<Point> tray_bottom_center(const shell::Rect& icon, double width, double height,
                                        const std::vector<shell::Monitor>& monitors);

// Moves `window` there. False (and the window stays put) without a tray rectangle or a monitor.
bool move_to_tray_bottom_center(shell::App& app, shell::Window& window,
                                const TrayPositioner& positioner);

}  // namespace lib
