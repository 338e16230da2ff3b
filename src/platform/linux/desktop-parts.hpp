#pragma once
// The Linux implementations of the desktop facilities (private to src/platform/linux/).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.hpp"
#include "platform/http-client.hpp"

namespace shell {
class App;
}

namespace platform::linux_desktop {

std::shared_ptr<FileWatcher> make_file_watcher();
// `parent_for` gives the GtkWindow* of a window label (or null) to keep the dialog above it.
std::shared_ptr<FileDialogs> make_file_dialogs(std::function<void*(const std::string& label)> parent_for);
std::shared_ptr<Clipboard> make_clipboard(shell::App& app);
std::shared_ptr<Opener> make_opener();

struct CurlOptions {
  std::string ca_file;                  // tests only
  std::vector<std::string> connect_to;  // tests only
  long connect_timeout_seconds = 30;
  std::string user_agent = "Quorbel";  // when the page sets none
};
std::shared_ptr<HttpTransport> make_curl_transport(CurlOptions options);

}  // namespace platform::linux_desktop
