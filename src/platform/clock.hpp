#pragma once
// Wall-clock time behind an interface, so the reminders code can be driven by a test clock.
// Deadlines and sleeps use std::chrono::steady_clock directly: they measure waiting, not dates.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since 1970 (negative when the clock reads earlier).
  virtual std::int64_t now_ns() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t now_ns() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

// A clock that moves only when told to. Safe to read from any thread.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t ms = 0) : ns_(ms * 1'000'000) {}
  std::int64_t now_ns() const override { return ns_.load(); }
  void set_ms(std::int64_t ms) { ns_.store(ms * 1'000'000); }
  void advance_ms(std::int64_t ms) { ns_.fetch_add(ms * 1'000'000); }

 private:
  std::atomic<std::int64_t> ns_;
};

// Whole milliseconds since 1970; 0 if the clock reads earlier.
inline std::int64_t now_ms(const Clock& clock) {
  auto ns = clock.now_ns();
  return ns < 0 ? 0 : ns / 1'000'000;
}

// Nanoseconds since 1970; 0 if the clock reads earlier.
inline std::int64_t now_ns_clamped(const Clock& clock) {
  auto ns = clock.now_ns();
  return ns < 0 ? 0 : ns;
}

}  // namespace platform
