/* Jitter-buffer statistics: lifetime counters, interval rates and the waiting
 * times of the last decoded packets. Played-audio counters move only after the
 * first decoded output was played. */
#ifndef VNTP_NETEQ_STATS_H
#define VNTP_NETEQ_STATS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Units differ between neighbouring fields: samples, packets or events, milliseconds and, in
   processing_delay_us, microseconds. The two interruption fields are int32_t while the rest are
   uint64_t; a millisecond total in 32 signed bits reaches its limit after about 24.8 days. */
typedef struct vntp_nestat_lifetime_s {
    uint64_t total_samples_received;
    uint64_t concealed_samples;
    uint64_t concealment_events;
    uint64_t silent_concealed_samples;
    uint64_t inserted_samples_for_deceleration;
    uint64_t removed_samples_for_acceleration;
    uint64_t generated_noise_samples;
    uint64_t packets_discarded;
    uint64_t jitter_buffer_packets_received;
    uint64_t relative_packet_arrival_delay_ms;
    uint64_t delayed_packet_outage_samples;
    uint64_t delayed_packet_outage_events;
    uint64_t jitter_buffer_delay_ms;
    uint64_t jitter_buffer_target_delay_ms;
    uint64_t jitter_buffer_minimum_delay_ms;
    uint64_t jitter_buffer_emitted_count;
    uint64_t processing_delay_us;
    int32_t interruption_count;
    int32_t total_interruption_duration_ms;
    uint64_t decode_failures;
    uint64_t decode_zero_samples;
    uint64_t resync_flushes;
} vntp_nestat_lifetime_s;

#define VNTP_NESTAT_WAITING_TIMES 100

/* Holds no pointers: the waiting times lie inline, so a plain struct copy is a complete snapshot
   and nothing has to be freed. */
typedef struct vntp_nestat_s {
    vntp_nestat_lifetime_s lifetime;
    uint64_t preemptive_samples;
    uint64_t accelerate_samples;
    uint64_t expanded_speech_samples;
    uint64_t expanded_noise_samples;
    uint32_t timestamps_since_last_report;
    int32_t waiting_times[VNTP_NESTAT_WAITING_TIMES];
    /* As a bound for waiting_times this must stay within 0 to VNTP_NESTAT_WAITING_TIMES. */
    int32_t waiting_times_count;
    int32_t last_waiting_time_ms;
    uint64_t concealed_samples_correction;
    uint64_t silent_concealed_samples_correction;
    uint64_t concealed_samples_at_event_end;
    int32_t decoded_output_played;
} vntp_nestat_s;

/* The rates are 16 bits wide although the sample counters are 64-bit, so a computed rate has to be
   limited before it is stored: 70000 would be kept as 4464. */
typedef struct vntp_nestat_network_s {
    uint16_t expand_rate;
    uint16_t speech_expand_rate;
    uint16_t accelerate_rate;
    uint16_t preemptive_rate;
    int32_t mean_waiting_time_ms;
    int32_t median_waiting_time_ms;
    int32_t min_waiting_time_ms;
    int32_t max_waiting_time_ms;
} vntp_nestat_network_s;

/* Statistics hooks of the concealment. */
typedef struct vntp_expand_cb_s {
    void (*end_expand)(void *user, int32_t fs_hz);
    void (*outage)(void *user, int64_t samples, int32_t fs_hz);
    /* Untyped context for the first argument of both hooks; the object behind it must outlive the
       code that calls them. */
    void *user;
} vntp_expand_cb_s;

void vntp_nestat_init(vntp_nestat_s *s);
void vntp_nestat_decoded_output_played(vntp_nestat_s *s);
int32_t vntp_nestat_has_played(const vntp_nestat_s *s);
void vntp_nestat_expanded_voice(vntp_nestat_s *s, int64_t n, int32_t new_event);
void vntp_nestat_expanded_noise(vntp_nestat_s *s, int64_t n, int32_t new_event);
/* delta is signed while the lifetime totals are unsigned. Converted to uint64_t, -80 becomes 2^64
   - 80, so the sign has to be tested before converting. */
void vntp_nestat_expanded_voice_correction(vntp_nestat_s *s, int64_t delta);
void vntp_nestat_expanded_noise_correction(vntp_nestat_s *s, int64_t delta);
void vntp_nestat_end_expand_event(vntp_nestat_s *s, int32_t fs_hz);
void vntp_nestat_delayed_packet_outage(vntp_nestat_s *s, int64_t samples, int32_t fs_hz);
void vntp_nestat_preemptive_samples(vntp_nestat_s *s, int64_t n);
void vntp_nestat_accelerated_samples(vntp_nestat_s *s, int64_t n);
void vntp_nestat_generated_noise(vntp_nestat_s *s, int64_t n);
void vntp_nestat_packets_discarded(vntp_nestat_s *s, int64_t n);
void vntp_nestat_received_packet(vntp_nestat_s *s);
void vntp_nestat_decode_failed(vntp_nestat_s *s);
void vntp_nestat_decode_zero(vntp_nestat_s *s);
void vntp_nestat_resync_flush(vntp_nestat_s *s);
void vntp_nestat_relative_arrival_delay(vntp_nestat_s *s, int64_t ms);
void vntp_nestat_store_waiting_time(vntp_nestat_s *s, int32_t ms);
/* Five adjacent int64_t arguments, so the compiler can't catch a swap: first a sample count, then
   three values in milliseconds, last one in microseconds. */
void vntp_nestat_jitter_buffer_delay(vntp_nestat_s *s, int64_t n, int64_t waiting_ms, int64_t target_ms,
                                     int64_t unconstrained_ms, int64_t processing_us);
void vntp_nestat_increase_counter(vntp_nestat_s *s, int64_t n, int32_t fs_hz);
void vntp_nestat_get_lifetime(const vntp_nestat_s *s, vntp_nestat_lifetime_s *out);
/* Takes s without const, unlike vntp_nestat_get_lifetime, so callers must expect that reading the
   interval figures can change the state. */
void vntp_nestat_get_network(vntp_nestat_s *s, vntp_nestat_network_s *out);
void vntp_nestat_reset_interval(vntp_nestat_s *s);
void vntp_nestat_bind_expand(vntp_nestat_s *s, vntp_expand_cb_s *cb);

#ifdef __cplusplus
}
#endif

#endif
