/* Single-worker task queues with timers, liveness flags and a sequence checker.
 * Any thread may post; tasks run one at a time on the queue's worker. */
#ifndef VNTP_CORE_TASK_QUEUE_H
#define VNTP_CORE_TASK_QUEUE_H

#include <stddef.h>
#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*vntp_task_fn)(void *user);

typedef struct vntp_task_s {
    vntp_task_fn run;    /* takes over user */
    vntp_task_fn cancel; /* called instead of run when the task will never run */
    void *user;
} vntp_task_s;

typedef struct vntp_tq_s vntp_tq_s;

/* Default bound of immediate tasks and of timers waiting in one queue. */
#define VNTP_TQ_DEFAULT_MAX_PENDING 4096u

/* Posting results: 0 queued; otherwise cancel(user) has already been called and
 * the result says why (vntp_status_e): VNTP_ERR_INVALID no queue, VNTP_ERR_NOMEM out of
 * memory, VNTP_ERR_AGAIN queue full, VNTP_ERR_CLOSED stopping. */

vntp_tq_s *vntp_tq_create(const char *name);
/* max_pending bounds the immediate list and, separately, the timer heap (0: default).
 * Due timers always join the immediate list, so periodic chains survive a flood. */
vntp_tq_s *vntp_tq_create_bounded(const char *name, size_t max_pending);
void vntp_tq_destroy(vntp_tq_s *q);
const char *vntp_tq_name(const vntp_tq_s *q);
size_t vntp_tq_pending(vntp_tq_s *q);
uint64_t vntp_tq_refused(vntp_tq_s *q);

vntp_status_e vntp_tq_post(vntp_tq_s *q, vntp_task_s task);
/* Posts n tasks in order, each as vntp_tq_post would, under one lock and with at most one
 * wake-up of the worker; with wake_worker 0 a sleeping worker is left asleep until vntp_tq_wake
 * (or its next timer). Returns how many were queued; the others are cancelled. */
size_t vntp_tq_post_many(vntp_tq_s *q, const vntp_task_s *tasks, size_t n, int wake_worker);
/* Wakes the worker when it sleeps with tasks queued. */
void vntp_tq_wake(vntp_tq_s *q);
vntp_status_e vntp_tq_post_fn(vntp_tq_s *q, vntp_task_fn run, vntp_task_fn cancel, void *user);
vntp_status_e vntp_tq_post_delayed(vntp_tq_s *q, uint64_t delay_us, vntp_task_s task);
vntp_status_e vntp_tq_post_delayed_fn(vntp_tq_s *q, vntp_task_fn run, vntp_task_fn cancel, void *user,
                                      uint64_t delay_us);

/* Runs fn(user) on the worker and waits for it. Inline on the worker itself or
 * with a NULL queue. VNTP_OK when fn ran; VNTP_ERR_NOMEM / VNTP_ERR_CLOSED (not run) when the
 * wait cannot be set up or the queue is stopping. Thread: host threads, never two queues invoking each other.
 */
vntp_status_e vntp_tq_invoke(vntp_tq_s *q, vntp_task_fn fn, void *user);

int vntp_tq_is_current(const vntp_tq_s *q);
vntp_tq_s *vntp_tq_current(void);

typedef struct vntp_flag_s {
    int32_t refs;
    int32_t alive;
} vntp_flag_s;

vntp_flag_s *vntp_flag_create(void);
void vntp_flag_ref(vntp_flag_s *f);
void vntp_flag_unref(vntp_flag_s *f);
void vntp_flag_set_not_alive(vntp_flag_s *f);
int vntp_flag_is_alive(const vntp_flag_s *f);

vntp_status_e vntp_tq_post_safe(vntp_tq_s *q, vntp_flag_s *flag, vntp_task_fn run, vntp_task_fn cancel,
                                void *user);
vntp_status_e vntp_tq_post_delayed_safe(vntp_tq_s *q, vntp_flag_s *flag, vntp_task_fn run,
                                        vntp_task_fn cancel, void *user, uint64_t delay_us);

typedef struct vntp_seq_s {
    vntp_tq_s *owner;
    int attached;
} vntp_seq_s;

void vntp_seq_init(vntp_seq_s *s);
void vntp_seq_detach(vntp_seq_s *s);
int vntp_seq_is_current(vntp_seq_s *s);

#ifdef __cplusplus
}
#endif

#endif
