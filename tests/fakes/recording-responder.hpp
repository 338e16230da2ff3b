#pragma once
// A responder that keeps the answer and lets a test wait for it from another thread.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/call.hpp"

namespace fakes {

// The order in which several responders were answered.
class AnswerLog {
 public:
  void add(const std::string& name) {
    std::lock_guard lock(mutex_);
    names_.push_back(name);
  }
  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

class RecordingResponder : public shell::Responder {
 public:
  // Waits until answered; false on timeout.
  bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [this] { return result_.has_value(); });
  }
  bool has_answer() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
  }
  int deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }
  bool ok() const {
    std::lock_guard lock(mutex_);
    return result_ && result_->ok();
  }
  shell::Json value() const {
    std::lock_guard lock(mutex_);
    return result_ && result_->ok() ? result_->value() : shell::Json();
  }
  std::string error() const {
    std::lock_guard lock(mutex_);
    return result_ && !result_->ok() ? result_->error() : std::string();
  }
  std::thread::id answered_on() const {
    std::lock_guard lock(mutex_);
    return thread_;
  }
  // Optional: where this responder notes `name` when it is answered.
  std::shared_ptr<AnswerLog> log;
  std::string name;

 protected:
  void deliver(shell::Result<shell::Json> result) override {
    {
      std::lock_guard lock(mutex_);
      result_ = std::move(result);
      ++deliveries_;
      thread_ = std::this_thread::get_id();
      if (log) log->add(name);
    }
    cv_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<shell::Result<shell::Json>> result_;
  int deliveries_ = 0;
  std::thread::id thread_;
};

// A call with a recording responder, ready for the bridge or the dispatcher.
inline shell::Call make_call(std::string command, shell::Json args = shell::Json::object(),
                             std::string window = "main",
                             std::shared_ptr<RecordingResponder>* out = nullptr) {
  auto responder = std::make_shared<RecordingResponder>();
  if (out) *out = responder;
  return shell::Call{std::move(command), std::move(args), std::move(window), responder};
}

}  // namespace fakes
