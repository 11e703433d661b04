/* Library log, per-thread last error and versioned-record helpers.
 * A source file defines VNTP_LOG_SRC (its path, e.g. "src/core/vntp_session")
 * before including this header. */
#ifndef VNTP_CORE_LOG_H
#define VNTP_CORE_LOG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VNTP_LOG_ERROR = 0, VNTP_LOG_WARN = 1, VNTP_LOG_INFO = 2, VNTP_LOG_DEBUG = 3 };

void vntp_log_write(int32_t level, const char *src, int line, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
void vntp_log_set_level(int32_t level);
int vntp_log_hook_active(void);
/* Delivers an already formatted message to the host callback (threshold applied). */
void vntp_log_hook_emit(int32_t level, const char *text);

void vntp_err_setf(int32_t status, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int32_t vntp_err_status(void);
void vntp_err_clear(void);

/* Effective copy length of a versioned input record; 0 means refused. */
size_t vntp_cfg_span(size_t size, size_t fallback, size_t known);

#ifdef VNTP_LOG_SRC
#define VNTP_LOGE(...) vntp_log_write(VNTP_LOG_ERROR, VNTP_LOG_SRC, __LINE__, __VA_ARGS__)
#define VNTP_LOGW(...) vntp_log_write(VNTP_LOG_WARN, VNTP_LOG_SRC, __LINE__, __VA_ARGS__)
#define VNTP_LOGI(...) vntp_log_write(VNTP_LOG_INFO, VNTP_LOG_SRC, __LINE__, __VA_ARGS__)
#define VNTP_LOGD(...) vntp_log_write(VNTP_LOG_DEBUG, VNTP_LOG_SRC, __LINE__, __VA_ARGS__)
#endif

#ifdef __cplusplus
}
#endif

#endif
