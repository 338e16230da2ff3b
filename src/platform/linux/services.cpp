/*
 * Builds the Linux desktop parts and the HTTP transport from the inputs, then hands them over to
 * register_core_services, whose result is returned unchanged.
 */
#include "platform/services.hpp"

#include "desktop-parts.hpp"

namespace platform {

RegisteredServices register_services(shell::Services& services, shell::App& app, const ServiceInputs& inputs) {
  DesktopParts parts;
  parts.watcher = linux_desktop::make_file_watcher();
  parts.dialogs = linux_desktop::make_file_dialogs(inputs.gtk_window_for);
  parts.clipboard = linux_desktop::make_clipboard(app);
  parts.opener = linux_desktop::make_opener();
  linux_desktop::CurlOptions curl;
  curl.ca_file = inputs.http_ca_file;
  curl.connect_to = inputs.http_connect_to;
  // The name "app" with version "1.2" gives the user agent "app/1.2".
  curl.user_agent = inputs.name + "/" + inputs.version;
  parts.http = linux_desktop::make_curl_transport(std::move(curl));
  return register_core_services(services, app, inputs, std::move(parts));
}

}  // namespace platform
