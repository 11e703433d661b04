/*
 * Holds the library's process-wide services: status names, the calling thread's last error,
 * version and ABI checks, and logging. Version, ABI and callback-setting calls that fail record a
 * status and message in thread-local storage, where the public getters read them back. A log
 * message can reach two outputs with separate thresholds, stderr and a host callback. The callback
 * is replaced by publishing a new record through an atomic pointer, so loggers read it without
 * taking a lock.
 */
#include "vntp/vntp.h"

#define VNTP_LOG_SRC "src/core/vntp_frame"
#include "core/vntp_log.h"
#include "platform/platform_posix.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

_Static_assert(sizeof(vntp_version_info_s) == 32, "version info is 32 bytes");
_Static_assert(offsetof(vntp_version_info_s, abi_version) == 12, "abi_version offset");
_Static_assert(offsetof(vntp_version_info_s, version) == 24, "version offset");

/* Indexed by the negated status, so the order must follow the numeric codes from 0 down;
   k_status_name has to match it. */
static const char *const k_status_text[] = {
    "ok", "invalid parameter", "invalid state", "out of memory", "socket error",
    "buffer too small", "unsupported", "busy", "timeout", "try again",
    "version mismatch", "io error", "closed",
};

static const char *const k_status_name[] = {
    "VNTP_OK", "VNTP_ERR_INVALID", "VNTP_ERR_STATE", "VNTP_ERR_NOMEM", "VNTP_ERR_SOCKET",
    "VNTP_ERR_BUFFER_TOO_SMALL", "VNTP_ERR_UNSUPPORTED", "VNTP_ERR_BUSY", "VNTP_ERR_TIMEOUT", "VNTP_ERR_AGAIN",
    "VNTP_ERR_VERSION", "VNTP_ERR_IO", "VNTP_ERR_CLOSED",
};

/* 13 texts require VNTP_ERR_CLOSED to be -12. A missing entry stops the build; two swapped ones
   would not. */
_Static_assert(sizeof k_status_text / sizeof k_status_text[0] == 1 - VNTP_ERR_CLOSED, "one text per status");
_Static_assert(sizeof k_status_name / sizeof k_status_name[0] == 1 - VNTP_ERR_CLOSED, "one name per status");

static int status_known(int32_t status) { return status <= VNTP_OK && status >= VNTP_ERR_CLOSED; }

const char *vntp_status_string(int32_t status)
{
    if (!status_known(status)) return "unknown status";
    return k_status_text[-status];
}

const char *vntp_status_name(int32_t status)
{
    if (!status_known(status)) return "unknown status";
    return k_status_name[-status];
}

/* ---- per-thread last error ---------------------------------------------- */

static __thread int32_t g_vntp_err_status;
static __thread char g_vntp_err_buf[256];

/* Replaces the calling thread's previous error; text beyond 255 characters is cut. A NULL fmt
   keeps the status with an empty message. */
void vntp_err_setf(int32_t status, const char *fmt, ...)
{
    g_vntp_err_status = status;
    if (!fmt) {
        g_vntp_err_buf[0] = '\0';
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(g_vntp_err_buf, sizeof g_vntp_err_buf, fmt, ap);
    va_end(ap);
}

int32_t vntp_err_status(void) { return g_vntp_err_status; }

void vntp_err_clear(void)
{
    g_vntp_err_status = 0;
    g_vntp_err_buf[0] = '\0';
}

int32_t vntp_last_error_status(void) { return g_vntp_err_status; }
/* Points into the calling thread's own buffer, so the text changes with that thread's next error
   or clear; a host that needs it longer must copy it. */
const char *vntp_last_error_message(void) { return g_vntp_err_buf; }

/* With known 312 and fallback 312, a size of 0 gives 312, 3 gives 0, 200 gives 200 and 400 gives
   312. */
size_t vntp_cfg_span(size_t size, size_t fallback, size_t known)
{
    if (size == 0) size = fallback;
    if (size < 4) return 0;
    return size < known ? size : known;
}

/* ---- version -------------------------------------------------------------- */

const char *vntp_version(void) { return "1.0.0"; }
uint32_t vntp_get_capabilities(void) { return 0xFFu; }
int64_t vntp_clock_now_us(void) { return vntp_plat_now_us(); }

int32_t vntp_get_version_info(vntp_version_info_s *out)
{
    if (!out) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_get_version_info: out 为 NULL");
        return VNTP_ERR_INVALID;
    }
    if (out->struct_size < 32) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_get_version_info: struct_size=%u 小于 1.0 所需 %u",
                      out->struct_size, 32u);
        return VNTP_ERR_INVALID;
    }
    /* The clear covers the first 32 bytes including struct_size, so the caller's size is saved and
       put back; bytes past 32 in a larger record stay untouched. */
    uint32_t keep = out->struct_size;
    memset(out, 0, 32);
    out->struct_size = keep;
    out->major = 1;
    out->minor = 0;
    out->patch = 0;
    out->abi_version = VNTP_ABI_VERSION;
    out->version = "1.0.0";
    return VNTP_OK;
}

int32_t vntp_check_abi(uint32_t caller_abi_version)
{
    if (caller_abi_version == VNTP_ABI_VERSION) return VNTP_OK;
    if (caller_abi_version == 0) {
        vntp_err_setf(VNTP_ERR_INVALID, "ABI 检查需要调用方传入 VNTP_ABI_VERSION（收到 0）");
        return VNTP_ERR_INVALID;
    }
    vntp_err_setf(VNTP_ERR_VERSION, "ABI 不一致：头=0x%08x，库=0x%08x（请用同一版本的头与二进制）",
                  caller_abi_version, VNTP_ABI_VERSION);
    return VNTP_ERR_VERSION;
}

/* ---- log ------------------------------------------------------------------ */

/* The callback, its user pointer and threshold are published together as one
 * immutable record, so changing them while sessions log is safe. Records are
 * kept for the process lifetime (a logging thread may still read an old one). */
typedef struct log_hook_s {
    vntp_log_cb cb;
    void *user;
    int32_t level;
    struct log_hook_s *older;
} log_hook_s;

static int32_t g_vntp_log_level = VNTP_LOG_INFO;
static log_hook_s *g_hook; /* NULL: no callback */
static log_hook_s *g_hook_all; /* every record ever published */
static vntp_mutex_t *g_hook_lock;
static vntp_once_t g_hook_once = VNTP_ONCE_INIT;

static void hook_lock_init(void) { g_hook_lock = vntp_mutex_create(); }

void vntp_log_set_level(int32_t level) { __atomic_store_n(&g_vntp_log_level, level, __ATOMIC_RELAXED); }

int vntp_log_hook_active(void) { return __atomic_load_n(&g_hook, __ATOMIC_ACQUIRE) != NULL; }

/* Runs the host's callback on the logging thread, which waits until the callback returns. */
static void hook_emit(const log_hook_s *h, int32_t level, const char *text)
{
    if (h && h->cb && level <= h->level) h->cb(h->user, level, text);
}

void vntp_log_hook_emit(int32_t level, const char *text)
{
    hook_emit(__atomic_load_n(&g_hook, __ATOMIC_ACQUIRE), level, text ? text : "");
}

static char level_letter(int32_t level)
{
    switch (level) {
    case 0: return 'E';
    case 1: return 'W';
    case 2: return 'I';
    case 3: return 'D';
    default: return '?';
    }
}

/* The callback gets the bare message cut to 511 characters; stderr gets the whole line with a
   prefix. Each output applies its own threshold. */
void vntp_log_write(int32_t level, const char *src, int line, const char *fmt, ...)
{
    if (!fmt) return;
    /* Loaded once and used throughout, so cb, user and level come from one record even if the
       callback is changed meanwhile. */
    const log_hook_s *h = __atomic_load_n(&g_hook, __ATOMIC_ACQUIRE);
    if (h) {
        char msg[512];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(msg, sizeof msg, fmt, ap);
        va_end(ap);
        hook_emit(h, level, msg);
    }
    if ((uint32_t)level <= (uint32_t)__atomic_load_n(&g_vntp_log_level, __ATOMIC_RELAXED)) {
        /* one buffer per line so concurrent writers do not interleave mid-line */
        char stackbuf[1024];
        char *buf = stackbuf;
        va_list ap;
        va_start(ap, fmt);
        int pre = snprintf(stackbuf, sizeof stackbuf, "[vntp/%c %s:%d] ", level_letter(level), src ? src : "?", line);
        va_list ap2;
        /* Formatting twice, once to measure and once to write, needs a second argument list, as
           vsnprintf uses one up. */
        va_copy(ap2, ap);
        int body = vsnprintf(NULL, 0, fmt, ap2);
        va_end(ap2);
        if (pre < 0) pre = 0;
        if (body < 0) body = 0;
        /* The 2 extra bytes are for the newline and the terminator: a 40-byte prefix with a
           1000-byte body needs 1042, so it goes to the heap. If that allocation fails, the line is
           not written to stderr. */
        size_t need = (size_t)pre + (size_t)body + 2;
        if (need > sizeof stackbuf) {
            buf = malloc(need);
            if (buf) memcpy(buf, stackbuf, (size_t)pre);
        }
        if (buf) {
            vsnprintf(buf + pre, need - (size_t)pre, fmt, ap);
            size_t n = (size_t)pre + (size_t)body;
            buf[n] = '\n';
            fwrite(buf, 1, n + 1, stderr);
            if (buf != stackbuf) free(buf);
        }
        va_end(ap);
    }
}

/* A thread that has already loaded the old record can still call its callback after this returns,
   so the old user data must stay valid for that long. */
int32_t vntp_set_log_callback(const vntp_log_cfg_s *cfg)
{
    vntp_plat_once(&g_hook_once, hook_lock_init);
    if (!cfg) {
        __atomic_store_n(&g_hook, NULL, __ATOMIC_RELEASE);
        return VNTP_OK;
    }
    if (cfg->struct_size >= 1 && cfg->struct_size <= 3) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_log_callback: cfg->struct_size=%u 非法（0 或 < 4）", cfg->struct_size);
        return VNTP_ERR_INVALID;
    }
    if (!cfg->cb) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_log_callback: cb 为 NULL；清除回调请传 cfg=NULL");
        return VNTP_ERR_INVALID;
    }
    /* The unsigned comparison also rejects negative levels. */
    if ((uint32_t)cfg->level > 3u) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_log_callback: level=%d 越界（合法 0..3）", cfg->level);
        return VNTP_ERR_INVALID;
    }
    log_hook_s *h = calloc(1, sizeof *h);
    if (!h) {
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_set_log_callback: out of memory");
        return VNTP_ERR_NOMEM;
    }
    h->cb = cfg->cb;
    h->user = cfg->user;
    h->level = cfg->level;
    vntp_mutex_lock(g_hook_lock);
    h->older = g_hook_all;
    g_hook_all = h;
    /* Release pairs with the acquire loads of the loggers: the record is filled before the pointer
       becomes visible. */
    __atomic_store_n(&g_hook, h, __ATOMIC_RELEASE);
    vntp_mutex_unlock(g_hook_lock);
    return VNTP_OK;
}
