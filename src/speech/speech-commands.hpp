#pragma once
// speech_available, speech_start, speech_stop and microphone_allow over the dictation engine,
// and the engine's callbacks turned into the pages' "speech://" events.
#include <cstdint>

#include "lib/dispatcher.hpp"
#include "quorbel-speech.h"

namespace speech {

// The engine's C interface; tests put fakes in its place.
struct Engine {
  bool (*supported)() = quorbel_listen_supported;
  bool (*start)(uintptr_t session, const char* locale, listen_text_fn, listen_level_fn, listen_end_fn) =
      quorbel_listen_start;
  void (*stop)(bool finalize) = quorbel_listen_stop;
  int32_t (*mic_status)() = quorbel_mic_status;
  void (*mic_request)(mic_answer_fn done) = quorbel_mic_request;
};

void install_speech_commands(lib::CommandBodies& bodies, Engine engine = {});

// The callbacks handed to the engine, for tests that play the engine's part.
void on_listen_text(uintptr_t session, const char* text, bool is_final);
void on_listen_level(uintptr_t session, float level);
void on_listen_end(uintptr_t session, const char* message_or_null);
void mic_answer_callback(bool granted);

// The session whose callbacks still count (0 = none), for tests.
uintptr_t current_session();

}  // namespace speech
