/* Target playout delay from arrival delays: Q30 histograms with forgetting,
 * an underrun (quantile) and a reorder optimiser, a fall slew, and the delay
 * constraints that clamp any target. */
#ifndef VNTP_NETEQ_DELAY_H
#define VNTP_NETEQ_DELAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* At 20 ms per bucket this covers delays below 2000 ms. */
#define VNTP_HIST_MAX_BUCKETS 100

/* Distribution in Q30 whose buckets total 1 << 30 once samples have been added. Callers should add
   through vntp_hist_add, which maintains that total. */
typedef struct vntp_hist_s {
    int32_t buckets[VNTP_HIST_MAX_BUCKETS];
    int32_t num_buckets;
    /* Q15 share of the old distribution kept at the next sample; it starts at 0 and moves toward
       base_forget_factor. */
    int32_t forget_factor;
    int32_t base_forget_factor;
    int32_t add_count;
    /* Above zero, the forget factor follows the sample count; at zero it approaches the base by
       quarters of the gap. */
    int32_t start_forget_weight;
} vntp_hist_s;

typedef struct vntp_underrun_s {
    vntp_hist_s hist;
    int32_t quantile;
    /* Zero or less disables resampling, so each delay enters the histogram directly. */
    int32_t resample_interval_ms;
    /* -1 while no interval is open. */
    int64_t resample_start_us;
    int32_t max_delay_in_interval_ms;
    int32_t optimal_delay_ms;
    /* Until this is set the getter returns -1, which the delay manager replaces by 80 ms. */
    int32_t has_optimal;
} vntp_underrun_s;

typedef struct vntp_reorder_s {
    vntp_hist_s hist;
    /* Exchange rate between the two costs: how many ms of extra delay are worth avoiding one
       percent of loss. */
    int32_t ms_per_loss_percent;
    int32_t optimal_delay_ms;
    int32_t has_optimal;
} vntp_reorder_s;

typedef struct vntp_delay_mgr_s {
    vntp_underrun_s underrun;
    int32_t use_reorder;
    vntp_reorder_s reorder;
    /* Target before constraints; vntp_dc_clamp is applied by the reader, not here. */
    int32_t target_ms;
    /* Zero lets the target fall without limit. */
    int32_t fall_slew_ms_per_s;
    /* Zero marks no earlier update, so a limited fall gets no allowance on the first one. */
    int64_t last_update_us;
    /* Unspent fall allowance in millionths of a millisecond. */
    int32_t slew_remainder;
} vntp_delay_mgr_s;

/* The effective minimum is derived from the minimum and the bounded base, so change the inputs
   through the setters, which recompute it. */
typedef struct vntp_dc_s {
    int32_t max_packets_in_buffer;
    int32_t base_minimum_delay_ms;
    int32_t effective_minimum_delay_ms;
    int32_t minimum_delay_ms;
    /* Zero means no maximum. */
    int32_t maximum_delay_ms;
    /* Zero until a packet length is known, which leaves the buffer-size limit off. */
    int32_t packet_len_ms;
} vntp_dc_s;

void vntp_hist_init(vntp_hist_s *h, int32_t num_buckets, int32_t base_forget_factor,
                    int32_t start_forget_weight);
void vntp_hist_reset(vntp_hist_s *h);
void vntp_hist_add(vntp_hist_s *h, int32_t index);
/* The result is a bucket index, not milliseconds. */
int32_t vntp_hist_quantile(const vntp_hist_s *h, int32_t probability_q30);
const int32_t *vntp_hist_buckets(const vntp_hist_s *h);
int32_t vntp_hist_num_buckets(const vntp_hist_s *h);

void vntp_underrun_init(vntp_underrun_s *u, int32_t quantile_q30, int32_t base_forget_factor,
                        int32_t start_forget_weight, int32_t resample_interval_ms);
void vntp_underrun_reset(vntp_underrun_s *u);
void vntp_underrun_update(vntp_underrun_s *u, int32_t delay_ms, int64_t now_us);
int32_t vntp_underrun_optimal_delay_ms(const vntp_underrun_s *u);

void vntp_reorder_init(vntp_reorder_s *r, int32_t base_forget_factor, int32_t ms_per_loss_percent,
                       int32_t start_forget_weight);
void vntp_reorder_reset(vntp_reorder_s *r);
void vntp_reorder_update(vntp_reorder_s *r, int32_t delay_ms, int32_t reordered, int32_t base_delay_ms);
int32_t vntp_reorder_optimal_delay_ms(const vntp_reorder_s *r);

void vntp_delay_mgr_init(vntp_delay_mgr_s *dm);
void vntp_delay_mgr_init_cfg(vntp_delay_mgr_s *dm, int32_t quantile_q30, int32_t base_forget_factor,
                             int32_t start_forget_weight, int32_t resample_interval_ms, int32_t use_reorder,
                             int32_t reorder_base_forget_factor, int32_t ms_per_loss_percent);
void vntp_delay_mgr_reset(vntp_delay_mgr_s *dm);
void vntp_delay_mgr_set_fall_slew(vntp_delay_mgr_s *dm, int32_t ms_per_s);
void vntp_delay_mgr_update(vntp_delay_mgr_s *dm, int32_t delay_ms, int32_t reordered, int64_t now_us);
int32_t vntp_delay_mgr_target_ms(const vntp_delay_mgr_s *dm);

void vntp_dc_init(vntp_dc_s *dc, int32_t max_packets, int32_t base_minimum_delay_ms);
int32_t vntp_dc_minimum_delay_upper_bound(const vntp_dc_s *dc);
int32_t vntp_dc_clamp(const vntp_dc_s *dc, int32_t delay_ms);
/* The setters return 1 when the value was taken and 0 when it was refused. */
int32_t vntp_dc_set_packet_audio_length(vntp_dc_s *dc, int32_t ms);
int32_t vntp_dc_set_minimum_delay(vntp_dc_s *dc, int32_t ms);
int32_t vntp_dc_set_maximum_delay(vntp_dc_s *dc, int32_t ms);
int32_t vntp_dc_set_base_minimum_delay(vntp_dc_s *dc, int32_t ms);
int32_t vntp_dc_minimum_delay(const vntp_dc_s *dc);
int32_t vntp_dc_effective_minimum_delay_ms(const vntp_dc_s *dc);

#ifdef __cplusplus
}
#endif

#endif
