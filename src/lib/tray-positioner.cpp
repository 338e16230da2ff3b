/*
 * Keeps the icon rectangle from the latest tray event and turns it into a window position. The
 * rectangle selects the monitor, and the monitor's frame bounds the placement; if any of these
 * steps yields nothing, the window is left alone.
 */
#include "lib/tray-positioner.hpp"

namespace lib {

void TrayPositioner::record(const platform::TrayEvent& event) {
  // A double click leaves the stored rectangle as it was.
  if (event.kind == platform::TrayEvent::Kind::DoubleClick) return;
  rect_ = event.icon_rect;
}

TrayPositioner& tray_positioner() {
  static TrayPositioner positioner;
  return positioner;
}

std::optional<Point> tray_bottom_center(const shell::Rect& icon, double width, double height,
                                        const std::vector<shell::Monitor>& monitors) {
  const auto* monitor = platform::monitor_holding(monitors, icon);
  if (!monitor) return std::nullopt;
  auto at = platform::place_window("TrayBottomCenter", {0, 0, width, height}, monitor->frame, icon);
  if (!at) return std::nullopt;
  return at.value();
}

bool move_to_tray_bottom_center(shell::App& app, shell::Window& window,
                                const TrayPositioner& positioner) {
  const auto& icon = positioner.tray_rect();
  if (!icon) return false;
  shell::Rect frame = window.outer_frame();
  // An outer frame without a width or height can't be centred, so the inner frame's size is used.
  if (frame.width <= 0 || frame.height <= 0) frame = window.inner_frame();
  auto at = tray_bottom_center(*icon, frame.width, frame.height, app.monitors());
  if (!at) return false;
  window.set_position(at->x, at->y);
  return true;
}

}  // namespace lib
