/*
 * Records microphone audio through PulseAudio and hands it to the sink's callbacks. open builds a
 * threaded main loop, a context and a stream in that order, sleeping on the loop's lock until the
 * state callbacks signal progress. Those callbacks and on_read run on the loop's own thread. live_
 * decides who hears of a failure: before it is set, open returns the error text; afterwards, the
 * sink is told. close takes the parts down in reverse order.
 */
#include "capture.hpp"

#include <atomic>

namespace speech_engine {
namespace {

std::atomic<std::size_t> g_streams_opened{0};

}  // namespace

std::size_t Capture::streams_opened() { return g_streams_opened.load(); }

std::string Capture::server_error() const {
  // A missing context or a code of zero becomes the unknown error, so a failure is never described
  // with the text for success.
  int code = context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN;
  return pa_strerror(code ? code : PA_ERR_UNKNOWN);
}

void Capture::on_context_state(pa_context* context, void* data) {
  auto* self = static_cast<Capture*>(data);
  auto state = pa_context_get_state(context);
  // Losing the server can fail both the context and the stream. Whichever callback runs first
  // clears live_, so the sink hears of it once.
  if (self->live_ && (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)) {
    self->live_ = false;
    if (self->sink_.failed) self->sink_.failed(self->server_error());
  }
  pa_threaded_mainloop_signal(self->loop_, 0);
}

void Capture::on_stream_state(pa_stream* stream, void* data) {
  auto* self = static_cast<Capture*>(data);
  auto state = pa_stream_get_state(stream);
  if (self->live_ && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) {
    self->live_ = false;
    if (self->sink_.failed) self->sink_.failed(self->server_error());
  }
  pa_threaded_mainloop_signal(self->loop_, 0);
}

void Capture::on_read(pa_stream* stream, std::size_t, void* data) {
  auto* self = static_cast<Capture*>(data);
  for (;;) {
    const void* bytes = nullptr;
    std::size_t length = 0;
    // An empty buffer reports length 0 and must not be dropped, so this returns before the drop
    // below.
    if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) return;
    // A hole (no data for a stretch) comes as a null pointer with a length: skip it.
    if (bytes && self->sink_.audio)
      self->sink_.audio(static_cast<const int16_t*>(bytes), length / sizeof(int16_t));
    // Peek keeps returning the same fragment until it is dropped, holes included. The sample
    // pointer is invalid afterwards, so the sink must copy what it keeps.
    pa_stream_drop(stream);
  }
}

// Every early return destroys self, and its destructor calls close, which copes with a half-built
// capture. The loop lock is released first because close stops the loop thread, which must not be
// done while holding it.
std::variant<std::unique_ptr<Capture>, std::string> Capture::open(Sink sink, const std::function<bool()>& still_wanted) {
  std::unique_ptr<Capture> self(new Capture());
  self->sink_ = std::move(sink);
  self->loop_ = pa_threaded_mainloop_new();
  if (!self->loop_) return std::string(pa_strerror(PA_ERR_INTERNAL));
  pa_threaded_mainloop_set_name(self->loop_, "speech-capture");
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quorbel");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.quorbel.app");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
  self->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(self->loop_), "Quorbel", props);
  pa_proplist_free(props);
  if (!self->context_) return std::string(pa_strerror(PA_ERR_INTERNAL));
  pa_context_set_state_callback(self->context_, on_context_state, self.get());
  if (pa_context_connect(self->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return self->server_error();
  if (pa_threaded_mainloop_start(self->loop_) < 0) return std::string(pa_strerror(PA_ERR_INTERNAL));

  pa_threaded_mainloop_lock(self->loop_);
  for (;;) {
    auto state = pa_context_get_state(self->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      std::string error = self->server_error();
      pa_threaded_mainloop_unlock(self->loop_);
      return error;
    }
    // Waiting releases the lock and takes it again on waking. Since the state is checked under
    // that lock, no change can slip in between the check and the wait.
    pa_threaded_mainloop_wait(self->loop_);
  }
  pa_threaded_mainloop_unlock(self->loop_);

  if (still_wanted && !still_wanted()) return std::unique_ptr<Capture>();

  pa_threaded_mainloop_lock(self->loop_);
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kSampleRate, 1};
  self->stream_ = pa_stream_new(self->context_, "Dictation", &spec, nullptr);
  if (!self->stream_) {
    std::string error = self->server_error();
    pa_threaded_mainloop_unlock(self->loop_);
    return error;
  }
  pa_stream_set_state_callback(self->stream_, on_stream_state, self.get());
  pa_stream_set_read_callback(self->stream_, on_read, self.get());
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(-1);
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  // The size is in bytes: 1024 frames of 2 bytes make 2048, or 64 ms at 16 kHz. The fields set to
  // -1 leave the choice to the server.
  attr.fragsize = static_cast<uint32_t>(kBufferFrames * sizeof(int16_t));
  if (pa_stream_connect_record(self->stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
    std::string error = self->server_error();
    pa_threaded_mainloop_unlock(self->loop_);
    return error;
  }
  // Counted once the connect request is accepted, so a stream that fails before it is ready is
  // included.
  ++g_streams_opened;
  for (;;) {
    auto state = pa_stream_get_state(self->stream_);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state)) {
      std::string error = self->server_error();
      pa_threaded_mainloop_unlock(self->loop_);
      return error;
    }
    pa_threaded_mainloop_wait(self->loop_);
  }
  // Set before the lock is released, so a failure right after the ready state still reaches the
  // sink.
  self->live_ = true;
  pa_threaded_mainloop_unlock(self->loop_);
  return self;
}

void Capture::close() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  live_ = false;
  if (stream_) {
    // Callbacks are detached first because disconnecting changes the state and would otherwise
    // call back into this object.
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  // Waits for the loop thread to end, which is why a sink, running on that thread, cannot call
  // close.
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

Capture::~Capture() { close(); }

}  // namespace speech_engine
