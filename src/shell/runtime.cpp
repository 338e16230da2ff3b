/*
 * Passes tasks through one mutex-guarded queue to threads that are added on demand and joined in
 * the destructor, after they have emptied the queue.
 */
#include "runtime.hpp"

#include "log.hpp"

namespace shell {

Runtime::Runtime(std::size_t max_threads) : max_threads_(max_threads) {}

Runtime::~Runtime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
}

void Runtime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  // A woken worker counts as idle until it retakes the lock, so the queue length matters: with one
  // idle and two queued, 1 < 2 starts another thread.
  if (idle_count_ < queue_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this] { worker(); });
  } else {
    wake_.notify_one();
  }
}

void Runtime::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void Runtime::worker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_count_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_count_;
    if (stopping_ && queue_.empty()) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    // Released so the task can itself call spawn() and other workers can proceed.
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      log(std::string("async task failed: ") + e.what());
    } catch (...) {
      log("async task failed");
    }
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace shell
