#pragma once
// Places a window at a named spot of its monitor or under the tray icon ("TrayBottomCenter" is
// the Quick Add window's place). All in logical points, desktop coordinates.
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/result.hpp"

namespace platform {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The monitor that holds the centre of `rect` (the first, where monitors overlap); null when none does.
const shell::Monitor* monitor_holding(const std::vector<shell::Monitor>& monitors, const shell::Rect& rect);

// Positions: TopLeft, TopRight, BottomLeft, BottomRight, TopCenter, BottomCenter, LeftCenter,
// RightCenter, Center, TrayLeft, TrayBottomLeft, TrayRight, TrayBottomRight, TrayCenter,
// TrayBottomCenter. A tray position needs the icon's rectangle. The result is kept on the
// monitor: a window that would run past the monitor's bottom edge (a panel at the bottom of
// the screen) goes above the icon instead, and is pushed in from the sides.
shell::Result<Point> place_window(std::string_view position, const shell::Rect& window, const shell::Rect& monitor,
                                  const std::optional<shell::Rect>& tray);

class Positioner {
 public:
  using TraySource = std::function<std::optional<shell::Rect>()>;
  explicit Positioner(TraySource tray_source = {}) : tray_source_(std::move(tray_source)) {}

  // "set_tray_icon_state": the icon's rectangle as last reported.
  void set_tray_rect(const shell::Rect& rect);
  // The tray's own report first, else what was recorded.
  std::optional<shell::Rect> tray_rect() const;
  // Moves `window`; fails when a tray position has no icon rectangle yet or no monitor holds it.
  shell::Result<void> move(shell::App& app, shell::Window& window, std::string_view position) const;

 private:
  TraySource tray_source_;
  mutable std::mutex mutex_;
  std::optional<shell::Rect> recorded_;
};

}  // namespace platform
