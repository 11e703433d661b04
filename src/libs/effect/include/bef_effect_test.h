/* Controls and the call journal of the effect library, for tests. */
#ifndef BEF_EFFECT_TEST_H
#define BEF_EFFECT_TEST_H

#include "bef_effect_ai_api.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero: every bef_effect_ai_init fails. */
BEF_EXPORT void bef_effect_test_set_fail_init(int fail);
/* Each bef_effect_ai_init first sleeps this long (0: not at all). */
BEF_EXPORT void bef_effect_test_set_init_stall_ms(int ms);
/* Each bef_effect_ai_process_texture first sleeps this long (0: not at all). */
BEF_EXPORT void bef_effect_test_set_process_stall_ms(int ms);
/* Copies the journal (one call a line; the first MiB of lines since the last clear) into buf,
   zero-terminated; returns the full length. */
BEF_EXPORT size_t bef_effect_test_journal(char* buf, size_t size);
BEF_EXPORT void bef_effect_test_clear_journal(void);
/* Instances created and not yet destroyed. */
BEF_EXPORT int bef_effect_test_live_instances(void);
/* Queues a log line as if the library had logged it (delivered from its log thread). */
BEF_EXPORT void bef_effect_test_log(int level, const char* text);
/* Returns once every line queued so far has been delivered. */
BEF_EXPORT void bef_effect_test_flush_log(void);

#ifdef __cplusplus
}
#endif

#endif
