/*
 * Turns a named call with JSON arguments into a typed C++ call. A fixed table maps each name to a
 * small runner, which reads the arguments in order through an object that remembers the first
 * failure, then hands them to a replaceable body or answers that failure instead. Synchronous
 * commands run on the caller's thread, while asynchronous ones move the call into a runtime task.
 * The bodies sit in one process-wide table that starts with defaults and is consulted on each
 * call.
 */
#include "dispatcher.hpp"

#include <charconv>
#include <cstdio>
#include <exception>
#include <map>
#include <string_view>
#include <utility>

#include "shell/log.hpp"
#include "shell/runtime.hpp"

namespace lib {
namespace {

using shell::Error;
using shell::Json;
using shell::Result;
using shell::fail;

// ---- describing JSON values in argument errors ----

constexpr std::size_t kShownTextLimit = 200;  // longer texts are cut in error messages

// The limit is tested only where a new character starts, so a text of exactly 200 characters is
// shown whole and "..." appears only when a 201st begins. Escapes don't count extra: a newline is
// one character of the 200, though it prints as two.
std::string quote_text(const std::string& text) {
  std::string out = "\"";
  std::size_t shown = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Count characters, not bytes, so a multi-byte character is never cut in half.
    if ((c & 0xC0) != 0x80) {
      if (shown == kShownTextLimit) {
        out += "...";
        break;
      }
      ++shown;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// std::to_chars gives the shortest text that reads back as the same double, so 3.0 comes out as
// "3" and gets ".0" added to stay recognisable as a float. A point or an exponent already shows
// that, and the "n" in the search set leaves "nan" and "inf" alone.
std::string float_text(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc() ? end : buf);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// Signed and unsigned integers are handled apart so that values above the int64 range print
// correctly. Arrays and objects are named by kind only, which keeps a large argument out of the
// message.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + quote_text(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unexpected value";
  }
}

Error mismatch(const Json& value, std::string_view expected) {
  return fail("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

Error wrong_length(std::size_t got, std::size_t want) {
  return fail("invalid length " + std::to_string(got) + ", expected an array of length " + std::to_string(want));
}

// ---- readers: each answers the value or the description of the mismatch ----

Result<std::string> read_text(const Json& v) {
  if (!v.is_string()) return mismatch(v, "a string");
  return v.get<std::string>();
}

// Strict on purpose of type: 0, 1 and "true" are refused, not converted.
Result<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return mismatch(v, "a boolean");
  return v.get<bool>();
}

// Accepts integers as well as floats. Whole numbers beyond 2^53 may be rounded, since the result
// is a double.
Result<double> read_number(const Json& v) {
  if (!v.is_number()) return mismatch(v, "a number");
  return v.get<double>();
}

// The first bad item fails the whole list, and the message describes that item without its
// position. An empty array is valid and gives an empty list.
Result<std::vector<std::string>> read_text_list(const Json& v) {
  if (!v.is_array()) return mismatch(v, "a list of strings");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto text = read_text(item);
    if (!text) return fail(text.error());
    out.push_back(std::move(text.value()));
  }
  return out;
}

Result<std::array<double, 3>> read_three_numbers(const Json& v) {
  if (!v.is_array()) return mismatch(v, "an array of length 3");
  // The length is checked before the items, so ["a"] reports "invalid length 1, expected an array
  // of length 3" and not the wrong type.
  if (v.size() != 3) return wrong_length(v.size(), 3);
  std::array<double, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = read_number(v[i]);
    if (!n) return fail(n.error());
    out[i] = n.value();
  }
  return out;
}

// Reads the named fields of a record: values in the object's own order first (so the first
// bad value is the one reported), then the first missing field in declaration order.
template <class Field>
Result<bool> read_fields(const Json& object, std::initializer_list<std::pair<const char*, Field>> fields) {
  // Keys that match no field are ignored. Since this pass comes first, {"x": "a"} read as a card
  // reports the wrong type of x, not the missing y.
  for (const auto& [key, value] : object.items()) {
    for (const auto& [name, read] : fields) {
      if (key == name) {
        if (auto r = read(value); !r) return fail(r.error());
      }
    }
  }
  for (const auto& [name, read] : fields) {
    if (!object.contains(name)) return fail(std::string("missing field `") + name + "`");
  }
  return true;
}

// Takes either form the error text names. A field that is present but null is a mismatch; the zero
// defaults in Card never stand in for a missing value.
Result<Card> read_card(const Json& v) {
  Card card;
  if (v.is_array()) {
    if (v.size() != 4) return wrong_length(v.size(), 4);
    // Fixes the meaning of the array form: [10, 20, 300, 80] gives x 10, y 20, w 300 and h 80.
    double* slots[] = {&card.x, &card.y, &card.w, &card.h};
    for (std::size_t i = 0; i < 4; ++i) {
      auto n = read_number(v[i]);
      if (!n) return fail(n.error());
      *slots[i] = n.value();
    }
    return card;
  }
  if (!v.is_object()) return mismatch(v, "a card (an object with x, y, w and h, or an array of four numbers)");
  // Builds a reader that writes straight into one field of the local card. It holds a reference,
  // so it must not be kept after this function returns. Wrapping it in std::function gives all the
  // fields one type, which the initializer list needs.
  auto number_into = [](double& slot) {
    return std::function<Result<bool>(const Json&)>([&slot](const Json& value) -> Result<bool> {
      auto n = read_number(value);
      if (!n) return fail(n.error());
      slot = n.value();
      return true;
    });
  };
  auto ok = read_fields<std::function<Result<bool>(const Json&)>>(
      v, {{"x", number_into(card.x)}, {"y", number_into(card.y)}, {"w", number_into(card.w)},
          {"h", number_into(card.h)}});
  if (!ok) return fail(ok.error());
  return card;
}

Result<std::vector<Card>> read_cards(const Json& v) {
  if (!v.is_array()) return mismatch(v, "a list of cards");
  std::vector<Card> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto card = read_card(item);
    if (!card) return fail(card.error());
    out.push_back(card.value());
  }
  return out;
}

// Null is a successful read of "no connection", kept apart from a failed read by the optional
// inside the Result. An object needs all three fields, though empty strings pass.
Result<std::optional<WatchConnection>> read_watch_connection(const Json& v) {
  if (v.is_null()) return std::optional<WatchConnection>();
  if (!v.is_object()) return mismatch(v, "a connection (an object with server, room and key) or null");
  WatchConnection c;
  auto text_into = [](std::string& slot) {
    return std::function<Result<bool>(const Json&)>([&slot](const Json& value) -> Result<bool> {
      auto t = read_text(value);
      if (!t) return fail(t.error());
      slot = std::move(t.value());
      return true;
    });
  };
  auto ok = read_fields<std::function<Result<bool>(const Json&)>>(
      v, {{"server", text_into(c.server)}, {"room", text_into(c.room)}, {"key", text_into(c.key)}});
  if (!ok) return fail(ok.error());
  return std::optional<WatchConnection>(std::move(c));
}

// ---- one call in progress ----

class Invocation {
 public:
  // Null becomes an empty object, so a command without parameters works and one with them reports
  // its first required key. Any other non-object records an error here, which makes the reads
  // below do nothing. The call's own args are changed, not a copy.
  Invocation(shell::Call& call, shell::App& app) : call_(call), context_{app, call.window} {
    if (call_.args.is_null()) call_.args = Json::object();
    if (!call_.args.is_object()) {
      error_ = args_not_object_error(call_.command, call_.args);
    }
  }

  template <class T>
  T read(const char* key, Result<T> (*reader)(const Json&)) {
    // After the first error each read returns a default value without looking at the arguments.
    // Runners can therefore read on without checks: run sees the error and never passes those
    // defaults to a body.
    if (error_) return T{};
    auto it = call_.args.find(key);
    if (it == call_.args.end()) {
      error_ = "command " + call_.command + " missing required key " + key;
      return T{};
    }
    auto value = reader(*it);
    if (!value) {
      error_ = "invalid args `" + std::string(key) + "` for command `" + call_.command + "`: " + value.error();
      return T{};
    }
    return std::move(value.value());
  }

  // An argument that may be absent altogether.
  template <class T>
  std::optional<T> read_optional(const char* key, Result<std::optional<T>> (*reader)(const Json&)) {
    // Only absence is forgiven. A value that is present still goes through the reader, and a wrong
    // type fails the call as in read.
    if (error_) return std::nullopt;
    auto it = call_.args.find(key);
    if (it == call_.args.end()) return std::nullopt;
    auto value = reader(*it);
    if (!value) {
      error_ = "invalid args `" + std::string(key) + "` for command `" + call_.command + "`: " + value.error();
      return std::nullopt;
    }
    return std::move(value.value());
  }

  // Runs the body unless an argument failed, and answers the call either way.
  template <class Body, class... Args>
  void run(const Body& body, Args&&... args) {
    // An argument error wins over a missing body, so a malformed call gets the same answer whether
    // or not the body is set.
    if (error_) return answer(fail(*error_));
    // Calling an empty std::function would throw; this gives the page a clearer answer.
    if (!body) return answer(fail(call_.command + " is not supported"));
    try {
      answer(body(context_, std::forward<Args>(args)...));
    } catch (const std::exception& e) {
      // The exception text goes to the log only, and the page gets a general sentence. Catching
      // here also keeps the exception from reaching the caller's loop or the runtime task.
      shell::log("command " + call_.command + " failed: " + e.what());
      answer(fail("Something went wrong running " + call_.command + "."));
    } catch (...) {
      shell::log("command " + call_.command + " failed");
      answer(fail("Something went wrong running " + call_.command + "."));
    }
  }

  // The same for a body that replies later through `Deferred`; an exception before it replied
  // answers the failure.
  template <class Body, class... Args>
  void run_deferred(const Body& body, Args&&... args) {
    if (error_) return answer(fail(*error_));
    if (!body) return answer(fail(call_.command + " is not supported"));
    try {
      // The context belongs to this object, which is gone soon after the body returns. A body that
      // replies later must copy what it needs, such as the window label, and keep its own
      // Deferred. The responder is copied into that Deferred, so the handlers below can still use
      // the one in the call.
      body(context_, Deferred(call_.responder), std::forward<Args>(args)...);
    } catch (const std::exception& e) {
      shell::log("command " + call_.command + " failed: " + e.what());
      answer(fail("Something went wrong running " + call_.command + "."));
    } catch (...) {
      shell::log("command " + call_.command + " failed");
      answer(fail("Something went wrong running " + call_.command + "."));
    }
  }

 private:
  void answer(Answer result) {
    // Without a responder the result is dropped silently, but the body has still run.
    if (call_.responder) call_.responder->answer(std::move(result));
  }

  // A reference, so this object must not outlive the call it serves.
  shell::Call& call_;
  CommandContext context_;
  std::optional<std::string> error_;
};

// ---- the command table ----

using Runner = void (*)(Invocation&);

// One row of the table. The runner is a plain function pointer, so the lambdas below can't capture
// anything; all they need comes through the Invocation or bodies().
struct Entry {
  const char* name;
  bool async;
  Runner run;
};

const CommandBodies& bodies() { return command_bodies(); }

// Arguments are read one statement at a time: table order decides which error is reported.
const Entry kCommands[] = {
    {"notify", false,
     [](Invocation& in) {
       // Reads nested in the argument list of run would be evaluated in an unspecified order, and
       // the reported error could vary. As separate statements, a call lacking both values always
       // names title.
       auto title = in.read("title", read_text);
       auto body = in.read("body", read_text);
       in.run(bodies().notify, std::move(title), std::move(body));
     }},
    {"schedule", true,
     [](Invocation& in) {
       auto id = in.read("id", read_text);
       auto title = in.read("title", read_text);
       auto body = in.read("body", read_text);
       // Any number passes, including negative or fractional ones; judging the range is left to
       // the body.
       auto at = in.read("at", read_number);
       auto repeating = in.read("repeating", read_bool);
       in.run(bodies().schedule, std::move(id), std::move(title), std::move(body), at, repeating);
     }},
    {"cancel", false,
     [](Invocation& in) {
       auto ids = in.read("ids", read_text_list);
       in.run(bodies().cancel, std::move(ids));
     }},
    {"withdraw", false,
     [](Invocation& in) {
       auto ids = in.read("ids", read_text_list);
       in.run(bodies().withdraw, std::move(ids));
     }},
    {"pending", true, [](Invocation& in) { in.run(bodies().pending); }},
    {"delivered", true, [](Invocation& in) { in.run(bodies().delivered); }},
    {"reminder_responses", false, [](Invocation& in) { in.run(bodies().reminder_responses); }},
    {"toasts", false, [](Invocation& in) { in.run(bodies().toasts); }},
    {"toast_layout", false,
     [](Invocation& in) {
       auto height = in.read("height", read_number);
       // One malformed card refuses the whole layout, so the body never sees a partial list.
       auto cards = in.read("cards", read_cards);
       auto radius = in.read("radius", read_number);
       in.run(bodies().toast_layout, height, std::move(cards), radius);
     }},
    {"toast_act", false,
     [](Invocation& in) {
       auto id = in.read("id", read_text);
       auto kind = in.read("kind", read_text);
       in.run(bodies().toast_act, std::move(id), std::move(kind));
     }},
    {"toast_glass", false, [](Invocation& in) { in.run(bodies().toast_glass); }},
    {"frame_glass", false,
     [](Invocation& in) {
       auto frame = in.read("frame", read_three_numbers);
       auto show = in.read("show", read_bool);
       in.run(bodies().frame_glass, frame, show);
     }},
    {"permissions", true, [](Invocation& in) { in.run(bodies().permissions); }},
    {"reminders_authorize", true, [](Invocation& in) { in.run(bodies().reminders_authorize); }},
    {"open_privacy_settings", false,
     [](Invocation& in) {
       auto pane = in.read("pane", read_text);
       in.run(bodies().open_privacy_settings, std::move(pane));
     }},
    {"secret_get", false,
     [](Invocation& in) {
       auto name = in.read("name", read_text);
       // The row is not marked async, so the body starts on the calling thread and should return
       // quickly; only its reply may come later.
       in.run_deferred(bodies().secret_get, std::move(name));
     }},
    {"secret_set", false,
     [](Invocation& in) {
       auto name = in.read("name", read_text);
       auto value = in.read("value", read_text);
       in.run_deferred(bodies().secret_set, std::move(name), std::move(value));
     }},
    {"secret_delete", false,
     [](Invocation& in) {
       auto name = in.read("name", read_text);
       in.run_deferred(bodies().secret_delete, std::move(name));
     }},
    {"speech_available", false, [](Invocation& in) { in.run(bodies().speech_available); }},
    {"speech_start", false,
     [](Invocation& in) {
       auto locale = in.read("locale", read_text);
       in.run(bodies().speech_start, std::move(locale));
     }},
    {"speech_stop", false,
     [](Invocation& in) {
       auto keep = in.read("keep", read_bool);
       in.run(bodies().speech_stop, keep);
     }},
    {"microphone_allow", true, [](Invocation& in) { in.run(bodies().microphone_allow); }},
    {"watch_connect", false,
     [](Invocation& in) {
       // A missing key and an explicit null both reach the body as an empty optional.
       auto connection = in.read_optional("connection", read_watch_connection);
       in.run(bodies().watch_connect, std::move(connection));
     }},
    {"check_for_update", true, [](Invocation& in) { in.run(bodies().check_for_update); }},
    {"install_update", true, [](Invocation& in) { in.run(bodies().install_update); }},
    {"haptic", false,
     [](Invocation& in) {
       auto kind = in.read("kind", read_text);
       in.run(bodies().haptic, std::move(kind));
     }},
};

// Stops the build when a row is added or removed without updating the count here.
static_assert(std::size(kCommands) == 26);

// A linear search over a small table, comparing the text exactly. Null means the name belongs to
// some other handler or to none.
const Entry* find_entry(const std::string& name) {
  for (const auto& entry : kCommands) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// The generic parameter pack lets one helper fit every body signature that returns an Answer. Only
// the pointer is captured, so the sentence must have static lifetime, as string literals do.
auto unavailable(const char* sentence) {
  return [sentence](CommandContext&, auto&&...) -> Answer { return fail(sentence); };
}

// The counterpart for bodies that return nothing: it replies through the Deferred before
// returning, so the call doesn't wait for an answer.
auto unavailable_later(const char* sentence) {
  return [sentence](CommandContext&, Deferred reply, auto&&...) { reply(fail(sentence)); };
}

}  // namespace

// For notify called with [1] the text reads: invalid args for command `notify`: invalid type:
// sequence, expected an object of named arguments.
std::string args_not_object_error(const std::string& command, const Json& args) {
  return "invalid args for command `" + command + "`: invalid type: " + describe(args) +
         ", expected an object of named arguments";
}

// Fills every member, so the "is not supported" answer appears only if a body is later replaced by
// an empty function. A new command needs a line here as well as a table row.
CommandBodies default_command_bodies() {
  constexpr const char* notifications = "Notifications aren't available in this build yet.";
  constexpr const char* reminders = "Reminders aren't available in this build yet.";
  constexpr const char* toasts = "Reminder toasts aren't available in this build yet.";
  constexpr const char* permissions = "Permission settings aren't available in this build yet.";
  constexpr const char* secrets = "The secret store isn't available in this build yet.";
  constexpr const char* dictation = "Dictation isn't available in this build yet.";
  constexpr const char* updates = "Updates aren't available in this build yet.";

  CommandBodies b;
  b.notify = unavailable(notifications);
  b.schedule = unavailable(reminders);
  b.cancel = unavailable(reminders);
  b.withdraw = unavailable(reminders);
  b.pending = unavailable(reminders);
  b.delivered = unavailable(reminders);
  b.reminder_responses = unavailable(reminders);
  b.toasts = unavailable(toasts);
  b.toast_layout = unavailable(toasts);
  b.toast_act = unavailable(toasts);
  // No glass view class exists on Linux: the toast page asks and learns there is none.
  b.toast_glass = [](CommandContext&) -> Answer { return Json(false); };
  // The arguments are ignored here but were read first, so a frame of the wrong length still
  // answers an error, not false.
  b.frame_glass = [](CommandContext&, std::array<double, 3>, bool) -> Answer { return Json(false); };
  b.permissions = unavailable(permissions);
  b.reminders_authorize = unavailable(permissions);
  b.open_privacy_settings = unavailable(permissions);
  b.secret_get = unavailable_later(secrets);
  b.secret_set = unavailable_later(secrets);
  b.secret_delete = unavailable_later(secrets);
  b.speech_available = unavailable(dictation);
  b.speech_start = unavailable(dictation);
  b.speech_stop = unavailable(dictation);
  b.microphone_allow = unavailable(dictation);
  // Only a companion watch would use the credentials; a desktop keeps nothing.
  b.watch_connect = [](CommandContext&, std::optional<WatchConnection>) -> Answer { return Json(nullptr); };
  b.check_for_update = unavailable(updates);
  b.install_update = unavailable(updates);
  // A desktop has no tap engine: the request is accepted and dropped.
  b.haptic = [](CommandContext&, std::string) -> Answer { return Json(nullptr); };
  return b;
}

// Built on first use, and that construction is thread-safe in C++; later assignments through the
// returned reference are not.
CommandBodies& command_bodies() {
  static CommandBodies bodies = default_command_bodies();
  return bodies;
}

// Derived once from the table, so names and order can't drift from what is dispatched.
const std::vector<std::string>& command_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& entry : kCommands) out.emplace_back(entry.name);
    return out;
  }();
  return names;
}

bool invoke_handler(shell::Call& call, shell::App& app) {
  const Entry* entry = find_entry(call.command);
  // Nothing in the call has been touched yet, so the caller can still answer it.
  if (!entry) return false;
  if (!entry->async) {
    // Works on the caller's own object, whose null args may be an empty object afterwards.
    Invocation in(call, app);
    entry->run(in);
    return true;
  }
  // The task owns the call from here; nothing else keeps a handle on it.
  app.runtime().spawn([call = std::move(call), &app, run = entry->run]() mutable {
    // Created inside the task so that it refers to the captured call; one made before the spawn
    // would refer to the moved-from original. The lambda is mutable because the constructor may
    // rewrite the args. The app is captured by reference and has to outlive the task.
    Invocation in(call, app);
    run(in);
  });
  // Means the call was accepted, not that it succeeded: even argument errors arrive later through
  // the responder, and the caller's call is now moved from.
  return true;
}

}  // namespace lib
