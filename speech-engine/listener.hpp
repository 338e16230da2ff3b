#pragma once
// One dictation session: the microphone through a PulseAudio stream into a pocketsphinx
// decoder, reported through the C interface's callbacks.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture.hpp"
#include "level-meter.hpp"
#include "quorbel-speech.h"

namespace speech_engine {

struct Decoder;

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(uintptr_t session, std::string locale, listen_text_fn on_text, listen_level_fn on_level, listen_end_fn on_end);

  // Runs the start sequence and then the decoding on a thread of its own.
  void begin();
  // Finalise (the final text, then the end) or cancel (the end alone). Returns at once; the
  // microphone is closed before it returns.
  void stop(bool finalize);

  // For tests: the level report of one buffer, as the audio thread makes it.
  void meter(const int16_t* samples, std::size_t count, LevelMeter::Clock::time_point now);

 private:
  struct Problem {
    std::string message;
  };

  void run();
  void decode(Decoder& decoder);
  void feed(const int16_t* samples, std::size_t count);
  void emit(bool final);
  void finish(const char* message);
  void fail(const std::string& message);
  void end_stopped_start(bool finalize);

  const uintptr_t session_;
  const std::string locale_;
  const listen_text_fn on_text_;
  const listen_level_fn on_level_;
  const listen_end_fn on_end_;

  std::mutex lock_;
  std::condition_variable wake_;
  std::unique_ptr<Capture> capture_;  // set while the microphone is open
  std::vector<int16_t> pending_;       // audio not yet decoded; never bounded, so the audio thread never waits
  std::optional<std::string> capture_error_;
  std::string finalized_;
  std::string volatile_;
  LevelMeter meter_;
  bool ended_ = false;
  bool listening_ = false;       // the start sequence got as far as the microphone
  bool stop_requested_ = false;  // a stop came (while starting or listening)
  bool finalize_ = false;
  bool input_done_ = false;      // the microphone is closed and every buffer is in `pending_`
};

// For tests: waits until no engine thread runs (start sequences, decoders, stops); true when
// that happened within the deadline.
bool wait_until_idle(std::chrono::milliseconds deadline);

// The text reported for `finalized` followed by `volatile`: spaces and tabs trimmed at both
// ends (line breaks kept).
std::string joined_text(const std::string& finalized, const std::string& volatile_text);

}  // namespace speech_engine
