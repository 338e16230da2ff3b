/*
 * Stands in for the shell's App and Window interfaces with plain memory. FakeApp owns its windows
 * by label together with one Log, and each FakeWindow holds a reference to that Log. A logged
 * operation first appends "label.operation" and then changes the window's flags or frame, so a
 * step made to fail appears in the log while the state stays as it was. Tests reach a window
 * through fake(), and code that takes a shell::App reaches the same object through window().
 */
#pragma once
// A small fake of the application and its windows that records every window operation in
// one log, so tests can check order. A step named in `failing` throws, as a host error would.
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace tray_test {

struct Log {
  std::vector<std::string> entries;
  std::set<std::string> failing;  // "popover.show", "popover.is_visible", ...
  // The entry is stored before the throw, so a failed step still counts in order checks. The whole
  // entry must match a name in the set.
  void add(const std::string& entry) {
    entries.push_back(entry);
    if (failing.count(entry)) throw std::runtime_error(entry + " failed");
  }
};

// The Log is held by reference and must outlive the window. Calls that log nothing, such as
// set_size or is_focused, cannot be made to fail.
class FakeWindow : public shell::Window {
 public:
  FakeWindow(std::string label, Log& log, shell::Rect frame) : label_(std::move(label)), log_(log), frame_(frame) {}
  const std::string& label() const override { return label_; }
  void show() override { log_.add(label_ + ".show"); visible_ = true; minimized_ = false; }
  void show_without_focus() override { log_.add(label_ + ".show_without_focus"); visible_ = true; }
  void hide() override { log_.add(label_ + ".hide"); visible_ = false; }
  // Nothing in this class sets focused_ back to false, not even hide().
  void set_focus() override { log_.add(label_ + ".set_focus"); focused_ = true; }
  void unminimize() override { log_.add(label_ + ".unminimize"); minimized_ = false; }
  // A const method can still append, because constness does not reach through the reference.
  bool is_visible() const override { log_.add(label_ + ".is_visible"); return visible_; }
  bool is_focused() const override { return focused_; }
  bool is_minimized() const override { return minimized_; }
  void set_size(double w, double h) override { frame_.width = w; frame_.height = h; }
  void set_position(double x, double y) override {
    log_.add(label_ + ".set_position");
    frame_.x = x;
    frame_.y = y;
  }
  shell::Rect outer_frame() const override { return frame_; }
  shell::Rect inner_frame() const override { return frame_; }
  double scale_factor() const override { return 1; }
  void set_always_on_top(bool) override {}
  bool is_always_on_top() const override { return false; }
  std::optional<shell::Monitor> current_monitor() const override { return std::nullopt; }
  void start_dragging() override {}
  void set_theme(shell::Theme) override {}
  std::string title() const override { return label_; }

  // Public, so that a test can arrange a state without adding log entries.
  bool visible_ = false, focused_ = false, minimized_ = false;

 private:
  std::string label_;
  Log& log_;
  shell::Rect frame_;
};

class FakeApp : public shell::App {
 public:
  FakeApp() {
    add_window("main", {100, 100, 708, 720}).visible_ = true;
    add_window("popover", {0, 0, 340, 460});
    monitors_.push_back({"screen", {0, 0, 1440, 900}, 1});
  }
  // Reusing a label destroys the earlier window, and pointers to it then dangle.
  FakeWindow& add_window(const std::string& label, shell::Rect frame) {
    windows_[label] = std::make_unique<FakeWindow>(label, log, frame);
    return *windows_[label];
  }
  // An unknown label throws here, while window() answers it with nullptr.
  FakeWindow& fake(const std::string& label) { return *windows_.at(label); }

  shell::Window* window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  std::vector<shell::Window*> windows() override {
    std::vector<shell::Window*> all;
    for (auto& [_, w] : windows_) all.push_back(w.get());
    return all;
  }
  // Writes to the entries directly, so failing has no effect here; a non-empty create_error is
  // what makes it fail. A failed attempt is logged but not added to created.
  shell::Result<shell::Window*> create_window(const shell::WindowConfig& config) override {
    log.entries.push_back("create_window " + config.label);
    if (!create_error.empty()) return shell::fail(create_error);
    created.push_back(config);
    return static_cast<shell::Window*>(&add_window(config.label, {0, 0, config.width, config.height}));
  }
  void emit(const std::string&, const shell::Json&) override {}
  void emit_to(const std::string&, const std::string&, const shell::Json&) override {}
  // Runs the task at once inside the call, so its log entries come before anything the caller does
  // next.
  void post(std::function<void()> task) override { task(); }
  void exit(int status) override {
    log.entries.push_back("exit " + std::to_string(status));
    exit_status = status;
  }
  bool has_bundle_identifier() const override { return bundle; }
  shell::Runtime& runtime() override {
    // Static, so all FakeApp objects in the process share one pool.
    static shell::Runtime pool(1, 1);
    return pool;
  }
  std::vector<shell::Monitor> monitors() const override { return monitors_; }

  // Declared before windows_, so it is destroyed after the windows that refer to it.
  Log log;
  bool bundle = true;
  std::string create_error;
  std::vector<shell::WindowConfig> created;
  std::optional<int> exit_status;
  std::vector<shell::Monitor> monitors_;

 private:
  std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
};

}  // namespace tray_test
