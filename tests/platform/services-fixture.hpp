#pragma once
// Registers the platform services on a fake app with fake desktop parts, and calls them the
// way the bridge does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"
#include "fakes/test-files.hpp"
#include "platform/desktop.hpp"
#include "platform/services.hpp"
#include "shell/services.hpp"

namespace platform_test {

namespace fs = std::filesystem;

struct FakeWatcher : platform::FileWatcher {
  std::map<std::uint64_t, std::function<void(const platform::WatchEvent&)>> watches;
  std::map<std::uint64_t, std::vector<fs::path>> paths;
  shell::Result<void> watch(std::uint64_t id, const std::vector<fs::path>& p,
                            std::function<void(const platform::WatchEvent&)> on_event) override {
    watches[id] = std::move(on_event);
    paths[id] = p;
    return {};
  }
  void unwatch(std::uint64_t id) override { watches.erase(id); }
};

struct FakeDialogs : platform::FileDialogs {
  std::vector<std::string> answer;
  platform::OpenDialogOptions last;
  void open(const std::string&, const platform::OpenDialogOptions& options,
            std::function<void(shell::Result<std::vector<std::string>>)> done) override {
    last = options;
    done(answer);
  }
};

struct FakeOpener : platform::Opener {
  std::vector<std::string> opened;
  std::vector<fs::path> revealed;
  void open_uri(const std::string& uri, std::function<void(shell::Result<void>)> done) override {
    opened.push_back(uri);
    done({});
  }
  void reveal(const std::vector<fs::path>& p, std::function<void(shell::Result<void>)> done) override {
    revealed.insert(revealed.end(), p.begin(), p.end());
    done({});
  }
};

struct FakeClipboard : platform::Clipboard {
  std::vector<platform::ClipboardImage> images;
  void write_image(platform::ClipboardImage image, std::function<void(shell::Result<void>)> done) override {
    images.push_back(std::move(image));
    done({});
  }
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fakes::test_dir("services");
    home = root / "home";
    fs::create_directories(home);
    home = fs::canonical(home);
    inputs.home = home;
    inputs.data_dir = home / ".local/share/com.quorbel.app";
    inputs.cache_dir = home / ".cache/com.quorbel.app";
    inputs.config_dir = home / ".config/com.quorbel.app";
    inputs.http_allow = {{"api.example.test", false, "/*"}, {"app.asana.test", false, "/api/*"}};
    app.add_window("main");
    app.add_window("popover");
    app.add_window("toast");
  }
  void TearDown() override {
    app.settle();
    fs::remove_all(root);
  }

  void start(platform::DesktopParts parts = {}) {
    if (!parts.watcher) parts.watcher = watcher;
    if (!parts.dialogs) parts.dialogs = dialogs;
    if (!parts.opener) parts.opener = opener;
    if (!parts.clipboard) parts.clipboard = clipboard;
    registered = platform::register_core_services(services, app, inputs, parts);
  }

  // Calls a command and waits for its answer (the worker pool and posted tasks included).
  std::shared_ptr<fakes::RecordingResponder> call(const std::string& command, shell::Json args = shell::Json::object(),
                                                  const std::string& window = "main") {
    std::shared_ptr<fakes::RecordingResponder> responder;
    auto c = fakes::make_call(command, std::move(args), window, &responder);
    const auto* handler = services.find(command);
    if (!handler) {
      responder->reject(command + " is not supported");
      return responder;
    }
    (*handler)(shell::ServiceCall{c, app});
    for (int i = 0; i < 500 && !responder->has_answer(); ++i) {
      app.settle();
      if (!responder->has_answer()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return responder;
  }

  fs::path root, home;
  platform::ServiceInputs inputs;
  fakes::FakeApp app;
  shell::Services services;
  platform::RegisteredServices registered;
  std::shared_ptr<FakeWatcher> watcher = std::make_shared<FakeWatcher>();
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
};

}  // namespace platform_test
