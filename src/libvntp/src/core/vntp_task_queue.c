/*
 * Runs posted tasks one at a time on a worker thread that each queue owns. Immediate posts go onto
 * a linked list; delayed posts go into a binary min-heap ordered by deadline, and the worker moves
 * due timers to the tail of the list before it takes the head. One mutex guards list, heap,
 * counters and sleep state, and is released while a task runs. A poster signals the worker only
 * after claiming its wake-up under that mutex. A posted task ends in its run or its cancel
 * callback, whether it was executed, refused or left over at destroy.
 */
#include "core/vntp_task_queue.h"
#include "vntp/vntp.h"

#include "platform/platform_posix.h"

#include <stdlib.h>
#include <string.h>

/* A task as queued; a guarded one holds a reference to its liveness flag. */
typedef struct tq_job_s {
    vntp_task_fn run;
    vntp_task_fn cancel;
    void *user;
    vntp_flag_s *flag;
    /* Kept apart from flag, so a guarded task with a NULL flag is cancelled rather than run as a
       plain one. */
    int guarded;
} tq_job_s;

typedef struct tq_node_s {
    tq_job_s job;
    struct tq_node_s *next;
} tq_node_s;

typedef struct tq_timer_s {
    int64_t deadline_us;
    uint64_t seq;
    tq_job_s job;
} tq_timer_s;

static tq_job_s plain_job(vntp_task_s task) { return (tq_job_s){task.run, task.cancel, task.user, NULL, 0}; }

static void job_cancel(const tq_job_s *j)
{
    if (j->cancel) j->cancel(j->user);
    if (j->guarded) vntp_flag_unref(j->flag);
}

/* A guarded task runs while its flag is alive and is cancelled otherwise. */
static void job_run(const tq_job_s *j)
{
    if (!j->guarded || (j->flag && vntp_flag_is_alive(j->flag))) {
        if (j->run) j->run(j->user);
    } else if (j->cancel) {
        j->cancel(j->user);
    }
    if (j->guarded) vntp_flag_unref(j->flag);
}

struct vntp_tq_s {
    char name[24];
    vntp_mutex_t *lock;
    vntp_cond_t *wake;
    tq_node_s *head, *tail;
    /* Also counts due timers and invokes, which skip the bound, so it can exceed max_pending. */
    size_t imm_count;
    tq_timer_s *heap;
    size_t heap_count, heap_cap;
    size_t max_pending;
    /* Counts refused posts too, and supplies the seq of timers. */
    uint64_t posted;
    uint64_t refused;
    int stop;
    vntp_thread_t *thread;
    tq_node_s *spare; /* nodes kept for reuse, under lock */
    size_t spare_count;
    int waiting; /* the worker sleeps on wake until wait_until (INT64_MAX: no deadline), unsignalled */
    int64_t wait_until;
    int32_t signalling; /* posters between their claim and their signal */
};

#define TQ_SPARE_MAX 256

/* A task node, reused when one is spare. Under lock. */
static tq_node_s *node_get_locked(vntp_tq_s *q)
{
    tq_node_s *n = q->spare;
    if (!n) return malloc(sizeof *n);
    q->spare = n->next;
    q->spare_count--;
    return n;
}

static void node_put_locked(vntp_tq_s *q, tq_node_s *n)
{
    if (q->spare_count >= TQ_SPARE_MAX) {
        free(n);
        return;
    }
    n->next = q->spare;
    q->spare = n;
    q->spare_count++;
}

static vntp_tls_t *g_current_key;
static vntp_once_t g_key_once = VNTP_ONCE_INIT;

static void key_init(void) { g_current_key = vntp_tls_create(); }

/* Equal deadlines fall back to posting order: of two timers due at 5000 with seq 7 and 9, seq 7
   goes first. */
static int timer_before(const tq_timer_s *a, const tq_timer_s *b)
{
    if (a->deadline_us != b->deadline_us) return a->deadline_us < b->deadline_us;
    return a->seq < b->seq;
}

/* Needs a non-empty heap and the lock. The last entry replaces the root and sinks below its
   earlier child: deadlines 10, 20, 15, 40 give out 10, put 40 on top, swap it with 15 and end as
   15, 20, 40. */
static void heap_pop(vntp_tq_s *q, tq_timer_s *out)
{
    *out = q->heap[0];
    q->heap_count--;
    if (q->heap_count == 0) return;
    q->heap[0] = q->heap[q->heap_count];
    size_t i = 0;
    for (;;) {
        size_t l = 2 * i + 1, r = l + 1, m = i;
        if (l < q->heap_count && timer_before(&q->heap[l], &q->heap[m])) m = l;
        if (r < q->heap_count && timer_before(&q->heap[r], &q->heap[m])) m = r;
        if (m == i) break;
        tq_timer_s t = q->heap[i];
        q->heap[i] = q->heap[m];
        q->heap[m] = t;
        i = m;
    }
}

static void list_append(vntp_tq_s *q, tq_node_s *n)
{
    n->next = NULL;
    if (q->tail) q->tail->next = n;
    else q->head = n;
    q->tail = n;
    q->imm_count++;
}

static void *tq_worker(void *arg)
{
    vntp_tq_s *q = arg;
    /* Lets code running on this thread find its queue, which vntp_tq_invoke needs to avoid waiting
       for itself. */
    vntp_tls_set(g_current_key, q);
    vntp_mutex_lock(q->lock);
    int64_t now = vntp_plat_now_us();
    for (;;) {
        /* Checked before each task, so a stop leaves the remaining tasks for vntp_tq_destroy to
           cancel. */
        if (q->stop) break;
        /* Due timers join behind the tasks already listed, in deadline order; a late worker moves
           several in one pass. */
        while (q->heap_count > 0 && q->heap[0].deadline_us <= now) {
            tq_timer_s t;
            heap_pop(q, &t);
            tq_node_s *n = node_get_locked(q);
            if (!n) {
                /* The timer has already left the heap, so without a node it must be cancelled here
                   or its user data would be lost. */
                job_cancel(&t.job);
                continue;
            }
            n->job = t.job;
            list_append(q, n);
        }
        if (!q->head) {
            /* Posters signal only while this is set, once each sleep. */
            q->waiting = 1;
            q->wait_until = q->heap_count == 0 ? INT64_MAX : q->heap[0].deadline_us;
            if (q->wait_until == INT64_MAX) vntp_cond_wait(q->wake, q->lock);
            else vntp_cond_timedwait_until(q->wake, q->lock, q->wait_until);
            /* A timeout or spurious wake-up has no poster that cleared this. The loop then starts
               over and checks stop, timers and list again, so it relies on no particular cause of
               waking. */
            q->waiting = 0;
            now = vntp_plat_now_us();
            continue;
        }
        tq_node_s *n = q->head;
        q->head = n->next;
        if (!q->head) q->tail = NULL;
        q->imm_count--;
        /* The node is unlinked by now, so the task can run without the lock and may itself post to
           this queue. */
        vntp_mutex_unlock(q->lock);
        tq_job_s job = n->job;
        job_run(&job);
        vntp_mutex_lock(q->lock);
        node_put_locked(q, n);
        now = vntp_plat_now_us();
    }
    vntp_mutex_unlock(q->lock);
    return NULL;
}

vntp_tq_s *vntp_tq_create_bounded(const char *name, size_t max_pending)
{
    /* The key must exist before the worker starts, since the worker stores its queue under it at
       once. */
    vntp_plat_once(&g_key_once, key_init);
    if (!g_current_key) return NULL;
    /* Zeroed memory is the valid start state: empty list and heap, no spares, not waiting, not
       stopping. */
    vntp_tq_s *q = calloc(1, sizeof *q);
    if (!q) return NULL;
    if (name) {
        strncpy(q->name, name, sizeof q->name - 1);
        q->name[sizeof q->name - 1] = '\0';
    }
    q->max_pending = max_pending ? max_pending : VNTP_TQ_DEFAULT_MAX_PENDING;
    q->lock = vntp_mutex_create();
    q->wake = vntp_cond_create();
    if (!q->lock || !q->wake) goto fail;
    /* Started last, because the worker uses the lock and the condition immediately. */
    q->thread = vntp_thread_start(tq_worker, q);
    if (!q->thread) goto fail;
    return q;
fail:
    vntp_cond_destroy(q->wake);
    vntp_mutex_destroy(q->lock);
    free(q);
    return NULL;
}

vntp_tq_s *vntp_tq_create(const char *name) { return vntp_tq_create_bounded(name, 0); }

const char *vntp_tq_name(const vntp_tq_s *q) { return q ? q->name : ""; }

size_t vntp_tq_pending(vntp_tq_s *q)
{
    if (!q) return 0;
    vntp_mutex_lock(q->lock);
    /* A task being run is no longer counted; the worker lowers imm_count before it starts one. */
    size_t n = q->imm_count + q->heap_count;
    vntp_mutex_unlock(q->lock);
    return n;
}

uint64_t vntp_tq_refused(vntp_tq_s *q)
{
    if (!q) return 0;
    vntp_mutex_lock(q->lock);
    uint64_t n = q->refused;
    vntp_mutex_unlock(q->lock);
    return n;
}

/* Must not be called from the queue's own worker, which it joins. A task already running finishes
   first; everything still queued is cancelled on the calling thread, after the join and without
   the lock. */
void vntp_tq_destroy(vntp_tq_s *q)
{
    if (!q) return;
    vntp_mutex_lock(q->lock);
    q->stop = 1;
    vntp_cond_signal(q->wake);
    vntp_mutex_unlock(q->lock);
    vntp_thread_join(q->thread);
    /* a poster whose task already ran may still be signalling */
    while (vntp_atomic_load_int(&q->signalling) != 0) vntp_plat_sleep_us(0);
    /* the worker is gone: nothing left here will run */
    tq_node_s *n = q->head;
    while (n) {
        tq_node_s *next = n->next;
        job_cancel(&n->job);
        free(n);
        n = next;
    }
    /* Leftover timers are cancelled in heap array order, not by deadline. */
    for (size_t i = 0; i < q->heap_count; i++) job_cancel(&q->heap[i].job);
    free(q->heap);
    while (q->spare) {
        tq_node_s *next = q->spare->next;
        free(q->spare);
        q->spare = next;
    }
    vntp_cond_destroy(q->wake);
    vntp_mutex_destroy(q->lock);
    free(q);
}

/* Called with the lock held; returns 0 or the refusal after cancelling. */
static vntp_status_e refuse_locked(vntp_tq_s *q, vntp_status_e why, const tq_job_s *job)
{
    q->refused++;
    /* The cancel callback runs with the queue lock held here, so it must not depend on that lock
       being free. */
    job_cancel(job);
    return why;
}

/* Under lock: whether the sleeping worker must be woken for what became due by `due_us`; the
 * first poster to see it takes that on, so the worker gets one signal a sleep. */
static int claim_wake_locked(vntp_tq_s *q, int64_t due_us)
{
    /* With the worker asleep until 5000, a timer due at 8000 needs no signal and one due at 3000
       claims it. INT64_MIN stands for work due at once and is earlier than any wait_until the
       worker sets. */
    if (!q->waiting || due_us >= q->wait_until) return 0;
    q->waiting = 0;
    /* Counted before the lock is released: the worker may then run the new task and the owner
       destroy the queue while this poster has yet to signal. The destroy waits for the count to
       reach zero. */
    vntp_atomic_inc(&q->signalling);
    return 1;
}

/* Called after the lock is released; the queue is not touched after the count drops. */
static void wake(vntp_tq_s *q, int claimed)
{
    if (!claimed) return;
    vntp_cond_signal(q->wake);
    vntp_atomic_dec(&q->signalling);
}

/* Queues one immediate job; *woke is set when the worker is to be signalled (NULL: left asleep). */
static vntp_status_e post_locked(vntp_tq_s *q, const tq_job_s *job, int *woke)
{
    q->posted++;
    vntp_status_e rc = VNTP_OK;
    if (q->stop) rc = refuse_locked(q, VNTP_ERR_CLOSED, job);
    else if (q->imm_count >= q->max_pending) rc = refuse_locked(q, VNTP_ERR_AGAIN, job);
    else {
        tq_node_s *n = node_get_locked(q);
        if (!n) rc = refuse_locked(q, VNTP_ERR_NOMEM, job);
        else {
            n->job = *job;
            list_append(q, n);
            /* Accumulated with an or, since in a batch the first post makes the claim and the
               later ones return 0, which must not erase it. */
            if (woke) *woke |= claim_wake_locked(q, INT64_MIN);
        }
    }
    return rc;
}

static vntp_status_e post_job(vntp_tq_s *q, const tq_job_s *job)
{
    if (!q) {
        job_cancel(job);
        return VNTP_ERR_INVALID;
    }
    int woke = 0;
    vntp_mutex_lock(q->lock);
    vntp_status_e rc = post_locked(q, job, &woke);
    vntp_mutex_unlock(q->lock);
    wake(q, woke);
    return rc;
}

vntp_status_e vntp_tq_post(vntp_tq_s *q, vntp_task_s task)
{
    tq_job_s job = plain_job(task);
    return post_job(q, &job);
}

size_t vntp_tq_post_many(vntp_tq_s *q, const vntp_task_s *tasks, size_t n, int wake_worker)
{
    if (!q) {
        for (size_t i = 0; i < n; i++)
            if (tasks[i].cancel) tasks[i].cancel(tasks[i].user);
        return 0;
    }
    size_t queued = 0;
    int woke = 0;
    vntp_mutex_lock(q->lock);
    for (size_t i = 0; i < n; i++) {
        tq_job_s job = plain_job(tasks[i]);
        /* A refusal does not end the batch; later tasks are still tried, so the returned count
           does not tell which ones were queued. */
        if (post_locked(q, &job, wake_worker ? &woke : NULL) == VNTP_OK) queued++;
    }
    vntp_mutex_unlock(q->lock);
    wake(q, woke);
    return queued;
}

void vntp_tq_wake(vntp_tq_s *q)
{
    if (!q) return;
    vntp_mutex_lock(q->lock);
    /* Only the list matters here, because delayed posts claim their own wake-up. */
    int woke = q->head ? claim_wake_locked(q, INT64_MIN) : 0;
    vntp_mutex_unlock(q->lock);
    wake(q, woke);
}

vntp_status_e vntp_tq_post_fn(vntp_tq_s *q, vntp_task_fn run, vntp_task_fn cancel, void *user)
{
    vntp_task_s t = { run, cancel, user };
    return vntp_tq_post(q, t);
}

static vntp_status_e post_delayed_job(vntp_tq_s *q, uint64_t delay_us, const tq_job_s *job)
{
    if (!q) {
        job_cancel(job);
        return VNTP_ERR_INVALID;
    }
    int woke = 0;
    vntp_mutex_lock(q->lock);
    int64_t now = vntp_plat_now_us();
    /* Taken even if the post is then refused; gaps do no harm, as only the order of seq values
       counts. */
    uint64_t seq = q->posted++;
    vntp_status_e rc = VNTP_OK;
    if (q->stop) rc = refuse_locked(q, VNTP_ERR_CLOSED, job);
    else if (q->heap_count >= q->max_pending) rc = refuse_locked(q, VNTP_ERR_AGAIN, job);
    else {
        if (q->heap_count == q->heap_cap) {
            size_t cap = q->heap_cap ? q->heap_cap * 2 : 16;
            /* Kept in a separate pointer, so on failure the old heap and its timers stay valid. */
            tq_timer_s *h = realloc(q->heap, cap * sizeof *h);
            if (!h) {
                rc = refuse_locked(q, VNTP_ERR_NOMEM, job);
                vntp_mutex_unlock(q->lock);
                return rc;
            }
            q->heap = h;
            q->heap_cap = cap;
        }
        /* Capped at half the range so that adding now does not overflow, as long as now is itself
           below the other half. */
        int64_t d = delay_us > (uint64_t)INT64_MAX / 2 ? INT64_MAX / 2 : (int64_t)delay_us;
        size_t i = q->heap_count++;
        q->heap[i] = (tq_timer_s){now + d, seq, *job};
        /* Moves the new entry up past later parents: 5 added to 10, 20, 15 starts at index 3,
           passes 20 at index 1, then 10 at index 0. */
        while (i > 0) {
            size_t p = (i - 1) / 2;
            if (!timer_before(&q->heap[i], &q->heap[p])) break;
            tq_timer_s t = q->heap[i];
            q->heap[i] = q->heap[p];
            q->heap[p] = t;
            i = p;
        }
        /* A timer due no earlier than the worker's wake-up waits for it. */
        woke = claim_wake_locked(q, q->heap[0].deadline_us);
    }
    vntp_mutex_unlock(q->lock);
    wake(q, woke);
    return rc;
}

vntp_status_e vntp_tq_post_delayed(vntp_tq_s *q, uint64_t delay_us, vntp_task_s task)
{
    tq_job_s job = plain_job(task);
    return post_delayed_job(q, delay_us, &job);
}

vntp_status_e vntp_tq_post_delayed_fn(vntp_tq_s *q, vntp_task_fn run, vntp_task_fn cancel, void *user,
                                      uint64_t delay_us)
{
    vntp_task_s t = { run, cancel, user };
    return vntp_tq_post_delayed(q, delay_us, t);
}

/* ---- synchronous invoke ---------------------------------------------------- */

typedef struct invoke_rec_s {
    vntp_task_fn fn;
    void *user;
    vntp_mutex_t *m;
    vntp_cond_t *c;
    int done;
    /* Tells a completed run from a cancel; done is set in both cases. */
    int ran;
} invoke_rec_s;

static void invoke_finish(invoke_rec_s *r, int ran)
{
    vntp_mutex_lock(r->m);
    r->ran = ran;
    r->done = 1;
    /* Signalled with the mutex held, so the waiting caller cannot return and destroy the record's
       condition before this call is over. */
    vntp_cond_signal(r->c);
    vntp_mutex_unlock(r->m); /* r may be gone after this */
}

static void tq_invoke_run(void *p)
{
    invoke_rec_s *r = p;
    r->fn(r->user);
    invoke_finish(r, 1);
}

/* Only reached when the queue is destroyed with the invoke still queued. */
static void tq_invoke_cancel(void *p) { invoke_finish(p, 0); }

vntp_status_e vntp_tq_invoke(vntp_tq_s *q, vntp_task_fn fn, void *user)
{
    if (!fn) return VNTP_ERR_INVALID;
    /* Waiting on the worker for a task that only this same worker can run would never end. */
    if (!q || vntp_tq_is_current(q)) {
        fn(user);
        return VNTP_OK;
    }
    /* The record lives on this stack frame, which is sound only because a queued invoke is waited
       for until done is set. */
    invoke_rec_s r = { fn, user, vntp_mutex_create(), vntp_cond_create(), 0, 0 };
    vntp_status_e rc = VNTP_OK;
    if (!r.m || !r.c) {
        rc = VNTP_ERR_NOMEM;
        goto out;
    }
    int woke = 0;
    vntp_mutex_lock(q->lock);
    q->posted++;
    if (q->stop) {
        q->refused++;
        rc = VNTP_ERR_CLOSED;
    } else {
        /* invokes are bounded by their waiting callers, so the queue bound does not apply */
        tq_node_s *n = node_get_locked(q);
        if (!n) {
            q->refused++;
            rc = VNTP_ERR_NOMEM;
        } else {
            n->job = (tq_job_s){tq_invoke_run, tq_invoke_cancel, &r, NULL, 0};
            list_append(q, n);
            woke = claim_wake_locked(q, INT64_MIN);
        }
    }
    vntp_mutex_unlock(q->lock);
    wake(q, woke);
    /* Wait only if the job was queued; otherwise nothing would ever set done. */
    if (rc == VNTP_OK) {
        vntp_mutex_lock(r.m);
        while (!r.done) vntp_cond_wait(r.c, r.m);
        vntp_mutex_unlock(r.m);
        if (!r.ran) rc = VNTP_ERR_CLOSED;
    }
out:
    vntp_cond_destroy(r.c);
    vntp_mutex_destroy(r.m);
    return rc;
}

int vntp_tq_is_current(const vntp_tq_s *q)
{
    /* Needed because vntp_tq_current gives NULL off any worker, which would compare equal to a
       NULL queue. */
    if (!q) return 0;
    return vntp_tq_current() == q;
}

vntp_tq_s *vntp_tq_current(void)
{
    /* A thread may ask before any queue has been created, so the key is set up here as well. */
    vntp_plat_once(&g_key_once, key_init);
    return vntp_tls_get(g_current_key);
}

/* ---- liveness flags and guarded tasks -------------------------------------- */

vntp_flag_s *vntp_flag_create(void)
{
    vntp_flag_s *f = malloc(sizeof *f);
    if (!f) return NULL;
    /* This first reference belongs to the creator; each guarded task adds its own, and the last
       one dropped frees the flag. */
    f->refs = 1;
    f->alive = 1;
    return f;
}

void vntp_flag_ref(vntp_flag_s *f)
{
    if (f) vntp_atomic_inc(&f->refs);
}

void vntp_flag_unref(vntp_flag_s *f)
{
    if (f && vntp_atomic_dec(&f->refs) == 0) free(f);
}

void vntp_flag_set_not_alive(vntp_flag_s *f)
{
    /* Does not wait: the flag is read once before a task runs, so one already started carries on. */
    if (f) vntp_atomic_store_int(&f->alive, 0);
}

int vntp_flag_is_alive(const vntp_flag_s *f) { return f ? vntp_atomic_load_int(&f->alive) : 0; }

/* A guarded task carries its flag in the queue's own record: no allocation of its own. */
static vntp_status_e post_safe(vntp_tq_s *q, vntp_flag_s *flag, vntp_task_fn run, vntp_task_fn cancel,
                               void *user, int delayed, uint64_t delay_us)
{
    /* Taken before posting because every outcome, including refusal, drops one reference;
       otherwise a refused post would consume the caller's. */
    vntp_flag_ref(flag);
    tq_job_s job = {run, cancel, user, flag, 1};
    return delayed ? post_delayed_job(q, delay_us, &job) : post_job(q, &job);
}

vntp_status_e vntp_tq_post_safe(vntp_tq_s *q, vntp_flag_s *flag, vntp_task_fn run, vntp_task_fn cancel,
                                void *user)
{
    return post_safe(q, flag, run, cancel, user, 0, 0);
}

vntp_status_e vntp_tq_post_delayed_safe(vntp_tq_s *q, vntp_flag_s *flag, vntp_task_fn run,
                                        vntp_task_fn cancel, void *user, uint64_t delay_us)
{
    return post_safe(q, flag, run, cancel, user, 1, delay_us);
}

/* ---- sequence checker ------------------------------------------------------- */

void vntp_seq_init(vntp_seq_s *s)
{
    if (!s) return;
    s->owner = NULL;
    s->attached = 0;
}

/* The next vntp_seq_is_current call then binds the checker anew to whichever queue makes it. */
void vntp_seq_detach(vntp_seq_s *s) { vntp_seq_init(s); }

int vntp_seq_is_current(vntp_seq_s *s)
{
    if (!s) return 1;
    vntp_tq_s *cur = vntp_tq_current();
    /* Once bound by a call on one queue, the check gives 0 on any other. */
    if (s->attached) return cur == s->owner;
    s->owner = cur;
    s->attached = 1;
    return cur != NULL;
}
