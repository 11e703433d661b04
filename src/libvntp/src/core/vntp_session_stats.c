/* Session statistics record, assembled on the session's queue, and the trace ring. */
#include "core/vntp_session.h"

#include "cc/vntp_pacer.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* Fills a statistics record from a session's counters and components, and keeps a bounded ring of
   trace events that callers drain by polling. The record is built in a local copy by a task run on
   the session's queue, or inline when there is no queue or the invoke fails, and is then cut or
   zero-padded to the caller's size. The trace ring is created on the session's queue the first
   time tracing is switched on. Pushing and polling then share its write index, fill count and
   overflow count under one lock. Until the ring exists, pushes do nothing and polls return zero
   events. */
#define VNTP_TRACE_SLOTS 4096u

/* These checks pin the record's layout. Callers receive a prefix chosen by byte length, so moving
   a field would change what a given length means; a resized or reordered field stops the build
   here. */
_Static_assert(sizeof(vntp_stats_s) == 840, "statistics are 840 bytes");
_Static_assert(offsetof(vntp_stats_s, rx_ratio_total_permille) == 88, "rx_ratio_total_permille");
_Static_assert(offsetof(vntp_stats_s, rtt_ms) == 96, "rtt_ms");
_Static_assert(offsetof(vntp_stats_s, fec_recovered) == 152, "fec_recovered");
_Static_assert(offsetof(vntp_stats_s, pb_counters) == 200, "pb_counters");
_Static_assert(offsetof(vntp_stats_s, freezes) == 256, "freezes");
_Static_assert(offsetof(vntp_stats_s, bwe_loss_permille) == 288, "bwe_loss_permille");
_Static_assert(offsetof(vntp_stats_s, stream_restarts) == 304, "stream_restarts");
_Static_assert(offsetof(vntp_stats_s, neteq_lifetime) == 328, "neteq_lifetime");
_Static_assert(offsetof(vntp_stats_s, target_bps) == 424, "target_bps");
_Static_assert(offsetof(vntp_stats_s, anack_requested) == 448, "anack_requested");
_Static_assert(offsetof(vntp_stats_s, rtx) == 480, "rtx");
_Static_assert(offsetof(vntp_stats_s, flags) == 536, "flags");
_Static_assert(offsetof(vntp_stats_s, send_fail_count) == 560, "send_fail_count");
_Static_assert(offsetof(vntp_stats_s, frames_expected) == 584, "frames_expected");
_Static_assert(offsetof(vntp_stats_s, pacer_purged) == 624, "pacer_purged");
_Static_assert(offsetof(vntp_stats_s, tw_lost) == 656, "tw_lost");
_Static_assert(offsetof(vntp_stats_s, rr_rtt_ms) == 680, "rr_rtt_ms");
_Static_assert(offsetof(vntp_stats_s, latency_mode) == 704, "latency_mode");
_Static_assert(offsetof(vntp_stats_s, av_state) == 732, "av_state");
_Static_assert(offsetof(vntp_stats_s, av_status) == 748, "av_status");
_Static_assert(offsetof(vntp_stats_s, syncbuf_overrun) == 760, "syncbuf_overrun");
_Static_assert(offsetof(vntp_stats_s, fb_frames) == 792, "fb_frames");
_Static_assert(offsetof(vntp_stats_s, clk_offset_us) == 816, "clk_offset_us");
_Static_assert(offsetof(vntp_stats_s, jitter_base_ms) == 828, "jitter_base_ms");
_Static_assert(sizeof(vntp_trace_event_s) == 32, "trace event is 32 bytes");
_Static_assert(sizeof(vntp_sync_snapshot_s) == 232, "sync snapshot is 232 bytes");
_Static_assert(offsetof(vntp_sync_snapshot_s, kf_pending) == 160, "kf_pending");
_Static_assert(offsetof(vntp_sync_snapshot_s, cs2_offset_us) == 168, "cs2_offset_us");
_Static_assert(offsetof(vntp_sync_snapshot_s, audio_rtp_ts) == 200, "audio_rtp_ts");
_Static_assert(offsetof(vntp_sync_snapshot_s, audio_buffered_ms) == 224, "audio_buffered_ms");

/* Carries both pointers through the single void argument of a queue task. The instance lives on
   the requester's stack, so it is valid only while that call is still waiting. */
typedef struct stats_task_s {
    vntp_session_s *s;
    vntp_stats_s *st;
} stats_task_s;

/* Fills the record by role: role 1 takes the receive branch, any other value the send branch.
   Zeroing first means fields of the other branch, or of a component that is absent, read as zero
   unless they are set to -1 below. */
static void assemble(void *u)
{
    stats_task_s *t = u;
    vntp_session_s *s = t->s;
    vntp_stats_s *st = t->st;
    const vntp_session_counters_s *c = &s->c;
    memset(st, 0, sizeof *st);
    /* Relaxed loads keep each counter untorn but impose no order between them, so packets and
       bytes may come from slightly different moments. */
    st->tx_packets = __atomic_load_n(&c->tx_packets, __ATOMIC_RELAXED);
    st->tx_bytes = __atomic_load_n(&c->tx_bytes, __ATOMIC_RELAXED);
    st->tx_frames = __atomic_load_n(&c->tx_frames, __ATOMIC_RELAXED);
    st->nack_requested = c->nack_requested;
    st->nack_recovered = c->nack_recovered;
    st->send_fail_count = __atomic_load_n(&c->send_failures, __ATOMIC_RELAXED);
    st->send_fail_bytes = __atomic_load_n(&c->send_fail_bytes, __ATOMIC_RELAXED);
    st->send_errno = (uint32_t)__atomic_load_n(&c->send_errno, __ATOMIC_RELAXED);
    st->latency_mode = s->cfg.latency_mode;
    /* -1 stands for no measurement, which keeps it distinct from a measured loss of 0. */
    st->fraction_lost_permille = -1;
    st->loss_window[0] = -1;
    if (s->cfg.role == 1) {
        st->bwe_loss_permille = -1;
        st->rx_ratio_permille = s->tw_ratio_permille;
        st->tw_lost = s->tw_lost;
        /* Lifetime loss over the inclusive sequence span. With first 100, highest 1099 and 25
           lost, the span is 1000 and the result 25 permille. The 64-bit product avoids overflow,
           and without tw_seen the field stays 0. */
        if (s->tw_seen)
            st->rx_ratio_total_permille =
                (int32_t)((int64_t)s->tw_lost * 1000 / (s->tw_highest - s->tw_first + 1));
        /* Converts a fraction in 255ths to permille, with 127 added to round to nearest: 64 gives
           64127 / 255 = 251, where plain truncation would give 250. A negative input leaves the -1
           in place. */
        if (s->rr_fraction_lost >= 0) st->fraction_lost_permille = (s->rr_fraction_lost * 1000 + 127) / 255;
        uint32_t lw_pm = 0;
        if (vntp_loss_window_get(&s->lw, vntp_plat_now_us() / 1000, &lw_pm, &st->loss_window[1],
                                 &st->loss_window[2]) == 1)
            st->loss_window[0] = (int32_t)lw_pm;
        vntp_pb_stats_s pb;
        /* Without an apb object these counts must read as zero, because they are added into the
           totals below. */
        memset(&pb, 0, sizeof pb);
        if (s->apb) vntp_pb_get_stats(s->apb, &pb);
        st->rx_packets = c->rx_video_packets + pb.packets;
        st->rx_bytes = c->rx_bytes;
        st->frames_delivered = c->delivered_frames;
        st->video_frames = c->delivered_video;
        st->pb_counters[0] = pb.packets;
        st->pb_counters[1] = pb.skipped;
        st->pb_counters[2] = pb.late;
        st->pb_counters[3] = pb.dropped;
        st->rx_lost = pb.skipped;
        st->rx_late = pb.late;
        if (s->fb) {
            st->fb_dropped = vntp_fb_dropped(s->fb);
            st->fb_frames = (uint32_t)vntp_fb_size(s->fb);
        }
        /* Must follow the fb block, which sets fb_dropped; with no fb it is still zero from the
           initial clear. */
        st->frames_dropped = pb.dropped + st->fb_dropped;
        st->fec_recovered = s->ffec ? s->ffec->recovered : c->fec_recovered;
        st->ared_rx_recovered = c->ared_rx_recovered;
        st->ared_rx_pkts = c->ared_rx_pkts;
        st->ared_rx_bad = c->ared_rx_bad;
        st->ared_recovered_frames = c->ared_filled;
        st->anack_requested = c->anack_requested;
        st->av_status = s->av_status;
        st->av_rel_ms = s->av_rel_ms;
        st->av_audio_cmd_ms = s->av_audio_cmd_ms;
        st->av_cur_audio_ms = s->av_cur_audio_ms;
        st->av_video_target_ms = s->av_video_target_ms;
        /* This sets the initial round trip time and its valid mark. When a nack object exists its
           estimate replaces rtt_ms below, while rtt_valid keeps depending on rtt_us alone. */
        if (s->rtt_us > 0) {
            st->rtt_ms = (double)s->rtt_us / 1000.0;
            st->rtt_valid = 1;
        }
        st->stream_restarts = c->restarts[0] + c->restarts[1];
        if (s->rf) vntp_ref_finder_dropped(s->rf, &st->rf_dropped[0], &st->rf_dropped[1]);
        if (s->nack) {
            st->rtt_ms = (double)vntp_nack_get_rtt(s->nack) / 1000.0;
            st->rtt_max_ms = (double)vntp_nack_get_rtt_max(s->nack) / 1000.0;
            st->fec_before_nack = vntp_nack_get_fec_before_nack(s->nack);
            st->fec_after_nack = vntp_nack_get_fec_after_nack(s->nack);
            st->nack_wasted = vntp_nack_get_wasted_sends(s->nack);
            st->fec_allowance_ms = (uint32_t)(s->fec_allowance_us / 1000);
        }
        if (s->vpipe) {
            st->playout_delay_ms = (int32_t)(vntp_timing_effective_delay_us(&s->timing) / 1000);
            st->jitter_base_ms = (uint32_t)(vntp_jitter_last_base_us(&s->jit) / 1000);
            st->jitter_rtt_add_ms = (uint32_t)(vntp_jitter_last_rtt_add_us(&s->jit) / 1000);
            st->jitter_rtt_max_ms = (uint32_t)(vntp_jitter_max_rtt_us(&s->jit) / 1000);
        }
        st->av_offset_ms = s->av_offset_ms;
        if (s->ajit) st->audio_target_ms = s->a_target_ms;
        /* The neteq object is read under its own lock because being on the session's queue does
           not by itself exclude other users of that lock. Its target level overrides the one taken
           from a_target_ms just above. */
        if (s->nq && s->nq_lock) {
            vntp_mutex_lock(s->nq_lock);
            st->audio_target_ms = vntp_neteq_target_level_ms(s->nq);
            st->syncbuf_ms = (uint32_t)vntp_neteq_sync_buffer_ms(s->nq);
            st->pktbuf_ms = (uint32_t)vntp_neteq_packet_buffer_ms(s->nq);
            st->pktbuf_packets = (uint32_t)vntp_neteq_packet_buffer_packets(s->nq);
            st->pcm_concealed = __atomic_load_n(&c->rx_concealed_blocks, __ATOMIC_RELAXED);
            vntp_mutex_unlock(s->nq_lock);
        }
    } else {
        st->rx_ratio_permille = -1;
        st->bwe_loss_permille = -1;
        if (s->cc_lock) {
            vntp_mutex_lock(s->cc_lock);
            int64_t tgt = s->cc_target_bps;
            /* Clamps the signed 64-bit target into the unsigned 32-bit field: -1 becomes 0 and
               5000000000 becomes 4294967295, instead of wrapping. */
            st->target_bps = tgt <= 0 ? 0 : tgt > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)tgt;
            /* The encoder target and the spare rate are reported separately only when ffs is set
               and an encoder target exists. Otherwise the encoder is shown with the whole target
               and nothing spare. Both are read under the same lock as the target, so the three
               agree. */
            int split = s->ffs && s->enc_target_bps > 0;
            st->enc_target_bps = split ? s->enc_target_bps : st->target_bps;
            st->spare_bps = split ? s->spare_bps : 0;
            vntp_mutex_unlock(s->cc_lock);
        }
        vntp_send_cc_stats(s, st);
        st->alr = (uint32_t)vntp_send_in_alr(s);
        st->flags = __atomic_load_n(&s->warn_flags, __ATOMIC_RELAXED);
        /* The pacer is read only on the session's queue. When the record is assembled inline on
           another thread, these four fields stay zero, so zero does not prove an empty queue. */
        if (s->pacer && vntp_tq_is_current(s->tq)) {
            st->pacer_queue = (uint32_t)vntp_pacer_queue_packets(s->pacer);
            st->pacer_queue_ms = (uint32_t)(vntp_pacer_avg_queue_time_us(s->pacer) / 1000);
            st->pacer_purge_events = (uint32_t)vntp_pacer_purged_events(s->pacer);
            st->pacer_purged = (uint64_t)vntp_pacer_purged_packets(s->pacer);
        }
        /* Slot 0 holds requests, 1 to 3 the rejections under the same index, 4 the limited resends
           and 5 the packets resent. */
        st->rtx[0] = c->tx_nack_requested;
        st->rtx[5] = c->tx_resent;
        st->rtx[1] = c->tx_resend_rejected[1];
        st->rtx[2] = c->tx_resend_rejected[2];
        st->rtx[3] = c->tx_resend_rejected[3];
        st->rtx[4] = c->tx_resend_limited;
    }
}

/* Returns -1 for a null pointer or zero length, otherwise 0. The length lets callers built with a
   shorter or longer record share this function: 600 gets the first 600 bytes, while 1000 gets all
   840 followed by 160 zero bytes. */
int32_t vntp_get_stats_sized(vntp_session_s *s, vntp_stats_s *out, size_t len)
{
    if (!s || !out || len == 0) return -1;
    vntp_stats_s st;
    stats_task_s t = {s, &st};
    /* Without a usable queue the record is still assembled on the calling thread, so the call
       succeeds, at the price of the pacer fields. */
    if (!s->tq || vntp_tq_invoke(s->tq, assemble, &t) != VNTP_OK) assemble(&t);
    size_t n = len < sizeof st ? len : sizeof st;
    memcpy(out, &st, n);
    if (len > sizeof st) memset((uint8_t *)out + sizeof st, 0, len - sizeof st);
    return 0;
}

/* ---- trace ring ------------------------------------------------------------------ */

void vntp_trace_push(vntp_session_s *s, int32_t kind, int64_t time_us, int32_t a, int32_t b, int32_t c,
                     uint64_t value)
{
    /* The acquire load pairs with the release store that publishes the ring, so a non-null ring
       guarantees that trace_lock is visible too. */
    vntp_trace_event_s *ring = __atomic_load_n(&s->trace, __ATOMIC_ACQUIRE);
    if (!ring) return;
    vntp_mutex_lock(s->trace_lock);
    if (s->trace_running) {
        /* A full ring keeps its oldest events and counts the new one as lost, so events not yet
           polled are never overwritten. */
        if (s->trace_count == VNTP_TRACE_SLOTS) {
            s->trace_overflow++;
        } else {
            vntp_trace_event_s *e = &ring[s->trace_w];
            e->time_us = time_us;
            e->value = value;
            e->kind = kind;
            e->a = a;
            e->b = b;
            e->c = c;
            s->trace_w = (s->trace_w + 1) % VNTP_TRACE_SLOTS;
            s->trace_count++;
        }
    }
    vntp_mutex_unlock(s->trace_lock);
}

/* The result starts at 0 and the task writes it only when allocation fails. */
typedef struct trace_task_s {
    vntp_session_s *s;
    int32_t on;
    int32_t result;
} trace_task_s;

/* Creates the ring on first enable and afterwards only flips the running flag. Disabling before
   that is a successful no-op. Running on the queue keeps two enable requests from both allocating. */
static void trace_enable_run(void *u)
{
    trace_task_s *t = u;
    vntp_session_s *s = t->s;
    if (!__atomic_load_n(&s->trace, __ATOMIC_ACQUIRE)) {
        if (!t->on) return;
        s->trace_lock = vntp_mutex_create();
        vntp_trace_event_s *ring = calloc(VNTP_TRACE_SLOTS, sizeof *ring);
        /* Either allocation may have failed, so both are undone and the lock pointer is cleared; a
           later enable can then start afresh. */
        if (!s->trace_lock || !ring) {
            free(ring);
            if (s->trace_lock) vntp_mutex_destroy(s->trace_lock);
            s->trace_lock = NULL;
            t->result = -3;
            return;
        }
        s->trace_running = 1;
        /* Published last, since other threads treat a non-null ring as proof that the lock and
           running flag are ready. */
        __atomic_store_n(&s->trace, ring, __ATOMIC_RELEASE);
        return;
    }
    vntp_mutex_lock(s->trace_lock);
    /* Pausing leaves the ring and its events in place, so they can still be polled. */
    s->trace_running = t->on != 0;
    vntp_mutex_unlock(s->trace_lock);
}

/* Returns 0 on success, -1 for a null session and -3 when the task could not be run or memory ran
   out. Unlike the statistics, it has no inline fallback, because creation relies on the queue for
   exclusion. */
int32_t vntp_trace_set_enabled(vntp_session_s *s, int32_t on)
{
    if (!s) return -1;
    trace_task_s t = {s, on, 0};
    if (!s->tq || vntp_tq_invoke(s->tq, trace_enable_run, &t) != VNTP_OK) return -3;
    return t.result;
}

/* Moves up to max of the oldest events into out and returns how many. A null out or a max of zero
   or less consumes nothing but still reports the overflow count, which is a running total that
   polling does not reset. */
int32_t vntp_trace_poll(vntp_session_s *s, vntp_trace_event_s *out, int32_t max, uint64_t *overflow)
{
    if (overflow) *overflow = 0;
    if (!s) return 0;
    vntp_trace_event_s *ring = __atomic_load_n(&s->trace, __ATOMIC_ACQUIRE);
    if (!ring) return 0;
    vntp_mutex_lock(s->trace_lock);
    uint32_t n = s->trace_count;
    if (max < 0) max = 0;
    if (n > (uint32_t)max) n = (uint32_t)max;
    if (!out) n = 0;
    /* The oldest event lies count slots behind the write index. With index 10 and 20 events
       stored, the start is (10 + 4096 - 20) % 4096 = 4086. Adding the ring size first keeps the
       subtraction from going below zero. */
    uint32_t start = (s->trace_w + VNTP_TRACE_SLOTS - s->trace_count) % VNTP_TRACE_SLOTS;
    for (uint32_t i = 0; i < n; i++) out[i] = ring[(start + i) % VNTP_TRACE_SLOTS];
    /* Lowering the count is enough to consume the events, because the next start is derived from
       it and the unmoved write index. */
    s->trace_count -= n;
    if (overflow) *overflow = s->trace_overflow;
    vntp_mutex_unlock(s->trace_lock);
    return (int32_t)n;
}

/* Takes no lock itself, so no push or poll may still be running: either could have loaded the ring
   pointer already and would go on to use the ring and lock released here. */
void vntp_trace_destroy(vntp_session_s *s)
{
    VNTP_SESSION_DROP(s->trace, free);
    VNTP_SESSION_DROP(s->trace_lock, vntp_mutex_destroy);
}
