#pragma once
// The desktop host: GTK windows with WebKit views, the asset scheme, the page bridge and
// the event loop. Its header stays free of GTK so the start-up code can include it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/call.hpp"
#include "shell/services.hpp"
#include "shell/window-config.hpp"

namespace shell::gtk {

enum class RunEvent { Ready, ExitRequested, Exit };

enum class WindowEventKind { CloseRequested, Focused, Blurred };
struct WindowEvent {
  WindowEventKind kind;
};

// Answers true to keep the default action from happening (a close that only hides).
using WindowEventHandler = std::function<bool(App&, const std::string& label, const WindowEvent&)>;
using Dispatch = std::function<void(Call)>;
using SetupHook = std::function<Result<void>(App&)>;
using PluginInstaller = std::function<void(Services&, App&)>;
using RunEventHandler = std::function<void(App&, RunEvent)>;

struct HostConfig {
  std::string identifier;  // the application id owned on the session bus
  std::vector<WindowConfig> windows;  // built on the ready event, in order
  std::vector<std::string> page_scripts;  // injected into every page after the bridge
  // A second start of the program asked this one to come forward (main thread).
  std::function<void(App&)> on_activate;
  // The pages' cookies, which WebKit keeps for no custom-scheme page: the kept list
  // ([{name, value, path, expires}]) and keeping one a page set. Unset, a page's cookies
  // last as long as the page.
  std::function<Json()> cookies;
  std::function<Result<void>(const Json& cookie)> set_cookie;
  // The languages the pages report (navigator.language, Intl), most preferred first; empty
  // leaves WebKit's own choice.
  std::vector<std::string> languages;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual App& app() = 0;
  virtual Services& services() = 0;
  // Every page call goes here, on the main thread.
  virtual void set_dispatch(Dispatch dispatch) = 0;
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  virtual void set_setup_hook(SetupHook hook) = 0;
  // The GtkWindow* of a window, for dialogs that must sit over it; null when there is none.
  virtual void* native_window(const std::string& label) = 0;
  // Runs the loop; answers the exit status. The ready event builds the configured windows
  // and runs the setup hook before `on_event` sees it.
  virtual int run(RunEventHandler on_event) = 0;
  // After the loop: closes the windows and their pages, then waits (two seconds at most) for
  // WebKit to have written the pages' storage.
  virtual void close_pages() = 0;
};

// Lets WebKitWebDriver drive the views. Only the test build's entry point calls this.
void allow_automation();
bool automation_allowed();

// Variables the host put into its own environment (for GDK and WebKit's processes); programs
// the app starts for the user should not inherit them.
const std::vector<std::string>& own_environment();

// Initialises GTK; fails when there is no display.
Result<std::unique_ptr<Host>> make_host(HostConfig config);

}  // namespace shell::gtk
