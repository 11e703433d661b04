/* Portability layer: the library's only contact with the operating system. */
#ifndef VNTP_PLATFORM_POSIX_H
#define VNTP_PLATFORM_POSIX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Clocks and sleep (microseconds). */
int64_t vntp_plat_now_us(void);
int64_t vntp_plat_wallclock_us(void);
int64_t vntp_plat_steady_wall_us(void);
int vntp_plat_sleep_us(int64_t us);
int vntp_plat_last_error(void);

/* IPv4 UDP; addresses are dotted-decimal text, ports in host order. */
int vntp_udp_open(void);
int vntp_udp_bind(int sock, const char *local_ip, uint16_t port);
int vntp_udp_local_port(int sock, uint16_t *port);
int vntp_udp_sendto(int sock, const char *ip, uint16_t port, const void *data, size_t len);
int vntp_udp_recvfrom(int sock, void *buf, size_t cap, char *ip_out, size_t ip_cap, uint16_t *port_out);
int vntp_udp_poll_readable(int sock, int timeout_ms);
int vntp_udp_poll_readable_us(int sock, int64_t timeout_us); /* negative: no time limit */

/* One datagram of a batch: buf and cap in; len, ip4 (network order), port, truncated and
 * arrival_us out. truncated: the datagram was longer than cap and only its first cap bytes are in
 * buf. arrival_us: when the kernel queued it, on vntp_plat_now_us's clock (0 when unknown); a
 * process that was stopped or starved reads datagrams late, their arrival stays when they came. */
typedef struct vntp_udp_dgram_s {
    void *buf;
    size_t cap;
    int32_t len;
    uint32_t ip4;
    uint16_t port;
    uint8_t truncated;
    int64_t arrival_us;
} vntp_udp_dgram_s;

/* Waits for a datagram up to the socket's receive timeout, then takes what else is queued, up to
 * max, in one call. Returns the count, 0 on timeout, -1 on error. */
int vntp_udp_recv_batch(int sock, vntp_udp_dgram_s *d, int max);
int vntp_udp_set_recv_timeout(int sock, int timeout_ms);
void vntp_udp_ip4_str(uint32_t ip4, char *out, size_t cap);
int vntp_udp_set_nonblock(int sock);
void vntp_udp_close(int sock);

/* Threads, locks, conditions, thread-local keys. */
typedef struct vntp_thread_s vntp_thread_t;
typedef struct vntp_mutex_s vntp_mutex_t;
typedef struct vntp_cond_s vntp_cond_t;
typedef struct vntp_tls_s vntp_tls_t;
typedef void *(*vntp_thread_fn)(void *arg);

vntp_thread_t *vntp_thread_start(vntp_thread_fn fn, void *arg);
void vntp_thread_join(vntp_thread_t *t);

vntp_mutex_t *vntp_mutex_create(void);
void vntp_mutex_destroy(vntp_mutex_t *m);
int vntp_mutex_lock(vntp_mutex_t *m);
int vntp_mutex_unlock(vntp_mutex_t *m);
int vntp_mutex_trylock(vntp_mutex_t *m);

vntp_cond_t *vntp_cond_create(void);
void vntp_cond_destroy(vntp_cond_t *c);
int vntp_cond_wait(vntp_cond_t *c, vntp_mutex_t *m);
/* Waits until deadline_us on the vntp_plat_now_us clock: 1 timed out, 0 woken. */
int vntp_cond_timedwait_until(vntp_cond_t *c, vntp_mutex_t *m, int64_t deadline_us);
void vntp_cond_signal(vntp_cond_t *c);
void vntp_cond_broadcast(vntp_cond_t *c);

vntp_tls_t *vntp_tls_create(void);
void vntp_tls_destroy(vntp_tls_t *k);
int vntp_tls_set(vntp_tls_t *k, void *value);
void *vntp_tls_get(vntp_tls_t *k);

/* Runs init exactly once per process for the given control word (starts at 0). */
typedef struct vntp_once_s { int32_t state; } vntp_once_t;
#define VNTP_ONCE_INIT { 0 }
void vntp_plat_once(vntp_once_t *once, void (*init)(void));

/* Sequentially consistent 32-bit atomics. */
int32_t vntp_atomic_inc(int32_t *v);
int32_t vntp_atomic_dec(int32_t *v);
int32_t vntp_atomic_load_int(const int32_t *v);
void vntp_atomic_store_int(int32_t *v, int32_t value);

#ifdef __cplusplus
}
#endif

#endif
