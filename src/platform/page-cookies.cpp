/*
 * Holds cookies in a vector, one per name and path, and mirrors those with an expiry to a JSON
 * file. Loading and page input share one route: read() checks the JSON, then apply() merges the
 * cookie into the vector. apply() tells set() whether the file is now out of date, and only then
 * does save() rewrite it whole. The caller passes in the current time; the class reads no clock
 * and takes no lock, so calls must not overlap.
 */
#include "platform/page-cookies.hpp"

#include <algorithm>
#include <system_error>

#include "platform/app-folders.hpp"
#include "platform/atomic-file.hpp"

namespace platform {
namespace fs = std::filesystem;
using shell::Json;

namespace {

bool alive(const std::optional<std::int64_t>& expires, std::int64_t now_ms) { return !expires || *expires > now_ms; }

}  // namespace

PageCookies::PageCookies(fs::path file, std::int64_t now_ms) : file_(std::move(file)) {
  auto text = read_whole_file(file_);
  if (!text) return;
  // The false turns a parse error into a discarded value instead of an exception; is_array() is
  // then false and the jar stays empty.
  Json stored = Json::parse(text.value(), nullptr, false);
  if (!stored.is_array()) return;
  for (const Json& entry : stored) {
    // Only cookies with an expiry are ever written; anything else in the file is not ours.
    auto cookie = read(entry);
    if (cookie && cookie.value().expires) apply(std::move(cookie.value()), now_ms);
  }
}

shell::Result<PageCookies::Cookie> PageCookies::read(const Json& cookie) {
  auto text = [&cookie](const char* key) -> const Json* {
    if (!cookie.is_object()) return nullptr;
    auto it = cookie.find(key);
    return it != cookie.end() && it->is_string() ? &*it : nullptr;
  };
  const Json *name = text("name"), *value = text("value"), *path = text("path");
  // A missing expiry becomes false, which the check below rejects, while an explicit null passes
  // as a session cookie.
  const Json expires = cookie.is_object() ? cookie.value("expires", Json(false)) : Json(false);
  if (!name || !value || !path || !path->get<std::string>().starts_with('/') ||
      !(expires.is_null() || expires.is_number_integer())) {
    return shell::fail("a cookie needs a name, a value, a path from \"/\" and an expiry or null");
  }
  Cookie made{name->get<std::string>(), value->get<std::string>(), path->get<std::string>(), std::nullopt};
  if (!expires.is_null()) made.expires = expires.get<std::int64_t>();
  return made;
}

bool PageCookies::apply(Cookie cookie, std::int64_t now_ms) {
  auto same = std::find_if(cookies_.begin(), cookies_.end(),
                           [&cookie](const Cookie& c) { return c.name == cookie.name && c.path == cookie.path; });
  // Taken before the vector changes, since erasing or overwriting loses the old expiry. Replacing
  // a stored cookie with a session one gives true here, so the file is rewritten without it.
  bool was_kept = same != cookies_.end() && same->expires;
  bool kept = cookie.expires && alive(cookie.expires, now_ms);
  // An expiry equal to now counts as past: with expires 1000 and now_ms 1000 the old entry is
  // erased and nothing is added.
  if (!alive(cookie.expires, now_ms)) {
    if (same != cookies_.end()) cookies_.erase(same);
  } else if (same != cookies_.end()) {
    *same = std::move(cookie);
  } else {
    cookies_.push_back(std::move(cookie));
  }
  return was_kept || kept;
}

shell::Result<void> PageCookies::set(const Json& cookie, std::int64_t now_ms) {
  auto made = read(cookie);
  if (!made) return shell::fail(made.error());
  // Session cookies never reach the file, so changing only those leaves it as it is.
  if (!apply(std::move(made.value()), now_ms)) return {};
  return save(now_ms);
}

Json PageCookies::list(std::int64_t now_ms) const {
  Json out = Json::array();
  for (const Cookie& c : cookies_) {
    if (alive(c.expires, now_ms)) out.push_back(to_json(c));
  }
  return out;
}

Json PageCookies::to_json(const Cookie& c) {
  return Json{{"name", c.name}, {"value", c.value}, {"path", c.path},
              {"expires", c.expires ? Json(*c.expires) : Json(nullptr)}};
}

shell::Result<void> PageCookies::save(std::int64_t now_ms) const {
  Json kept = Json::array();
  for (const Cookie& c : cookies_) {
    if (c.expires && alive(c.expires, now_ms)) kept.push_back(to_json(c));
  }
  std::error_code ec;
  // `ec` only keeps this from throwing; the result handed back is that of the write.
  fs::create_directories(file_.parent_path(), ec);
  // Only the user's account should read what the pages keep.
  return write_file_atomic(file_, kept.dump(), 0600);
}

fs::path default_page_cookies_file() { return app_data_dir() / "cookies.json"; }

}  // namespace platform
