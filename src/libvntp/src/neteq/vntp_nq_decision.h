/* Per-block operation choice of the jitter buffer, the buffer-level filter and
 * the packet-arrival bookkeeping that feeds the delay manager. */
#ifndef VNTP_NETEQ_DECISION_H
#define VNTP_NETEQ_DECISION_H

#include <stdint.h>

#include "neteq/vntp_nq_arrival.h"
#include "neteq/vntp_nq_delay.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Outcome of the previous block, as read from last_mode. Success, low energy and failure are kept
   apart because a failed stretch does not restart the countdown. The numbering is not contiguous,
   so these values do not suit use as a dense table index. */
typedef enum vntp_nq_mode_e {
    VNTP_NQ_MODE_NORMAL = 0,
    VNTP_NQ_MODE_EXPAND = 1,
    VNTP_NQ_MODE_MERGE = 2,
    VNTP_NQ_MODE_ACCELERATE_SUCCESS = 3,
    VNTP_NQ_MODE_ACCELERATE_LOW_ENERGY = 4,
    VNTP_NQ_MODE_ACCELERATE_FAIL = 5,
    VNTP_NQ_MODE_PREEMPTIVE_SUCCESS = 6,
    VNTP_NQ_MODE_PREEMPTIVE_LOW_ENERGY = 7,
    VNTP_NQ_MODE_PREEMPTIVE_FAIL = 8,
    VNTP_NQ_MODE_UNDEFINED = 11
} vntp_nq_mode_e;

/* Result of vntp_dl_get_decision. It is numbered differently from the modes above, so the two
   enums cannot be interchanged. */
typedef enum vntp_nq_op_e {
    VNTP_NQ_OP_NORMAL = 0,
    VNTP_NQ_OP_MERGE = 1,
    VNTP_NQ_OP_EXPAND = 2,
    VNTP_NQ_OP_ACCELERATE = 3,
    VNTP_NQ_OP_FAST_ACCELERATE = 4,
    VNTP_NQ_OP_PREEMPTIVE_EXPAND = 5,
    VNTP_NQ_OP_RESET = 6
} vntp_nq_op_e;

typedef struct vntp_blf_s {
    /* Weight of the old level in 1/256, from 251 to 254; higher reacts more slowly. */
    int32_t level_factor;
    /* In 1/256 samples and never negative; read it through vntp_blf_level to get rounded samples. */
    int32_t filtered_level;
} vntp_blf_s;

typedef struct vntp_dl_s {
    vntp_delay_mgr_s delay_manager;
    vntp_blf_s buffer_level;
    vntp_arr_hist_s arrivals;
    vntp_dc_s constraints;
    int32_t sample_rate_khz;
    int32_t output_size_samples;
    int32_t packet_length_samples;
    /* Samples changed by the last stretch; a positive value lowers the filtered level. Used only
       when prev_time_scale is set and the last mode was a successful or low-energy stretch. */
    int32_t sample_memory;
    int32_t prev_time_scale;
    /* Decisions left before ordinary acceleration or preemptive expansion is allowed again; fast
       acceleration ignores it. */
    int32_t timescale_countdown;
    /* Stays set until a decision that does not follow an expansion, which then restarts the level
       filter. */
    int32_t buffer_flush;
    int32_t disallow_time_stretching;
    /* Set by a flush: conceal until the packet buffer holds the target level again. */
    int32_t refill_hold;
} vntp_dl_s;

/* Snapshot the caller fills for each decision. Spans and generated_samples are counted in samples,
   while the target they are compared with is in milliseconds and is converted through
   sample_rate_khz. */
typedef struct vntp_nq_status_s {
    int32_t last_mode;
    int32_t has_packet;
    /* Equal to target_timestamp when the packet continues playout directly; any difference leads
       to a reset or to concealment and merging. */
    uint32_t next_timestamp;
    uint32_t target_timestamp;
    int32_t expand_mute_factor;
    int32_t generated_samples;
    int32_t sync_buffer_samples;
    int32_t span_samples;
    int32_t span_samples_wait;
} vntp_nq_status_s;

void vntp_blf_init(vntp_blf_s *f);
void vntp_blf_update(vntp_blf_s *f, int32_t buffer_samples, int32_t time_stretched);
void vntp_blf_set_level(vntp_blf_s *f, int32_t samples);
void vntp_blf_set_target_ms(vntp_blf_s *f, int32_t target_ms);
int32_t vntp_blf_level(const vntp_blf_s *f);

int32_t vntp_dl_init(vntp_dl_s *dl, int32_t max_packets, int32_t base_minimum_delay_ms,
                     int32_t disallow_stretch);
void vntp_dl_soft_reset(vntp_dl_s *dl);
void vntp_dl_set_sample_rate(vntp_dl_s *dl, int32_t fs_hz, int32_t output_size);
int32_t vntp_dl_target_level_ms(const vntp_dl_s *dl);
int32_t vntp_dl_unlimited_target_level_ms(const vntp_dl_s *dl);
int32_t vntp_dl_filtered_buffer_level(const vntp_dl_s *dl);
void vntp_dl_add_sample_memory(vntp_dl_s *dl, int32_t delta);
void vntp_dl_set_sample_memory(vntp_dl_s *dl, int32_t value);
void vntp_dl_set_prev_time_scale(vntp_dl_s *dl, int32_t flag);
void vntp_dl_hold_for_refill(vntp_dl_s *dl);
/* Returns the delay in ms, or -1 when none could be measured. */
int32_t vntp_dl_packet_arrived(vntp_dl_s *dl, int32_t fs_hz, uint32_t timestamp, int32_t length,
                               int32_t flushed, int64_t now_us);
int32_t vntp_dl_get_decision(vntp_dl_s *dl, const vntp_nq_status_s *status, int64_t now_us);

#ifdef __cplusplus
}
#endif

#endif
