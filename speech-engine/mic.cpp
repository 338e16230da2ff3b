// Microphone status from the sound server. Linux has no per-application microphone permission:
// the microphone counts as allowed when the server offers a capture source. Only the source list
// is read, no stream is opened, so no recording indicator lights up.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <thread>

#include "quorbel-speech.h"

namespace {

constexpr int32_t kDenied = 2;
constexpr int32_t kAuthorised = 3;
constexpr auto kServerDeadline = std::chrono::seconds(3);  // a hung server must not hang the caller

struct SourceQuery {
  bool done = false;
  bool failed = false;
  bool found = false;
};

void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* query = static_cast<SourceQuery*>(data);
  if (eol < 0) {
    query->failed = true;
    query->done = true;
    return;
  }
  if (eol > 0) {
    query->done = true;
    return;
  }
  // A monitor only echoes what a sink plays; it is not a microphone.
  if (info && info->monitor_of_sink == PA_INVALID_INDEX) query->found = true;
}

bool server_offers_capture() {
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) return false;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quorbel");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.quorbel.app");
  pa_context* context = pa_context_new_with_proplist(pa_mainloop_get_api(loop), "Quorbel", props);
  pa_proplist_free(props);
  bool found = false;
  if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    SourceQuery query;
    pa_operation* operation = nullptr;
    auto deadline = std::chrono::steady_clock::now() + kServerDeadline;
    while (!query.done && std::chrono::steady_clock::now() < deadline) {
      pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) break;
      if (state == PA_CONTEXT_READY && !operation) {
        operation = pa_context_get_source_info_list(context, on_source, &query);
        if (!operation) break;
      }
      // Poll in short slices so the deadline holds even when the server says nothing.
      if (pa_mainloop_prepare(loop, 100 * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0)
        break;
    }
    if (operation) {
      if (!query.done) pa_operation_cancel(operation);
      pa_operation_unref(operation);
    }
    found = query.done && !query.failed && query.found;
    pa_context_disconnect(context);
  }
  if (context) pa_context_unref(context);
  pa_mainloop_free(loop);
  return found;
}

}  // namespace

extern "C" int32_t quorbel_mic_status(void) { return server_offers_capture() ? kAuthorised : kDenied; }

extern "C" void quorbel_mic_request(mic_answer_fn done) {
  if (!done) return;
  // Answer off the caller's thread, as a permission prompt would.
  std::thread([done] { done(quorbel_mic_status() == kAuthorised); }).detach();
}
