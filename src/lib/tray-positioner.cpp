#include "lib/tray-positioner.hpp"

#include <algorithm>

namespace lib {

namespace {

bool contains(const shell::Rect& r, double x, double y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

void TrayPositioner::record(const platform::TrayEvent& event) {
  if (event.kind == platform::TrayEvent::Kind::DoubleClick) return;
  rect_ = event.icon_rect;
}

TrayPositioner& tray_positioner() {
  static TrayPositioner positioner;
  return positioner;
}

std::optional<Point> tray_bottom_center(const shell::Rect& icon, double width, double height,
                                        const std::vector<shell::Monitor>& monitors) {
  const double cx = icon.x + icon.width / 2, cy = icon.y + icon.height / 2;
  const shell::Monitor* monitor = nullptr;
  for (const auto& m : monitors)
    if (contains(m.frame, cx, cy)) {
      monitor = &m;
      break;
    }
  if (!monitor) return std::nullopt;
  const shell::Rect& f = monitor->frame;

  Point p{cx - width / 2, icon.y + icon.height};
  if (p.y + height > f.y + f.height) p.y = icon.y - height;
  p.x = std::clamp(p.x, f.x, std::max(f.x, f.x + f.width - width));
  p.y = std::clamp(p.y, f.y, std::max(f.y, f.y + f.height - height));
  return p;
}

bool move_to_tray_bottom_center(shell::App& app, shell::Window& window,
                                const TrayPositioner& positioner) {
  const auto& icon = positioner.tray_rect();
  if (!icon) return false;
  shell::Rect frame = window.outer_frame();
  if (frame.width <= 0 || frame.height <= 0) frame = window.inner_frame();
  auto at = tray_bottom_center(*icon, frame.width, frame.height, app.monitors());
  if (!at) return false;
  window.set_position(at->x, at->y);
  return true;
}

}  // namespace lib
