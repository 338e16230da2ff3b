#pragma once
// The user's keys in the desktop's keyring, one item per name from a fixed list. The keyring
// answers on its own time and may put up an unlock prompt, so every call runs on one thread of
// the store's own, one after another (a locked keyring raises one prompt, not one per call),
// and each is answered exactly once: by the keyring, or with "timed out" at its deadline.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

// The `service` attribute of every item; the `account` attribute is the secret's name.
inline constexpr const char* kKeychainService = "com.quorbel.app.ai";

// "anthropic", "openai", "gemini", "grok", "jira", "asana", "linear" (exact, case-sensitive).
bool is_secret_name(std::string_view name);

// Empty when `bytes` is valid UTF-8; otherwise what is wrong and where, in the words of a
// decoder ("invalid utf-8 sequence of 1 bytes from index 3").
std::optional<std::string> utf8_problem(std::string_view bytes);

enum class SecretFault {
  locked,      // the keyring or the item is locked (or the unlock prompt was dismissed)
  no_keyring,  // nothing answers for the Secret Service, or there is no collection to use
  timed_out,   // no answer within the deadline
  refused,     // anything else the keyring said
};

struct SecretOutcome {
  std::optional<SecretFault> fault;
  std::string detail;                // the keyring's own words, for the log only
  std::optional<std::string> value;  // lookup: the item's bytes; none when nothing is stored
};

// Cancels a running call at its deadline. Hooks run once, on the thread that cancels.
class SecretCancel {
 public:
  void cancel();
  bool cancelled() const;
  // Runs `hook` on cancel, or at once when already cancelled.
  void on_cancel(std::function<void()> hook);

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::vector<std::function<void()>> hooks_;
};

// The keyring itself. Calls block and come from the store's thread only, one at a time.
class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  virtual SecretOutcome lookup(const std::string& account, SecretCancel& cancel) = 0;
  // Replaces the value of an existing item rather than adding a second one.
  virtual SecretOutcome store(const std::string& account, const std::string& value, SecretCancel& cancel) = 0;
  // Removes every matching item; a locked match left behind is a `locked` fault.
  virtual SecretOutcome clear(const std::string& account, SecretCancel& cancel) = 0;
};

class SecretStore {
 public:
  using Done = std::function<void(SecretOutcome)>;

  SecretStore(std::shared_ptr<SecretBackend> backend, std::chrono::milliseconds deadline);
  ~SecretStore();
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  // Each answers `done` once, on the store's thread or its watchdog. The deadline counts from
  // the call, so a call queued behind a hung one is answered in time all the same (and skipped).
  void get(std::string account, Done done);
  void set(std::string account, std::string value, Done done);
  void remove(std::string account, Done done);

 private:
  enum class Op { get, set, remove };
  struct Job;
  void enqueue(Op op, std::string account, std::string value, Done done);
  void work();
  void watch();

  std::shared_ptr<SecretBackend> backend_;
  std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_work_, wake_watch_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::shared_ptr<Job>> live_;  // queued or running, not yet answered
  bool stopping_ = false;
  std::thread worker_, watchdog_;
};

}  // namespace platform
