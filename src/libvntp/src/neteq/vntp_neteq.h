/* The sample-domain audio jitter buffer: packets in as they arrive, exactly
 * one 10 ms block out per vntp_neteq_get_audio. No lock of its own: the owner
 * serialises every call on one instance. Times are microseconds of the
 * caller's monotonic clock, passed in. */
#ifndef VNTP_NETEQ_NETEQ_H
#define VNTP_NETEQ_NETEQ_H

#include <stdint.h>

#include "neteq/vntp_nq_bgn.h"
#include "neteq/vntp_nq_decision.h"
#include "neteq/vntp_nq_expand.h"
#include "neteq/vntp_nq_merge.h"
#include "neteq/vntp_nq_normal.h"
#include "neteq/vntp_nq_packet_buffer.h"
#include "neteq/vntp_nq_stats.h"
#include "neteq/vntp_nq_timestretch.h"
#include "neteq/vntp_nq_vector.h"
#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_NETEQ_MAX_PACKETS 200
#define VNTP_NETEQ_MAX_PAYLOAD 2048
#define VNTP_NETEQ_DEFAULT_FRAME 1024

typedef struct vntp_neteq_s {
    int32_t fs_hz;
    int32_t channels;
    int32_t output_size;
    int32_t fs_mult;
    const vntp_audio_decoder_s *decoder;
    vntp_npb_s packet_buffer;
    vntp_syncbuf_s sync_buffer;
    vntp_bgn_s background_noise;
    vntp_randvec_s random_vector;
    vntp_expand_s expand;
    vntp_merge_s merge;
    vntp_normal_s normal;
    vntp_ts_s accelerate;
    vntp_ts_s preemptive_expand;
    vntp_dl_s decision;
    vntp_nestat_s stats;
    vntp_expand_cb_s expand_callbacks;
    vntp_amv_s algorithm_buffer;
    int16_t *decoded;
    int32_t decoded_capacity;
    uint8_t payload[VNTP_NETEQ_MAX_PAYLOAD];
    int32_t last_mode;
    int32_t first_packet;
    int32_t generated_samples;
    int32_t decoder_frame_length;
    uint32_t playout_timestamp;
    int32_t timestamp_lead;
    int32_t output_muted;
    /* Set from a flush's refill concealment until the played time line has caught up with it again. */
    int32_t refilling;
    int64_t last_call_us;
} vntp_neteq_s;

int32_t vntp_neteq_init(vntp_neteq_s *nq, const vntp_audio_decoder_s *decoder, int32_t fs_hz,
                        int32_t channels);
void vntp_neteq_destroy(vntp_neteq_s *nq);
void vntp_neteq_flush(vntp_neteq_s *nq);
int32_t vntp_neteq_insert_packet(vntp_neteq_s *nq, uint32_t timestamp, uint16_t sequence,
                                 const uint8_t *payload, int32_t length, int64_t now_us);
int32_t vntp_neteq_get_audio(vntp_neteq_s *nq, int16_t *out, int32_t capacity, uint32_t *mode,
                             int64_t now_us);

int32_t vntp_neteq_output_size(const vntp_neteq_s *nq);
int32_t vntp_neteq_target_level_ms(const vntp_neteq_s *nq);
uint32_t vntp_neteq_frame_timestamp(const vntp_neteq_s *nq);
uint32_t vntp_neteq_frame_timestamp_true(const vntp_neteq_s *nq);
int32_t vntp_neteq_ts_lead(const vntp_neteq_s *nq);
int32_t vntp_neteq_output_muted(const vntp_neteq_s *nq);
int32_t vntp_neteq_refilling(const vntp_neteq_s *nq);
int32_t vntp_neteq_filtered_current_delay_ms(const vntp_neteq_s *nq);
int32_t vntp_neteq_has_played(const vntp_neteq_s *nq);
int32_t vntp_neteq_sync_buffer_ms(const vntp_neteq_s *nq);
uint64_t vntp_neteq_sync_buffer_overrun_samples(const vntp_neteq_s *nq);
int32_t vntp_neteq_packet_buffer_ms(const vntp_neteq_s *nq);
int32_t vntp_neteq_packet_buffer_packets(const vntp_neteq_s *nq);
/* The most audio the buffers can hold: a full packet buffer and a full sync buffer. */
int32_t vntp_neteq_max_delay_ms(const vntp_neteq_s *nq);

#ifdef __cplusplus
}
#endif

#endif
