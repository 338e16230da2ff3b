/*
 * Replaces two desktop services with plain memory. A registration attempt is noted in a shared log
 * and then either refused with a preset error or remembered, while the tray setters overwrite a
 * held configuration that the getters read back.
 */
#pragma once
// Fakes of the tray and the hot-key registrar, for tests that run the setup hook.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake-app.hpp"
#include "platform/hotkey.hpp"
#include "platform/tray.hpp"

namespace fakes {

class FakeHotkeys : public platform::HotkeyRegistrar {
 public:
  FakeHotkeys(Log& log, std::string error) : log_(log), error_(std::move(error)) {}
  shell::Result<void> register_shortcut(const platform::Shortcut& s) override {
    // Logged before the error check, so a refused registration still shows up in the order of
    // steps.
    log_.entries.push_back("register_shortcut " + std::to_string(s.id));
    if (!error_.empty()) return shell::fail(error_);
    registered_.push_back(s);
    return {};
  }
  shell::Result<void> unregister_shortcut(const platform::Shortcut&) override { return {}; }
  // Compares whole shortcuts with ==. A refused one was never stored, so it is not found.
  bool is_registered(const platform::Shortcut& s) const override {
    return std::find(registered_.begin(), registered_.end(), s) != registered_.end();
  }

 private:
  // Held by reference, so the log must outlive this object, wherever setup stores it.
  Log& log_;
  std::string error_;
  std::vector<platform::Shortcut> registered_;
};

class FakeTray : public platform::Tray {
 public:
  explicit FakeTray(platform::TrayConfig config) : config_(std::move(config)) {}
  const std::string& id() const override { return config_.id; }
  void set_title(const std::string& t) override { config_.title = t; }
  std::string title() const override { return config_.title; }
  void set_tooltip(const std::string& t) override { config_.tooltip = t; }
  shell::Result<void> set_icon(const std::vector<std::uint8_t>& png) override { config_.icon_png = png; return {}; }
  shell::Result<void> set_menu(const std::vector<platform::MenuItem>& m) override { config_.menu = m; return {}; }
  void set_visible(bool) override {}
  std::optional<shell::Rect> icon_rect() const override { return std::nullopt; }

 private:
  platform::TrayConfig config_;
};

}  // namespace fakes
