/* The dictation engine's C interface. Strings are NUL-terminated UTF-8 and valid only during
 * the call that passes them; the caller-chosen session number comes back as the first argument
 * of every callback. */
#ifndef QUORBEL_SPEECH_H
#define QUORBEL_SPEECH_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*listen_text_fn)(uintptr_t session, const char *text, bool is_final);
typedef void (*listen_level_fn)(uintptr_t session, float level);
typedef void (*listen_end_fn)(uintptr_t session, const char *message_or_null);
typedef void (*mic_answer_fn)(bool granted);

bool quorbel_listen_supported(void);
bool quorbel_listen_start(uintptr_t session, const char *locale, listen_text_fn on_text, listen_level_fn on_level,
                          listen_end_fn on_end);
void quorbel_listen_stop(bool finalize);
int32_t quorbel_mic_status(void);
void quorbel_mic_request(mic_answer_fn done);

#ifdef __cplusplus
}
#endif

#endif
