#pragma once
// A page's call as the bridge delivers it, and the responder that answers it exactly once.
#include <atomic>
#include <memory>
#include <string>

#include "json.hpp"
#include "result.hpp"

namespace shell {

class Responder {
 public:
  virtual ~Responder() = default;
  // The first answer wins; later ones are dropped. Safe from any thread: the host
  // implementation carries the answer to the main thread.
  void resolve(Json value) { answer(Result<Json>(std::move(value))); }
  void reject(std::string message) { answer(Result<Json>(fail(std::move(message)))); }
  void answer(Result<Json> result) {
    if (answered_.exchange(true)) return;
    deliver(std::move(result));
  }
  bool answered() const { return answered_.load(); }

 protected:
  virtual void deliver(Result<Json> result) = 0;

 private:
  std::atomic<bool> answered_{false};
};

using ResponderPtr = std::shared_ptr<Responder>;

struct Call {
  std::string command;
  Json args = Json::object();
  std::string window;  // label of the calling window
  ResponderPtr responder;
};

}  // namespace shell
