#pragma once
// The cookies of the app's pages. WebKit treats a page of a custom scheme as cookie-averse
// (document.cookie reads "" and drops writes), so the host gives the pages a jar of its own:
// the page script parses what the page sets, this keeps it. Cookies with an expiry outlive
// the process in a file; session cookies last until it ends.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace platform {

class PageCookies {
 public:
  // Reads `file`, keeping what has not expired by `now_ms`; a missing or unreadable file
  // is an empty jar (and is replaced on the next change).
  PageCookies(std::filesystem::path file, std::int64_t now_ms);

  // Keeps a cookie as the page script sends it: {name, value, path, expires}, expires in ms
  // since 1970 or null for the session. It replaces the one of the same name and path, in
  // that one's place; an expiry not after `now_ms` removes it instead.
  shell::Result<void> set(const shell::Json& cookie, std::int64_t now_ms);

  // Those not expired by `now_ms`, in the order they were first set: what a page starts with.
  shell::Json list(std::int64_t now_ms) const;

 private:
  struct Cookie {
    std::string name, value, path;
    std::optional<std::int64_t> expires;
  };
  static shell::Result<Cookie> read(const shell::Json& cookie);
  static shell::Json to_json(const Cookie& cookie);
  // Answers whether the file's part of the jar changed.
  bool apply(Cookie cookie, std::int64_t now_ms);
  shell::Result<void> save(std::int64_t now_ms) const;

  std::filesystem::path file_;
  std::vector<Cookie> cookies_;
};

// cookies.json in the app's data folder.
std::filesystem::path default_page_cookies_file();

}  // namespace platform
