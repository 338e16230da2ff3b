#pragma once
// Where every page call lands: platform commands ("plugin:<service>|<command>") are checked
// against the calling window's grants and handed to their service; everything else goes to
// the application's own dispatcher. Every call is answered exactly once.
#include <functional>

#include "app.hpp"
#include "call.hpp"
#include "grants.hpp"
#include "services.hpp"

namespace shell {

// The application's own commands: true when the name is known (the call is then answered,
// now or later), false when it is not.
using CommandHandler = std::function<bool(Call& call, App& app)>;

class Bridge {
 public:
  // `commands` defaults to lib::invoke_handler.
  Bridge(App& app, Grants grants, Services& services, CommandHandler commands = {});

  // Main thread. Answers the call now, or hands it to a handler that answers it later.
  void handle(Call call);

  const Grants& grants() const { return grants_; }

 private:
  App& app_;
  Grants grants_;
  Services& services_;
  CommandHandler commands_;
};

}  // namespace shell
