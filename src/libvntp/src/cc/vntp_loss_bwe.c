/*
 * Estimates available bandwidth from packet loss. Feedback is gathered into observations of at
 * least 250 ms of send time, kept in a ring; a completed one updates the average loss and, once a
 * starting rate is known, a few candidate bandwidths are scored against the ring. The winner is
 * bounded and passed to a state machine that follows the delay-based rate, raises, or decreases
 * with a hold. The working estimate and the published result are separate fields and can differ
 * during a hold. Until enough observations exist, callers get the delay-based rate.
 */
#include "cc/vntp_loss_bwe.h"

#include <math.h>
#include <string.h>

#define VNTP_LOG_SRC "src/cc/vntp_loss_bwe"
#include "core/vntp_log.h"

#define OBSERVATION_US 250000
#define ALR_RAISE_WINDOW_US 2000000
#define WINDOW_US 300000
#define MAX_HOLD_US 60000000
#define NEWTON_FACTOR 0.75
#define MIN_INHERENT 0.001

static int set(int64_t v) { return v >= 0 && v != VNTP_RATE_UNSET; }
static int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
static int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

/* Back to following the delay-based rate: no hold, no raise in progress. */
static void delay_based_state(vntp_loss_bwe_s *b)
{
    b->hold_until_us = VNTP_TIME_NONE;
    b->hold_duration_us = 300000;
    b->hold_bps = VNTP_RATE_UNSET;
    b->raise_us = VNTP_TIME_NONE;
    b->raise_level_bps = -1;
    b->state = VNTP_LOSS_DELAY_BASED;
}

void vntp_loss_bwe_init(vntp_loss_bwe_s *b)
{
    if (!b) return;
    memset(b, 0, sizeof *b);
    b->min_bps = 5000;
    b->max_bps = VNTP_RATE_UNSET;
    b->inherent_loss = 0.01;
    b->bandwidth_bps = VNTP_RATE_UNSET;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++) b->obs[i].number = -1;
    b->instant_upper_bps = -1;
    b->acked_bps = VNTP_RATE_UNSET;
    b->delay_based_bps = VNTP_RATE_UNSET;
    b->last_send_us = VNTP_RATE_UNSET;
    b->window_limit_bps = VNTP_RATE_UNSET;
    b->window_limit_us = VNTP_TIME_NONE;
    delay_based_state(b);
    double w = 1;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++, w *= 0.9)
        b->temporal_weights[i] = b->averaging_weights[i] = w;
    b->enabled = 1;
}

/* The age indexes the weight tables: with 8 observations made, number 7 is the newest and has age
   0. Returns -1 for one that has left the window. */
static int age_of(const vntp_loss_bwe_s *b, const vntp_loss_observation_s *o)
{
    int64_t age = b->observations_made - 1 - o->number;
    return age >= 0 && age < VNTP_LOSS_OBSERVATIONS ? (int)age : -1;
}

/* Losses are kept by sequence number until the period closes, so a packet reported lost twice
   counts as one loss, and one reported received later in the period is taken off the list again. */
static void note_results(vntp_loss_bwe_s *b, const vntp_pkt_result_s *r, size_t count, int64_t *min_send,
                         int64_t *max_send)
{
    int overflow = 0;
    for (size_t i = 0; i < count; i++) {
        int32_t k = 0;
        while (k < b->lost_count && b->lost[k].seq != r[i].seq) k++;
        if (r[i].received) {
            if (k < b->lost_count) b->lost[k] = b->lost[--b->lost_count];
        } else if (k == b->lost_count) {
            if (b->lost_count == VNTP_LOSS_MAX_LOST) {
                overflow = 1;
            } else {
                b->lost[b->lost_count].seq = r[i].seq;
                b->lost[b->lost_count].size = r[i].size;
                b->lost_count++;
            }
        }
        b->partial_bytes += r[i].size;
        b->partial_packets++;
        if (r[i].send_us < *min_send) *min_send = r[i].send_us;
        if (r[i].send_us > *max_send) *max_send = r[i].send_us;
    }
    if (overflow)
        VNTP_LOGW("loss_bwe: partial lost map 溢出 (>%d)，本周期超出丢包未计入", VNTP_LOSS_MAX_LOST);
}

/* The caller ensures duration is at least 250000, so the division is defined: 31250 bytes over
   250000 µs gives 1000000 bit/s. */
static void store_observation(vntp_loss_bwe_s *b, int64_t duration)
{
    vntp_loss_observation_s *o = &b->obs[b->observations_made % VNTP_LOSS_OBSERVATIONS];
    int64_t lost_bytes = 0;
    for (int32_t k = 0; k < b->lost_count; k++) lost_bytes += b->lost[k].size;
    o->packets = b->partial_packets;
    o->lost = b->lost_count;
    o->received = b->partial_packets - b->lost_count;
    o->sending_bps = b->partial_bytes * 8000000 / duration;
    o->bytes = b->partial_bytes;
    o->lost_bytes = lost_bytes;
    o->number = b->observations_made;
    b->observations_made++;
    b->partial_packets = 0;
    b->partial_bytes = 0;
    b->lost_count = 0;
}

static double median_rate(const vntp_loss_bwe_s *b)
{
    double v[VNTP_LOSS_OBSERVATIONS];
    int n = 0;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++)
        if (age_of(b, &b->obs[i]) >= 0 && b->obs[i].sending_bps >= 1) v[n++] = (double)b->obs[i].sending_bps;
    if (n == 0) return 0;
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && v[j - 1] > v[j]; j--) {
            double t = v[j];
            v[j] = v[j - 1];
            v[j - 1] = t;
        }
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static void average_loss(vntp_loss_bwe_s *b)
{
    double bytes = 0, lost = 0;
    int hi = -1, lo = -1;
    double hi_ratio = 0, lo_ratio = 0;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++) {
        const vntp_loss_observation_s *o = &b->obs[i];
        int age = age_of(b, o);
        if (age < 0) continue;
        double w = b->averaging_weights[age];
        bytes += w * (double)o->bytes;
        lost += w * (double)o->lost_bytes;
        double ratio = o->bytes > 0 ? (double)o->lost_bytes / (double)o->bytes : 0;
        if (hi < 0 || ratio > hi_ratio) {
            hi = i;
            hi_ratio = ratio;
        }
        if (lo < 0 || ratio < lo_ratio) {
            lo = i;
            lo_ratio = ratio;
        }
    }
    /* Trimming the slots of highest and lowest loss needs four observations and two different
       slots. If the peak-loss slot was sent at twice the median rate or more, both stay in. */
    if (b->observations_made >= 4 && hi >= 0 && lo >= 0 && hi != lo &&
        (double)b->obs[hi].sending_bps < 2 * median_rate(b)) {
        double wh = b->averaging_weights[age_of(b, &b->obs[hi])];
        double wl = b->averaging_weights[age_of(b, &b->obs[lo])];
        double nb = bytes - wh * (double)b->obs[hi].bytes - wl * (double)b->obs[lo].bytes;
        if (nb > 0) {
            bytes = nb;
            lost -= wh * (double)b->obs[hi].lost_bytes + wl * (double)b->obs[lo].lost_bytes;
        }
    }
    b->avg_loss = bytes > 0 ? lost / bytes : 0;
}

/* Highest loss that may be put down to the link itself: 0.15 at 1 Mbit/s, and 1 at 100 kbit/s,
   where the sum of 1.05 is cut. */
static double inherent_cap(int64_t bw) { return bw <= 0 ? 1 : fmin(1, 100000.0 / (double)bw + 0.05); }

/* Expected loss of a slot: sending above the candidate adds the share that cannot get through.
   With q 0.01, bandwidth 800000 and rate 1000000 it is 0.01 + 0.99 * 0.2 = 0.208. */
static double slot_probability(double q, int64_t bw, int64_t rate)
{
    double p = fmin(fmax(q, 0), 1);
    if (bw < rate && rate > 0) p = p + (1 - p) * (double)(rate - bw) / (double)rate;
    /* Keeps the logarithms and divisions in objective finite. */
    return fmin(fmax(p, 0.000001), 0.999999);
}

typedef struct candidate_s {
    int64_t bw;
    double q;
} candidate_s;

/* Scores a candidate and also changes it: q is moved by one damped Newton step toward the loss
   that best explains the window, then the log-likelihood is taken with the new q. Higher is
   better. */
static double objective(const vntp_loss_bwe_s *b, candidate_s *c, double b1, double b2)
{
    double first = 0, second = 0;
    int any = 0;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++) {
        const vntp_loss_observation_s *o = &b->obs[i];
        int age = age_of(b, o);
        if (age < 0) continue;
        any = 1;
        double w = b->temporal_weights[age];
        double p = slot_probability(c->q, c->bw, o->sending_bps);
        double l = (double)o->lost_bytes / 1000, r = (double)(o->bytes - o->lost_bytes) / 1000;
        /* First and second derivative of the log-likelihood with respect to p, in kilobytes lost
           and delivered. */
        first += w * (l / p - r / (1 - p));
        second -= w * (l / (p * p) + r / ((1 - p) * (1 - p)));
    }
    if (any) {
        /* With no bytes in the window the second derivative is 0, and the small constant avoids
           dividing by it. */
        c->q -= NEWTON_FACTOR * first / (second < 0 ? second : -0.000001);
        c->q = fmin(fmax(c->q, MIN_INHERENT), inherent_cap(c->bw));
    }
    double bias = 0;
    /* An unset bandwidth is INT64_MAX and would swamp the score, so it gets no bias. */
    if (c->bw != VNTP_RATE_UNSET) {
        double kbps = floor((double)c->bw / 1000 + 0.5);
        bias = kbps * b1 + log(kbps + 1) * b2;
    }
    double obj = 0;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++) {
        const vntp_loss_observation_s *o = &b->obs[i];
        int age = age_of(b, o);
        if (age < 0) continue;
        double w = b->temporal_weights[age];
        double p = slot_probability(c->q, c->bw, o->sending_bps);
        double l = (double)o->lost_bytes / 1000, r = (double)(o->bytes - o->lost_bytes) / 1000;
        obj += w * (l * log(p) + r * log(1 - p)) + w * bias * (double)o->bytes / 1000;
    }
    return obj;
}

static candidate_s best_candidate(const vntp_loss_bwe_s *b, int in_alr, int64_t now_send)
{
    int64_t c = b->bandwidth_bps;
    int64_t bws[5];
    int n = 0;
    bws[n++] = llround(1.02 * (double)c);
    bws[n++] = c;
    bws[n++] = llround(0.95 * (double)c);
    /* With in_alr set, the acked rate is a candidate only within 2 s of the last recorded raise. */
    if (set(b->acked_bps) &&
        (!in_alr || (b->raise_us != VNTP_TIME_NONE && now_send - b->raise_us <= ALR_RAISE_WINDOW_US)))
        bws[n++] = b->acked_bps;
    if (set(b->delay_based_bps) && b->delay_based_bps > c) bws[n++] = b->delay_based_bps;
    int64_t u = b->state == VNTP_LOSS_DELAY_BASED ? b->max_bps : b->window_limit_bps;
    /* Taking c into the cap means it limits growth and never lowers the current estimate. */
    int64_t cap = max64(c, u);

    /* Below 20% average loss the bias favours higher bandwidth, above it lower: no loss gives b1
       about 0.000198, 30% loss about -0.000196. */
    double g = 0.2 - b->avg_loss;
    double b1 = 0.0002 * g / (fabs(g) + 0.002);
    double b2 = 0.02 * g / (fabs(g) + 0.002);

    candidate_s best = {c, b->inherent_loss};
    double best_obj = -INFINITY;
    for (int i = 0; i < n; i++) {
        candidate_s cand;
        cand.bw = min64(bws[i], cap);
        cand.q = fmin(fmax(b->inherent_loss, MIN_INHERENT), inherent_cap(cand.bw));
        double obj = objective(b, &cand, b1, b2);
        if (obj > best_obj || (obj == best_obj && cand.bw > best.bw)) {
            best_obj = obj;
            best = cand;
        }
    }
    return best;
}

/* Sets a ceiling of 1.3 times the bandwidth and keeps it for 300 ms, so 1000000 may reach 1300000
   before the limit is taken anew. */
static void update_window_limit(vntp_loss_bwe_s *b, int64_t now_send)
{
    if (b->window_limit_us == VNTP_TIME_NONE || now_send - b->window_limit_us > WINDOW_US) {
        b->window_limit_bps = max64(5000, llround(1.3 * (double)b->bandwidth_bps));
        b->window_limit_us = now_send;
    }
}

static void next_state(vntp_loss_bwe_s *b, int64_t e, int64_t now_send)
{
    int64_t d = set(b->delay_based_bps) ? b->delay_based_bps : VNTP_RATE_UNSET;
    int64_t m = b->max_bps;
    int64_t prev = b->result_bps;
    /* During a hold the published rate stays at or below hold_bps, though the acked floor may lift
       that level. The early return leaves state and window limit untouched. */
    if (b->state == VNTP_LOSS_DECREASING && e < d && b->hold_until_us != VNTP_TIME_NONE &&
        now_send < b->hold_until_us) {
        b->hold_bps = max64(b->hold_bps, b->acked_lower_bps);
        b->result_bps = min64(b->hold_bps, e);
        return;
    }
    int raising = ((e > prev && b->state != VNTP_LOSS_DELAY_BASED) ||
                   (e == prev && b->state == VNTP_LOSS_INCREASING)) &&
                  e < d && e < m;
    /* Once 2 s pass without a new high, only a rate above the recorded level keeps the raise
       alive; otherwise the code below treats it as a decrease and starts a hold. */
    if (raising && b->state == VNTP_LOSS_INCREASING && b->raise_us != VNTP_TIME_NONE &&
        now_send - b->raise_us > ALR_RAISE_WINDOW_US)
        raising = b->raise_level_bps < e;
    if (raising) {
        if (e > b->raise_level_bps) {
            b->raise_level_bps = e;
            b->raise_us = now_send;
        }
        b->state = VNTP_LOSS_INCREASING;
        b->result_bps = e;
    } else if (e < d && e < m) {
        if (b->state != VNTP_LOSS_DECREASING) {
            /* Each new entry into this state holds twice as long: 300 ms, 600 ms, 1.2 s, up to 60
               s. Only delay_based_state brings it back to 300 ms. */
            b->hold_until_us = now_send + b->hold_duration_us;
            b->hold_duration_us = min64(2 * b->hold_duration_us, MAX_HOLD_US);
            b->hold_bps = e;
        }
        b->raise_us = VNTP_TIME_NONE;
        b->raise_level_bps = -1;
        b->state = VNTP_LOSS_DECREASING;
        b->result_bps = e;
    } else {
        delay_based_state(b);
        b->result_bps = e;
        return;
    }
    update_window_limit(b, now_send);
}

void vntp_loss_bwe_update(vntp_loss_bwe_s *b, const vntp_pkt_result_s *results, size_t count,
                          int64_t delay_based_bps, int in_alr)
{
    if (!b) return;
    /* Stored before the early return, so the fallback in vntp_loss_bwe_result stays current when
       there are no results. */
    b->delay_based_bps = set(delay_based_bps) ? delay_based_bps : VNTP_RATE_UNSET;
    if (!b->enabled || count == 0 || !results) return;
    int64_t min_send = INT64_MAX, max_send = INT64_MIN;
    note_results(b, results, count, &min_send, &max_send);
    if (b->last_send_us == VNTP_RATE_UNSET) b->last_send_us = min_send;
    int64_t duration = max_send - b->last_send_us;
    if (duration < OBSERVATION_US) return;
    b->last_send_us = max_send;
    store_observation(b, duration);
    average_loss(b);
    /* At 15% average loss this is 100000 / 0.10 = 1000000 bit/s; at 5% or less the loss sets no
       bound. */
    b->instant_upper_bps = b->avg_loss > 0.05 ? llround(100000.0 / (b->avg_loss - 0.05)) : b->max_bps;

    if (b->bandwidth_bps == VNTP_RATE_UNSET) {
        if (!set(b->delay_based_bps)) return;
        b->bandwidth_bps = b->result_bps = b->delay_based_bps;
        b->state = VNTP_LOSS_DELAY_BASED;
    }
    int64_t c = b->bandwidth_bps;
    candidate_s best = best_candidate(b, in_alr, max_send);
    int64_t nbw = best.bw;
    /* Loss above what the winner explains as inherent rules out a raise. */
    if (b->avg_loss > best.q && nbw > c) nbw = c;
    if (b->state != VNTP_LOSS_DELAY_BASED) {
        if (b->window_limit_us != VNTP_TIME_NONE && max_send - b->window_limit_us < WINDOW_US)
            nbw = min64(nbw, b->window_limit_bps);
        if (set(b->acked_bps) && (nbw > c || (nbw == c && b->state == VNTP_LOSS_INCREASING))) {
            /* Growth is tied to what was delivered. With hold_bps 1000000 and acked 1200000, which
               is below 1300000, the factor is 1.2 and the bound 1440000. */
            double factor = 1.5;
            if (b->hold_bps != VNTP_RATE_UNSET && b->acked_bps < llround(1.3 * (double)b->hold_bps))
                factor = 1.2;
            int64_t bound = min64(nbw, llround((double)b->acked_bps * factor));
            nbw = max64(c, bound);
            /* Unless a cap below cuts it, one bit per second more makes e exceed a result equal to
               c, which lets next_state leave the decreasing state. */
            if (b->state == VNTP_LOSS_DECREASING && c >= bound) nbw = c + 1;
        }
    }
    int64_t upper = b->instant_upper_bps >= 0 ? b->instant_upper_bps : b->max_bps;
    if (set(b->delay_based_bps) && b->delay_based_bps < upper) upper = b->delay_based_bps;
    if (upper > b->max_bps) upper = b->max_bps; /* never above the configured maximum */
    /* The acked floor is applied last, so it wins over the loss and delay bounds. */
    int64_t e = max64(min64(nbw, upper), b->acked_lower_bps);
    if (e < nbw) {
        b->bandwidth_bps = e;
        /* A bound, not the model, set this rate, so the fitted loss is discarded; the next scoring
           starts from 0.001. */
        b->inherent_loss = 0;
    } else {
        b->bandwidth_bps = max64(nbw, b->acked_lower_bps);
        b->inherent_loss = best.q;
    }
    next_state(b, e, max_send);
}

void vntp_loss_bwe_set_acked(vntp_loss_bwe_s *b, int64_t bps)
{
    if (!b || !set(bps)) return;
    b->acked_bps = bps;
    b->acked_lower_bps = min64(max64(b->min_bps, bps), b->max_bps);
}

void vntp_loss_bwe_set_min_max(vntp_loss_bwe_s *b, int64_t min_bps, int64_t max_bps)
{
    if (!b) return;
    if (set(min_bps)) {
        b->min_bps = min_bps;
        b->acked_lower_bps = max64(min_bps, set(b->acked_bps) ? b->acked_bps : 0);
    }
    if (set(max_bps)) b->max_bps = max_bps;
    /* Applied last, so the maximum wins when the minimum lies above it. */
    b->acked_lower_bps = min64(b->acked_lower_bps, b->max_bps);
}

/* With a bandwidth seeded here, update need not wait for a delay-based rate. */
void vntp_loss_bwe_set_bandwidth(vntp_loss_bwe_s *b, int64_t bps)
{
    if (!b || !set(bps)) return;
    b->bandwidth_bps = b->result_bps = bps;
    b->state = VNTP_LOSS_DELAY_BASED;
}

int vntp_loss_bwe_is_ready(const vntp_loss_bwe_s *b)
{
    /* Three observations span at least 750 ms of send time. */
    return b && b->enabled && b->bandwidth_bps != VNTP_RATE_UNSET && b->observations_made >= 3;
}

int64_t vntp_loss_bwe_result(const vntp_loss_bwe_s *b, int32_t *out_state)
{
    if (vntp_loss_bwe_is_ready(b)) {
        if (out_state) *out_state = b->state;
        return b->result_bps;
    }
    if (out_state) *out_state = VNTP_LOSS_DELAY_BASED;
    return b && set(b->delay_based_bps) ? b->delay_based_bps : VNTP_RATE_UNSET;
}

double vntp_loss_bwe_avg_loss(const vntp_loss_bwe_s *b) { return b ? b->avg_loss : 0; }

int64_t vntp_loss_bwe_instant_upper_bound(const vntp_loss_bwe_s *b)
{
    if (!b) return VNTP_RATE_UNSET;
    return b->instant_upper_bps >= 0 ? b->instant_upper_bps : b->max_bps;
}

/* Counts packets rather than bytes and leaves no slot of the window out, so it can differ from
   vntp_loss_bwe_avg_loss. */
double vntp_loss_bwe_avg_packet_loss(const vntp_loss_bwe_s *b)
{
    if (!b) return 0;
    double packets = 0, lost = 0;
    for (int i = 0; i < VNTP_LOSS_OBSERVATIONS; i++) {
        int age = age_of(b, &b->obs[i]);
        if (age < 0) continue;
        packets += b->averaging_weights[age] * b->obs[i].packets;
        lost += b->averaging_weights[age] * b->obs[i].lost;
    }
    return packets > 0 ? lost / packets : 0;
}
