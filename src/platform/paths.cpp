/*
 * Answers path questions from pages by text alone; nothing here touches the disk. normalize() does
 * the main work: join() and resolve() glue their parts with slashes and leave it to fold ".", ".."
 * and doubled slashes, while extname() builds on basename(). register_path_service() wraps the
 * functions as services, whose handlers reject the call when an argument can't be read and
 * otherwise resolve it with the result.
 */
#include "paths.hpp"

#include "args.hpp"
#include "shell/services.hpp"

namespace platform {

using shell::Json;

namespace paths {

// Splits on slashes and keeps the parts as a stack that ".." pops: "/a/./b/../c/" collects a and
// b, drops b, adds c and gives "/a/c/". The parts are views into `path`, so no text is copied
// until the end.
std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  bool absolute = path.front() == '/';
  bool trailing = path.back() == '/';
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    auto j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    auto part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // skip
    } else if (part == "..") {
      // With nothing to pop, ".." is kept in a relative path ("../../x" stays as it is) but
      // dropped in an absolute one, as the root has no parent.
      if (!out.empty() && out.back() != "..") out.pop_back();
      else if (!absolute) out.push_back(part);
    } else {
      out.push_back(part);
    }
    i = j + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k) result += '/';
    result += out[k];
  }
  if (result.empty()) return absolute ? "/" : ".";
  if (trailing && result != "/") result += '/';
  return result;
}

// A later part starting with a slash does not restart the path, unlike in resolve(): {"a", "/b"}
// gives "a/b". With no parts the result is ".".
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& base) {
  std::string resolved;
  bool absolute = false;
  // Stops at the first absolute part from the right: {"/x", "a", "../b"} builds "/x/a/../b", which
  // normalizes to "/x/b" without using `base`.
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    absolute = it->front() == '/';
  }
  if (!absolute) resolved = resolved.empty() ? base : base + "/" + resolved;
  auto n = normalize(resolved);
  if (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  bool absolute = path.front() == '/';
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  auto dir = path.substr(0, slash);
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  // Empty only when the last slash is the first character, so "/a" gives "/".
  if (dir.empty()) return absolute ? "/" : ".";
  return std::string(dir);
}

std::string basename(std::string_view path, std::string_view ext) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "";
  auto slash = path.rfind('/');
  auto base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The name must be longer than the extension, so ".txt" with the extension ".txt" stays whole.
  if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) base.remove_suffix(ext.size());
  return std::string(base);
}

std::string extname(std::string_view path) {
  auto base = basename(path);
  auto dot = base.rfind('.');
  // A leading dot starts a name, not an extension: ".bashrc" has none.
  if (dot == std::string::npos || dot == 0) return "";
  // "file." has the extension "."; a name made only of dots has none.
  if (base.find_first_not_of('.') == std::string::npos) return "";
  return base.substr(dot);
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Compares whole components, so "/a/bc" is not under "/a/b". They are taken as written: ".."
// counts as a plain name, which puts "/a/../b" under "/a".
bool within(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace paths

namespace {
// A page may send an index into this list, so its order is part of the interface. A name is found
// only if NamedFolders has it as a key.
const char* const kFolderOrder[] = {"AppData", "AppLocalData", "AppCache", "AppConfig", "Home", "Temp"};
}

void register_path_service(shell::Services& services, NamedFolders folders) {
  // Takes functions of one string_view that return a string. A default argument does not change a
  // function's type, so basename() with its second parameter needs its own handler.
  auto one = [](std::string (*fn)(std::string_view)) {
    return [fn](shell::ServiceCall sc) {
      auto path = args::text(sc.call.args, "path");
      if (!path) return sc.call.responder->reject(path.error());
      sc.call.responder->resolve(fn(path.value()));
    };
  };
  services.add("plugin:path|normalize", one(&paths::normalize));
  services.add("plugin:path|dirname", one(&paths::dirname));
  services.add("plugin:path|extname", one(&paths::extname));
  services.add("plugin:path|is_absolute", [](shell::ServiceCall sc) {
    auto path = args::text(sc.call.args, "path");
    if (!path) return sc.call.responder->reject(path.error());
    sc.call.responder->resolve(paths::is_absolute(path.value()));
  });
  services.add("plugin:path|basename", [](shell::ServiceCall sc) {
    auto path = args::text(sc.call.args, "path");
    if (!path) return sc.call.responder->reject(path.error());
    auto ext = args::optional_text(sc.call.args, "ext");
    if (!ext) return sc.call.responder->reject(ext.error());
    sc.call.responder->resolve(paths::basename(path.value(), ext.value().value_or("")));
  });
  services.add("plugin:path|join", [](shell::ServiceCall sc) {
    auto parts = args::texts(sc.call.args, "paths");
    if (!parts) return sc.call.responder->reject(parts.error());
    sc.call.responder->resolve(paths::join(parts.value()));
  });
  auto home = folders.count("Home") ? folders["Home"].string() : std::string("/");
  services.add("plugin:path|resolve", [home](shell::ServiceCall sc) {
    auto parts = args::texts(sc.call.args, "paths");
    if (!parts) return sc.call.responder->reject(parts.error());
    sc.call.responder->resolve(paths::resolve(parts.value(), home));
  });
  services.add("plugin:path|resolve_directory", [folders](shell::ServiceCall sc) {
    const auto* dir = args::find(sc.call.args, "directory");
    std::string name;
    if (dir && dir->is_string()) {
      name = dir->get<std::string>();
    } else if (dir && dir->is_number_integer()) {
      auto n = dir->get<std::int64_t>();
      // An index out of range leaves the name empty; the lookup below then fails and the error
      // shows what the page sent.
      if (n >= 0 && n < static_cast<std::int64_t>(std::size(kFolderOrder))) name = kFolderOrder[n];
    }
    auto it = folders.find(name);
    if (it == folders.end()) return sc.call.responder->reject("unknown folder " + (dir ? dir->dump() : "(none)"));
    auto sub = args::optional_text(sc.call.args, "path");
    if (!sub) return sc.call.responder->reject(sub.error());
    auto base = it->second.string();
    // Without a sub-path the folder is returned as stored, not normalized.
    sc.call.responder->resolve(sub.value() && !sub.value()->empty() ? paths::join({base, *sub.value()}) : base);
  });
}

}  // namespace platform
