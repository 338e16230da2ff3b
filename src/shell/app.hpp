#pragma once
// The application as the command bodies and the setup code see it. The GTK host
// implements these; tests use fakes. Every method is called on the main thread unless
// it says otherwise.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json.hpp"
#include "result.hpp"
#include "window-config.hpp"

namespace shell {

class Runtime;

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct Monitor {
  std::string name;
  Rect frame;          // logical points, in the desktop's coordinate space
  double scale = 1.0;  // device pixels per logical point
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual void show() = 0;
  virtual void show_without_focus() = 0;
  virtual void hide() = 0;
  virtual void set_focus() = 0;
  virtual void unminimize() = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_minimized() const = 0;
  virtual void set_size(double width, double height) = 0;          // logical
  virtual void set_position(double x, double y) = 0;               // logical, top-left
  virtual Rect outer_frame() const = 0;                            // logical
  virtual Rect inner_frame() const = 0;                            // logical
  virtual double scale_factor() const = 0;
  virtual void set_always_on_top(bool on) = 0;
  virtual bool is_always_on_top() const = 0;
  virtual std::optional<Monitor> current_monitor() const = 0;
  virtual void start_dragging() = 0;
  virtual void set_theme(Theme theme) = 0;
  virtual std::string title() const = 0;
  // For a hidden window shown later: once its page has loaded and settled, lays it out and
  // paints it once where it cannot be seen, so the first show finds a drawn page.
  virtual void prepare_first_show() {}
};

class App {
 public:
  virtual ~App() = default;
  virtual Window* window(const std::string& label) = 0;
  virtual std::vector<Window*> windows() = 0;
  virtual Result<Window*> create_window(const WindowConfig& config) = 0;
  // Sends a named event with a JSON payload to every page, or to one window's page.
  // Safe from any thread.
  virtual void emit(const std::string& event, const Json& payload) = 0;
  virtual void emit_to(const std::string& label, const std::string& event, const Json& payload) = 0;
  // Runs `task` on the main thread. Safe from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Ends the event loop; the exit event runs, then the process exits with `status`.
  virtual void exit(int status) = 0;
  // True when the process owns its application id on the session bus (a packaged app).
  virtual bool has_bundle_identifier() const = 0;
  virtual Runtime& runtime() = 0;
  virtual std::vector<Monitor> monitors() const = 0;
};

}  // namespace shell
