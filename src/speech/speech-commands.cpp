#include "speech-commands.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base64.hpp"
#include "shell/json.hpp"

namespace speech {
namespace {

using lib::Answer;
using lib::CommandContext;
using shell::Json;

constexpr const char* kNotHere = "Speech recognition isn't available here. You can type instead.";
constexpr auto kMicrophoneWait = std::chrono::seconds(300);

// Each start takes the next token; 0 is never one.
std::atomic<uintptr_t> SPEECH_SESSION_COUNTER{1};
// The token whose callbacks still reach the pages.
std::atomic<uintptr_t> CURRENT_SPEECH_SESSION{0};

// The window that started dictation last; its session's events go out through it.
struct Target {
  shell::App* app = nullptr;
  std::string window;
};
std::mutex SPEECH_TARGET_LOCK;
std::optional<Target> SPEECH_TARGET;

// Where the waiting microphone_allow gets its answer.
std::mutex MIC_ANSWER_LOCK;
std::shared_ptr<std::promise<bool>> MIC_ANSWER_SLOT;

Engine& engine() {
  static Engine e;
  return e;
}

std::optional<Target> speech_target_for(uintptr_t token) {
  if (token == 0 || token != CURRENT_SPEECH_SESSION.load()) return std::nullopt;
  std::lock_guard lock(SPEECH_TARGET_LOCK);
  return SPEECH_TARGET;
}

// Every page hears it; only the main window's listens.
void send(const Target& target, const char* event, const Json& payload) {
  if (!target.app) return;
  try {
    target.app->emit(event, payload);
  } catch (...) {
    // A page that can't be reached misses the event; dictation goes on.
  }
}

Answer speech_available(CommandContext&) {
  if (!engine().supported()) return Json(false);
  int32_t status = engine().mic_status();
  return Json(status != 1 && status != 2);
}

Answer speech_start(CommandContext& ctx, std::string locale) {
  {
    std::lock_guard lock(SPEECH_TARGET_LOCK);
    SPEECH_TARGET = Target{&ctx.app, ctx.window};
  }
  std::replace(locale.begin(), locale.end(), '_', '-');
  if (auto nul = locale.find('\0'); nul != std::string::npos)
    return shell::fail("nul byte found in provided data at position: " + std::to_string(nul));
  uintptr_t token = SPEECH_SESSION_COUNTER.fetch_add(1);
  CURRENT_SPEECH_SESSION.store(token);
  if (!engine().start(token, locale.c_str(), on_listen_text, on_listen_level, on_listen_end)) {
    CURRENT_SPEECH_SESSION.store(0);
    return shell::fail(kNotHere);
  }
  return Json(nullptr);
}

Answer speech_stop(CommandContext&, bool keep) {
  if (keep) {
    // The token stays current: the final text and the end still arrive.
    engine().stop(true);
  } else {
    // Nothing of this session reaches the pages any more, not even its end.
    CURRENT_SPEECH_SESSION.store(0);
    engine().stop(false);
  }
  return Json(nullptr);
}

// Runs on a worker of the async runtime, which may block.
Answer microphone_allow(CommandContext&) {
  auto answer = std::make_shared<std::promise<bool>>();
  auto granted = answer->get_future();
  {
    std::lock_guard lock(MIC_ANSWER_LOCK);
    MIC_ANSWER_SLOT = answer;  // an older waiting call loses its sender and answers false
  }
  answer.reset();
  engine().mic_request(mic_answer_callback);
  if (granted.wait_for(kMicrophoneWait) != std::future_status::ready) return Json(false);
  try {
    return Json(granted.get());
  } catch (const std::future_error&) {
    return Json(false);
  }
}

}  // namespace

void on_listen_text(uintptr_t session, const char* text, bool is_final) {
  auto target = speech_target_for(session);
  if (!target) return;
  send(*target, "speech://text", Json{{"text", platform::to_valid_utf8(text ? text : "")}, {"final", is_final}});
}

void on_listen_level(uintptr_t session, float level) {
  auto target = speech_target_for(session);
  if (!target) return;
  send(*target, "speech://level", Json(static_cast<double>(level)));
}

void on_listen_end(uintptr_t session, const char* message_or_null) {
  auto target = speech_target_for(session);
  if (!target) return;
  // Only this session's token is cleared: a newer session that took over stays current.
  uintptr_t expected = session;
  CURRENT_SPEECH_SESSION.compare_exchange_strong(expected, 0);
  if (message_or_null) send(*target, "speech://error", Json(platform::to_valid_utf8(message_or_null)));
  send(*target, "speech://end", Json(nullptr));
}

void mic_answer_callback(bool granted) {
  std::shared_ptr<std::promise<bool>> sender;
  {
    std::lock_guard lock(MIC_ANSWER_LOCK);
    sender = std::exchange(MIC_ANSWER_SLOT, nullptr);
  }
  if (sender) sender->set_value(granted);
}

uintptr_t current_session() { return CURRENT_SPEECH_SESSION.load(); }

void install_speech_commands(lib::CommandBodies& bodies, Engine e) {
  engine() = e;
  bodies.speech_available = speech_available;
  bodies.speech_start = speech_start;
  bodies.speech_stop = speech_stop;
  bodies.microphone_allow = microphone_allow;
}

}  // namespace speech
