/*
 * Chooses what the jitter buffer does for the next output block and keeps the state that choice
 * rests on. Arriving packets go through vntp_dl_packet_arrived, which records them in the arrival
 * history and feeds their delay to the delay manager. vntp_dl_get_decision then compares the delay
 * at the playout position with the clamped target and returns an operation. A smoothed buffer
 * level, held in 1/256 sample units, is maintained alongside. The caller reports the outcome of
 * time stretching through the sample memory and the prev_time_scale flag before asking for the
 * next decision.
 */
#include "neteq/vntp_nq_decision.h"

#include <string.h>

#include "neteq/vntp_nq_packet_buffer.h"

void vntp_blf_init(vntp_blf_s *f)
{
    if (!f) return;
    f->level_factor = 253;
    f->filtered_level = 0;
}

/* Clamping at zero matters when more stretched samples are subtracted than the filter holds; the
   upper limit keeps the 1/256 units within int32_t. */
static int32_t sat_level(int64_t v) { return v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : (int32_t)v); }

void vntp_blf_update(vntp_blf_s *f, int32_t buffer_samples, int32_t time_stretched)
{
    if (!f) return;
    int64_t size = buffer_samples > 0 ? buffer_samples : 0;
    /* First-order smoothing with weights in 1/256: the new size needs no shift, as multiplying by
       (256 - factor) already gives 1/256 sample units. With factor 253, a level of 960 samples and
       a buffer of 1920, 5760 + 242880 = 248640, which reads back as 971 samples. The stretched
       samples come off unsmoothed because they left the buffer level at once. */
    int64_t v = size * (256 - f->level_factor) + (((int64_t)f->level_factor * f->filtered_level) >> 8) -
                (int64_t)time_stretched * 256;
    f->filtered_level = sat_level(v);
}

void vntp_blf_set_level(vntp_blf_s *f, int32_t samples)
{
    if (f) f->filtered_level = sat_level((int64_t)samples * 256);
}

void vntp_blf_set_target_ms(vntp_blf_s *f, int32_t target_ms)
{
    if (!f) return;
    /* A larger target gets a slower filter: the newest size weighs 5/256 at targets up to 20 ms
       but 2/256 above 140 ms. */
    f->level_factor = target_ms <= 20 ? 251 : target_ms <= 60 ? 252 : target_ms <= 140 ? 253 : 254;
}

int32_t vntp_blf_level(const vntp_blf_s *f)
{
    /* Adding 128 before the shift rounds to the nearest sample; the sum is 64-bit so a saturated
       level does not overflow. */
    return f ? (int32_t)(((int64_t)f->filtered_level + 128) >> 8) : 0;
}

int32_t vntp_dl_init(vntp_dl_s *dl, int32_t max_packets, int32_t base_minimum_delay_ms,
                     int32_t disallow_stretch)
{
    if (!dl) return -1;
    /* Must come first, since the initialisers below fill in nested state that a later memset would
       wipe. */
    memset(dl, 0, sizeof(*dl));
    vntp_delay_mgr_init(&dl->delay_manager);
    vntp_blf_init(&dl->buffer_level);
    vntp_arr_hist_init(&dl->arrivals, 2000);
    vntp_dc_init(&dl->constraints, max_packets, base_minimum_delay_ms);
    dl->sample_rate_khz = 48;
    dl->output_size_samples = 480;
    /* The countdown drops before it is tested, so 6 blocks ordinary stretching for five decisions
       and allows it on the sixth. */
    dl->timescale_countdown = 6;
    dl->disallow_time_stretching = disallow_stretch ? 1 : 0;
    return 0;
}

void vntp_dl_soft_reset(vntp_dl_s *dl)
{
    if (!dl) return;
    /* Zero differs from any valid length, so the next packet hands its duration to the constraints
       again. The constraints themselves, the sample rate and the pending flush and refill flags
       survive this reset. */
    dl->packet_length_samples = 0;
    dl->sample_memory = 0;
    dl->prev_time_scale = 0;
    dl->timescale_countdown = 6;
    vntp_delay_mgr_reset(&dl->delay_manager);
    vntp_blf_init(&dl->buffer_level);
    vntp_arr_hist_reset(&dl->arrivals);
}

void vntp_dl_set_sample_rate(vntp_dl_s *dl, int32_t fs_hz, int32_t output_size)
{
    if (!dl || fs_hz <= 0) return;
    dl->sample_rate_khz = fs_hz / 1000;
    dl->output_size_samples = output_size;
    vntp_arr_hist_set_sample_rate(&dl->arrivals, fs_hz);
}

int32_t vntp_dl_target_level_ms(const vntp_dl_s *dl)
{
    if (!dl) return 0;
    /* The manager's target is clamped on every read, so a changed constraint takes effect without
       waiting for another packet. */
    return vntp_dc_clamp(&dl->constraints, vntp_delay_mgr_target_ms(&dl->delay_manager));
}

int32_t vntp_dl_unlimited_target_level_ms(const vntp_dl_s *dl)
{
    return dl ? vntp_delay_mgr_target_ms(&dl->delay_manager) : 0;
}

int32_t vntp_dl_filtered_buffer_level(const vntp_dl_s *dl)
{
    return dl ? vntp_blf_level(&dl->buffer_level) : 0;
}

void vntp_dl_add_sample_memory(vntp_dl_s *dl, int32_t delta)
{
    if (dl) dl->sample_memory += delta;
}

void vntp_dl_set_sample_memory(vntp_dl_s *dl, int32_t value)
{
    if (dl) dl->sample_memory = value;
}

void vntp_dl_set_prev_time_scale(vntp_dl_s *dl, int32_t flag)
{
    if (dl) dl->prev_time_scale = flag;
}

void vntp_dl_hold_for_refill(vntp_dl_s *dl)
{
    if (dl) dl->refill_hold = 1;
}

int32_t vntp_dl_packet_arrived(vntp_dl_s *dl, int32_t fs_hz, uint32_t timestamp, int32_t length,
                               int32_t flushed, int64_t now_us)
{
    if (!dl) return -1;
    /* Recorded ahead of the early returns so that a flush is remembered even when the packet
       yields no delay. */
    dl->buffer_flush = dl->buffer_flush || flushed;
    if (fs_hz <= 0) return -1;
    if (length > 0 && length != dl->packet_length_samples) {
        dl->packet_length_samples = length;
        /* Samples to milliseconds, e.g. 960 samples at 48000 Hz give 20 ms; skipped while the
           length stays the same. */
        vntp_dc_set_packet_audio_length(&dl->constraints, (int32_t)((int64_t)length * 1000 / fs_hz));
    }
    if (!vntp_arr_hist_insert(&dl->arrivals, timestamp, length, now_us)) return -1;
    /* A relative delay needs an earlier arrival to compare with, so the first packet reports -1
       and leaves the delay manager untouched. */
    if (vntp_arr_hist_size(&dl->arrivals) < 2) return -1;
    int32_t delay = vntp_arr_hist_delay_ms(&dl->arrivals, timestamp, now_us);
    int32_t reordered = !vntp_arr_hist_is_newest(&dl->arrivals, timestamp);
    vntp_delay_mgr_update(&dl->delay_manager, delay, reordered, now_us);
    return delay;
}

/* Failed stretch attempts are left out, so they neither restart the countdown nor correct the
   level filter. */
static int stretched_ok(int32_t mode)
{
    return mode == VNTP_NQ_MODE_ACCELERATE_SUCCESS || mode == VNTP_NQ_MODE_ACCELERATE_LOW_ENERGY ||
           mode == VNTP_NQ_MODE_PREEMPTIVE_SUCCESS || mode == VNTP_NQ_MODE_PREEMPTIVE_LOW_ENERGY;
}

/* Handles a gap before the next packet. Concealment continues while it has not yet covered the gap
   and the buffer is at most 50 ms over target: with a target of 80 ms, a 960-sample gap and 480
   samples generated, 130 ms buffered still expands, 131 ms moves on. */
static int32_t future_packet(vntp_dl_s *dl, const vntp_nq_status_s *st)
{
    int32_t buffer_delay = dl->sample_rate_khz > 0 ? st->span_samples_wait / dl->sample_rate_khz : 0;
    int32_t target = vntp_dl_target_level_ms(dl);
    /* Unsigned subtraction gives the right gap across a timestamp wrap. */
    uint32_t leap = st->next_timestamp - st->target_timestamp;
    if ((uint32_t)st->generated_samples < leap && buffer_delay <= target + 50) return VNTP_NQ_OP_EXPAND;
    if (leap != (uint32_t)st->generated_samples) vntp_blf_set_level(&dl->buffer_level, st->span_samples_wait);
    /* A merge joins new audio to concealment, so it needs an expansion just before it; otherwise
       one is produced first. */
    return st->last_mode == VNTP_NQ_MODE_EXPAND ? VNTP_NQ_OP_MERGE : VNTP_NQ_OP_EXPAND;
}

int32_t vntp_dl_get_decision(vntp_dl_s *dl, const vntp_nq_status_s *st, int64_t now_us)
{
    if (!dl || !st) return VNTP_NQ_OP_RESET;
    if (dl->prev_time_scale && stretched_ok(st->last_mode)) {
        /* Blocks ordinary stretching for this decision and the next four. */
        dl->timescale_countdown = 5;
    } else {
        dl->prev_time_scale = 0;
        if (dl->timescale_countdown > 0) dl->timescale_countdown--;
    }
    /* The level filter is left alone after an expansion, so concealment blocks do not pull on the
       average. */
    if (st->last_mode != VNTP_NQ_MODE_EXPAND) {
        vntp_blf_set_target_ms(&dl->buffer_level, vntp_dl_target_level_ms(dl));
        int32_t stretched = dl->prev_time_scale ? dl->sample_memory : 0;
        if (dl->buffer_flush) {
            /* After a flush the old average describes discarded packets, so the filter jumps to
               the present span instead of converging slowly. */
            vntp_blf_set_level(&dl->buffer_level, st->span_samples);
            dl->buffer_flush = 0;
        } else {
            vntp_blf_update(&dl->buffer_level, st->span_samples, stretched);
        }
        dl->prev_time_scale = 0;
    }
    if (!st->has_packet) return VNTP_NQ_OP_EXPAND;
    int32_t target = vntp_dl_target_level_ms(dl);
    if (dl->refill_hold) {
        /* Played from a near-empty buffer the sound would run early until time stretching caught
         * up; held for at most twice the target, as the stream may never fill it. */
        const int32_t want = target * dl->sample_rate_khz;
        /* For a target of 80 ms at 48 kHz this waits for 3840 buffered samples, or gives up once
           7680 have been generated. */
        if (st->span_samples < want && st->generated_samples < 2 * want) return VNTP_NQ_OP_EXPAND;
        dl->refill_hold = 0;
    }
    /* After an expansion, playback waits for half the target, unless the mute factor is 8192 or
       more. */
    if (st->span_samples_wait < (target * dl->sample_rate_khz) / 2 && st->last_mode == VNTP_NQ_MODE_EXPAND &&
        st->expand_mute_factor < 8192)
        return VNTP_NQ_OP_EXPAND;
    if (st->next_timestamp != st->target_timestamp) {
        /* Five seconds of samples, 240000 at 48 kHz. */
        uint32_t horizon = (uint32_t)(5000 * dl->sample_rate_khz);
        if (vntp_npb_is_obsolete_timestamp(st->next_timestamp, st->target_timestamp, horizon))
            return VNTP_NQ_OP_RESET;
        return future_packet(dl, st);
    }
    if (dl->disallow_time_stretching || st->last_mode == VNTP_NQ_MODE_EXPAND) return VNTP_NQ_OP_NORMAL;
    /* Looks up the delay at the playout position by stepping the target timestamp back by the
       samples in the sync buffer. */
    int32_t delay = vntp_arr_hist_delay_ms(&dl->arrivals,
                                           st->target_timestamp - (uint32_t)st->sync_buffer_samples, now_us);
    int32_t peak = vntp_arr_hist_max_delay_ms(&dl->arrivals);
    /* With target 80 and peak 40, high is 140: a delay from 80 to 139 plays normally, below 80
       stretches, from 140 accelerates and from 560 accelerates fast. */
    int64_t high = (int64_t)target + peak + 20;
    /* Tested before the countdown, so a very late stream is sped up even right after another
       stretch. */
    if (delay >= 4 * high) return VNTP_NQ_OP_FAST_ACCELERATE;
    if (dl->timescale_countdown > 0) return VNTP_NQ_OP_NORMAL;
    if (delay >= high) return VNTP_NQ_OP_ACCELERATE;
    if (delay < target) return VNTP_NQ_OP_PREEMPTIVE_EXPAND;
    return VNTP_NQ_OP_NORMAL;
}
