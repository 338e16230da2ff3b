#pragma once
// What the shell needs to build one window. Sizes are logical points.
#include <optional>
#include <string>

namespace shell {

enum class Theme { System, Light, Dark };

struct WindowConfig {
  std::string label;
  std::string page;  // path inside the embedded assets, e.g. "index.html"
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height;
  bool centred = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;      // takes focus when created
  bool focusable = true;  // may take focus at all (the toast window never does)
  bool decorations = true;
  bool title_bar_overlay = false;
  bool hidden_title = false;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool all_workspaces = false;
  bool drag_drop = true;
  Theme theme = Theme::System;
};

}  // namespace shell
