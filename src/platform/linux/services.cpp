#include "platform/services.hpp"

#include "desktop-parts.hpp"

namespace platform {

RegisteredServices register_services(shell::Services& services, shell::App& app, const ServiceInputs& inputs) {
  DesktopParts parts;
  parts.watcher = linux_desktop::make_file_watcher();
  parts.dialogs = linux_desktop::make_file_dialogs(inputs.gtk_window_for);
  parts.clipboard = linux_desktop::make_clipboard(app);
  parts.opener = linux_desktop::make_opener();
  parts.http = linux_desktop::make_curl_transport({inputs.http_ca_file, inputs.http_connect_to});
  return register_core_services(services, app, inputs, std::move(parts));
}

}  // namespace platform
