/* Send history: packet copies by sequence number, age cull, resend bookkeeping. */
#define VNTP_LOG_SRC "src/core/vntp_send_history"
#include "send/vntp_send_history.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"

/* Keeps copies of sent packets so that a lost one can be sent again by sequence number. A put
   culls old entries and stores a copy; a resend request copies the packet out and marks it
   pending, and the caller must then report either that it was sent or that it was cancelled.
   Entries sit at sequence modulo capacity, so distinct numbers can share a slot and each lookup
   compares the stored number as well. The public calls that touch entries take the mutex
   themselves, except destroy, which must run when no other thread uses the history. */
#define ONE_SECOND_US 1000000u

vntp_send_history_s *vntp_send_history_create(uint32_t capacity)
{
    if (capacity == 0) return NULL;
    vntp_send_history_s *h = (vntp_send_history_s *)calloc(1, sizeof *h);
    if (!h) return NULL;
    h->entries = (vntp_send_history_entry_s *)calloc(capacity, sizeof *h->entries);
    h->mutex = vntp_mutex_create();
    /* Either allocation may have failed, so each is released on its own terms; free accepts null. */
    if (!h->entries || !h->mutex) {
        free(h->entries);
        if (h->mutex) vntp_mutex_destroy(h->mutex);
        free(h);
        return NULL;
    }
    h->capacity = capacity;
    return h;
}

void vntp_send_history_destroy(vntp_send_history_s *h)
{
    if (!h) return;
    for (uint32_t i = 0; i < h->capacity; ++i) free(h->entries[i].data);
    free(h->entries);
    vntp_mutex_destroy(h->mutex);
    free(h);
}

static vntp_send_history_entry_s *slot(vntp_send_history_s *h, uint16_t seq)
{
    return &h->entries[seq % h->capacity];
}

static void clear_entry(vntp_send_history_entry_s *e)
{
    free(e->data);
    memset(e, 0, sizeof *e);
}

/* Walks forward from the oldest sequence number and stops at the first entry that is pending or
   still young. The age limit is three horizons: 3 s by default, or 4.5 s with an RTT of 500 ms,
   where the horizon is 1.5 s. */
void vntp_sh_cull_old(vntp_send_history_s *h, uint64_t now_us)
{
    uint64_t horizon = ONE_SECOND_US;
    if (h->rtt_valid && 3 * h->rtt_us > horizon) horizon = 3 * h->rtt_us;
    /* The step limit bounds the work under the lock when the numbers have wide gaps; a later call
       goes on from there. */
    for (uint32_t steps = 0; h->count > 0 && h->has_oldest && steps < h->capacity; ++steps) {
        vntp_send_history_entry_s *e = slot(h, h->oldest_seq);
        if (e->used && e->seq == h->oldest_seq) {
            /* When the history is full, the oldest entry goes whatever its age or state, which
               makes room for the next put. */
            if (h->count < h->capacity && (e->pending || now_us < e->sent_us + 3 * horizon)) break;
            clear_entry(e);
            h->count--;
        }
        /* Also passes numbers that were never stored; the 16-bit type wraps from 65535 to 0. */
        h->oldest_seq++;
    }
    if (h->count == 0) h->has_oldest = 0;
}

void vntp_send_history_put(vntp_send_history_s *h, uint16_t seq, const uint8_t *pkt, uint32_t len,
                           uint64_t now_us)
{
    if (!h || !pkt || len == 0) return;
    /* Allocation and copying happen before the lock, so other threads are not held up by them. */
    uint8_t *copy = (uint8_t *)malloc(len);
    if (!copy) return;
    memcpy(copy, pkt, len);
    vntp_mutex_lock(h->mutex);
    vntp_sh_cull_old(h, now_us);
    vntp_send_history_entry_s *e = slot(h, seq);
    /* A used slot is replaced, so the count stays as it is. */
    if (e->used) {
        if (e->seq != seq)
            VNTP_LOGW("send_history overwrite seq %u by %u (cap %u too small?)", (unsigned)e->seq,
                      (unsigned)seq, (unsigned)h->capacity);
        free(e->data);
        if (h->count == 0) h->count = 1;
    } else {
        h->count++;
    }
    e->data = copy;
    e->len = len;
    e->seq = seq;
    e->sent_us = now_us;
    /* With no resends counted, the first resend request is not held back by the RTT rule. */
    e->resends = 0;
    e->pending = 0;
    e->used = 1;
    if (!h->has_oldest) {
        h->oldest_seq = seq;
        h->has_oldest = 1;
    }
    vntp_mutex_unlock(h->mutex);
}

uint32_t vntp_send_history_get_for_resend(vntp_send_history_s *h, uint16_t seq, uint8_t *dst, uint32_t cap,
                                          uint64_t now_us)
{
    if (!h) return 0;
    vntp_mutex_lock(h->mutex);
    h->last_reject = VNTP_SH_OK;
    uint32_t n = 0;
    vntp_send_history_entry_s *e = slot(h, seq);
    /* The order of the tests fixes which reason is reported. The RTT rule applies only after an
       earlier resend: with an RTT of 50 ms and a resend at 100 ms, a request at 130 ms is refused
       and one at 150 ms passes. Testing now_us >= sent_us first keeps the unsigned difference from
       wrapping. */
    if (!e->used || e->seq != seq) h->last_reject = VNTP_SH_NOT_FOUND;
    else if (e->pending) h->last_reject = VNTP_SH_PENDING;
    else if (e->resends > 0 && h->rtt_valid && now_us >= e->sent_us && now_us - e->sent_us < h->rtt_us)
        h->last_reject = VNTP_SH_TOO_SOON;
    else if (!dst || cap < e->len) h->last_reject = VNTP_SH_BUFFER_SMALL;
    else {
        memcpy(dst, e->data, e->len);
        /* Blocks further requests for this packet until vntp_send_history_mark_sent or
           vntp_send_history_cancel_pending clears it. */
        e->pending = 1;
        n = e->len;
    }
    vntp_mutex_unlock(h->mutex);
    return n;
}

uint32_t vntp_send_history_last_reject(vntp_send_history_s *h)
{
    if (!h) return 0;
    vntp_mutex_lock(h->mutex);
    /* One code is shared by all callers; the next resend request overwrites it. */
    uint32_t r = h->last_reject;
    vntp_mutex_unlock(h->mutex);
    return r;
}

void vntp_send_history_mark_sent(vntp_send_history_s *h, uint16_t seq, uint64_t now_us)
{
    if (!h) return;
    vntp_mutex_lock(h->mutex);
    vntp_send_history_entry_s *e = slot(h, seq);
    /* The entry may have been evicted or replaced while the packet was on its way, so the number
       is checked again. */
    if (e->used && e->seq == seq) {
        /* The new time restarts both the age and the RTT wait. */
        e->sent_us = now_us;
        e->pending = 0;
        e->resends++;
    }
    vntp_mutex_unlock(h->mutex);
}

void vntp_send_history_cancel_pending(vntp_send_history_s *h, uint16_t seq)
{
    if (!h) return;
    vntp_mutex_lock(h->mutex);
    vntp_send_history_entry_s *e = slot(h, seq);
    /* Time and resend count stay untouched, so a failed send does not count as a resend. */
    if (e->used && e->seq == seq) e->pending = 0;
    vntp_mutex_unlock(h->mutex);
}

void vntp_send_history_set_rtt(vntp_send_history_s *h, uint64_t rtt_us, uint64_t now_us)
{
    if (!h) return;
    vntp_mutex_lock(h->mutex);
    h->rtt_us = rtt_us;
    h->rtt_valid = 1;
    /* A changed RTT moves the age limit, so the cull runs at once. */
    vntp_sh_cull_old(h, now_us);
    vntp_mutex_unlock(h->mutex);
}
