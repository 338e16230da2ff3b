/*
 * Works out where a window goes on a monitor and moves it there. For tray positions move() gets
 * the icon's rectangle and the monitor that holds the icon, otherwise the window's current
 * monitor, and passes them to place_window(), which is arithmetic without side effects. The
 * recorded rectangle is the only state that changes after construction, and the mutex guards it.
 */
#include "positioner.hpp"

#include <algorithm>
#include <string>

namespace platform {

namespace {
// Right and bottom edges are left out, so with monitors side by side x = 1920 belongs to the one
// that starts there, not to the one that ends there.
bool contains(const shell::Rect& r, double x, double y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}
}  // namespace

const shell::Monitor* monitor_holding(const std::vector<shell::Monitor>& monitors, const shell::Rect& rect) {
  const double x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
  for (const auto& m : monitors) {
    if (contains(m.frame, x, y)) return &m;
  }
  return nullptr;
}

shell::Result<Point> place_window(std::string_view position, const shell::Rect& w, const shell::Rect& m,
                                  const std::optional<shell::Rect>& tray) {
  // The largest x and y that keep the window inside: 400 by 300 on a 1920 by 1080 monitor at 0,0
  // gives 1520 and 780.
  const double right = m.x + m.width - w.width, bottom = m.y + m.height - w.height;
  const double cx = m.x + (m.width - w.width) / 2, cy = m.y + (m.height - w.height) / 2;
  Point p;
  if (position == "TopLeft") p = {m.x, m.y};
  else if (position == "TopRight") p = {right, m.y};
  else if (position == "BottomLeft") p = {m.x, bottom};
  else if (position == "BottomRight") p = {right, bottom};
  else if (position == "TopCenter") p = {cx, m.y};
  else if (position == "BottomCenter") p = {cx, bottom};
  else if (position == "LeftCenter") p = {m.x, cy};
  else if (position == "RightCenter") p = {right, cy};
  else if (position == "Center") p = {cx, cy};
  else if (position.starts_with("Tray")) {
    if (!tray) return shell::fail("the tray icon's position is not known yet");
    const auto& t = *tray;
    bool below = position.find("Bottom") != std::string_view::npos;
    // On that monitor an icon at y 1056, 24 high, gives 1080 for "below"; the window would end at
    // 1380, so the flip further down puts it at 756.
    double y = below ? t.y + t.height : t.y - w.height;
    if (position == "TrayLeft" || position == "TrayBottomLeft") p = {t.x, y};
    else if (position == "TrayRight" || position == "TrayBottomRight") p = {t.x + t.width - w.width, y};
    else if (position == "TrayCenter" || position == "TrayBottomCenter") p = {t.x + t.width / 2 - w.width / 2, y};
    else return shell::fail("unknown position " + std::string(position));
    // A panel at the bottom of the screen: open upwards instead of off the screen.
    if (below && p.y + w.height > m.y + m.height) p.y = t.y - w.height;
    if (!below && p.y < m.y) p.y = t.y + t.height;
  } else {
    return shell::fail("unknown position " + std::string(position));
  }
  // std::clamp needs a low bound that is not above the high one. For a window wider than the
  // monitor `right` is less than m.x, so max() pins it to the left edge; the same goes for the
  // top.
  p.x = std::clamp(p.x, m.x, std::max(m.x, right));
  p.y = std::clamp(p.y, m.y, std::max(m.y, bottom));
  return p;
}

void Positioner::set_tray_rect(const shell::Rect& rect) {
  std::lock_guard lock(mutex_);
  recorded_ = rect;
}

std::optional<shell::Rect> Positioner::tray_rect() const {
  if (tray_source_) {
    // Called without the lock, so the source may itself use set_tray_rect().
    if (auto r = tray_source_()) return r;
  }
  std::lock_guard lock(mutex_);
  return recorded_;
}

shell::Result<void> Positioner::move(shell::App& app, shell::Window& window, std::string_view position) const {
  auto tray = position.starts_with("Tray") ? tray_rect() : std::nullopt;
  if (position.starts_with("Tray") && !tray) return shell::fail("the tray icon's position is not known yet");
  std::optional<shell::Monitor> monitor;
  if (tray) {
    const auto monitors = app.monitors();
    // Copied, because the pointer leads into `monitors`, which ends with this block.
    if (const auto* m = monitor_holding(monitors, *tray)) monitor = *m;
  } else {
    monitor = window.current_monitor();
  }
  if (!monitor) return shell::fail("no monitor holds the window");
  auto p = place_window(position, window.outer_frame(), monitor->frame, tray);
  if (!p) return shell::fail(p.error());
  window.set_position(p.value().x, p.value().y);
  return {};
}

}  // namespace platform
