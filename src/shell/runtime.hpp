#pragma once
// The async runtime: a pool of worker threads for commands that wait on other parties.
// The pool grows while every worker is busy (up to a bound), so long blocking waits
// never starve short tasks.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

class Runtime {
 public:
  explicit Runtime(std::size_t max_threads = 64);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> task);
  // Waits until every queued task has finished. For tests.
  void drain();

 private:
  void worker();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t max_threads_;
  std::size_t idle_count_ = 0, running_ = 0;
  bool stopping_ = false;
};

}  // namespace shell
