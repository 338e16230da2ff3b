#include "lib/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "config/context.hpp"
#include "lib/dispatcher.hpp"
#include "lib/hotkey-constants.hpp"
#include "lib/secret-commands.hpp"
#include "lib/setup.hpp"
#include "lib/window-events.hpp"
#include "platform/app-folders.hpp"
#include "platform/autostart.hpp"
#include "platform/clock.hpp"
#include "platform/page-cookies.hpp"
#include "platform/page-language.hpp"
#include "platform/page-scripts.hpp"
#include "platform/services.hpp"
#include "platform/window-service.hpp"
#include "platform/linux/hotkey-x11.hpp"
#include "platform/linux/reminder-platform.hpp"
#include "platform/linux/secret-service.hpp"
#include "platform/linux/tray-sni.hpp"
#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "shell/grants.hpp"
#include "shell/log.hpp"
#include "speech/speech-commands.hpp"
#include "toast/command-bodies.hpp"
#include "toast/setup.hpp"
#include "toast/toast-window.hpp"
#include "updates/pending.hpp"

namespace lib {
namespace {

struct ContextJob {
  std::optional<config::Context> context;
  std::string error;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = config::generated_context(shell::embedded_assets());
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown failure";
  }
  return nullptr;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

// The context is built on a thread of its own with an 8 MiB stack.
config::Context context_on_big_stack() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, 8u << 20) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0) {
    die("creating the built-in context failed: the context thread could not be started");
  }
  pthread_attr_destroy(&attr);
  if (pthread_join(thread, nullptr) != 0) die("creating the built-in context failed: the context thread was lost");
  if (!job.context) die("creating the built-in context failed: " + job.error);
  return std::move(*job.context);
}

shell::gtk::WindowEventHandler window_event_handler() {
  return [](shell::App& app, const std::string& label, const shell::gtk::WindowEvent& event) {
    WindowEvent mapped{WindowEventKind::CloseRequested};
    switch (event.kind) {
      case shell::gtk::WindowEventKind::CloseRequested: mapped.kind = WindowEventKind::CloseRequested; break;
      case shell::gtk::WindowEventKind::Focused: mapped.kind = WindowEventKind::Focused; break;
      case shell::gtk::WindowEventKind::Blurred: mapped.kind = WindowEventKind::FocusLost; break;
    }
    if (mapped.kind != WindowEventKind::CloseRequested) {
      platform::emit_focus_changed(app, label, mapped.kind == WindowEventKind::Focused);
    }
    return handle_window_event(app, label, mapped);
  };
}

// Launch at login for the running executable; null when either cannot be found.
platform::Autostart* launch_at_login() {
  static std::unique_ptr<platform::XdgAutostart> autostart = [] {
    std::unique_ptr<platform::XdgAutostart> made;
    auto entry = platform::XdgAutostart::default_entry_file();
    auto exe = platform::current_executable();
    if (entry && exe) made = std::make_unique<platform::XdgAutostart>(entry.value(), *exe);
    return made;
  }();
  return autostart.get();
}

// The test build only: end-to-end tests point the HTTP client at a local fake through a file
// they write. The shipped program never reads it.
void read_test_settings(platform::ServiceInputs& services) {
  std::ifstream in(platform::app_config_dir() / "automation-test.json");
  if (!in) return;
  shell::Json settings = shell::Json::parse(in, nullptr, false);
  if (!settings.is_object()) return;
  if (auto ca = settings.find("httpCaFile"); ca != settings.end() && ca->is_string()) {
    services.http_ca_file = ca->get<std::string>();
  }
  if (auto to = settings.find("httpConnectTo"); to != settings.end() && to->is_array()) {
    for (const auto& entry : *to) {
      if (entry.is_string()) services.http_connect_to.push_back(entry.get<std::string>());
    }
  }
}

}  // namespace

void on_run_event(shell::App& app, shell::gtk::RunEvent event) {
  if (event != shell::gtk::RunEvent::Exit) return;
  toast::restore_toasts_on_exit();
}

void run() {
  // Built first and handed to the shell whole.
  config::Context context = context_on_big_stack();

  shell::gtk::HostConfig host_config;
  host_config.identifier = context.identity.identifier;
  host_config.windows = context.windows;
  host_config.on_activate = [](shell::App& app) { show_main_window(app); };
  host_config.page_scripts.push_back(platform::kOpenerPageScript);
  static platform::SystemClock clock;
  static platform::PageCookies cookies(platform::default_page_cookies_file(), platform::now_ms(clock));
  host_config.cookies = [] { return cookies.list(platform::now_ms(clock)); };
  host_config.set_cookie = [](const shell::Json& cookie) { return cookies.set(cookie, platform::now_ms(clock)); };
  host_config.languages = {platform::page_language([](const char* name) { return std::getenv(name); })};
  auto made = shell::gtk::make_host(host_config);
  if (!made) die("building the application failed: " + made.error());
  shell::gtk::Host& host = *made.value();
  shell::App& app = host.app();

  // Platform services, registered in this order: key-value store, URL and path opener,
  // clipboard, HTTP client, dialogs, file access, launch at login, window positioner; then
  // the shell's own (windows, events, app, paths, tray).
  platform::ServiceInputs services;
  services.home = platform::home_dir();
  services.data_dir = platform::app_data_dir();
  services.cache_dir = platform::app_cache_dir();
  services.config_dir = platform::app_config_dir();
  services.http_allow = context.scopes.http;
  // The task list: the main window's first read, parsed while its page still loads.
  services.early_stores = {"quorbel.json"};
  services.name = context.identity.product_name;
  services.version = context.identity.version;
  services.identifier = context.identity.identifier;
  services.tray_exists = [](const std::string& id) { return find_tray(id) != nullptr; };
  services.tray_set_title = [](const std::string& id, const std::string& title) -> shell::Result<void> {
    platform::Tray* tray = find_tray(id);
    if (!tray) return shell::fail("there is no tray icon with the id " + id);
    tray->set_title(title);
    return {};
  };
  services.tray_rect = [] { return tray_positioner().tray_rect(); };
  services.autostart_enable = []() -> shell::Result<void> {
    if (auto* a = launch_at_login()) return a->enable();
    return shell::fail("Launch at login isn't available here.");
  };
  services.autostart_disable = []() -> shell::Result<void> {
    if (auto* a = launch_at_login()) return a->disable();
    return shell::fail("Launch at login isn't available here.");
  };
  services.autostart_is_enabled = []() -> shell::Result<bool> {
    if (auto* a = launch_at_login()) return a->is_enabled();
    return false;
  };
  if (shell::gtk::automation_allowed()) read_test_settings(services);
  services.gtk_window_for = [&host](const std::string& label) { return host.native_window(label); };
  platform::register_services(host.services(), app, services);

  // Managed state: the pending update, empty until a check finds one.
  updates::pending();
  // The global shortcut's registrar comes with the setup inputs below; the setup hook
  // registers Control+Alt+Space and its handler.
  host.set_window_event_handler(window_event_handler());
  // Page calls: platform commands through the grants, the app's own through the dispatcher.
  toast::install_command_bodies(command_bodies());
  speech::install_speech_commands(command_bodies());
  // A keyring call that waits past this (a prompt no one answers) is answered "timed out".
  static auto secrets = std::make_shared<platform::SecretStore>(platform::make_secret_service(), std::chrono::seconds(60));
  install_secret_commands(command_bodies(), secrets);
  static shell::Bridge* bridge = nullptr;
  bridge = new shell::Bridge(app, shell::Grants(context), host.services());
  host.set_dispatch([](shell::Call call) { bridge->handle(std::move(call)); });

  host.set_setup_hook([](shell::App& app) {
    // The notification centre exists only for the packaged app (one that owns its id).
    auto reminders = platform::make_reminder_platform(app.has_bundle_identifier());
    toast::configure({reminders.centre, reminders.defaults, nullptr, reminders.sound, reminders.front_app, {}, {}});
    SetupInputs inputs;
    inputs.install_notifications = toast::install_notifications;
    inputs.start_toasts = toast::start_toasts;
    inputs.autostart = launch_at_login();
    inputs.make_tray = platform::sni_tray_factory();
    inputs.make_hotkeys = platform::x11_hotkey_factory();
    inputs.hotkey = QUICK_ADD_HOTKEY;
    return setup_app(app, std::move(inputs));
  });

  int status = host.run(on_run_event);
  // The pages' last localStorage writes reach the disk only as WebKit closes them.
  host.close_pages();
  std::fflush(stdout);
  std::fflush(stderr);
  // Leave without running destructors: the exit event already handed back what needed
  // handing back, and worker threads may still hold platform objects.
  std::_Exit(status);
}

int app_main() { run(); }

}  // namespace lib
