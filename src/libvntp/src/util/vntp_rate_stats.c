/*
 * Measures a rate over a sliding time window by summing counts in a ring of buckets, one for each
 * distinct millisecond stamp. Updates and queries both first erase expired buckets and take their
 * share off the running totals, so a query also changes the state. The ring is allocated by the
 * first update and grows on demand. An object must be initialised before use, and overflow or a
 * failed allocation suppresses the rate until a reset.
 */
#include "vntp/vntp.h"

#define VNTP_LOG_SRC "src/util/vntp_rate_stats"
#include "core/vntp_log.h"

#include <stdlib.h>
#include <string.h>

struct vntp_rate_bucket_s {
    int64_t sum;
    uint32_t count;
    int64_t time_ms;
};

int32_t vntp_rate_stats_init(vntp_rate_stats_s *rs, int64_t max_window_ms, float scale)
{
    if (!rs) return VNTP_ERR_INVALID;
    /* Clearing before the range check leaves ready at 0 on failure, which turns the later calls
       into no-ops. Any buckets the struct already owned must be released with destroy beforehand. */
    memset(rs, 0, sizeof *rs);
    if (max_window_ms < 1 || max_window_ms > 600000) return VNTP_ERR_INVALID;
    rs->max_buckets = (int32_t)max_window_ms + 1;
    rs->first_ms = -1;
    rs->scale = scale;
    rs->max_window_ms = max_window_ms;
    rs->window_ms = max_window_ms;
    rs->ready = 1;
    return VNTP_OK;
}

void vntp_rate_stats_destroy(vntp_rate_stats_s *rs)
{
    if (!rs) return;
    free(rs->buckets);
    rs->buckets = NULL;
    rs->cap = 0;
    rs->head = 0;
    rs->used = 0;
    rs->ready = 0;
}

/* Keeps the allocated ring for reuse and restores the full window. */
void vntp_rate_stats_reset(vntp_rate_stats_s *rs)
{
    if (!rs || !rs->ready) return;
    rs->overflow = 0;
    rs->samples = 0;
    rs->first_ms = -1;
    rs->window_ms = rs->max_window_ms;
    rs->head = 0;
    rs->used = 0;
    rs->sum = 0;
    rs->degraded = 0;
}

static struct vntp_rate_bucket_s *bucket_at(vntp_rate_stats_s *rs, int32_t i)
{
    /* Needs cap > 0; callers look up only buckets that are in use. */
    return &rs->buckets[(rs->head + i) % rs->cap];
}

/* Erases buckets at or before cut; returns 1 when a long gap was seen. */
static int erase_old(vntp_rate_stats_s *rs, int64_t now_ms)
{
    if (rs->used == 0) return 0;
    /* Read before erasing, since the loop may empty the ring. */
    int64_t t_last = bucket_at(rs, rs->used - 1)->time_ms;
    int64_t cut = now_ms - rs->window_ms;
    while (rs->used > 0) {
        struct vntp_rate_bucket_s *b = bucket_at(rs, 0);
        if (b->time_ms > cut) break;
        rs->sum -= b->sum;
        rs->samples -= (int32_t)b->count;
        rs->head = (rs->head + 1) % rs->cap;
        rs->used--;
    }
    if (rs->used == 0) rs->head = 0;
    /* With a window of 1000 ms and now = 5000, buckets up to 4000 are erased, and the gap is long
       if the last stamp was 3500 or earlier. */
    return t_last <= now_ms - (int64_t)(1.5 * (double)rs->window_ms);
}

static void add_to(vntp_rate_stats_s *rs, struct vntp_rate_bucket_s *b, int64_t count)
{
    b->sum += count;
    b->count += 1;
    /* Tested by subtraction so that the check itself cannot overflow. */
    if (count < INT64_MAX - rs->sum) rs->sum += count;
    else rs->overflow = 1;
    rs->samples += 1;
}

void vntp_rate_stats_update(vntp_rate_stats_s *rs, int64_t count, int64_t now_ms)
{
    if (!rs || count < 0 || !rs->ready) return;
    int long_gap = erase_old(rs, now_ms);
    /* After a long silence the measurement starts anew, so the idle time does not dilute the rate;
       a shorter gap keeps the old start. */
    if (rs->first_ms == -1 || (long_gap && rs->samples == 0)) rs->first_ms = now_ms;
    if (rs->used > 0) {
        struct vntp_rate_bucket_s *last = bucket_at(rs, rs->used - 1);
        if (now_ms == last->time_ms) {
            add_to(rs, last, count);
            return;
        }
        /* Merging a late sample into the newest bucket keeps the ring sorted by time, which
           erasing from the head relies on. */
        if (now_ms < last->time_ms) {
            VNTP_LOGW("rate_stats: 时间戳 %lld 早于窗口内最后时间戳 %lld，对齐到后者", (long long)now_ms,
                      (long long)last->time_ms);
            add_to(rs, last, count);
            return;
        }
    }
    if (rs->used == rs->cap) {
        if (rs->cap < rs->max_buckets) {
            int32_t nc;
            /* Doubles from 64 and then jumps to the limit: for 1001 buckets the sizes are 64, 128,
               256, 512, 1001. */
            if (rs->cap == 0) nc = rs->max_buckets < 64 ? rs->max_buckets : 64;
            else if (rs->cap < rs->max_buckets / 2) nc = rs->cap * 2;
            else nc = rs->max_buckets;
            struct vntp_rate_bucket_s *nb = calloc((size_t)nc, sizeof *nb);
            if (!nb) {
                /* The lost sample would make the sum too low, so no rate is reported from here on. */
                rs->degraded = 1;
                VNTP_LOGW("rate_stats: 桶扩容失败(cap=%d/%d) → 丢弃样本并降级为 nullopt", rs->cap, rs->max_buckets);
                return;
            }
            /* Copies oldest first, which unrolls the ring and lets head restart at 0. */
            for (int32_t i = 0; i < rs->used; i++) nb[i] = *bucket_at(rs, i);
            free(rs->buckets);
            rs->buckets = nb;
            rs->cap = nc;
            rs->head = 0;
            rs->grown_cap = nc;
            rs->grow_count++;
        } else {
            struct vntp_rate_bucket_s *last = bucket_at(rs, rs->used - 1);
            VNTP_LOGW("rate_stats: 桶环满(cap=%d/%d)，本样本并入末桶(ts=%lld)", rs->cap, rs->max_buckets,
                      (long long)last->time_ms);
            add_to(rs, last, count);
            return;
        }
    }
    struct vntp_rate_bucket_s *b = &rs->buckets[(rs->head + rs->used) % rs->cap];
    b->sum = 0;
    b->count = 0;
    b->time_ms = now_ms;
    rs->used++;
    add_to(rs, b, count);
}

int32_t vntp_rate_stats_rate(vntp_rate_stats_s *rs, int64_t now_ms, int64_t *out)
{
    if (!rs || !rs->ready) return 0;
    erase_old(rs, now_ms);
    if (rs->first_ms == -1 || rs->samples == 0) return 0;
    /* Until a full window has passed, the divisor is the time covered so far, both ends included.
       With first = 100, now = 299 and a window of 1000 it is 200; a sum of 5000 at scale 8000 then
       gives 200000. */
    int64_t a = rs->first_ms <= now_ms - rs->window_ms ? rs->window_ms : now_ms - rs->first_ms + 1;
    /* A single sample says nothing about a rate until the whole window has passed. */
    if (a < 2 || (rs->samples <= 1 && a < rs->window_ms) || rs->overflow || rs->degraded) return 0;
    float x = (float)rs->sum * (rs->scale / (float)a) + 0.5f;
    /* A larger value would not fit int64_t, and the cast would be undefined. */
    if (x > 9.223372e18f) return 0;
    if (out) *out = (int64_t)x;
    return 1;
}

int64_t vntp_rate_stats_rate_or_zero(vntp_rate_stats_s *rs, int64_t now_ms)
{
    int64_t v = 0;
    return vntp_rate_stats_rate(rs, now_ms, &v) ? v : 0;
}

int32_t vntp_rate_stats_set_window_size(vntp_rate_stats_s *rs, int64_t window_ms, int64_t now_ms)
{
    if (!rs || !rs->ready || window_ms <= 0 || window_ms > rs->max_window_ms) return 0;
    int64_t cut = now_ms - window_ms;
    /* Moves the start to the oldest millisecond still kept, so that widening the window later does
       not count time whose samples were erased. */
    if (rs->first_ms != -1 && rs->first_ms <= cut) rs->first_ms = cut + 1;
    rs->window_ms = window_ms;
    erase_old(rs, now_ms);
    return 1;
}

int64_t vntp_rate_stats_us_to_ms(int64_t us)
{
    int64_t v = us + 500;
    int64_t q = v / 1000;
    /* C division truncates towards zero; this makes it a floor, so halves round up for either
       sign: 500 gives 1, -500 gives 0 and -501 gives -1. */
    if ((v % 1000 != 0) && (v < 0)) q--;
    return q;
}
