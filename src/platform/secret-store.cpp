/*
 * Runs keyring requests one at a time on a worker thread and answers those that take too long from
 * a watchdog thread. enqueue() puts a job in queue_, where the worker takes it, and in live_,
 * which the watchdog scans for deadlines; mutex_ guards both. Whichever thread answers a job first
 * wins, and a later outcome is dropped. Callbacks run on these two threads, so one that blocks
 * holds up other requests, and one that destroys the store would join its own thread.
 * utf8_problem() stands apart and describes the first fault in a byte string.
 */
#include "secret-store.hpp"

#include <algorithm>
#include <array>
#include <atomic>

namespace platform {

bool is_secret_name(std::string_view name) {
  static constexpr std::array<std::string_view, 7> names{"anthropic", "openai", "gemini", "grok",
                                                         "jira",      "asana",  "linear"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> utf8_problem(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  auto invalid = [&](std::size_t len) {
    return "invalid utf-8 sequence of " + std::to_string(len) + " bytes from index " + std::to_string(i);
  };
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t width;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      width = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      width = 3;
      if (c == 0xE0) lo = 0xA0;       // no overlong forms
      else if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      width = 4;
      if (c == 0xF0) lo = 0x90;
      else if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
      // Stray continuation bytes, 0xC0, 0xC1 and 0xF5 upwards can't start a sequence.
      return invalid(1);
    }
    // Count the valid continuation bytes that follow.
    std::size_t good = 1;
    while (good < width && i + good < n) {
      unsigned char b = s[i + good];
      bool ok = good == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
      if (!ok) break;
      ++good;
    }
    if (good == width) {
      i += width;
      continue;
    }
    // A bad byte stops the loop before n, so reaching n means the input ran out. E2 82 at the end
    // is incomplete, while E2 82 41 is an invalid sequence of 2 bytes.
    if (i + good == n) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    return invalid(good);
  }
  return std::nullopt;
}

// ---- cancel ----

void SecretCancel::cancel() {
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    hooks.swap(hooks_);
  }
  // Run without the lock, so a hook may call cancelled() or on_cancel().
  for (auto& hook : hooks) hook();
}

bool SecretCancel::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void SecretCancel::on_cancel(std::function<void()> hook) {
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
      hooks_.push_back(std::move(hook));
      return;
    }
  }
  // Already cancelled: the hook runs at once on the calling thread, so one registered late is not
  // lost.
  hook();
}

// ---- the store ----

struct SecretStore::Job {
  Op op;
  std::string account;
  std::string value;
  std::chrono::steady_clock::time_point deadline;
  Done done;
  SecretCancel cancel;
  std::atomic<bool> answered{false};

  void answer(SecretOutcome outcome) {
    if (answered.exchange(true)) return;
    done(std::move(outcome));
  }
};

SecretStore::SecretStore(std::shared_ptr<SecretBackend> backend, std::chrono::milliseconds deadline)
    : backend_(std::move(backend)), deadline_(deadline) {
  worker_ = std::thread([this] { work(); });
  watchdog_ = std::thread([this] { watch(); });
}

SecretStore::~SecretStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Signals a backend call in progress to give up, since the join below waits for it to return.
    // Hooks run here with mutex_ held, so they must not call into the store.
    for (auto& job : live_) job->cancel.cancel();
  }
  wake_work_.notify_all();
  wake_watch_.notify_all();
  worker_.join();
  watchdog_.join();
}

void SecretStore::get(std::string account, Done done) { enqueue(Op::get, std::move(account), {}, std::move(done)); }

void SecretStore::set(std::string account, std::string value, Done done) {
  enqueue(Op::set, std::move(account), std::move(value), std::move(done));
}

void SecretStore::remove(std::string account, Done done) {
  enqueue(Op::remove, std::move(account), {}, std::move(done));
}

void SecretStore::enqueue(Op op, std::string account, std::string value, Done done) {
  auto job = std::make_shared<Job>();
  job->op = op;
  job->account = std::move(account);
  job->value = std::move(value);
  // Time spent waiting in the queue counts too.
  job->deadline = std::chrono::steady_clock::now() + deadline_;
  job->done = std::move(done);
  {
    std::lock_guard lock(mutex_);
    // Both lists are filled under one lock; otherwise the worker could finish the job and erase it
    // from live_ before it was added there.
    queue_.push_back(job);
    live_.push_back(job);
  }
  wake_work_.notify_one();
  wake_watch_.notify_one();
}

void SecretStore::work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tested before the queue, so at shutdown queued jobs go to the loop at the end, not to the
      // keyring.
      if (stopping_) break;
      job = queue_.front();
      queue_.pop_front();
    }
    if (!job->answered.load() && !job->cancel.cancelled() &&
        job->deadline <= std::chrono::steady_clock::now()) {
      // Its time ran out in the queue: the watchdog may not have reached it yet, but the keyring
      // must not see it either way.
      job->answer({SecretFault::timed_out, "no answer within the deadline", std::nullopt});
    } else if (!job->answered.load() && !job->cancel.cancelled()) {
      SecretOutcome outcome;
      switch (job->op) {
        case Op::get: outcome = backend_->lookup(job->account, job->cancel); break;
        case Op::set: outcome = backend_->store(job->account, job->value, job->cancel); break;
        case Op::remove: outcome = backend_->clear(job->account, job->cancel); break;
      }
      // Never answers twice: a call past its deadline was answered by the watchdog.
      job->answer(std::move(outcome));
    }
    {
      std::lock_guard lock(mutex_);
      std::erase(live_, job);
    }
    wake_watch_.notify_one();
  }
  // Whatever is still queued at shutdown is answered, not left hanging.
  std::deque<std::shared_ptr<Job>> rest;
  {
    std::lock_guard lock(mutex_);
    rest.swap(queue_);
  }
  for (auto& job : rest) job->answer({SecretFault::timed_out, "the keyring store stopped", std::nullopt});
}

void SecretStore::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto now = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> next;
    std::vector<std::shared_ptr<Job>> late;
    for (auto& job : live_) {
      // An answered job stays in live_ until the worker is done with it. Without this skip it
      // would be late again on each pass and the loop would spin.
      if (job->answered.load()) continue;
      if (job->deadline <= now) late.push_back(job);
      else if (!next || job->deadline < *next) next = job->deadline;
    }
    if (!late.empty()) {
      // Callbacks may call get(), set() or remove(), which take this lock. live_ can change
      // meanwhile, so the scan starts over afterwards.
      lock.unlock();
      for (auto& job : late) {
        // Answered before the cancel, so the timeout wins over whatever the backend returns once
        // cancelled.
        job->answer({SecretFault::timed_out, "no answer within the deadline", std::nullopt});
        job->cancel.cancel();
      }
      lock.lock();
      continue;
    }
    // No predicate is needed, as an early wake only scans again. enqueue() wakes this thread
    // because a new job may be the first with a deadline to wait for.
    if (next) wake_watch_.wait_until(lock, *next);
    else wake_watch_.wait(lock);
  }
}

}  // namespace platform
