#include "scope.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <system_error>

namespace shell::scope {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxLinkHops = 40;

// Resolves an absolute path the way the system would walk it: each existing component is
// checked for a link (dangling ones too, since writing through one would create its target),
// ".." steps back from what has been resolved so far, and components that do not exist yet
// are kept as they are.
Result<fs::path> resolve(const fs::path& absolute) {
  const fs::path relative = absolute.relative_path();
  std::deque<fs::path> pending(relative.begin(), relative.end());
  fs::path resolved = absolute.root_path();
  int hops = 0;
  while (!pending.empty()) {
    fs::path part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    fs::path next = resolved / part;
    std::error_code ec;
    auto status = fs::symlink_status(next, ec);
    if (ec && status.type() != fs::file_type::not_found) {
      return fail("the path \"" + absolute.string() + "\" cannot be resolved: " + ec.message());
    }
    if (status.type() == fs::file_type::symlink) {
      if (++hops > kMaxLinkHops) return fail("the path \"" + absolute.string() + "\" has too many links");
      fs::path target = fs::read_symlink(next, ec);
      if (ec) return fail("the path \"" + absolute.string() + "\" cannot be resolved: " + ec.message());
      if (target.is_absolute()) resolved = target.root_path();
      auto rel = target.relative_path();
      pending.insert(pending.begin(), rel.begin(), rel.end());
      continue;
    }
    resolved = std::move(next);
  }
  return resolved;
}

Result<fs::path> resolve_text(std::string_view text) {
  if (text.empty()) return fail("an empty path is not allowed");
  if (text.find('\0') != std::string_view::npos) return fail("a path with a NUL character is not allowed");
  fs::path path(text);
  if (!path.is_absolute()) return fail("the path \"" + std::string(text) + "\" is not absolute");
  return resolve(path);
}

// Whether `path` is `base` or lies below it, component by component (so "/home/ann2" is not
// under "/home/ann").
bool within(const fs::path& path, const fs::path& base) {
  auto [b, p] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
  if (b == base.end()) return true;
  // A trailing separator on the base shows up as an empty last component.
  return b->empty() && std::next(b) == base.end();
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool has_control_or_space(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_label(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return is_host_char(c) && c != '.'; });
}

bool host_matches(const std::string& host, const HttpAllow& allow) {
  std::string want = lower(allow.host);
  if (!allow.any_subdomain) return host == want;
  // Exactly one site label in front of the domain.
  if (host.size() <= want.size() + 1) return false;
  std::string_view h(host);
  if (h.substr(h.size() - want.size()) != want || h[h.size() - want.size() - 1] != '.') return false;
  return is_label(h.substr(0, h.size() - want.size() - 1));
}

bool path_matches(std::string_view path, std::string_view pattern) {
  if (!pattern.empty() && pattern.back() == '*') {
    return path.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
  }
  return path == pattern;
}

// The client would squash "." and ".." segments before sending, which could step out of a
// path prefix such as "/api/"; encoded slashes may be decoded by the server. Refuse both.
bool path_is_plain(std::string_view path) {
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%') {
      if (i + 2 >= path.size()) return false;
      std::string code = lower(path.substr(i + 1, 2));
      if (code.size() != 2 || !std::isxdigit(static_cast<unsigned char>(code[0])) ||
          !std::isxdigit(static_cast<unsigned char>(code[1]))) {
        return false;
      }
      if (code == "2f" || code == "5c") return false;
      if (code == "2e") {
        decoded += '.';
        i += 2;
        continue;
      }
    }
    decoded += path[i];
  }
  std::size_t start = 0;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    std::string_view segment = std::string_view(decoded).substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

Result<fs::path> check_fs_path(std::string_view path, const fs::path& home) {
  auto resolved = resolve_text(path);
  if (!resolved) return resolved;
  if (home.empty() || !home.is_absolute()) return fail("the home folder is unknown, so no file access is allowed");
  auto resolved_home = resolve(home.lexically_normal());
  if (!resolved_home) return resolved_home;
  if (!within(resolved.value(), resolved_home.value())) {
    return fail("access to \"" + std::string(path) + "\" is not allowed: it is outside the home folder");
  }
  return resolved;
}

Result<fs::path> check_open_path(std::string_view path, const fs::path& attachments_dir) {
  auto resolved = resolve_text(path);
  if (!resolved) return resolved;
  std::string refused = "opening \"" + std::string(path) + "\" is not allowed: only attachments can be opened";
  if (attachments_dir.empty() || !attachments_dir.is_absolute()) return fail(refused);
  auto dir = resolve(attachments_dir.lexically_normal());
  if (!dir) return fail(refused);
  const fs::path& file = resolved.value();
  // A kept copy sits in the folder of its file id, so two files of one name stay apart.
  const fs::path parent = file.parent_path();
  const bool inside = parent == dir.value() || (parent.has_filename() && parent.parent_path() == dir.value());
  if (!file.has_filename() || !inside) return fail(refused);
  std::error_code ec;
  if (fs::is_directory(file, ec)) return fail(refused);
  return resolved;
}

bool url_allowed(std::string_view url) {
  if (has_control_or_space(url)) return false;
  return starts_with_ci(url, "mailto:") || starts_with_ci(url, "tel:") || starts_with_ci(url, "http://") ||
         starts_with_ci(url, "https://");
}

bool http_allowed(std::string_view url, const std::vector<HttpAllow>& list) {
  // Parsers disagree on backslashes, raw spaces and control characters; none of them belong
  // in a request we send, so any of them refuses the address.
  if (has_control_or_space(url) || url.find('\\') != std::string_view::npos) return false;
  if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return false;
  }
  constexpr std::string_view scheme = "https://";
  if (!starts_with_ci(url, scheme)) return false;
  std::string_view rest = url.substr(scheme.size());
  std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view tail = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  if (authority.find('@') != std::string_view::npos) return false;  // no user-info
  std::string_view host_text = authority;
  if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    if (authority.substr(colon + 1) != "443") return false;
    host_text = authority.substr(0, colon);
  }
  std::string host = lower(host_text);
  if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_char)) return false;

  std::string_view path = tail.substr(0, tail.find_first_of("?#"));
  std::string path_text = path.empty() ? std::string("/") : std::string(path);
  if (path_text.front() != '/' || !path_is_plain(path_text)) return false;

  return std::any_of(list.begin(), list.end(), [&](const HttpAllow& allow) {
    return host_matches(host, allow) && path_matches(path_text, allow.path_pattern);
  });
}

}  // namespace shell::scope
