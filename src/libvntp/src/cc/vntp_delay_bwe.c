/*
 * Turns one batch of transport feedback into a target bitrate. Received packets are ordered by
 * arrival and grouped to get send and arrival deltas; the deltas feed a trend detector whose
 * state, together with acknowledged or probed throughput, steers the rate control. Detection and
 * rate control are separate: a long pause in feedback restarts the former and leaves the latter's
 * estimate alone. Groups and trends carry over between batches, so batches must be passed in the
 * order they came, after one initialisation.
 */
#include "cc/vntp_delay_bwe.h"

#include <string.h>

#define VNTP_LOG_SRC "src/cc/vntp_delay_bwe"
#include "core/vntp_log.h"

#define STREAM_TIMEOUT_US 2000000

/* Leaves the rate control and the audio counters alone, so the bitrate estimate outlives a restart
   of detection. */
static void reset_detection(vntp_delay_bwe_s *bwe)
{
    vntp_inter_arrival_init(&bwe->video_groups);
    vntp_trendline_init(&bwe->video_trend);
    vntp_inter_arrival_init(&bwe->audio_groups);
    vntp_trendline_init(&bwe->audio_trend);
    bwe->audio_active = 0;
}

void vntp_delay_bwe_init(vntp_delay_bwe_s *bwe)
{
    if (!bwe) return;
    memset(bwe, 0, sizeof *bwe);
    reset_detection(bwe);
    vntp_aimd_init(&bwe->rate);
    bwe->last_feedback_us = VNTP_TIME_NONE;
    bwe->audio_packet_threshold = 10;
    bwe->audio_time_threshold_us = 1000000;
    bwe->last_video_arrival_us = VNTP_TIME_NONE;
}

static int32_t active_state(const vntp_delay_bwe_s *bwe)
{
    return vntp_trendline_state(bwe->audio_active ? &bwe->audio_trend : &bwe->video_trend);
}

/* Milliseconds rounded half up. */
static int64_t ms_half_up(int64_t us)
{
    int64_t q = us / 1000, r = us % 1000;
    /* Division truncates toward zero, so negative input is first shifted to a floor quotient: -300
       gives q -1 and r 700, which rounds to 0. */
    if (r < 0) {
        q--;
        r += 1000;
    }
    return r >= 500 ? q + 1 : q;
}

static void feed(vntp_delay_bwe_s *bwe, const vntp_pkt_result_s *r, int64_t now)
{
    /* Every packet of a batch carries the same now, so this can fire only on the first one. */
    if (bwe->last_feedback_us == VNTP_TIME_NONE || now - bwe->last_feedback_us > STREAM_TIMEOUT_US)
        reset_detection(bwe);
    bwe->last_feedback_us = now;

    vntp_inter_arrival_s *groups = &bwe->video_groups;
    vntp_trendline_s *trend = &bwe->video_trend;
    if (bwe->separate_audio) {
        if (r->audio) {
            groups = &bwe->audio_groups;
            trend = &bwe->audio_trend;
            /* The count is tested before it is raised, so with a threshold of 10 the eleventh
               audio packet in a row is the first that can switch to the audio detector, and only
               if video has been silent long enough. */
            if (bwe->consecutive_audio >= bwe->audio_packet_threshold &&
                (bwe->last_video_arrival_us == VNTP_TIME_NONE ||
                 r->recv_us - bwe->last_video_arrival_us > bwe->audio_time_threshold_us))
                bwe->audio_active = 1;
            bwe->consecutive_audio++;
        } else {
            bwe->consecutive_audio = 0;
            if (bwe->last_video_arrival_us == VNTP_TIME_NONE || r->recv_us > bwe->last_video_arrival_us)
                bwe->last_video_arrival_us = r->recv_us;
            /* A single video packet hands the decision back to the video detector. */
            bwe->audio_active = 0;
        }
    }
    int64_t send_delta, arrival_delta;
    int32_t size_delta;
    if (vntp_inter_arrival_compute(groups, r->send_us, r->recv_us, now, r->size, &send_delta, &arrival_delta,
                                   &size_delta))
        vntp_trendline_update(trend, ms_half_up(r->recv_us), (double)arrival_delta / 1000.0,
                              (double)send_delta / 1000.0);
}

void vntp_delay_bwe_process(vntp_delay_bwe_s *bwe, const vntp_pkt_result_s *results, size_t count,
                            int64_t now, int64_t acked_bps, int64_t probe_bps, int in_alr,
                            vntp_delay_bwe_result_s *out)
{
    if (!bwe || !out) return;
    memset(out, 0, sizeof *out);
    size_t n = 0;
    int dropped = 0;
    for (size_t i = 0; results && i < count; i++) {
        if (!results[i].received) continue;
        if (n == VNTP_DELAY_BWE_MAX_PACKETS) {
            dropped = 1;
            break;
        }
        bwe->order[n++] = (uint16_t)i;
    }
    if (dropped) VNTP_LOGW("delay_bwe: 反馈已收包数 > %d，超出部分本批未处理", VNTP_DELAY_BWE_MAX_PACKETS);
    /* With nothing received, the current rate is reported and neither detection nor rate control
       moves; updated stays 0. */
    if (n == 0) {
        out->target_bps = bwe->rate.current_bps;
        out->state = active_state(bwe);
        return;
    }
    /* Insertion sort by arrival time; the strict comparison keeps packets with equal times in
       feedback order, and input that is already sorted costs one pass. */
    for (size_t i = 1; i < n; i++) {
        uint16_t k = bwe->order[i];
        size_t j = i;
        while (j > 0 && results[bwe->order[j - 1]].recv_us > results[k].recv_us) {
            bwe->order[j] = bwe->order[j - 1];
            j--;
        }
        bwe->order[j] = k;
    }
    int32_t prev_state = active_state(bwe);
    for (size_t i = 0; i < n; i++) {
        feed(bwe, &results[bwe->order[i]], now);
        int32_t st = active_state(bwe);
        /* Checked after each packet, so a brief return to normal counts even if the batch ends in
           another state. */
        if (prev_state == VNTP_BW_UNDERUSING && st == VNTP_BW_NORMAL) out->back_to_normal = 1;
        prev_state = st;
    }
    vntp_aimd_set_in_alr(&bwe->rate, in_alr);
    int32_t state = active_state(bwe);
    /* Overuse comes first, so a probe result that arrives with it is ignored. */
    if (state == VNTP_BW_OVERUSING) {
        if (acked_bps >= 0) {
            if (vntp_aimd_time_to_reduce_further(&bwe->rate, now, acked_bps)) {
                vntp_aimd_update(&bwe->rate, now, VNTP_BW_OVERUSING, acked_bps);
                out->updated = 1;
            }
        } else if (vntp_aimd_valid_estimate(&bwe->rate) &&
                   vntp_aimd_initial_time_to_reduce_further(&bwe->rate, now)) {
            /* Without a measured throughput there is nothing to base a cut on, so the estimate is
               halved: 600000 becomes 300000. */
            vntp_aimd_set_estimate(&bwe->rate, bwe->rate.current_bps / 2, now);
            out->updated = 1;
        }
    } else if (probe_bps >= 0) {
        vntp_aimd_set_estimate(&bwe->rate, probe_bps, now);
        out->updated = 1;
        out->probe = 1;
    } else {
        vntp_aimd_update(&bwe->rate, now, state, acked_bps >= 0 ? acked_bps : -1);
        /* Tells that an estimate exists, not that it has changed. */
        out->updated = vntp_aimd_valid_estimate(&bwe->rate);
    }
    out->target_bps = bwe->rate.current_bps;
    out->state = state;
}

int64_t vntp_delay_bwe_target_bps(const vntp_delay_bwe_s *bwe) { return bwe ? bwe->rate.current_bps : 0; }

void vntp_delay_bwe_set_beta(vntp_delay_bwe_s *bwe, int32_t percent)
{
    if (bwe) vntp_aimd_set_beta(&bwe->rate, percent);
}

void vntp_delay_bwe_set_increase_gain(vntp_delay_bwe_s *bwe, int32_t percent)
{
    if (bwe) vntp_aimd_set_increase_gain(&bwe->rate, percent);
}

void vntp_delay_bwe_on_rtt(vntp_delay_bwe_s *bwe, int64_t rtt_us)
{
    if (bwe) vntp_aimd_set_rtt(&bwe->rate, rtt_us);
}

void vntp_delay_bwe_set_start_bitrate(vntp_delay_bwe_s *bwe, int64_t bps)
{
    if (bwe) vntp_aimd_set_start_bitrate(&bwe->rate, bps);
}

void vntp_delay_bwe_set_min_bitrate(vntp_delay_bwe_s *bwe, int64_t bps)
{
    if (bwe) vntp_aimd_set_min_bitrate(&bwe->rate, bps);
}

void vntp_delay_bwe_set_network_state_estimate(vntp_delay_bwe_s *bwe, const vntp_network_estimate_s *est)
{
    if (bwe) vntp_aimd_set_network_state_estimate(&bwe->rate, est);
}

void vntp_delay_bwe_set_separate_audio(vntp_delay_bwe_s *bwe, int on, int32_t packet_threshold,
                                       int64_t time_threshold_us)
{
    if (!bwe) return;
    bwe->separate_audio = on ? 1 : 0;
    bwe->audio_packet_threshold = packet_threshold;
    bwe->audio_time_threshold_us = time_threshold_us;
}
