#pragma once
// What the desktop tests share: helper processes (a private session bus, a private X server,
// the Python fakes of tests/e2e/fakes) started here and stopped by pid, suite-wide environment
// changes that are put back, and running the GLib main loop until something has happened.
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {

inline const std::filesystem::path tests_dir = std::filesystem::path(__FILE__).parent_path().parent_path();

// A fake from tests/e2e/fakes, by file name.
inline std::filesystem::path e2e_fake(const std::string& name) { return tests_dir / "e2e/fakes" / name; }

// A helper process in its own session. Its standard output stays a pipe to us until stop(),
// so it may go on writing after the first line; its standard error goes to /dev/null unless kept.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts argv (looked up in PATH) and, when asked, waits for the first line it prints: an
  // address, a display number, "ready". False when it could not start or ended before that line.
  bool start(const std::vector<std::string>& argv, std::string* first_line = nullptr, bool keep_stderr = false) {
    stop();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) {
      ::close(out[0]);
      ::close(out[1]);
      return false;
    }
    if (pid_ == 0) {  // only async-signal-safe calls until exec
      ::setsid();
      ::dup2(out[1], 1);
      if (!keep_stderr) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
      }
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    if (!first_line) return true;
    first_line->clear();
    char c;
    ssize_t n;
    while ((n = ::read(out_, &c, 1)) == 1 && c != '\n') *first_line += c;
    return n == 1;
  }

  // SIGTERM, then reaped.
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Runs argv (looked up in PATH) to its end; answers its exit status, or -1.
inline int run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private session bus with the test configuration; answers its address, or "" without dbus-daemon.
inline std::string start_session_bus(Child& daemon) {
  std::string address;
  if (!daemon.start({"dbus-daemon", "--config-file=" + (tests_dir / "e2e/session-bus.conf").string(), "--nofork",
                     "--print-address=1"},
                    &address))
    return "";
  return address;
}

// A private X server; answers its display (":N"), or "" without Xvfb.
inline std::string start_xvfb(Child& server) {
  std::string number;
  if (!server.start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, &number, true) ||
      number.empty())
    return "";
  return ":" + number;
}

// An environment variable changed for a suite and put back as it was.
class EnvOverride {
 public:
  void set(const std::string& name, const std::string& value) {
    if (name_.empty()) {
      name_ = name;
      const char* old = std::getenv(name.c_str());
      saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void restore() {
    if (name_.empty()) return;
    if (saved_)
      ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
    name_.clear();
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Runs this thread's default GLib main context until `done` or the timeout; answers `done`.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline void pump_for(std::chrono::milliseconds time) {
  pump_until([] { return false; }, time);
}

}  // namespace desktop_test
