#pragma once
// A PulseAudio record stream from the default source: 16 kHz mono 16-bit, the decoder's format
// (the server converts). Audio arrives on the sound server's thread.
#include <pulse/pulseaudio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace speech_engine {

constexpr uint32_t kSampleRate = 16000;
constexpr std::size_t kBufferFrames = 1024;  // one delivery, about 64 ms

class Capture {
 public:
  struct Sink {
    std::function<void(const int16_t* samples, std::size_t count)> audio;
    std::function<void(const std::string& message)> failed;  // the stream broke while open
  };

  // Connects to the server; `still_wanted` is asked once more right before the stream is
  // created, so a session stopped meanwhile never opens the microphone. Answers the capture,
  // nullptr when no longer wanted, or the server's error text.
  static std::variant<std::unique_ptr<Capture>, std::string> open(Sink sink, const std::function<bool()>& still_wanted);

  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Stops the stream and the server thread; once it returns no sink call runs any more.
  // Never call it from a sink.
  void close();

  // Streams opened by this process so far (for tests).
  static std::size_t streams_opened();

 private:
  Capture() = default;
  static void on_context_state(pa_context* context, void* self);
  static void on_stream_state(pa_stream* stream, void* self);
  static void on_read(pa_stream* stream, std::size_t bytes, void* self);
  std::string server_error() const;

  Sink sink_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool live_ = false;  // opened; failures now go to the sink
};

}  // namespace speech_engine
