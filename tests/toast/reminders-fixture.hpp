#pragma once
// A reminders side wired to in-memory platform pieces: a centre with its own thread, a clock
// that moves only when told, defaults in memory, and an app that records what it is asked.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/app-handle.hpp"
#include "lib/command-context.hpp"
#include "platform/memory-notification-centre.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"
#include "toast/reminders.hpp"

namespace toast_test {

class RecordingWindow : public shell::Window {
 public:
  explicit RecordingWindow(std::string label, std::vector<std::string>& log) : label_(std::move(label)), log_(log) {}
  const std::string& label() const override { return label_; }
  void show() override { add("show"); visible = true; }
  void show_without_focus() override { add("show_without_focus"); visible = true; }
  void hide() override { add("hide"); visible = false; }
  void set_focus() override { add("set_focus"); }
  void unminimize() override { add("unminimize"); }
  bool is_visible() const override { return visible; }
  bool is_focused() const override { return false; }
  bool is_minimized() const override { return false; }
  void set_size(double w, double h) override {
    add("set_size " + num(w) + "x" + num(h));
  }
  void set_position(double x, double y) override { add("set_position " + num(x) + "," + num(y)); }
  shell::Rect outer_frame() const override { return {}; }
  shell::Rect inner_frame() const override { return {}; }
  double scale_factor() const override { return 2; }
  void set_always_on_top(bool) override {}
  bool is_always_on_top() const override { return true; }
  std::optional<shell::Monitor> current_monitor() const override { return monitor; }
  void start_dragging() override {}
  void set_theme(shell::Theme) override {}
  std::string title() const override { return label_; }

  bool visible = false;
  std::optional<shell::Monitor> monitor;

 private:
  static std::string num(double v) {
    auto s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  void add(const std::string& what) const { log_.push_back(label_ + "." + what); }
  std::string label_;
  std::vector<std::string>& log_;
};

struct Emitted {
  std::string target;  // "*" for every window
  std::string event;
  shell::Json payload;
};

class RecordingApp : public shell::App {
 public:
  RecordingApp() { add_window("main"); }
  RecordingWindow& add_window(const std::string& label) {
    windows_[label] = std::make_unique<RecordingWindow>(label, log);
    return *windows_[label];
  }
  shell::Window* window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  RecordingWindow& fake(const std::string& label) { return *windows_.at(label); }
  std::vector<shell::Window*> windows() override {
    std::vector<shell::Window*> out;
    for (auto& [_, w] : windows_) out.push_back(w.get());
    return out;
  }
  shell::Result<shell::Window*> create_window(const shell::WindowConfig& config) override {
    if (!create_error.empty()) return shell::fail(create_error);
    return static_cast<shell::Window*>(&add_window(config.label));
  }
  void emit(const std::string& event, const shell::Json& payload) override {
    std::lock_guard lock(mutex);
    emitted.push_back({"*", event, payload});
  }
  void emit_to(const std::string& label, const std::string& event, const shell::Json& payload) override {
    std::lock_guard lock(mutex);
    emitted.push_back({label, event, payload});
  }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    posted.push_back(std::move(task));
  }
  // Runs what was posted, as the main loop would.
  void run_posted() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex);
      tasks.swap(posted);
    }
    for (auto& t : tasks) t();
  }
  std::vector<Emitted> take_emitted() {
    std::lock_guard lock(mutex);
    auto out = std::move(emitted);
    emitted.clear();
    return out;
  }
  void exit(int) override {}
  bool has_bundle_identifier() const override { return bundle; }
  shell::Runtime& runtime() override { return pool; }
  std::vector<shell::Monitor> monitors() const override { return {}; }

  bool bundle = true;
  std::string create_error;
  std::vector<std::string> log;
  std::mutex mutex;
  std::vector<Emitted> emitted;
  std::vector<std::function<void()>> posted;
  shell::Runtime pool{1, 4};

 private:
  std::map<std::string, std::unique_ptr<RecordingWindow>> windows_;
};

class RecordingSound : public platform::Sound {
 public:
  void play(const std::string& name) override {
    std::lock_guard lock(mutex);
    played.push_back(name);
  }
  std::mutex mutex;
  std::vector<std::string> played;
};

class FakeFrontApp : public platform::FrontApp {
 public:
  std::uint32_t frontmost_pid() override { return front; }
  bool activate(std::uint32_t pid) override {
    activated.push_back(pid);
    return true;
  }
  std::uint32_t front = 0;
  std::vector<std::uint32_t> activated;
};

// 2026-03-14 09:00:00 UTC, a plain start time.
inline constexpr std::int64_t kT0 = 1'773'478'800'000;

class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<platform::ManualClock>(kT0);
    centre = std::make_shared<platform::MemoryNotificationCentre>(clock);
    defaults = std::make_shared<platform::MemoryUserDefaults>();
    sound = std::make_shared<RecordingSound>();
    front = std::make_shared<FakeFrontApp>();
    toast::Services s;
    s.centre = centre;
    s.defaults = defaults;
    s.clock = clock;
    s.sound = sound;
    s.front_app = front;
    s.deadlines = {std::chrono::milliseconds(300), std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
    toast::reminders().reset(std::move(s));
    lib::APP_HANDLE = &app;
  }
  void TearDown() override {
    toast::reminders().reset({});
    lib::APP_HANDLE = nullptr;
  }

  toast::Reminders& r() { return toast::reminders(); }
  lib::CommandContext ctx(const std::string& window = "main") { return lib::CommandContext{app, window}; }

  platform::NotificationRequest request(const std::string& id, std::int64_t at_ms, const std::string& title = "Call",
                                        const std::string& category = "reminder") {
    return platform::NotificationRequest{id, {title, "Work", true, category}, platform::CalendarTrigger::at_ms(static_cast<double>(at_ms))};
  }
  void add(const platform::NotificationRequest& req) {
    centre->add(req, nullptr);
    centre->flush();
  }
  toast::ToastItem item(const std::string& id, double at, const std::string& title = "Call") {
    return toast::toast_item_from(platform::NotificationRequest{id, {title, "Work", true, "reminder"}, std::nullopt}, at);
  }

  RecordingApp app;
  std::shared_ptr<platform::ManualClock> clock;
  std::shared_ptr<platform::MemoryNotificationCentre> centre;
  std::shared_ptr<platform::MemoryUserDefaults> defaults;
  std::shared_ptr<RecordingSound> sound;
  std::shared_ptr<FakeFrontApp> front;
};

}  // namespace toast_test
