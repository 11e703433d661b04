/* Maps a stream's RTP timestamps to the sender's NTP clock and steps the extra delays that bring
   audio and video into sync. Sender reports enter through the plain update or the guarded one,
   which holds back reports that leave the line; accepted reports refit the line that the estimates
   read. Reports and estimates share one unwrapper per stream, so an estimate changes state too.
   The delay controller has its own state, in milliseconds, and takes nothing from the estimator
   directly. */
#define VNTP_LOG_SRC "src/recv/vntp_rtp_to_ntp"
#include "recv/vntp_rtp_to_ntp.h"

#include <math.h>
#include <string.h>

#include "core/vntp_log.h"

#define R2N_MAX_NTP_STEP 0xE1000000000ull /* 3600 s */
/* At a 90 kHz clock this is about 373 s between two reports. */
#define R2N_MAX_RTP_STEP 0x2000000ll
#define R2N_RESTART_AFTER 3
/* A report this far (NTP units, 100 ms) off the line through the others is damaged. */
#define R2N_MAX_RESIDUAL (0.1 * 4294967296.0)

void vntp_r2n_init(vntp_r2n_s *e)
{
    if (e) memset(e, 0, sizeof(*e));
}

/* Extends the timestamp to 64 bits by taking the shorter way round from the last one seen. With
   last_rtp 0xFFFFFFF0, a new 0x10 gives d = 0x20 and adds 32; the reverse order gives d =
   0xFFFFFFE0 and subtracts 32. At exactly half the range the numerically smaller value counts as
   older. */
static int64_t unwrap(vntp_r2n_s *e, uint32_t rtp)
{
    if (!e->unwrap_started) {
        e->unwrapped = rtp;
        e->unwrap_started = 1;
    } else {
        uint32_t d = rtp - e->last_rtp;
        int back = d == 0x80000000u ? rtp < e->last_rtp : (int32_t)d < 0;
        if (back) e->unwrapped -= (int64_t)(0x100000000ull - d);
        else e->unwrapped += d;
    }
    e->last_rtp = rtp;
    return e->unwrapped;
}

/* Leaves slope, offset and valid alone, so a caller that abandons a line must clear valid itself. */
static void only(vntp_r2n_s *e, uint64_t ntp, int64_t u)
{
    e->meas[0].ntp = ntp;
    e->meas[0].rtp = u;
    e->count = 1;
    e->invalid_run = 0;
}

/* Sums are taken around the means to keep the products small. A single report gives sxx = 0, so no
   line is made and valid stays as it was. */
static void fit(vntp_r2n_s *e)
{
    double mx = 0, my = 0;
    for (int32_t i = 0; i < e->count; i++) {
        mx += (double)e->meas[i].rtp;
        my += (double)e->meas[i].ntp;
    }
    mx /= e->count;
    my /= e->count;
    double sxx = 0, sxy = 0;
    for (int32_t i = 0; i < e->count; i++) {
        double dx = (double)e->meas[i].rtp - mx, dy = (double)e->meas[i].ntp - my;
        sxx += dx * dx;
        sxy += dx * dy;
    }
    if (fabs(sxx) >= 1e-8) {
        e->slope = sxy / sxx;
        e->offset = my - e->slope * mx;
        e->valid = 1;
    }
}

int vntp_r2n_update(vntp_r2n_s *e, uint64_t ntp, uint32_t rtp)
{
    if (!e) return 0;
    /* Runs before every check, so even a rejected report becomes the reference for unwrapping the
       next timestamp. */
    int64_t u = unwrap(e, rtp);
    if (e->count == 0) {
        if (ntp == 0) return 0;
        only(e, ntp, u);
        return 2;
    }
    for (int32_t i = 0; i < e->count; i++)
        if (e->meas[i].ntp == ntp || e->meas[i].rtp == u) return 1;
    if (ntp == 0) return 0;
    int ntp_ok = ntp > e->meas[0].ntp && ntp - e->meas[0].ntp <= R2N_MAX_NTP_STEP;
    int64_t du = u - e->meas[0].rtp;
    if (du <= 0) VNTP_LOGW("rtp2ntp: 新 SR 的 RTP 时戳反而更旧，丢弃");
    int on_line = 1;
    /* The line can only judge a report once two points have made it. */
    if (e->valid && e->count >= 2) {
        double r = (double)ntp - ((double)u * e->slope + e->offset);
        on_line = r >= -R2N_MAX_RESIDUAL && r <= R2N_MAX_RESIDUAL;
    }
    if (ntp_ok && du >= 1 && du <= R2N_MAX_RTP_STEP && on_line) {
        e->invalid_run = 0;
        if (e->count == VNTP_R2N_MEASUREMENTS) e->count--;
        memmove(&e->meas[1], &e->meas[0], (size_t)e->count * sizeof(e->meas[0]));
        e->meas[0].ntp = ntp;
        e->meas[0].rtp = u;
        e->count++;
        fit(e);
        return 2;
    }
    /* The first two invalid reports in a row are dropped and the third starts over from itself.
       Duplicates and zero NTP times return earlier, so they neither extend nor end the run. */
    if (e->invalid_run++ < R2N_RESTART_AFTER - 1) return 0;
    VNTP_LOGW("rtp2ntp: 连续 %d 个无效 SR ⇒ 清空重来", R2N_RESTART_AFTER);
    e->valid = 0;
    only(e, ntp, u);
    return 2;
}

/* A report within this of its stream's line (NTP units, 20 ms) is on it. */
#define R2N_ON_LINE (0.02 * 4294967296.0)
/* One stream's reports off its line that move it alone: this many, over this long (NTP units). */
#define R2N_SOLO_RUN 6
#define R2N_SOLO_SPAN (30ull << 32)

void vntp_r2n_guard_init(vntp_r2n_guard_s *g)
{
    if (g) memset(g, 0, sizeof(*g));
}

/* The unwrapped value of rtp, without moving the unwrapper. */
static int64_t peek_unwrap(const vntp_r2n_s *e, uint32_t rtp)
{
    if (!e->unwrap_started) return rtp;
    /* Must stay the same arithmetic as unwrap, or the distance from the line would be judged for a
       different value than the one update stores. */
    uint32_t d = rtp - e->last_rtp;
    int back = d == 0x80000000u ? rtp < e->last_rtp : (int32_t)d < 0;
    return back ? e->unwrapped - (int64_t)(0x100000000ull - d) : e->unwrapped + d;
}

/* Moves the stored reports and the offset by the same rounded amount. Moving the offset alone
   would let the next fit pull the line back to the old points. */
static void shift_line(vntp_r2n_s *e, double d)
{
    int64_t k = (int64_t)llround(d);
    for (int32_t i = 0; i < e->count; i++) e->meas[i].ntp = (uint64_t)((int64_t)e->meas[i].ntp + k);
    e->offset += (double)k;
}

int vntp_r2n_guarded_update(vntp_r2n_s e[2], vntp_r2n_guard_s *g, int slot, uint64_t ntp, uint32_t rtp,
                            uint32_t rate_hz)
{
    if (!e || !g || slot < 0 || slot > 1 || rate_hz == 0) return 0;
    vntp_r2n_s *me = &e[slot];
    const int other = 1 - slot;
    if (ntp == 0) return vntp_r2n_update(me, ntp, rtp);
    int64_t u = peek_unwrap(me, rtp);
    if (!me->valid || me->count < 2) {
        /* Learning: two reports make a line only when their clocks ran at the stream's rate. */
        if (me->count == 1 && ntp > me->meas[0].ntp) {
            double dn = (double)(ntp - me->meas[0].ntp) / 4294967296.0;
            double du = (double)(u - me->meas[0].rtp) / (double)rate_hz;
            /* Allows 1 % of the NTP interval plus 5 ms: for reports 5 s apart the RTP interval may
               differ by 55 ms. Beyond that the older report is given up and the newer one becomes
               the single starting point. */
            if (fabs(du - dn) > 0.01 * dn + 0.005) {
                only(me, ntp, unwrap(me, rtp));
                return 2;
            }
        }
        return vntp_r2n_update(me, ntp, rtp);
    }
    /* Positive when the report's NTP time is later than the line predicts. */
    double r = (double)ntp - ((double)u * me->slope + me->offset);
    if (fabs(r) <= R2N_ON_LINE) {
        g->run[slot] = 0;
        return vntp_r2n_update(me, ntp, rtp);
    }
    /* After a followed step of +500 ms, a report at r = -500 ms lies on the line as it was before. */
    if (g->stepped && fabs(r + g->step) <= R2N_ON_LINE) {
        /* The lines before the step hold: it was not the camera's clock. */
        for (int i = 0; i < 2; i++)
            if (e[i].valid) shift_line(&e[i], -g->step);
        g->stepped = 0;
        g->run[0] = g->run[1] = 0;
        VNTP_LOGW("rtp2ntp: SR 回到跳变前的直线 ⇒ 撤销跳变 %.0f ms", g->step * 1000.0 / 4294967296.0);
        return vntp_r2n_update(me, ntp, rtp);
    }
    /* run_off stays at the first report's distance, so slow drift within a run is measured against
       its start. */
    if (g->run[slot] > 0 && fabs(r - g->run_off[slot]) <= R2N_ON_LINE) {
        g->run[slot]++;
    } else {
        g->run[slot] = 1;
        g->run_off[slot] = r;
        g->run_first[slot] = ntp;
    }
    /* With first distances of 500 ms for video and 498 ms for audio, both lines move by 499 ms.
       The new step replaces the previous one, so only the latest can be undone. */
    if (g->run[slot] >= 2 && g->run[other] >= 2 && e[other].valid &&
        fabs(g->run_off[slot] - g->run_off[other]) <= R2N_ON_LINE) {
        /* Both streams moved together: the sender's clock stepped. */
        double step = (g->run_off[slot] + g->run_off[other]) / 2;
        shift_line(me, step);
        shift_line(&e[other], step);
        g->stepped = 1;
        g->step = step;
        g->run[0] = g->run[1] = 0;
        VNTP_LOGW("rtp2ntp: 两路 SR 一致跳变 %.0f ms ⇒ 跟随", step * 1000.0 / 4294967296.0);
        return vntp_r2n_update(me, ntp, rtp);
    }
    if (g->run[slot] >= R2N_SOLO_RUN && ntp > g->run_first[slot] &&
        ntp - g->run_first[slot] >= R2N_SOLO_SPAN) {
        /* One stream's reports disagree with its line for long: its line moves, a bounded step
         * per report. */
        double step = g->run_off[slot];
        if (step > R2N_ON_LINE) step = R2N_ON_LINE;
        if (step < -R2N_ON_LINE) step = -R2N_ON_LINE;
        shift_line(me, step);
        /* The line has moved towards the reports, so their expected distance shrinks by the same
           amount and the next report still continues the run. From 70 ms off, three reports bring
           it to 50, 30 and 10 ms, and the third is stored again. */
        g->run_off[slot] -= step;
        if (fabs(g->run_off[slot]) <= R2N_ON_LINE) {
            g->run[slot] = 0;
            return vntp_r2n_update(me, ntp, rtp);
        }
        return 0;
    }
    return 0;
}

int vntp_r2n_estimate(vntp_r2n_s *e, uint32_t rtp, uint64_t *ntp_out)
{
    if (!e || !ntp_out || !e->valid) return 0;
    int64_t u = unwrap(e, rtp);
    /* The 0.5 rounds to nearest. The clamps below are needed because converting a double outside
       the uint64_t range is undefined in C. */
    double v = (double)u * e->slope + e->offset + 0.5;
    if (v <= 0) *ntp_out = 0;
    else if (v >= 18446744073709551616.0) *ntp_out = UINT64_MAX;
    else *ntp_out = (uint64_t)v;
    return 1;
}

int vntp_r2n_estimate_from_one(vntp_r2n_s *e, uint32_t rtp, uint32_t rate_hz, uint64_t *ntp_out)
{
    if (!e || !ntp_out) return 0;
    if (e->valid) return vntp_r2n_estimate(e, rtp, ntp_out);
    if (e->count != 1 || rate_hz == 0) return 0;
    int64_t u = unwrap(e, rtp);
    /* Extrapolates from the one report: 9000 ticks later at 90000 Hz adds 0.1 s. */
    double v = (double)e->meas[0].ntp + (double)(u - e->meas[0].rtp) * 4294967296.0 / (double)rate_hz + 0.5;
    if (v <= 0) *ntp_out = 0;
    else if (v >= 18446744073709551616.0) *ntp_out = UINT64_MAX;
    else *ntp_out = (uint64_t)v;
    return 1;
}

double vntp_r2n_freq_khz(const vntp_r2n_s *e)
{
    if (!e || !e->valid || e->slope == 0) return 0.0;
    /* The slope is NTP units per RTP tick, so 2^32 / slope is ticks per second; the constant is
       already divided by 1000. */
    return 4294967.296 / e->slope;
}

void vntp_ssync_init(vntp_ssync_s *s)
{
    if (s) memset(s, 0, sizeof(*s));
}

void vntp_ssync_restart(vntp_ssync_s *s)
{
    if (s) s->filtered_diff = 0;
}

int vntp_ssync_relative_delay_ms(int64_t audio_capture_ms, int64_t audio_receive_ms, int64_t video_capture_ms,
                                 int64_t video_receive_ms, int32_t *out)
{
    /* Positive when video took longer than audio from capture to arrival. Capture times 1000
       (audio) and 1010 (video) with arrivals 1050 and 1100 give 50 - 10 = 40 ms. More than 10 s
       either way is refused and out is left untouched. */
    int64_t rel = (video_receive_ms - audio_receive_ms) - (video_capture_ms - audio_capture_ms);
    if (rel < -10000 || rel > 10000) return 0;
    if (out) *out = (int32_t)rel;
    return 1;
}

int vntp_ssync_compute_delays(vntp_ssync_s *s, int32_t relative_ms, int32_t current_audio_ms,
                              int32_t *audio_out, int32_t *video_inout)
{
    if (!s || !audio_out || !video_inout) return 0;
    /* t is four times the filtered difference, in which the old value weighs three quarters.
       Starting from 0, a relative delay of 200 with 40 ms audio and 0 ms video delay gives t =
       160, a filtered 40 and a step of 20. */
    int32_t t = relative_ms - current_audio_ms + *video_inout + 3 * s->filtered_diff;
    s->filtered_diff = t / 4;
    if (s->filtered_diff > -30 && s->filtered_diff < 30) return 0;
    int32_t step = t / 8;
    if (step > 80) step = 80;
    if (step < -80) step = -80;
    /* Later measurements will include the new delays, so the filter must not carry the old
       difference on. */
    s->filtered_diff = 0;
    int32_t base = s->base_target;
    int reduce_video;
    /* Extra delay on the stream that lags is taken away before any is added to the other. Despite
       its name the flag also selects video when t is negative and audio has nothing to give back;
       step is then negative and video_extra grows. */
    if (t >= 8) reduce_video = s->video_extra > base;
    else reduce_video = !(s->audio_extra > base);
    if (reduce_video) {
        int32_t v = s->video_extra - step;
        s->video_extra = v > base ? v : base;
        s->audio_extra = base;
    } else {
        s->audio_extra += step;
        s->video_extra = base;
    }
    /* A stream without extra above the base keeps the delay last handed out, unless its extra is
       larger. */
    int32_t nv = s->video_extra > base ? s->video_extra
                                       : (s->video_extra > s->video_last ? s->video_extra : s->video_last);
    int32_t na = s->audio_extra > base ? s->audio_extra
                                       : (s->audio_extra > s->audio_last ? s->audio_extra : s->audio_last);
    if (nv > base + 10000) nv = base + 10000;
    if (na > base + 10000) na = base + 10000;
    s->video_last = nv;
    s->audio_last = na;
    *video_inout = nv;
    *audio_out = na;
    return 1;
}

void vntp_ssync_set_target_buffering_delay(vntp_ssync_s *s, int32_t ms)
{
    if (!s) return;
    /* Shifting all four values keeps each stream's distance from the base: with the target going
       from 0 to 100, an extra of 40 becomes 140. */
    int32_t d = ms - s->base_target;
    s->audio_extra += d;
    s->audio_last += d;
    s->video_extra += d;
    s->video_last += d;
    s->base_target = ms;
}

void vntp_ssync_reduce_audio_delay(vntp_ssync_s *s)
{
    /* Scales the whole value, base included, and leaves audio_last alone; the change reaches a
       caller through a later compute_delays. */
    if (s) s->audio_extra = (int32_t)((float)s->audio_extra * 0.9f);
}

void vntp_ssync_reduce_video_delay(vntp_ssync_s *s)
{
    if (s) s->video_extra = (int32_t)((float)s->video_extra * 0.9f);
}
