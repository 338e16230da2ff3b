#pragma once
// A headless shell::App for tests: windows that write what was done to them into one ordered
// log shared with the app, events and posted tasks kept for inspection, and a real worker pool
// (use settle() to wait for it). A log entry named in `log.failing` throws, as a host error would.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace fakes {

// Everything done to the app and its windows, in order: "popover.show", "toast.set_size 372x160",
// "create_window toast", "exit 0", ... Test fakes of other parts may add their own entries.
struct Log {
  std::vector<std::string> entries;
  // Entries that fail: the whole entry ("main.set_position 10,20") or its first word ("main.set_position").
  std::set<std::string> failing;

  void add(const std::string& entry) {
    entries.push_back(entry);
    if (failing.count(entry) || failing.count(entry.substr(0, entry.find(' '))))
      throw std::runtime_error(entry + " failed");
  }
};

class FakeWindow : public shell::Window {
 public:
  FakeWindow(shell::WindowConfig config, Log& log) : config_(std::move(config)), log_(log) {
    visible = config_.visible;
    focused = config_.visible && config_.focus;
    always_on_top = config_.always_on_top;
    title_text = config_.title;
    theme = config_.theme;
    frame = shell::Rect{0, 0, config_.width, config_.height};
  }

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
  // True when the log has this window's `what` ("hide", "set_size 455x340").
  bool called(const std::string& what) const {
    const auto entry = label() + "." + what;
    for (const auto& e : log_.entries) {
      if (e == entry) return true;
    }
    return false;
  }

  const std::string& label() const override { return config_.label; }
  void show() override {
    add("show");
    visible = true;
    focused = true;
    minimized = false;
  }
  void show_without_focus() override {
    add("show_without_focus");
    visible = true;
  }
  void hide() override {
    add("hide");
    visible = false;
    focused = false;
  }
  void set_focus() override {
    add("set_focus");
    focused = true;
  }
  void unminimize() override {
    add("unminimize");
    minimized = false;
  }
  // Logged as well: callers branch on it, and a test may make it fail.
  bool is_visible() const override {
    add("is_visible");
    return visible;
  }
  bool is_focused() const override { return focused; }
  bool is_minimized() const override { return minimized; }
  void set_size(double width, double height) override {
    add("set_size " + num(width) + "x" + num(height));
    frame.width = width;
    frame.height = height;
  }
  void set_position(double x, double y) override {
    add("set_position " + num(x) + "," + num(y));
    frame.x = x;
    frame.y = y;
  }
  shell::Rect outer_frame() const override { return frame; }
  shell::Rect inner_frame() const override { return frame; }
  double scale_factor() const override { return scale; }
  void set_always_on_top(bool on) override {
    add(std::string("set_always_on_top ") + (on ? "true" : "false"));
    always_on_top = on;
  }
  bool is_always_on_top() const override { return always_on_top; }
  std::optional<shell::Monitor> current_monitor() const override { return monitor; }
  void start_dragging() override { add("start_dragging"); }
  void set_theme(shell::Theme t) override {
    add("set_theme");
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
  void add(const std::string& what) const { log_.add(label() + "." + what); }

  shell::WindowConfig config_;
  Log& log_;
};

struct EmittedEvent {
  std::optional<std::string> target;  // empty: sent to every page
  std::string event;
  shell::Json payload;
};

class FakeApp : public shell::App {
 public:
  FakeApp() : runtime_(16) {}
  ~FakeApp() override { runtime_.drain(); }

  // Adds a hidden window as if the shell had built it.
  FakeWindow& add_window(const std::string& label) {
    shell::WindowConfig config;
    config.label = label;
    config.title = label;
    config.visible = false;
    return add_window(config);
  }
  FakeWindow& add_window(const shell::WindowConfig& config) {
    auto window = std::make_unique<FakeWindow>(config, log);
    auto& ref = *window;
    if (!windows_.contains(config.label)) order_.push_back(config.label);
    windows_[config.label] = std::move(window);
    return ref;
  }
  FakeWindow& fake(const std::string& label) { return *windows_.at(label); }

  // Settings of the fake.
  bool bundle = true;
  std::vector<shell::Monitor> monitor_list;
  std::string create_error;  // while set, create_window fails with it
  bool post_inline = false;  // run posted tasks at once instead of queueing

  // What happened.
  Log log;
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
  std::vector<EmittedEvent> take_events() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  std::size_t posted_count() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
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

  shell::Window* window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  std::vector<shell::Window*> windows() override {
    std::vector<shell::Window*> out;
    for (const auto& label : order_) out.push_back(windows_.at(label).get());
    return out;
  }
  shell::Result<shell::Window*> create_window(const shell::WindowConfig& config) override {
    log.add("create_window " + config.label);
    if (!create_error.empty()) return shell::fail(create_error);
    // Unlike the host, a window of a taken label replaces the old one, so a test may run start-up twice.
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
  void exit(int status) override {
    log.add("exit " + std::to_string(status));
    exit_status = status;
  }
  bool has_bundle_identifier() const override { return bundle; }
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

// The app as start-up leaves it: the main window shown, the Quick Add popover hidden, one screen.
class DesktopApp : public FakeApp {
 public:
  DesktopApp() {
    auto& main = add_window("main");
    main.frame = {100, 100, 708, 720};
    main.visible = true;
    add_window("popover").frame = {0, 0, 340, 460};
    monitor_list.push_back({"screen", {0, 0, 1440, 900}, 1});
  }
};

}  // namespace fakes
