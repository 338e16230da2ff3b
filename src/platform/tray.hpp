#pragma once
// The tray icon (menu-bar icon) with its menu. The Linux item is a StatusNotifierItem; tests
// use a fake. Everything here runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/result.hpp"

namespace platform {

struct MenuItem {
  std::string id;
  std::string label;
  std::string accelerator;  // "Ctrl+Q"; empty for none
  bool separator = false;
  bool enabled = true;

  static MenuItem make_separator() {
    MenuItem item;
    item.separator = true;
    return item;
  }
};

struct TrayConfig {
  std::string id;
  std::vector<std::uint8_t> icon_png;
  bool icon_as_template = false;
  std::string title;    // shown beside the icon where the panel supports it (the badge)
  std::string tooltip;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
  double x = 0, y = 0;  // logical points, desktop coordinates
  // The icon's rectangle when the panel tells it; a panel that reports only the pointer gives
  // a zero-size rectangle at the pointer.
  shell::Rect icon_rect;
};

struct TrayCallbacks {
  std::function<void(const TrayEvent&)> on_event;
  std::function<void(const std::string& item_id)> on_menu;
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual const std::string& id() const = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() const = 0;
  virtual void set_tooltip(const std::string& tooltip) = 0;
  virtual shell::Result<void> set_icon(const std::vector<std::uint8_t>& png) = 0;
  virtual shell::Result<void> set_menu(const std::vector<MenuItem>& menu) = 0;
  virtual void set_visible(bool visible) = 0;
  // Where the icon was last seen (from its last event); nothing before the first event.
  virtual std::optional<shell::Rect> icon_rect() const = 0;
};

using TrayFactory = std::function<shell::Result<std::unique_ptr<Tray>>(const TrayConfig& config,
                                                                       TrayCallbacks callbacks)>;

struct ImageSize {
  std::uint32_t width = 0, height = 0;
};

// Checks that the bytes are a PNG image and reads its size from the header; the pixels are
// decoded by the platform tray.
shell::Result<ImageSize> png_size(const std::vector<std::uint8_t>& png);

}  // namespace platform
