/*
 * Collects playout statistics in two sets: lifetime counters that grow, and interval counters that
 * are cleared when the network report is read. Most sample counters stay untouched until
 * vntp_nestat_decoded_output_played has been called, so silence before the first decoded audio is
 * not reported as concealment. Reductions of concealed samples are held as pending corrections and
 * taken from later growth. The concealment code reports through callbacks bound to the same
 * object.
 */
#include "neteq/vntp_nq_stats.h"

#include <stdlib.h>
#include <string.h>

void vntp_nestat_init(vntp_nestat_s *s)
{
    if (s) memset(s, 0, sizeof(*s));
}

void vntp_nestat_decoded_output_played(vntp_nestat_s *s)
{
    if (s) s->decoded_output_played = 1;
}

int32_t vntp_nestat_has_played(const vntp_nestat_s *s) { return s ? s->decoded_output_played : 0; }

/* Gate for the sample counters below; it also covers a NULL object. */
static int played(const vntp_nestat_s *s) { return s && s->decoded_output_played; }

/* Adds n to a counter, first cancelling a pending negative correction. */
static void add_corrected(uint64_t *counter, uint64_t *correction, uint64_t n)
{
    /* With a pending correction of 30, adding 100 raises the counter by 70; adding 20 raises it by
       nothing and leaves 10 pending. The lifetime counter therefore never steps back. */
    uint64_t cancel = n < *correction ? n : *correction;
    *correction -= cancel;
    *counter += n - cancel;
}

/* The expanded-sample counter of voice or of noise. */
static uint64_t *expanded_samples(vntp_nestat_s *s, int32_t is_noise)
{
    return is_noise ? &s->expanded_noise_samples : &s->expanded_speech_samples;
}

/* Noise also counts as silent concealment. */
static void expanded(vntp_nestat_s *s, uint64_t n, int32_t new_event, int32_t is_noise)
{
    *expanded_samples(s, is_noise) += n;
    add_corrected(&s->lifetime.concealed_samples, &s->concealed_samples_correction, n);
    if (is_noise)
        add_corrected(&s->lifetime.silent_concealed_samples, &s->silent_concealed_samples_correction, n);
    if (new_event) s->lifetime.concealment_events++;
}

void vntp_nestat_expanded_voice(vntp_nestat_s *s, int64_t n, int32_t new_event)
{
    if (!played(s) || n < 0) return;
    expanded(s, (uint64_t)n, new_event, 0);
}

void vntp_nestat_expanded_noise(vntp_nestat_s *s, int64_t n, int32_t new_event)
{
    if (!played(s) || n < 0) return;
    expanded(s, (uint64_t)n, new_event, 1);
}

/* Subtraction that stops at 0, since unsigned counters would otherwise wrap. */
static uint64_t lower(uint64_t v, uint64_t by) { return v > by ? v - by : 0; }

/* A negative delta takes samples back and is held against the concealed counters' next growth. */
static void expanded_correction(vntp_nestat_s *s, int64_t delta, int32_t is_noise)
{
    if (!played(s)) return;
    if (delta >= 0) {
        expanded(s, (uint64_t)delta, 0, is_noise);
        return;
    }
    uint64_t m = (uint64_t)(-delta);
    /* The interval counter can be lowered at once; the lifetime counters are left alone and the
       amount is stored for add_corrected. */
    uint64_t *samples = expanded_samples(s, is_noise);
    *samples = lower(*samples, m);
    s->concealed_samples_correction += m;
    if (is_noise) s->silent_concealed_samples_correction += m;
}

void vntp_nestat_expanded_voice_correction(vntp_nestat_s *s, int64_t delta)
{
    expanded_correction(s, delta, 0);
}

void vntp_nestat_expanded_noise_correction(vntp_nestat_s *s, int64_t delta)
{
    expanded_correction(s, delta, 1);
}

/* Measures the concealment added since the previous event ended and counts it as an interruption
   from 150 ms on. At 8000 Hz, 1200 samples are 150 ms and count, while 1199 round down to 149 and
   do not. */
void vntp_nestat_end_expand_event(vntp_nestat_s *s, int32_t fs_hz)
{
    if (!played(s) || fs_hz <= 0) return;
    if (s->lifetime.concealed_samples >= s->concealed_samples_at_event_end) {
        uint64_t ms =
            (s->lifetime.concealed_samples - s->concealed_samples_at_event_end) * 1000 / (uint64_t)fs_hz;
        if (ms >= 150) {
            s->lifetime.interruption_count++;
            s->lifetime.total_interruption_duration_ms += (int32_t)ms;
        }
    }
    /* Moved forward for short events too, so separate brief concealments do not add up to an
       interruption. */
    s->concealed_samples_at_event_end = s->lifetime.concealed_samples;
}

void vntp_nestat_delayed_packet_outage(vntp_nestat_s *s, int64_t samples, int32_t fs_hz)
{
    (void)fs_hz;
    /* Unlike the concealment counters, this one does not wait for decoded output to have been
       played. */
    if (!s || samples < 0) return;
    s->lifetime.delayed_packet_outage_samples += (uint64_t)samples;
    s->lifetime.delayed_packet_outage_events++;
}

void vntp_nestat_preemptive_samples(vntp_nestat_s *s, int64_t n)
{
    if (!played(s) || n < 0) return;
    /* Both sets are updated: the lifetime total, and the interval count behind preemptive_rate. */
    s->lifetime.inserted_samples_for_deceleration += (uint64_t)n;
    s->preemptive_samples += (uint64_t)n;
}

void vntp_nestat_accelerated_samples(vntp_nestat_s *s, int64_t n)
{
    if (!played(s) || n < 0) return;
    s->lifetime.removed_samples_for_acceleration += (uint64_t)n;
    s->accelerate_samples += (uint64_t)n;
}

void vntp_nestat_generated_noise(vntp_nestat_s *s, int64_t n)
{
    if (!played(s) || n < 0) return;
    s->lifetime.generated_noise_samples += (uint64_t)n;
}

void vntp_nestat_packets_discarded(vntp_nestat_s *s, int64_t n)
{
    if (s && n > 0) s->lifetime.packets_discarded += (uint64_t)n;
}

void vntp_nestat_received_packet(vntp_nestat_s *s)
{
    if (s) s->lifetime.jitter_buffer_packets_received++;
}

void vntp_nestat_decode_failed(vntp_nestat_s *s)
{
    if (s) s->lifetime.decode_failures++;
}

void vntp_nestat_decode_zero(vntp_nestat_s *s)
{
    if (s) s->lifetime.decode_zero_samples++;
}

void vntp_nestat_resync_flush(vntp_nestat_s *s)
{
    if (s) s->lifetime.resync_flushes++;
}

void vntp_nestat_relative_arrival_delay(vntp_nestat_s *s, int64_t ms)
{
    if (s && ms > 0) s->lifetime.relative_packet_arrival_delay_ms += (uint64_t)ms;
}

void vntp_nestat_store_waiting_time(vntp_nestat_s *s, int32_t ms)
{
    if (!s || ms < 0) return;
    /* A full history drops its oldest entry, so the array holds the latest waiting times in
       arrival order. */
    if (s->waiting_times_count >= VNTP_NESTAT_WAITING_TIMES) {
        memmove(s->waiting_times, s->waiting_times + 1, sizeof(int32_t) * (VNTP_NESTAT_WAITING_TIMES - 1));
        s->waiting_times_count = VNTP_NESTAT_WAITING_TIMES - 1;
    }
    s->waiting_times[s->waiting_times_count++] = ms;
    s->last_waiting_time_ms = ms;
}

/* Adds one emission of n samples. A negative argument rejects the whole update, so the sums and
   the emitted count stay consistent. */
void vntp_nestat_jitter_buffer_delay(vntp_nestat_s *s, int64_t n, int64_t waiting_ms, int64_t target_ms,
                                     int64_t unconstrained_ms, int64_t processing_us)
{
    if (!s || n < 0 || waiting_ms < 0 || target_ms < 0 || unconstrained_ms < 0 || processing_us < 0) return;
    /* Delays are weighted by samples, 40 ms over 160 samples adding 6400; dividing by the emitted
       count gives the mean delay per sample. */
    s->lifetime.jitter_buffer_delay_ms += (uint64_t)(waiting_ms * n);
    s->lifetime.jitter_buffer_target_delay_ms += (uint64_t)(target_ms * n);
    s->lifetime.jitter_buffer_minimum_delay_ms += (uint64_t)(unconstrained_ms * n);
    s->lifetime.processing_delay_us += (uint64_t)(processing_us * n);
    s->lifetime.jitter_buffer_emitted_count += (uint64_t)n;
}

void vntp_nestat_increase_counter(vntp_nestat_s *s, int64_t n, int32_t fs_hz)
{
    if (!played(s) || fs_hz <= 0 || n < 0) return;
    s->timestamps_since_last_report += (uint32_t)n;
    /* An interval longer than 60 seconds restarts its length at 0, while the expand and
       time-stretch counts carry on until the report. */
    if (s->timestamps_since_last_report > (uint32_t)(60 * fs_hz)) s->timestamps_since_last_report = 0;
    s->lifetime.total_samples_received += (uint64_t)n;
}

void vntp_nestat_get_lifetime(const vntp_nestat_s *s, vntp_nestat_lifetime_s *out)
{
    if (s && out) *out = s->lifetime;
}

/* Share of total in Q14: 800 of 8000 gives 1638. The second test saturates at 16384 and also
   catches a total of 0 before the division. */
static uint16_t ratio(uint64_t x, uint32_t total)
{
    if (x == 0) return 0;
    if (x >= total) return 16384;
    return (uint16_t)(x * 16384 / total);
}

static int cmp_i32(const void *a, const void *b)
{
    int32_t x = *(const int32_t *)a, y = *(const int32_t *)b;
    /* Comparing instead of subtracting avoids overflow for values far apart. */
    return (x > y) - (x < y);
}

/* Reading is destructive: the interval counters and waiting times are cleared at the end, so two
   readers would split the data between them. */
void vntp_nestat_get_network(vntp_nestat_s *s, vntp_nestat_network_s *out)
{
    if (!s || !out) return;
    uint32_t t = s->timestamps_since_last_report;
    out->expand_rate = ratio(s->expanded_speech_samples + s->expanded_noise_samples, t);
    out->speech_expand_rate = ratio(s->expanded_speech_samples, t);
    out->accelerate_rate = ratio(s->accelerate_samples, t);
    out->preemptive_rate = ratio(s->preemptive_samples, t);
    int32_t n = s->waiting_times_count;
    if (n > 0) {
        int32_t v[VNTP_NESTAT_WAITING_TIMES];
        memcpy(v, s->waiting_times, sizeof(int32_t) * (size_t)n);
        /* Sorting puts minimum and maximum at the ends and the median in the middle. */
        qsort(v, (size_t)n, sizeof(int32_t), cmp_i32);
        int64_t sum = 0;
        for (int32_t i = 0; i < n; i++) sum += v[i];
        /* Both indices are equal for an odd count; for 4 values they are 2 and 1, whose entries
           are averaged. */
        out->median_waiting_time_ms = (v[n / 2] + v[(n - 1) / 2]) / 2;
        out->min_waiting_time_ms = v[0];
        out->max_waiting_time_ms = v[n - 1];
        out->mean_waiting_time_ms = (int32_t)(sum / n);
    } else {
        /* -1 marks that no waiting time was stored in the interval, which differs from a wait of 0
           ms. */
        out->mean_waiting_time_ms = out->median_waiting_time_ms = -1;
        out->min_waiting_time_ms = out->max_waiting_time_ms = -1;
    }
    vntp_nestat_reset_interval(s);
}

/* Lifetime counters, pending corrections and the last waiting time survive this. */
void vntp_nestat_reset_interval(vntp_nestat_s *s)
{
    if (!s) return;
    s->preemptive_samples = s->accelerate_samples = 0;
    s->expanded_speech_samples = s->expanded_noise_samples = 0;
    s->timestamps_since_last_report = 0;
    s->waiting_times_count = 0;
}

static void nes_cb_end_expand(void *user, int32_t fs_hz)
{
    vntp_nestat_end_expand_event((vntp_nestat_s *)user, fs_hz);
}

static void nes_cb_outage(void *user, int64_t samples, int32_t fs_hz)
{
    vntp_nestat_delayed_packet_outage((vntp_nestat_s *)user, samples, fs_hz);
}

void vntp_nestat_bind_expand(vntp_nestat_s *s, vntp_expand_cb_s *cb)
{
    if (!s || !cb) return;
    cb->end_expand = nes_cb_end_expand;
    cb->outage = nes_cb_outage;
    /* The callbacks cast this pointer back, so s must outlive their use. */
    cb->user = s;
}
