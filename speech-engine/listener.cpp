#include "listener.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <pthread.h>

#include <future>
#include <thread>
#include <utility>

#include "models.hpp"

namespace speech_engine {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMicDenied =
    "Quorbel needs the microphone. Allow it in your sound settings, or type instead.";
constexpr const char* kMicDeclined = "Quorbel needs the microphone to listen. You can type instead.";
constexpr const char* kNoLanguage = "Say it can't listen in this language yet. You can type instead.";
constexpr const char* kUnavailable = "Speech recognition isn't available right now. You can type instead.";
constexpr const char* kMicFailed = "Couldn't open the microphone: ";
// A partial result costs a search back through the utterance; a few a second read as live.
constexpr auto kPartialInterval = std::chrono::milliseconds(150);

// ---- engine threads, counted so tests can wait for quiet ----

std::mutex g_threads_lock;
std::condition_variable g_threads_idle;
int g_threads = 0;

// `name` (15 characters at most) shows in the process's thread list.
template <class Body>
void spawn(const char* name, Body body) {
  {
    std::lock_guard lock(g_threads_lock);
    ++g_threads;
  }
  std::thread([name, body = std::move(body)]() mutable {
    pthread_setname_np(pthread_self(), name);
    body();
    std::lock_guard lock(g_threads_lock);
    if (--g_threads == 0) g_threads_idle.notify_all();
  }).detach();
}

// ---- the microphone prompt's answer ----

std::mutex g_prompt_lock;
std::shared_ptr<std::promise<bool>> g_prompt;

void on_prompt_answer(bool granted) {
  std::shared_ptr<std::promise<bool>> waiting;
  {
    std::lock_guard lock(g_prompt_lock);
    waiting = std::exchange(g_prompt, nullptr);
  }
  if (waiting) waiting->set_value(granted);
}

bool ask_for_microphone() {
  auto answer = std::make_shared<std::promise<bool>>();
  auto granted = answer->get_future();
  {
    std::lock_guard lock(g_prompt_lock);
    g_prompt = answer;  // an older wait loses its promise and reads as declined
  }
  quorbel_mic_request(on_prompt_answer);
  try {
    return granted.get();
  } catch (const std::future_error&) {
    return false;
  }
}

// ---- white space at the ends of a report ----

// Length of the space separator or tab that starts at `i`, or 0.
std::size_t space_at(const std::string& s, std::size_t i) {
  auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  unsigned a = byte(i), b = byte(i + 1), c = byte(i + 2);
  if (a == ' ' || a == '\t') return 1;
  if (a == 0xC2 && b == 0xA0) return 2;                                       // no-break space
  if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;                          // ogham space mark
  if (a == 0xE2 && b == 0x80 && ((c >= 0x80 && c <= 0x8A) || c == 0xAF)) return 3;  // en quad .. hair, narrow nbsp
  if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;                          // medium mathematical space
  if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;                          // ideographic space
  return 0;
}

// Start of the space separator or tab that ends just before `end`, or `end` when there is none.
std::size_t space_before(const std::string& s, std::size_t end) {
  for (std::size_t width = 1; width <= 3 && width <= end; ++width) {
    std::size_t start = end - width;
    if (space_at(s, start) == width) return start;
  }
  return end;
}

// ---- the decoder ----

void quiet_decoder_log() {
  static std::once_flag once;
  std::call_once(once, [] { err_set_logfp(nullptr); });
}

}  // namespace

struct Decoder {
  cmd_ln_t* config = nullptr;
  ps_decoder_t* ps = nullptr;

  explicit Decoder(const Model& model) {
    quiet_decoder_log();
    std::string hmm = model.acoustic.string(), lm = model.language.string(), dict = model.dictionary.string();
    // A narrower search than the default: the same words on clear speech at well under half
    // the work, so decoding keeps up on a busy machine.
    config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(),
                         "-samprate", "16000", "-maxhmmpf", "3000", "-maxwpf", "10", nullptr);
    if (config) ps = ps_init(config);
  }
  ~Decoder() {
    if (ps) ps_free(ps);
    if (config) cmd_ln_free_r(config);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  std::string hypothesis() {
    const char* text = ps_get_hyp(ps, nullptr);
    return text ? text : "";
  }
};

std::string joined_text(const std::string& finalized, const std::string& volatile_text) {
  std::string text = finalized + volatile_text;
  std::size_t start = 0;
  while (std::size_t width = space_at(text, start)) start += width;
  std::size_t end = text.size();
  while (end > start) {
    std::size_t before = space_before(text, end);
    if (before == end) break;
    end = before;
  }
  return text.substr(start, end - start);
}

bool wait_until_idle(std::chrono::milliseconds deadline) {
  std::unique_lock lock(g_threads_lock);
  return g_threads_idle.wait_for(lock, deadline, [] { return g_threads == 0; });
}

Listener::Listener(uintptr_t session, std::string locale, listen_text_fn on_text, listen_level_fn on_level,
                   listen_end_fn on_end)
    : session_(session), locale_(std::move(locale)), on_text_(on_text), on_level_(on_level), on_end_(on_end) {}

void Listener::begin() {
  spawn("speech-decoder", [self = shared_from_this()] { self->run(); });
}

void Listener::run() {
  // 1. The microphone. On Linux the status is already the answer; 0 (never asked) only comes
  // from a system with a prompt.
  switch (quorbel_mic_status()) {
    case 3: break;
    case 0:
      if (!ask_for_microphone()) return fail(kMicDeclined);
      break;
    default: return fail(kMicDenied);
  }
  // 2. The language.
  auto model = find_model(locale_);
  if (!model) return fail(kNoLanguage);
  // 3-6. The decoder for it.
  auto decoder = std::make_unique<Decoder>(*model);
  if (!decoder->ps || ps_start_utt(decoder->ps) < 0) return fail(kUnavailable);
  // 7-12. The microphone, unless a stop came meanwhile: that stop already ended the session.
  auto still_wanted = [this] {
    std::lock_guard lock(lock_);
    return !stop_requested_;
  };
  if (!still_wanted()) return;
  Capture::Sink sink;
  sink.audio = [this](const int16_t* samples, std::size_t count) { feed(samples, count); };
  sink.failed = [this](const std::string& message) {
    std::lock_guard lock(lock_);
    if (!capture_error_) capture_error_ = message;
    wake_.notify_all();
  };
  auto opened = Capture::open(std::move(sink), still_wanted);
  if (auto* error = std::get_if<std::string>(&opened)) return fail(kMicFailed + *error);
  auto capture = std::move(std::get<std::unique_ptr<Capture>>(opened));
  if (!capture) return;
  {
    std::lock_guard lock(lock_);
    if (!stop_requested_) {
      listening_ = true;
      capture_ = std::move(capture);
    }
  }
  // A stop that came while the stream opened found nothing to close: close it here.
  if (capture) return capture->close();
  decode(*decoder);
}

void Listener::decode(Decoder& decoder) {
  std::vector<int16_t> audio;
  bool in_utterance = false;  // the decoder's voice detector has heard speech since the last cut
  // Audio decoded since the last partial: its words are owed even if no more audio comes, so a
  // stream that stalls mid-stretch still shows what was said.
  bool partial_owed = false;
  auto last_partial = Clock::now();
  auto report_partial = [&] {
    last_partial = Clock::now();
    partial_owed = false;
    std::string partial = decoder.hypothesis();
    bool changed;
    {
      std::lock_guard lock(lock_);
      changed = partial != volatile_;
      volatile_ = partial;
    }
    if (changed) emit(false);
  };
  for (;;) {
    bool done = false, finalize = false;
    std::optional<std::string> error;
    {
      std::unique_lock lock(lock_);
      auto ready = [&] { return !pending_.empty() || input_done_ || capture_error_; };
      if (partial_owed) {
        if (!wake_.wait_until(lock, last_partial + kPartialInterval, ready)) {
          lock.unlock();
          report_partial();
          continue;
        }
      } else {
        wake_.wait(lock, ready);
      }
      audio.swap(pending_);
      done = input_done_;
      finalize = finalize_;
      error = capture_error_;
    }
    if (!audio.empty()) {
      ps_process_raw(decoder.ps, audio.data(), audio.size(), FALSE, FALSE);
      audio.clear();
      bool speaking = ps_get_in_speech(decoder.ps);
      if (speaking) {
        in_utterance = true;
        partial_owed = true;
        if (Clock::now() - last_partial >= kPartialInterval) report_partial();
      } else if (in_utterance) {
        // A pause ends a stretch of speech: its words are final, and the next stretch starts fresh.
        in_utterance = false;
        partial_owed = false;
        ps_end_utt(decoder.ps);
        std::string words = decoder.hypothesis();
        ps_start_utt(decoder.ps);
        {
          std::lock_guard lock(lock_);
          if (!words.empty()) finalized_ += (finalized_.empty() ? "" : " ") + words;
          volatile_.clear();
        }
        emit(false);
      }
    }
    if (error) {
      std::unique_ptr<Capture> capture;
      {
        std::lock_guard lock(lock_);
        capture = std::move(capture_);
      }
      if (capture) capture->close();
      ps_end_utt(decoder.ps);
      return finish(error->c_str());
    }
    if (done) {
      ps_end_utt(decoder.ps);
      if (finalize) {
        std::string words = decoder.hypothesis();
        {
          std::lock_guard lock(lock_);
          if (!words.empty()) finalized_ += (finalized_.empty() ? "" : " ") + words;
          volatile_.clear();
        }
        emit(true);
      }
      return finish(nullptr);
    }
  }
}

void Listener::meter(const int16_t* samples, std::size_t count, LevelMeter::Clock::time_point now) {
  std::optional<float> level;
  {
    std::lock_guard lock(lock_);
    level = meter_.measure(samples, count, now);
  }
  if (level && on_level_) on_level_(session_, *level);
}

void Listener::feed(const int16_t* samples, std::size_t count) {
  meter(samples, count, Clock::now());
  std::lock_guard lock(lock_);
  pending_.insert(pending_.end(), samples, samples + count);
  wake_.notify_all();
}

void Listener::emit(bool final) {
  std::string text;
  {
    std::lock_guard lock(lock_);
    text = joined_text(finalized_, volatile_);
  }
  if (on_text_) on_text_(session_, text.c_str(), final);
}

void Listener::finish(const char* message) {
  {
    std::lock_guard lock(lock_);
    if (std::exchange(ended_, true)) return;
  }
  if (on_end_) on_end_(session_, message);
}

void Listener::fail(const std::string& message) {
  std::unique_ptr<Capture> capture;
  {
    std::lock_guard lock(lock_);
    capture = std::move(capture_);
  }
  if (capture) capture->close();
  finish(message.c_str());
}

void Listener::end_stopped_start(bool finalize) {
  if (finalize) emit(true);
  finish(nullptr);
}

void Listener::stop(bool finalize) {
  std::unique_ptr<Capture> capture;
  bool listening;
  {
    std::lock_guard lock(lock_);
    if (stop_requested_) return;
    stop_requested_ = true;
    finalize_ = finalize;
    listening = listening_;
    capture = std::move(capture_);
  }
  if (!listening) {
    // Still starting: nothing to stop yet. The start sequence sees the flag and never opens
    // the microphone; the session ends here.
    spawn("speech-stop", [self = shared_from_this(), finalize] { self->end_stopped_start(finalize); });
    return;
  }
  if (capture) capture->close();  // every buffer is now in `pending_`
  std::lock_guard lock(lock_);
  input_done_ = true;
  wake_.notify_all();
}

}  // namespace speech_engine

// ---- the C interface ----

namespace {

// Touched only by start and stop, which the caller runs on one thread.
std::shared_ptr<speech_engine::Listener> g_current;

}  // namespace

extern "C" bool quorbel_listen_supported(void) { return speech_engine::any_model(); }

extern "C" bool quorbel_listen_start(uintptr_t session, const char* locale, listen_text_fn on_text,
                                     listen_level_fn on_level, listen_end_fn on_end) {
  if (!quorbel_listen_supported()) return false;
  if (auto previous = std::exchange(g_current, nullptr)) previous->stop(false);
  g_current = std::make_shared<speech_engine::Listener>(session, locale ? locale : "", on_text, on_level, on_end);
  g_current->begin();
  return true;
}

extern "C" void quorbel_listen_stop(bool finalize) {
  if (auto current = std::exchange(g_current, nullptr)) current->stop(finalize);
}
