/*
 * Registers the file commands that pages call and decides which paths they may touch. A typical
 * request has its path read and checked first, then its disk work is handed to a worker, whose
 * result or error goes back through the responder. Watching differs: it stays on the calling
 * thread, ties the watch to a resource id and sends later events to the window that asked. The
 * list of picked folders is shared between calls and guarded by a mutex.
 */
#include "files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "args.hpp"
#include "atomic-file.hpp"
#include "base64.hpp"
#include "desktop.hpp"
#include "paths.hpp"
#include "resources.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"
#include "shell/scope.hpp"
#include "shell/services.hpp"

namespace platform {

namespace fs = std::filesystem;
using shell::Json;

namespace {

// Adds to the file in place, without a temporary copy, so a failure midway can leave part of the
// bytes appended. With `create` false, a missing file makes the open fail.
shell::Result<void> append_file(const fs::path& path, std::string_view bytes, bool create) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return shell::fail("couldn't write " + path.string() + ": " + std::strerror(errno));
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = std::strerror(errno);
      ::close(fd);
      return shell::fail("couldn't write " + path.string() + ": " + error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::fsync(fd);
  ::close(fd);
  return {};
}

// Chooses between appending and replacing from the page's options; by default it replaces the
// whole file and creates it if missing. Both flags are validated before the disk is touched.
shell::Result<void> write_bytes(const fs::path& path, const std::string& bytes, const Json& options) {
  auto append = args::flag(options, "append", false);
  auto create = args::flag(options, "create", true);
  if (!append) return shell::fail(append.error());
  if (!create) return shell::fail(create.error());
  std::error_code ec;
  if (append.value()) return append_file(path, bytes, create.value());
  // The atomic write creates its target in any case, so a page that asked not to create needs this
  // test first. Appending leaves the same decision to the open flags.
  if (!create.value() && !fs::exists(path, ec)) {
    return shell::fail("couldn't write " + path.string() + ": No such file or directory");
  }
  return write_file_atomic(path, bytes);
}

// Runs a blocking file operation on a worker and answers with its result.
void off_main(shell::App& app, const shell::ResponderPtr& responder, std::function<shell::Result<Json>()> work) {
  // The task runs after the handler may have returned, so `work` must own what it uses; the
  // responder is captured by value to stay alive until the answer.
  app.runtime().spawn([responder, work = std::move(work)] { responder->answer(work()); });
}

}  // namespace

// Asks the home-folder rule first and tries the picked paths only when that refuses. If neither
// accepts, the caller gets the first rule's error. Callers should use the returned path, not the
// text they passed in.
shell::Result<fs::path> FileScope::check(std::string_view path) const {
  auto checked = shell::scope::check_fs_path(path, home_);
  if (checked) return checked;
  fs::path p(path);
  if (p.is_absolute()) {
    std::error_code ec;
    // Resolves links and ".." before comparing, so a link inside a picked folder that leads
    // elsewhere is judged by its destination. The last parts need not exist, which lets a page
    // name a new file.
    auto resolved = fs::weakly_canonical(p, ec);
    if (!ec) {
      // Held only for the list, after the path has been resolved on disk.
      std::lock_guard lock(mutex_);
      for (const auto& root : admitted_) {
        if (paths::within(resolved, root)) return resolved;
      }
    }
  }
  return checked;
}

// Results keep the order of the input, and one refused path refuses the whole list.
shell::Result<std::vector<fs::path>> FileScope::check_all(const std::vector<std::string>& paths) const {
  std::vector<fs::path> out;
  for (const auto& p : paths) {
    auto c = check(p);
    if (!c) return shell::fail(c.error());
    out.push_back(std::move(c.value()));
  }
  return out;
}

// Stores the path resolved the same way `check` resolves its candidates, so the two compare alike.
// A path that can't be resolved admits nothing.
void FileScope::admit(const fs::path& picked) {
  std::error_code ec;
  auto resolved = fs::weakly_canonical(picked, ec);
  if (ec) return;
  std::lock_guard lock(mutex_);
  admitted_.push_back(resolved);
}

void register_file_service(shell::Services& services, shell::App& app, std::shared_ptr<FileScope> scope,
                           std::shared_ptr<Resources> resources, std::shared_ptr<FileWatcher> watcher) {
  // Each handler: read the path, check the scope on the main thread, do the disk work elsewhere.
  auto with_path = [scope](std::function<shell::Result<Json>(const fs::path&, const Json& args)> work) {
    // Wraps an operation into a handler, so the operation receives only a path that passed the
    // scope.
    return [scope, work = std::move(work)](shell::ServiceCall sc) {
      auto path = args::text(sc.call.args, "path");
      if (!path) return sc.call.responder->reject(path.error());
      auto checked = scope->check(path.value());
      if (!checked) return sc.call.responder->reject(checked.error());
      // The checked path and arguments are copied into the task because the call object belongs to
      // this handler's invocation.
      off_main(sc.app, sc.call.responder, [work, p = checked.value(), a = sc.call.args] { return work(p, a); });
    };
  };

  services.add("plugin:fs|exists", with_path([](const fs::path& p, const Json&) -> shell::Result<Json> {
                 std::error_code ec;
                 // With the error code passed in, a failed lookup does not throw and is answered
                 // as false.
                 return Json(fs::exists(p, ec));
               }));

  services.add("plugin:fs|mkdir", with_path([](const fs::path& p, const Json& a) -> shell::Result<Json> {
                 auto recursive = args::flag(args::options(a), "recursive", false);
                 if (!recursive) return shell::fail(recursive.error());
                 std::error_code ec;
                 // The recursive form accepts a folder that is already there. The plain form
                 // reports it: create_directory then returns false without setting an error.
                 if (recursive.value()) {
                   fs::create_directories(p, ec);
                 } else if (!fs::create_directory(p, ec) && !ec) {
                   return shell::fail("couldn't create " + p.string() + ": it already exists");
                 }
                 if (ec) return shell::fail("couldn't create " + p.string() + ": " + ec.message());
                 return Json(nullptr);
               }));

  services.add("plugin:fs|read_text_file", with_path([](const fs::path& p, const Json&) -> shell::Result<Json> {
                 auto bytes = read_whole_file(p);
                 if (!bytes) return shell::fail(bytes.error());
                 // JSON strings must be valid UTF-8, so bad bytes are replaced before the text is
                 // wrapped; `read_file` keeps exact bytes by using base64.
                 return Json(to_valid_utf8(bytes.value()));
               }));

  services.add("plugin:fs|read_file", with_path([](const fs::path& p, const Json&) -> shell::Result<Json> {
                 auto bytes = read_whole_file(p);
                 if (!bytes) return shell::fail(bytes.error());
                 return Json(base64_encode(bytes.value()));
               }));

  // What a page needs before reading a file it was handed: whether it is one, and how big.
  services.add("plugin:fs|stat", with_path([](const fs::path& p, const Json&) -> shell::Result<Json> {
                 std::error_code ec;
                 auto status = fs::status(p, ec);
                 if (ec) return shell::fail("couldn't read " + p.string() + ": " + ec.message());
                 bool file = fs::is_regular_file(status);
                 // Size is asked only of regular files; a folder answers file false and size 0.
                 std::uintmax_t size = file ? fs::file_size(p, ec) : 0;
                 if (ec) return shell::fail("couldn't read " + p.string() + ": " + ec.message());
                 return Json{{"file", file}, {"size", size}};
               }));

  services.add("plugin:fs|write_text_file", with_path([](const fs::path& p, const Json& a) -> shell::Result<Json> {
                 auto contents = args::text(a, "contents");
                 if (!contents) return shell::fail(contents.error());
                 auto written = write_bytes(p, contents.value(), args::options(a));
                 if (!written) return shell::fail(written.error());
                 return Json(nullptr);
               }));

  services.add("plugin:fs|write_file", with_path([](const fs::path& p, const Json& a) -> shell::Result<Json> {
                 auto data = args::text(a, "data");
                 if (!data) return shell::fail(data.error());
                 // Decoding comes before the write, so malformed data leaves the target untouched.
                 auto bytes = base64_decode(data.value());
                 if (!bytes) return shell::fail(bytes.error());
                 auto written = write_bytes(p, bytes.value(), args::options(a));
                 if (!written) return shell::fail(written.error());
                 return Json(nullptr);
               }));

  // The commands above need no watcher and are already registered at this point.
  if (!watcher) return;
  services.add("plugin:fs|watch", [scope, resources, watcher](shell::ServiceCall sc) {
    auto& call = sc.call;
    auto paths = args::texts(call.args, "paths");
    if (!paths) return call.responder->reject(paths.error());
    if (paths.value().empty()) return call.responder->reject("paths is empty");
    auto recursive = args::flag(args::options(call.args), "recursive", false);
    if (!recursive) return call.responder->reject(recursive.error());
    if (recursive.value()) return call.responder->reject("recursive watches are not supported");
    auto checked = scope->check_all(paths.value());
    if (!checked) return call.responder->reject(checked.error());
    // The closer kept in `resources` holds a weak pointer, so an open watch does not keep the
    // watcher alive, and closing after it is gone does nothing.
    std::weak_ptr<FileWatcher> weak = watcher;
    // The closer needs the id that `add` hands out, so it reads it from a slot filled after.
    auto slot = std::make_shared<std::uint64_t>(0);
    auto rid = resources->add(call.window, "watch", [weak, slot] {
      if (auto w = weak.lock()) w->unwatch(*slot);
    });
    *slot = rid;
    auto& app = sc.app;
    auto window = call.window;
    // `app` is captured by reference and must outlive the watch. Each event carries the id, so a
    // page with several watches can tell them apart.
    auto watched = watcher->watch(rid, checked.value(), [&app, window, rid](const WatchEvent& e) {
      app.emit_to(window, kFileWatchEvent, Json{{"rid", rid}, {"kind", e.kind}, {"paths", e.paths}});
    });
    // The id was registered before the watch started, so a failed start has to give it back before
    // the page is told.
    if (!watched) {
      (void)resources->close(rid, window);
      return call.responder->reject(watched.error());
    }
    call.responder->resolve(rid);
  });
}

}  // namespace platform
