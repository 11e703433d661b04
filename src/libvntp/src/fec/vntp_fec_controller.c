/* Protection controller: FEC rates for delta and key frames, frames per FEC group and the
 * encoder's share of the payload rate. Single-precision arithmetic as the rates are tuned. */
#include <math.h>
#include <string.h>

#include "fec/vntp_fec_config.h"

/* Turns measured loss, round-trip time and bitrate into FEC strengths for delta and key frames.
   Each update first feeds the loss history, then looks up protection by the worst loss of about
   the last ten seconds and the bits per frame, and finally returns the payload rate less the share
   that NACK and FEC used. Packet counts per frame arrive separately and only steer the key-frame
   boost. All state sits in the caller's record, which must be initialised first because -1 marks
   empty filters and history slots. */
#define ALPHA 0.9999f

/* Converting an out-of-range or NaN double to an integer is undefined in C, so the limits are
   tested first; NaN becomes 0. */
static int32_t sat_i32(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int32_t)v;
}

static uint32_t sat_range(double v, uint32_t hi)
{
    /* Written as a negated comparison so that NaN also ends up as 0. */
    if (!(v > 0)) return 0;
    if (v >= (double)hi) return hi;
    return (uint32_t)v;
}

/* Exponential filter with a per-millisecond weight; the first sample is taken as the value. */
static void exp_filter(float *f, int64_t *t_ms, int64_t now_ms, float x)
{
    /* Negative means no sample yet, which holds because the samples fed in are not negative. */
    if (*f < 0) {
        *f = x;
    } else {
        int64_t elapsed = now_ms - *t_ms;
        if (elapsed == 1) {
            *f = ALPHA * *f + (1.0f - ALPHA) * x;
        } else {
            /* The old value fades with elapsed time: after 1000 ms it still weighs about 0.905.
               With zero elapsed time the weight is 1, so a second sample in the same millisecond
               has no effect. */
            float a = powf(ALPHA, (float)elapsed);
            *f = a * *f + (1.0f - a) * x;
        }
    }
    *t_ms = now_ms;
}

void vntp_fec_ctrl_init(vntp_fec_ctrl_s *c, int32_t width, int32_t height)
{
    if (!c) return;
    memset(c, 0, sizeof *c);
    c->width = width;
    c->height = height;
    c->max_payload_size = 1460;
    c->frame_rate = 1.0f;
    for (int i = 0; i < 10; ++i) c->loss_hist[i].time_ms = -1;
    c->filtered_loss = -1.0f;
    c->packets_delta = -1.0f;
    c->packets_key = -1.0f;
    c->resolution_updates = 1;
}

void vntp_fec_ctrl_set_resolution(vntp_fec_ctrl_s *c, int32_t width, int32_t height)
{
    if (!c || !c->resolution_updates || width <= 0 || height <= 0) return;
    c->width = width;
    c->height = height;
}

void vntp_fec_ctrl_update_packet_count(vntp_fec_ctrl_s *c, int is_key, int64_t now_ms, uint32_t packets)
{
    if (!c) return;
    if (is_key) exp_filter(&c->packets_key, &c->packets_key_ms, now_ms, (float)packets);
    else exp_filter(&c->packets_delta, &c->packets_delta_ms, now_ms, (float)packets);
}

uint32_t vntp_fec_ctrl_convert_fec_rate(uint32_t r)
{
    if (r >= 255) return 255;
    /* Converts a share of the total into a ratio to media: 51 of 255 is a fifth of all packets, or
       a quarter of the media, giving 64. From 128 upward the result reaches the cap of 255. */
    double v = 0.5 + 255.0 * r / (255.0 - r);
    if (v > 255) v = 255;
    return v > 0 ? (uint32_t)v : 0;
}

static uint8_t update_loss_history(vntp_fec_ctrl_s *c, uint8_t loss, int64_t now_ms)
{
    vntp_fec_loss_entry_s *h = c->loss_hist;
    /* A new slot opens once the newest is a second old. It takes the maximum gathered since that
       slot was opened, or the current loss when that maximum is zero. */
    if (h[0].time_ms == -1 || now_ms - h[0].time_ms >= 1000) {
        uint8_t m = 0;
        if (h[0].time_ms != -1) {
            memmove(&h[1], &h[0], 9 * sizeof h[0]);
            m = c->window_max_loss;
        }
        h[0].loss = m ? m : loss;
        h[0].time_ms = now_ms;
        c->window_max_loss = 0;
    } else if (loss > c->window_max_loss) {
        c->window_max_loss = loss;
    }
    uint8_t max_loss = c->window_max_loss;
    for (int i = 0; i < 10; ++i) {
        /* Slots run from newest to oldest, so the first empty or expired one ends the scan. */
        if (h[i].time_ms == -1 || now_ms - h[i].time_ms > 10000) break;
        if (h[i].loss > max_loss) max_loss = (uint8_t)h[i].loss;
    }
    return max_loss;
}

static int clamp_i(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

uint32_t vntp_fec_ctrl_update(vntp_fec_ctrl_s *c, uint32_t payload_bps, float frame_rate, uint8_t loss,
                              int64_t rtt_ms, int64_t now_ms, uint32_t sent_video_bps, uint32_t sent_nack_bps,
                              uint32_t sent_fec_bps, vntp_fec_params_s *delta_out, vntp_fec_params_s *key_out)
{
    if (!c || !delta_out || !key_out) return payload_bps;
    c->bitrate_kbps = (float)payload_bps / 1000.0f;
    c->rtt_ms = rtt_ms;
    /* The floor of one frame per second keeps the division below from blowing up. */
    c->frame_rate = frame_rate < 1.0f ? 1.0f : frame_rate;

    uint8_t max_loss = update_loss_history(c, loss, now_ms);
    exp_filter(&c->filtered_loss, &c->loss_filter_ms, now_ms, (float)loss);
    c->diag_max_loss = max_loss;

    uint32_t delta_factor = 0, key_factor = 0;
    int32_t max_frames = 1;
    if (max_loss != 0) {
        /* Kilobits per frame, in whole units: 1500 kbps at 30 fps gives 50. */
        int32_t bpf = sat_i32(c->bitrate_kbps / c->frame_rate);
        float avg_packets = (float)sat_range(1000.0f * (float)bpf / (8.0f * 1460.0f) + 1.5f, 255);
        /* Scales bits per frame to a 704x576 picture, where the factor is 1. Larger pictures get a
           smaller factor and so a lower table row. */
        float res = 1.0f / powf((float)c->width * (float)c->height / 405504.0f, 0.3f);
        uint32_t eff = sat_range(res * (float)bpf, 65535);
        /* One row per 5 units: 100 lands in row 19, and anything below 10 in row 0. */
        int rate_idx = clamp_i(((int)eff - 5) / 5, 0, VNTP_FEC_RATE_ROWS - 1);
        int col = max_loss < 128 ? max_loss : 128;
        delta_factor = kVntpFecRateTbl[rate_idx * VNTP_FEC_RATE_COLS + col];
        /* With two or more packets per frame, which takes at least 6 kilobits, delta frames get no
           less than 51. */
        if (delta_factor < 51 && avg_packets > 1) delta_factor = 51;
        if (delta_factor > 128) delta_factor = 128;

        /* A filter without samples holds -1 and rounds to 0, so the ratio falls back to 1 and the
           boost to its minimum of 2. */
        uint32_t pd = sat_range(c->packets_delta + 0.5f, 255), pk = sat_range(c->packets_key + 0.5f, 255);
        float ratio = pd == 0 ? 1.0f : (float)pk / (float)pd;
        float boost = ratio > 2.0f ? ratio : 2.0f;
        int key_idx = clamp_i(1 + ((int)((float)eff * boost) - 5) / 5, 0, VNTP_FEC_RATE_ROWS - 1);
        int key_tbl = key_idx * VNTP_FEC_RATE_COLS + col;
        if (key_tbl > VNTP_FEC_RATE_ROWS * VNTP_FEC_RATE_COLS - 1)
            key_tbl = VNTP_FEC_RATE_ROWS * VNTP_FEC_RATE_COLS - 1;
        uint32_t twice = 2 * delta_factor > 128 ? 128 : 2 * delta_factor;
        /* Key frames get the largest of the loss column, twice the delta factor and their own
           table entry, up to 128. */
        key_factor = (uint32_t)col;
        if (twice > key_factor) key_factor = twice;
        if (kVntpFecRateTbl[key_tbl] > key_factor) key_factor = kVntpFecRateTbl[key_tbl];
        if (key_factor > 128) key_factor = 128;

        /* Must follow the key factor, which is built from the delta factor before it is cleared
           here. */
        if (rtt_ms < 20) delta_factor = 0;
        /* Frames sent in two round trips, rounded: 30 fps and 50 ms give 3. */
        max_frames = clamp_i(sat_i32(2.0 * c->frame_rate * (double)rtt_ms / 1000.0 + 0.5), 1, 6);

        int64_t pixels = (int64_t)c->width * c->height;
        int32_t bytes_per_frame = 125 * bpf;
        int32_t floor_bytes = pixels <= 352 * 288 ? 400 : pixels <= 640 * 480 ? 700 : 1000;
        /* Small frames on a path under 200 ms go without FEC. At 640x480 the floor is 700 bytes,
           so 5 kilobits (625 bytes) is too low and 6 (750 bytes) is enough. */
        c->diag_too_low = rtt_ms < 200 && bytes_per_frame < floor_bytes;
        if (c->diag_too_low) delta_factor = key_factor = 0;

        c->diag_loss_column = (uint8_t)col;
        c->diag_bits_per_frame = bpf;
        c->diag_packets_per_frame = avg_packets;
        c->diag_rate_index = rate_idx;
        c->diag_key_rate_index = key_idx;
        c->diag_key_boost = boost;
    } else {
        max_frames = clamp_i(sat_i32(2.0 * c->frame_rate * (double)rtt_ms / 1000.0 + 0.5), 1, 6);
    }
    c->diag_delta_factor = delta_factor;
    c->diag_key_factor = key_factor;
    c->diag_frames_per_fec = max_frames;

    delta_out->fec_rate = vntp_fec_ctrl_convert_fec_rate(delta_factor);
    delta_out->max_fec_frames = max_frames;
    delta_out->mask_type = 0;
    key_out->fec_rate = vntp_fec_ctrl_convert_fec_rate(key_factor);
    key_out->max_fec_frames = max_frames;
    key_out->mask_type = 0;

    double sum = (double)sent_video_bps + sent_nack_bps + sent_fec_bps;
    /* With 800 kbps video, 50 NACK and 150 FEC the overhead is 0.2, so the encoder gets 80 percent
       of the payload rate. The zero test avoids dividing by nothing sent, and the cap leaves the
       encoder at least half. */
    float overhead = sum == 0 ? 0.0f : (float)(((double)sent_nack_bps + sent_fec_bps) / sum);
    if (overhead > 0.5f) overhead = 0.5f;
    return (uint32_t)((float)payload_bps * (1.0f - overhead));
}
