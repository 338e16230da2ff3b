#pragma once
// Where the platform services may reach: paths, opened addresses, HTTP hosts.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace shell {

// One entry of the HTTP address list: https only, the host compared exactly (or, with
// `any_subdomain`, any single-label subdomain of it), and a path pattern such as "/*" or "/api/*".
struct HttpAllow {
  std::string host;
  bool any_subdomain = false;
  std::string path_pattern;
};

namespace scope {

// File access: the path made absolute, normalised and its links resolved must be `home`
// or lie under it. Answers the resolved path, or an error naming the refused path.
Result<std::filesystem::path> check_fs_path(std::string_view path, const std::filesystem::path& home);

// `open_path`: only files inside `attachments_dir` ("$APPCACHE/attachments/*"), or one folder down.
Result<std::filesystem::path> check_open_path(std::string_view path, const std::filesystem::path& attachments_dir);

// URL opening: mailto:, tel:, http:// and https:// addresses.
bool url_allowed(std::string_view url);

// The HTTP client: https URLs whose host and path match an entry of the list.
bool http_allowed(std::string_view url, const std::vector<HttpAllow>& list);

}  // namespace scope
}  // namespace shell
