/*
 * Saves a file by filling a sibling temporary file and renaming it over the target, and loads one
 * by gathering chunks until end of file. Both directions retry calls that a signal interrupted and
 * turn other system failures into an error text that names the path. On a failed save the
 * temporary file is unlinked and the target keeps its former content.
 */
#include "atomic-file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
std::string errno_text() { return std::strerror(errno); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes, so the view shrinks to what is left and the loop
    // goes on.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
}  // namespace

shell::Result<void> write_file_atomic(const std::filesystem::path& target, std::string_view bytes, unsigned mode) {
  static std::atomic<unsigned> counter{0};
  auto dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // The process id and counter keep simultaneous writers on separate temporary files, and the
  // shared folder matters because a rename cannot cross file systems.
  auto temp = dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)));
  struct stat existing {};
  // The mask strips the file-type bits: a regular file's 0100600 becomes 0600.
  if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return shell::fail("couldn't write " + target.string() + ": " + errno_text());
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  // The text is taken before close, which may overwrite errno.
  std::string error = ok ? "" : errno_text();
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno_text();
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno_text();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return shell::fail("couldn't write " + target.string() + ": " + error);
  }
  // The rename itself must reach the disk too.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

shell::Result<std::string> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return shell::fail("couldn't read " + path.string() + ": " + errno_text());
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string error = errno_text();
      ::close(fd);
      return shell::fail("couldn't read " + path.string() + ": " + error);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace platform
