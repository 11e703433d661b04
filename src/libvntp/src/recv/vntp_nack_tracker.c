/* Works out which sequence numbers are missing from the numbers that arrive and decides when to
   request them. A number newer than the highest lists the gap before it and may send requests at
   once. An older one clears its entry and feeds the repair averages. The periodic process call
   repeats requests until an entry is filled, dropped or out of retries. Both sending paths share
   one list, one budget and one backoff interval, so the order of state updates before a batch
   matters. */
#define VNTP_LOG_SRC "src/recv/vntp_nack_tracker"
#include "recv/vntp_nack_tracker.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"

#define NACK_INITIAL_DELAY_US 40000u
#define NACK_INITIAL_REPAIR_US 100000u
#define NACK_PROCESS_PERIOD_US 20000u
#define NACK_FEC_RECENT_US 500000u
#define NACK_RTT_FRESH_US 3000000u

struct vntp_nack_s {
    /* Ordered oldest first, because gaps are appended as the highest number advances.
       drop_missing_older stops at the first entry that is not older, so it depends on this order. */
    vntp_nack_entry_s missing[VNTP_NACK_MAX_MISSING];
    int32_t missing_count;
    /* Numbers ahead of the highest that FEC rebuilt, sorted and without duplicates. A gap opened
       later leaves them out of the missing list. */
    uint16_t restored[VNTP_NACK_MAX_RESTORED];
    int32_t restored_count;
    int32_t started;
    uint16_t highest;
    int32_t has_jump; /* a far newer number waiting for the next packet to agree */
    uint16_t jump_seq;
    uint64_t jump_us;
    uint64_t repair_avg_us;
    uint64_t repair_peak_us;
    uint64_t rtt_us;
    uint64_t rtt_time_us;
    uint64_t fec_before;
    uint64_t fec_after;
    uint64_t wasted;
    uint64_t last_process_us;
    uint64_t send_delay_us;
    int32_t budget; /* requests that may go out: one per received packet, banked */
    uint64_t limited;
    vntp_nack_request_cb request_cb;
    void *request_user;
    vntp_nack_keyframe_cb keyframe_cb;
    void *keyframe_user;
    vntp_nack_recov_cb recov_cb;
    void *recov_user;
    /* One pass adds an entry at most once, so the size of the missing list is enough. */
    uint16_t batch[VNTP_NACK_MAX_MISSING];
};

/* a is older than b on the 16-bit circle. */
static int seq_older(uint16_t a, uint16_t b)
{
    /* The subtraction wraps: a = 65535 and b = 2 give d = 3, so a is older. Equal numbers give 0,
       and at a distance of exactly 32768 neither counts as older. */
    uint16_t d = (uint16_t)(b - a);
    return d >= 1 && d <= 32767;
}

vntp_nack_s *vntp_nack_create(vntp_nack_request_cb request_cb, void *request_user,
                              vntp_nack_keyframe_cb keyframe_cb, void *keyframe_user)
{
    vntp_nack_s *t = calloc(1, sizeof(*t));
    if (!t) return NULL;
    t->repair_avg_us = NACK_INITIAL_REPAIR_US;
    t->send_delay_us = NACK_INITIAL_DELAY_US;
    /* The bank starts full, so early losses can be requested before many packets have earned
       credit. */
    t->budget = VNTP_NACK_BUDGET_MAX;
    t->request_cb = request_cb;
    t->request_user = request_user;
    t->keyframe_cb = keyframe_cb;
    t->keyframe_user = keyframe_user;
    return t;
}

void vntp_nack_destroy(vntp_nack_s *t) { free(t); }

void vntp_nack_set_recov_cb(vntp_nack_s *t, vntp_nack_recov_cb cb, void *user)
{
    if (!t) return;
    t->recov_cb = cb;
    t->recov_user = user;
}

void vntp_nack_set_send_delay_us(vntp_nack_s *t, uint64_t delay_us)
{
    if (t) t->send_delay_us = delay_us;
}

/* FEC activity in the last 500 ms sets a 40 ms wait, which gives FEC time to fill a gap before a
   request is spent on it. Zero means no FEC was seen, and a time later than now_us counts as not
   recent; both give no wait. The delay is returned even when t is NULL. */
uint64_t vntp_nack_apply_fec_activity(vntp_nack_s *t, uint64_t now_us, uint64_t last_fec_us)
{
    uint64_t delay = 0;
    if (last_fec_us != 0 && last_fec_us <= now_us && now_us - last_fec_us <= NACK_FEC_RECENT_US)
        delay = NACK_INITIAL_DELAY_US;
    if (t) t->send_delay_us = delay;
    return delay;
}

void vntp_nack_update_rtt(vntp_nack_s *t, uint64_t rtt_us, uint64_t now_us)
{
    if (!t) return;
    /* Overwrites the running average, so later repairs are averaged from this value on; the peak
       stays as it is. */
    t->repair_avg_us = rtt_us;
    t->rtt_us = rtt_us;
    t->rtt_time_us = now_us;
}

uint64_t vntp_nack_get_backoff_us(const vntp_nack_s *t, uint64_t now_us)
{
    if (!t) return 0;
    /* No RTT was reported yet, so a fixed 100 ms applies. */
    if (t->rtt_time_us == 0) return 100000;
    /* The floor rises once the RTT is more than 3 s old. An RTT of 25000 gives 25000 while fresh,
       but 40000 when stale. */
    uint64_t floor_us =
        (now_us >= t->rtt_time_us && now_us - t->rtt_time_us <= NACK_RTT_FRESH_US) ? 10000 : 40000;
    return t->rtt_us > floor_us ? t->rtt_us : floor_us;
}

static int32_t find_missing(const vntp_nack_s *t, uint16_t seq)
{
    for (int32_t i = 0; i < t->missing_count; i++)
        if (t->missing[i].seq == seq) return i;
    return -1;
}

static void remove_missing(vntp_nack_s *t, int32_t i)
{
    /* Lowering the count first makes it match the entries that move down. Afterwards a pointer to
       entry i refers to its successor. */
    t->missing_count--;
    memmove(&t->missing[i], &t->missing[i + 1], (size_t)(t->missing_count - i) * sizeof(t->missing[0]));
}

static void drop_missing_older(vntp_nack_s *t, uint16_t seq)
{
    int32_t n = 0;
    while (n < t->missing_count && seq_older(t->missing[n].seq, seq)) n++;
    if (n == 0) return;
    t->missing_count -= n;
    memmove(t->missing, t->missing + n, (size_t)t->missing_count * sizeof(t->missing[0]));
}

static void drop_restored_older(vntp_nack_s *t, uint16_t seq)
{
    int32_t n = 0;
    while (n < t->restored_count && seq_older(t->restored[n], seq)) n++;
    if (n == 0) return;
    t->restored_count -= n;
    memmove(t->restored, t->restored + n, (size_t)t->restored_count * sizeof(t->restored[0]));
}

static int restored_has(const vntp_nack_s *t, uint16_t seq)
{
    for (int32_t i = 0; i < t->restored_count; i++)
        if (t->restored[i] == seq) return 1;
    return 0;
}

static void restored_insert(vntp_nack_s *t, uint16_t seq)
{
    /* When the list is full the number is not remembered, and a later gap lists it as missing. */
    if (t->restored_count >= VNTP_NACK_MAX_RESTORED) return;
    int32_t i = 0;
    while (i < t->restored_count && seq_older(t->restored[i], seq)) i++;
    if (i < t->restored_count && t->restored[i] == seq) return;
    memmove(&t->restored[i + 1], &t->restored[i], (size_t)(t->restored_count - i) * sizeof(t->restored[0]));
    t->restored[i] = seq;
    t->restored_count++;
}

/* immediate: entries never requested and not newer than the highest. */
static void send_batch(vntp_nack_s *t, uint64_t now_us, int immediate)
{
    uint64_t interval = vntp_nack_get_backoff_us(t, now_us);
    int32_t n = 0;
    for (int32_t i = 0; i < t->missing_count;) {
        vntp_nack_entry_s *e = &t->missing[i];
        /* The wait since discovery applies to both modes; repeats must also satisfy the backoff
           interval. */
        int due = now_us >= e->found_us && now_us - e->found_us >= t->send_delay_us;
        if (due) {
            if (immediate) due = e->retries == 0 && !seq_older(t->highest, e->seq);
            else due = vntp_nack_resend_due(now_us, e->last_sent_us, e->retries, interval);
        }
        if (!due) {
            i++;
            continue;
        }
        if (t->budget <= 0) {
            /* Counts held-back attempts, not distinct numbers: an entry held back in two passes
               adds two. Its retries stay unchanged, so it remains eligible. */
            t->limited++;
            i++;
            continue;
        }
        t->budget--;
        t->batch[n++] = e->seq;
        e->retries++;
        e->last_sent_us = now_us;
        /* The number is already in the batch, so the last permitted request still goes out.
           Removal moves the next entry into position i, which is why i must not advance. */
        if (e->retries >= VNTP_NACK_MAX_RETRIES) {
            VNTP_LOGW("nack seq %u reached max retries, giving up", (unsigned)e->seq);
            remove_missing(t, i);
            continue;
        }
        i++;
    }
    /* One call carries the whole batch. The array is reused by the next pass. */
    if (n > 0 && t->request_cb) t->request_cb(t->request_user, t->batch, n);
}

static int32_t on_received(vntp_nack_s *t, uint16_t seq, int fec_restored, uint64_t now_us);

int32_t vntp_nack_on_received(vntp_nack_s *t, uint16_t seq, int fec_restored, uint64_t now_us)
{
    if (!t) return 0;
    /* Duplicates and held jumps earn credit too; rebuilt packets do not. */
    if (!fec_restored && t->budget < VNTP_NACK_BUDGET_MAX) t->budget++;
    if (!t->started || fec_restored) return on_received(t, seq, fec_restored, now_us);
    if (t->has_jump) {
        /* The next packet within a few numbers of the jump confirms it; anything else was on the
         * old line and the jump was damage. */
        t->has_jump = 0;
        /* Both directions are tested because packets near the jump may be reordered. For a jump to
           5000, 5001 is 1 ahead and 4998 is 2 behind, so both confirm it; 5000 again gives 0 and
           does not. */
        uint16_t ahead = (uint16_t)(seq - t->jump_seq), behind = (uint16_t)(t->jump_seq - seq);
        if ((ahead >= 1 && ahead <= 16) || (behind >= 1 && behind <= 16)) {
            /* The held packet goes first, with its own arrival time, so its gap is dated from when
               it was seen. The current packet is then judged against the new highest number. */
            on_received(t, t->jump_seq, 0, t->jump_us);
            return on_received(t, seq, 0, now_us);
        }
    }
    /* With highest 100, number 200 is taken at once, while 201 is held and leaves the highest
       number and the list unchanged. */
    uint16_t gap = (uint16_t)(seq - t->highest);
    if (gap > VNTP_NACK_JUMP_CONFIRM && gap <= 32767) {
        t->has_jump = 1;
        t->jump_seq = seq;
        t->jump_us = now_us;
        return 0;
    }
    return on_received(t, seq, 0, now_us);
}

static int32_t on_received(vntp_nack_s *t, uint16_t seq, int fec_restored, uint64_t now_us)
{
    /* The first number only sets the starting point, so nothing before it counts as missing. */
    if (!t->started) {
        t->started = 1;
        t->highest = seq;
        return 0;
    }
    if (seq == t->highest) return 0;
    if (!seq_older(t->highest, seq)) {
        int32_t i = find_missing(t, seq);
        /* A duplicate, or a number that was never listed or has been dropped, changes nothing
           further. */
        if (i < 0) return 0;
        vntp_nack_entry_s *e = &t->missing[i];
        /* Saved now because remove_missing shifts another entry into this place. */
        int32_t n = e->retries;
        if (fec_restored) {
            if (n > 0) {
                t->fec_after++;
                t->wasted += (uint64_t)n;
            } else {
                t->fec_before++;
            }
        } else if (e->found_us <= now_us) {
            uint64_t d = now_us - e->found_us;
            if (t->recov_cb && d != 0) t->recov_cb(t->recov_user, seq, n, d, now_us);
            /* Delays of zero or of 2 s and more stay out of the averages. */
            if (d >= 1 && d <= 1999999) {
                /* The new sample weighs one eighth: an average of 100000 and a delay of 20000 give
                   90000. */
                t->repair_avg_us = (d + 7 * t->repair_avg_us) / 8;
                /* The peak fades by a sixteenth per accepted sample, so 160000 falls to 150000
                   unless the new delay is larger. */
                uint64_t decayed = t->repair_peak_us * 15 / 16;
                t->repair_peak_us = decayed > d ? decayed : d;
            }
        }
        remove_missing(t, i);
        return n;
    }
    /* A rebuilt number ahead of the highest does not advance it; it is only remembered for when a
       received packet opens the gap. */
    if (fec_restored) {
        restored_insert(t, seq);
        drop_restored_older(t, (uint16_t)(seq - VNTP_NACK_MAX_RESTORED));
        return 0;
    }
    drop_missing_older(t, (uint16_t)(seq - VNTP_NACK_MAX_RESTORED));
    uint16_t first = (uint16_t)(t->highest + 1);
    /* Counts the numbers strictly between: highest 10 and seq 14 give first 11 and gap 3, for 11,
       12 and 13. */
    uint16_t gap = (uint16_t)(seq - first);
    /* The check counts rebuilt numbers in the gap as well, so the loop below cannot overrun the
       array. On overflow the old entries and the new gap are both given up in favour of a key
       frame. */
    if (t->missing_count + (int32_t)gap > VNTP_NACK_MAX_MISSING) {
        t->missing_count = 0;
        if (t->keyframe_cb) t->keyframe_cb(t->keyframe_user);
    } else {
        for (uint16_t s = first; s != seq; s++) {
            if (restored_has(t, s)) continue;
            vntp_nack_entry_s *e = &t->missing[t->missing_count++];
            e->seq = s;
            e->seq_again = s;
            e->found_us = now_us;
            e->last_sent_us = 0;
            e->retries = 0;
        }
    }
    /* Must be set before send_batch, which passes over entries newer than the highest in immediate
       mode. With no send delay the new gap is requested right here. */
    t->highest = seq;
    send_batch(t, now_us, 1);
    return 0;
}

void vntp_nack_process(vntp_nack_s *t, uint64_t now_us)
{
    if (!t) return;
    /* Calls less than 20 ms apart are ignored. A clock that stepped back passes, so processing
       does not stall. */
    if (t->last_process_us != 0 && now_us >= t->last_process_us &&
        now_us - t->last_process_us < NACK_PROCESS_PERIOD_US)
        return;
    t->last_process_us = now_us;
    send_batch(t, now_us, 0);
}

/* Drops only numbers older than seq; seq itself stays listed, and the highest number does not
   move. */
void vntp_nack_clear_up_to(vntp_nack_s *t, uint16_t seq)
{
    if (!t) return;
    drop_missing_older(t, seq);
    drop_restored_older(t, seq);
}

/* Restarts the sequence tracking only. Callbacks, budget, send delay, RTT and statistics carry
   over. */
void vntp_nack_reset(vntp_nack_s *t)
{
    if (!t) return;
    t->missing_count = 0;
    t->restored_count = 0;
    t->started = 0;
    t->highest = 0;
    t->has_jump = 0;
    t->last_process_us = 0;
}

uint64_t vntp_nack_get_fec_before_nack(const vntp_nack_s *t) { return t ? t->fec_before : 0; }
uint64_t vntp_nack_get_fec_after_nack(const vntp_nack_s *t) { return t ? t->fec_after : 0; }
uint64_t vntp_nack_get_wasted_sends(const vntp_nack_s *t) { return t ? t->wasted : 0; }
uint64_t vntp_nack_get_limited(const vntp_nack_s *t) { return t ? t->limited : 0; }
/* Returns the smoothed repair delay, not the last reported RTT that drives the backoff. */
uint64_t vntp_nack_get_rtt(const vntp_nack_s *t) { return t ? t->repair_avg_us : 0; }
uint64_t vntp_nack_get_rtt_max(const vntp_nack_s *t) { return t ? t->repair_peak_us : 0; }
int32_t vntp_nack_missing_count(const vntp_nack_s *t) { return t ? t->missing_count : 0; }
