#pragma once
// A headless shell::App for tests: windows that record what was done to them, events and
// posted tasks kept for inspection, and a real worker pool (use settle() to wait for it).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace fakes {

class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(shell::WindowConfig config) : config_(std::move(config)) {
    visible = config_.visible;
    focused = config_.visible && config_.focus;
    always_on_top = config_.always_on_top;
    title_text = config_.title;
    theme = config_.theme;
    frame = shell::Rect{0, 0, config_.width, config_.height};
  }

  // What was done, in order: "show", "hide", "set_size 372x160", "set_position 10,20", ...
  std::vector<std::string> calls;

  // State that the calls change and tests may set directly.
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool always_on_top = false;
  double scale = 1.0;
  shell::Rect frame;
  std::optional<shell::Monitor> monitor;
  shell::Theme theme = shell::Theme::System;
  std::string title_text;

  const shell::WindowConfig& config() const { return config_; }
  bool called(const std::string& what) const {
    for (const auto& c : calls) {
      if (c == what) return true;
    }
    return false;
  }

  const std::string& label() const override { return config_.label; }
  void show() override {
    calls.push_back("show");
    visible = true;
    focused = true;
    minimized = false;
  }
  void show_without_focus() override {
    calls.push_back("show_without_focus");
    visible = true;
  }
  void hide() override {
    calls.push_back("hide");
    visible = false;
    focused = false;
  }
  void set_focus() override {
    calls.push_back("set_focus");
    focused = true;
  }
  void unminimize() override {
    calls.push_back("unminimize");
    minimized = false;
  }
  bool is_visible() const override { return visible; }
  bool is_focused() const override { return focused; }
  bool is_minimized() const override { return minimized; }
  void set_size(double width, double height) override {
    calls.push_back("set_size " + num(width) + "x" + num(height));
    frame.width = width;
    frame.height = height;
  }
  void set_position(double x, double y) override {
    calls.push_back("set_position " + num(x) + "," + num(y));
    frame.x = x;
    frame.y = y;
  }
  shell::Rect outer_frame() const override { return frame; }
  shell::Rect inner_frame() const override { return frame; }
  double scale_factor() const override { return scale; }
  void set_always_on_top(bool on) override {
    calls.push_back(std::string("set_always_on_top ") + (on ? "true" : "false"));
    always_on_top = on;
  }
  bool is_always_on_top() const override { return always_on_top; }
  std::optional<shell::Monitor> current_monitor() const override { return monitor; }
  void start_dragging() override { calls.push_back("start_dragging"); }
  void set_theme(shell::Theme t) override {
    calls.push_back("set_theme");
    theme = t;
  }
  std::string title() const override { return title_text; }

 private:
  static std::string num(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  shell::WindowConfig config_;
};

struct EmittedEvent {
  std::optional<std::string> target;  // empty: sent to every page
  std::string event;
  shell::Json payload;
};

class FakeApp : public shell::App {
 public:
  FakeApp() : runtime_(2, 16) {}
  ~FakeApp() override { runtime_.drain(); }

  // Adds a window as if the shell had built it.
  FakeWindow& add_window(const std::string& label) {
    shell::WindowConfig config;
    config.label = label;
    config.title = label;
    return add_window(config);
  }
  FakeWindow& add_window(const shell::WindowConfig& config) {
    auto window = std::make_unique<FakeWindow>(config);
    auto& ref = *window;
    order_.push_back(config.label);
    windows_[config.label] = std::move(window);
    return ref;
  }
  FakeWindow* fake_window(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  // Settings of the fake.
  bool bundle_identifier = true;
  std::vector<shell::Monitor> monitor_list;
  std::optional<std::string> create_window_error;  // the next create_window fails with this
  bool post_inline = false;                         // run posted tasks at once instead of queueing

  // What happened.
  std::vector<shell::WindowConfig> created;
  std::optional<int> exit_status;

  std::vector<EmittedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<EmittedEvent> events_named(const std::string& name) const {
    std::vector<EmittedEvent> out;
    for (auto& e : events()) {
      if (e.event == name) out.push_back(e);
    }
    return out;
  }
  void clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  // Runs the tasks posted to the "main thread" so far (and any they post); answers how many ran.
  int run_posted() {
    int count = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return count;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
      ++count;
    }
  }

  // Waits for every runtime task, then runs what they posted.
  void settle() {
    do {
      runtime_.drain();
    } while (run_posted() > 0);
  }

  shell::Window* window(const std::string& label) override { return fake_window(label); }
  std::vector<shell::Window*> windows() override {
    std::vector<shell::Window*> out;
    for (const auto& label : order_) out.push_back(windows_.at(label).get());
    return out;
  }
  shell::Result<shell::Window*> create_window(const shell::WindowConfig& config) override {
    if (create_window_error) {
      auto message = *create_window_error;
      create_window_error.reset();
      return shell::fail(message);
    }
    if (windows_.contains(config.label)) return shell::fail("a window labelled \"" + config.label + "\" exists");
    created.push_back(config);
    return &add_window(config);
  }
  void emit(const std::string& event, const shell::Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::nullopt, event, payload});
  }
  void emit_to(const std::string& label, const std::string& event, const shell::Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({label, event, payload});
  }
  void post(std::function<void()> task) override {
    if (post_inline) {
      task();
      return;
    }
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  void exit(int status) override { exit_status = status; }
  bool has_bundle_identifier() const override { return bundle_identifier; }
  shell::Runtime& runtime() override { return runtime_; }
  std::vector<shell::Monitor> monitors() const override { return monitor_list; }

 private:
  mutable std::mutex mutex_;
  std::vector<EmittedEvent> events_;
  std::deque<std::function<void()>> posted_;
  std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
  std::vector<std::string> order_;
  shell::Runtime runtime_;  // last: its workers stop before the state they touch goes
};

}  // namespace fakes
