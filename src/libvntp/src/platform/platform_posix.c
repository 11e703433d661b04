/*
 * Implements clocks, IPv4 UDP sockets, threads, locks and atomics on Linux system calls and
 * pthreads. The monotonic clock ties the parts together: condition deadlines, datagram arrival
 * times and the steady wall clock are all expressed on it or derived from it. A socket is opened
 * with large buffers and kernel timestamps, then bound, read singly or in batches, and closed by
 * its owner. Failed system calls leave their error code in a per-thread variable. The macro must
 * come before the system headers, which otherwise do not declare recvmmsg and ppoll.
 */
#define _GNU_SOURCE
#include "platform/platform_posix.h"

#define VNTP_LOG_SRC "src/platform/platform_posix"
#include "core/vntp_log.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* One value per thread, so a failure elsewhere cannot overwrite it. Success does not clear it, and
   rejected arguments or unparsable addresses return -1 without setting it, so read it only
   straight after a failed system call. */
static __thread int t_last_error;

static int64_t ts_us(clockid_t id)
{
    struct timespec ts;
    clock_gettime(id, &ts);
    /* The cast comes before the multiplication so that it is done in 64 bits. Nanoseconds are cut,
       not rounded: 5 s and 1999 ns give 5000001. */
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

int64_t vntp_plat_now_us(void) { return ts_us(CLOCK_MONOTONIC); }
int64_t vntp_plat_wallclock_us(void) { return ts_us(CLOCK_REALTIME); }

/* Zero doubles as "not measured yet": the compare-and-exchange below stores an offset only over a
   zero. */
static int64_t g_steady_offset;
static int32_t g_steady_known;

/* Wall time as of the first call, carried on by the monotonic clock, so later steps of the wall
   clock do not show. If the first call sees wall 1000000000 and monotonic 400000000, the offset is
   600000000, and at monotonic 401000000 the result is 1001000000. */
int64_t vntp_plat_steady_wall_us(void)
{
    if (!__atomic_load_n(&g_steady_known, __ATOMIC_ACQUIRE)) {
        int64_t off = vntp_plat_wallclock_us() - vntp_plat_now_us();
        int64_t expected = 0;
        /* first writer wins; concurrent first calls measure equivalent values */
        __atomic_compare_exchange_n(&g_steady_offset, &expected, off, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        /* Must follow the offset's store: a thread that reads 1 with acquire is then sure to see
           the offset. */
        __atomic_store_n(&g_steady_known, 1, __ATOMIC_RELEASE);
    }
    return vntp_plat_now_us() + __atomic_load_n(&g_steady_offset, __ATOMIC_ACQUIRE);
}

/* Negative times count as zero. A signal ends the sleep early with -1 and EINTR in
   vntp_plat_last_error; the remaining time is not slept. */
int vntp_plat_sleep_us(int64_t us)
{
    if (us < 0) us = 0;
    /* 1500000 us become 1 s and 500000000 ns; tv_nsec has to stay below one second. */
    struct timespec ts = { (time_t)(us / 1000000), (long)((us % 1000000) * 1000) };
    if (nanosleep(&ts, NULL) != 0) {
        t_last_error = errno;
        return -1;
    }
    return 0;
}

int vntp_plat_last_error(void) { return t_last_error; }

/* ---- UDP ---------------------------------------------------------------- */

#define VNTP_SOCK_BUF_BYTES 4194304

/* Shared by all sockets and both directions, so the warning appears at most once per process. */
static int32_t g_buf_cap_logged;

static void request_buffer(int sock, int force_opt, int opt)
{
    int want = VNTP_SOCK_BUF_BYTES;
    /* privileged processes can exceed the system cap; others get the capped size */
    if (setsockopt(sock, SOL_SOCKET, force_opt, &want, sizeof want) != 0)
        (void)setsockopt(sock, SOL_SOCKET, opt, &want, sizeof want);
    /* The size is read back because the kernel may grant less without an error. With a cap of
       212992 it reports 425984, and half of that is under the request. The flag is exchanged last
       in the condition, so a socket with enough buffer does not use up the warning. */
    int got = 0;
    socklen_t len = sizeof got;
    /* Linux reports the doubled bookkeeping size */
    if (getsockopt(sock, SOL_SOCKET, opt, &got, &len) == 0 && got / 2 < want &&
        !__atomic_exchange_n(&g_buf_cap_logged, 1, __ATOMIC_SEQ_CST))
        VNTP_LOGW("udp: socket buffer capped at %d bytes (requested %d); raise net.core.rmem_max/wmem_max",
                  got / 2, want);
}

/* Only a failure of socket() fails the call; smaller buffers or absent timestamps still yield a
   usable descriptor. The caller owns it and ends it with vntp_udp_close. */
int vntp_udp_open(void)
{
    /* SOCK_CLOEXEC sets the flag atomically, so a program started from another thread cannot
       inherit the descriptor. */
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        t_last_error = errno;
        return -1;
    }
    request_buffer(s, SO_RCVBUFFORCE, SO_RCVBUF);
    request_buffer(s, SO_SNDBUFFORCE, SO_SNDBUF);
    /* Each datagram's queueing time, for the batch reads' arrival times. */
    int on = 1;
    if (setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
        VNTP_LOGW("udp: no receive timestamps (errno %d); datagrams count as arriving when read", errno);
    return s;
}

/* Port 0 lets the kernel choose one, which vntp_udp_local_port then reads. */
int vntp_udp_bind(int sock, const char *local_ip, uint16_t port)
{
    if (!local_ip) return -1;
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, local_ip, &sa.sin_addr) != 1) {
        VNTP_LOGE("bind failed: local_ip \"%s\" 不是合法 IPv4 点分十进制", local_ip);
        return -1;
    }
    if (bind(sock, (struct sockaddr *)&sa, sizeof sa) != 0) {
        /* Saved first, because logging and strerror may change errno. */
        int e = errno;
        t_last_error = e;
        VNTP_LOGE("bind %s:%u failed: %s", local_ip, (unsigned)port, strerror(e));
        return -1;
    }
    return 0;
}

/* Once the arguments pass, the output is zeroed, so each later failure leaves 0 there. A socket
   without a port yet reports 0 from the kernel, and that counts as failure too. */
int vntp_udp_local_port(int sock, uint16_t *port)
{
    if (sock < 0 || !port) return -1;
    *port = 0;
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    if (getsockname(sock, (struct sockaddr *)&ss, &len) != 0) {
        int e = errno;
        t_last_error = e;
        VNTP_LOGE("getsockname failed: %s", strerror(e));
        return -1;
    }
    if (ss.ss_family != AF_INET) return -1;
    uint16_t p = ntohs(((struct sockaddr_in *)&ss)->sin_port);
    if (p == 0) return -1;
    *port = p;
    return 0;
}

/* The textual address is parsed on each call. Returns the number of bytes sent. */
int vntp_udp_sendto(int sock, const char *ip, uint16_t port, const void *data, size_t len)
{
    if (!ip || !data) return -1;
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, ip, &sa.sin_addr) != 1) return -1;
    ssize_t n = sendto(sock, data, len, MSG_NOSIGNAL, (struct sockaddr *)&sa, sizeof sa);
    if (n < 0) {
        t_last_error = errno;
        return -1;
    }
    return (int)n;
}

/* MSG_DONTWAIT makes this return at once whatever receive timeout is set; with nothing queued it
   gives 0 and leaves ip_out and port_out unwritten. */
int vntp_udp_recvfrom(int sock, void *buf, size_t cap, char *ip_out, size_t ip_cap, uint16_t *port_out)
{
    if (!buf) return -1;
    struct sockaddr_in sa;
    socklen_t len = sizeof sa;
    memset(&sa, 0, sizeof sa);
    ssize_t n = recvfrom(sock, buf, cap, MSG_DONTWAIT, (struct sockaddr *)&sa, &len);
    if (n < 0) {
        t_last_error = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
    if (ip_out && ip_cap > 0) {
        /* An address buffer that is too short yields an empty string; 16 bytes hold the longest
           dotted address with its terminator. */
        if (!inet_ntop(AF_INET, &sa.sin_addr, ip_out, (socklen_t)ip_cap)) ip_out[0] = '\0';
    }
    if (port_out) *port_out = ntohs(sa.sin_port);
    return (int)n;
}

#define VNTP_UDP_BATCH_MAX 64

/* The headers, addresses and control buffers live on the stack, hence the clamp to 64: a caller
   asking for more gets at most 64 per call and has to call again. The payload goes straight into
   the caller's buffers. */
int vntp_udp_recv_batch(int sock, vntp_udp_dgram_s *d, int max)
{
    if (!d || max <= 0) return -1;
    if (max > VNTP_UDP_BATCH_MAX) max = VNTP_UDP_BATCH_MAX;
    struct mmsghdr mh[VNTP_UDP_BATCH_MAX];
    struct iovec iov[VNTP_UDP_BATCH_MAX];
    struct sockaddr_in sa[VNTP_UDP_BATCH_MAX];
    /* The header member is there for alignment: a plain char array need not be aligned for struct
       cmsghdr. */
    union {
        struct cmsghdr h;
        char b[CMSG_SPACE(sizeof(struct timespec))];
    } ctl[VNTP_UDP_BATCH_MAX];
    memset(mh, 0, (size_t)max * sizeof mh[0]);
    for (int i = 0; i < max; i++) {
        iov[i].iov_base = d[i].buf;
        iov[i].iov_len = d[i].cap;
        mh[i].msg_hdr.msg_name = &sa[i];
        mh[i].msg_hdr.msg_namelen = sizeof sa[i];
        mh[i].msg_hdr.msg_iov = &iov[i];
        mh[i].msg_hdr.msg_iovlen = 1;
        mh[i].msg_hdr.msg_control = ctl[i].b;
        mh[i].msg_hdr.msg_controllen = sizeof ctl[i].b;
    }
    /* MSG_WAITFORONE blocks for the first datagram only, and that wait is bounded by the socket's
       receive timeout, not by the NULL timeout passed here. */
    int n = recvmmsg(sock, mh, (unsigned)max, MSG_WAITFORONE, NULL);
    if (n < 0) {
        t_last_error = errno;
        /* A signal is reported like a timeout, so callers simply loop. */
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    }
    /* The kernel stamps on the wall clock: taken back to the monotonic one by their distance now.
     * A stamp after now or over 2 s before it crossed a step of the wall clock and is not used. */
    const int64_t mono = vntp_plat_now_us(), wall = vntp_plat_wallclock_us();
    for (int i = 0; i < n; i++) {
        d[i].len = (int32_t)mh[i].msg_len;
        d[i].truncated = (mh[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
        /* The sender is used only if the kernel wrote a full IPv4 address; otherwise address and
           port are 0. */
        int v4 = mh[i].msg_hdr.msg_namelen >= sizeof sa[i] && sa[i].sin_family == AF_INET;
        d[i].ip4 = v4 ? sa[i].sin_addr.s_addr : 0;
        d[i].port = v4 ? ntohs(sa[i].sin_port) : 0;
        d[i].arrival_us = 0;
        for (struct cmsghdr *c = CMSG_FIRSTHDR(&mh[i].msg_hdr); c; c = CMSG_NXTHDR(&mh[i].msg_hdr, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            struct timespec ts;
            memcpy(&ts, CMSG_DATA(c), sizeof ts);
            /* With wall 10000000 and a stamp of 9997000 the datagram waited 3000 us; at monotonic
               500000 its arrival is 497000. */
            const int64_t ago = wall - ((int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000);
            if (ago >= 0 && ago <= 2000000) d[i].arrival_us = mono - ago;
        }
    }
    return n;
}

/* 1500 ms become 1 s and 500000 us. For SO_RCVTIMEO zero means no limit, so a timeout of 0 makes
   batch reads block until data comes. */
int vntp_udp_set_recv_timeout(int sock, int timeout_ms)
{
    struct timeval tv = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    if (setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        t_last_error = errno;
        return -1;
    }
    return 0;
}

void vntp_udp_ip4_str(uint32_t ip4, char *out, size_t cap)
{
    if (!out || cap == 0) return;
    struct in_addr a;
    a.s_addr = ip4;
    if (!inet_ntop(AF_INET, &a, out, (socklen_t)cap)) out[0] = '\0';
}

int vntp_udp_poll_readable(int sock, int timeout_ms)
{
    /* Widened before multiplying: 3000000 ms are 3000000000 us, more than an int holds. */
    return vntp_udp_poll_readable_us(sock, timeout_ms < 0 ? -1 : (int64_t)timeout_ms * 1000);
}

/* ppoll takes nanoseconds, so waits shorter than a millisecond are kept. A signal gives 0 like a
   timeout, and so does a wakeup without POLLIN. */
int vntp_udp_poll_readable_us(int sock, int64_t timeout_us)
{
    struct pollfd pfd = {sock, POLLIN, 0};
    struct timespec ts = {(time_t)(timeout_us / 1000000), (long)((timeout_us % 1000000) * 1000)};
    int r = ppoll(&pfd, 1, timeout_us < 0 ? NULL : &ts, NULL);
    if (r < 0) {
        t_last_error = errno;
        return errno == EINTR ? 0 : -1;
    }
    if (r == 0) return 0;
    return (pfd.revents & POLLIN) ? 1 : 0;
}

/* The socket stays in blocking mode: vntp_udp_recvfrom asks for no waiting per call, while
   vntp_udp_recv_batch relies on blocking for its timeout. */
int vntp_udp_set_nonblock(int sock)
{
    (void)sock;
    return 0;
}

void vntp_udp_close(int sock)
{
    if (sock >= 0) close(sock);
}

/* ---- threads ------------------------------------------------------------ */

struct vntp_thread_s { pthread_t tid; };
/* Each handle wraps its pthread object in a heap block, so the header needs no pthread types. */
struct vntp_mutex_s { pthread_mutex_t m; };
struct vntp_cond_s { pthread_cond_t c; };
struct vntp_tls_s { pthread_key_t key; };

/* The handle belongs to the caller until vntp_thread_join frees it, so a started thread has to be
   joined exactly once. */
vntp_thread_t *vntp_thread_start(vntp_thread_fn fn, void *arg)
{
    if (!fn) return NULL;
    vntp_thread_t *t = calloc(1, sizeof *t);
    if (!t) return NULL;
    int e = pthread_create(&t->tid, NULL, fn, arg);
    if (e != 0) {
        /* pthread functions return their error code instead of setting errno. */
        t_last_error = e;
        free(t);
        return NULL;
    }
    return t;
}

void vntp_thread_join(vntp_thread_t *t)
{
    if (!t) return;
    pthread_join(t->tid, NULL);
    free(t);
}

vntp_mutex_t *vntp_mutex_create(void)
{
    vntp_mutex_t *m = calloc(1, sizeof *m);
    if (!m) return NULL;
    if (pthread_mutex_init(&m->m, NULL) != 0) {
        free(m);
        return NULL;
    }
    return m;
}

void vntp_mutex_destroy(vntp_mutex_t *m)
{
    if (!m) return;
    pthread_mutex_destroy(&m->m);
    free(m);
}

/* A NULL mutex locks and unlocks with success, without any exclusion. */
int vntp_mutex_lock(vntp_mutex_t *m) { return m ? pthread_mutex_lock(&m->m) : 0; }
int vntp_mutex_unlock(vntp_mutex_t *m) { return m ? pthread_mutex_unlock(&m->m) : 0; }
/* 0 means acquired, and 1 means any failure to acquire, usually that it is held. */
int vntp_mutex_trylock(vntp_mutex_t *m)
{
    if (!m) return 0;
    return pthread_mutex_trylock(&m->m) == 0 ? 0 : 1;
}

vntp_cond_t *vntp_cond_create(void)
{
    vntp_cond_t *c = calloc(1, sizeof *c);
    if (!c) return NULL;
    pthread_condattr_t attr;
    if (pthread_condattr_init(&attr) != 0) {
        free(c);
        return NULL;
    }
    /* deadlines follow the monotonic clock so wall-clock steps do not stall timers */
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    /* The attributes are only read during initialisation, so they can be destroyed right after, on
       success and failure alike. */
    int e = pthread_cond_init(&c->c, &attr);
    pthread_condattr_destroy(&attr);
    if (e != 0) {
        free(c);
        return NULL;
    }
    return c;
}

void vntp_cond_destroy(vntp_cond_t *c)
{
    if (!c) return;
    pthread_cond_destroy(&c->c);
    free(c);
}

/* The caller must hold m, which is released during the wait and held again on return. Wakeups can
   be spurious, so test the condition in a loop. */
int vntp_cond_wait(vntp_cond_t *c, vntp_mutex_t *m)
{
    if (!c || !m) return -1;
    return pthread_cond_wait(&c->c, &m->m);
}

/* A deadline already reached returns 1 at once, without releasing the mutex. A result of 0 does
   not prove a signal; recheck the condition and pass the same deadline again. */
int vntp_cond_timedwait_until(vntp_cond_t *c, vntp_mutex_t *m, int64_t deadline_us)
{
    if (!c || !m) return 1;
    if (deadline_us <= vntp_plat_now_us()) return 1;
    /* The time is absolute and matches only because vntp_cond_create selected CLOCK_MONOTONIC. */
    struct timespec ts = { (time_t)(deadline_us / 1000000), (long)((deadline_us % 1000000) * 1000) };
    int e = pthread_cond_timedwait(&c->c, &m->m, &ts);
    return e == ETIMEDOUT ? 1 : 0;
}

void vntp_cond_signal(vntp_cond_t *c)
{
    if (c) pthread_cond_signal(&c->c);
}

void vntp_cond_broadcast(vntp_cond_t *c)
{
    if (c) pthread_cond_broadcast(&c->c);
}

vntp_tls_t *vntp_tls_create(void)
{
    vntp_tls_t *k = calloc(1, sizeof *k);
    if (!k) return NULL;
    /* No destructor is registered, so values still set when a thread ends are not freed; whoever
       set them must do that. */
    if (pthread_key_create(&k->key, NULL) != 0) {
        free(k);
        return NULL;
    }
    return k;
}

void vntp_tls_destroy(vntp_tls_t *k)
{
    if (!k) return;
    pthread_key_delete(k->key);
    free(k);
}

int vntp_tls_set(vntp_tls_t *k, void *value)
{
    if (!k) return -1;
    return pthread_setspecific(k->key, value) == 0 ? 0 : -1;
}

/* NULL stands both for a missing key and for a thread that has set nothing. */
void *vntp_tls_get(vntp_tls_t *k)
{
    return k ? pthread_getspecific(k->key) : NULL;
}

/* once: 0 not started, 1 running, 2 done */
static pthread_mutex_t g_once_lock = PTHREAD_MUTEX_INITIALIZER;

/* The first check skips the lock once init is done; the second, under the lock, stops a thread
   that waited from running init again. One lock serves all control words and is held during init,
   so init must not call this function for another unfinished word. */
void vntp_plat_once(vntp_once_t *once, void (*init)(void))
{
    if (!once || !init) return;
    if (__atomic_load_n(&once->state, __ATOMIC_ACQUIRE) == 2) return;
    pthread_mutex_lock(&g_once_lock);
    if (__atomic_load_n(&once->state, __ATOMIC_ACQUIRE) != 2) {
        init();
        __atomic_store_n(&once->state, 2, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&g_once_lock);
}

/* Both return the new value, so a counter falling from 1 gives 0 to exactly one caller. */
int32_t vntp_atomic_inc(int32_t *v) { return __atomic_add_fetch(v, 1, __ATOMIC_SEQ_CST); }
int32_t vntp_atomic_dec(int32_t *v) { return __atomic_sub_fetch(v, 1, __ATOMIC_SEQ_CST); }
int32_t vntp_atomic_load_int(const int32_t *v) { return __atomic_load_n(v, __ATOMIC_SEQ_CST); }
void vntp_atomic_store_int(int32_t *v, int32_t value) { (void)__atomic_exchange_n(v, value, __ATOMIC_SEQ_CST); }
