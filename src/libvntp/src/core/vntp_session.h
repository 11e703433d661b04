/* Session record shared by the lifecycle, receive and send files. Receive-side state is touched
 * only on the "vntp-recv" queue, send-side state only on "vntp-send", except where a lock says so. */
#ifndef VNTP_CORE_SESSION_H
#define VNTP_CORE_SESSION_H

#include <stdint.h>

/* The depacketizer's payload-type enum comes before the configuration's macros of the same names. */
#include "recv/vntp_depacketizer.h"

#include "cc/vntp_seq_unwrap.h"
#include "cc/vntp_twcc_builder.h"
#include "core/vntp_config.h"
#include "core/vntp_task_queue.h"
#include "core/vntp_tx_clock.h"
#include "fec/vntp_fec_generator.h"
#include "fec/vntp_fec_receiver.h"
#include "neteq/vntp_neteq.h"
#include "platform/platform_posix.h"
#include "recv/vntp_audio_nack.h"
#include "recv/vntp_av_sync.h"
#include "recv/vntp_clock_offset.h"
#include "recv/vntp_frame_assembler.h"
#include "recv/vntp_frame_buffer.h"
#include "recv/vntp_jitter.h"
#include "recv/vntp_nack_tracker.h"
#include "recv/vntp_packet_buffer.h"
#include "recv/vntp_playout.h"
#include "recv/vntp_recv_stats.h"
#include "recv/vntp_ref_finder.h"
#include "recv/vntp_rtp_to_ntp.h"
#include "recv/vntp_rtt_filter.h"
#include "recv/vntp_timing.h"
#include "send/vntp_audio_red.h"
#include "send/vntp_send_history.h"
#include "util/vntp_windows.h"
#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_FQ_SLOTS 256
#define VNTP_RX_MAX_PENDING 4096 /* datagrams waiting for the receive queue */
#define VNTP_DGRAM_MAX 2048

typedef struct vntp_fq_slot_s {
    vntp_frame_s frame;
    uint8_t *data;
} vntp_fq_slot_s;

/* Link watchdog state; the configuration under wd_lock, the rest on the receive I/O thread. */
typedef struct vntp_wd_state_s {
    uint32_t state; /* 0 linked, 1 stalled, 2 reconnecting, 3 given up */
    int64_t state_since_us;
    int64_t last_media_us;
    uint32_t attempts;
    int64_t next_attempt_us;
    int64_t next_tick_us;
} vntp_wd_state_s;

/* Why the dispatch dropped an RTP packet of a session SSRC. */
enum {
    VNTP_RX_DROP_PT = 0,      /* payload type not one its SSRC's stream carries */
    VNTP_RX_DROP_PARSE,       /* not a well-formed RTP packet */
    VNTP_RX_DROP_DEPACKETIZE, /* a video payload the depacketizer refused */
    VNTP_RX_DROP_NO_SLOT,     /* no frame slot for an assembled frame */
    VNTP_RX_DROP_FRAME,       /* a found frame the frame buffer refused */
    VNTP_RX_DROP_OFF_TIMELINE, /* audio more than a second off its stream's time line, not yet confirmed */
    VNTP_RX_DROP_REASONS
};

/* Counters read by tests and the statistics. Queue-side ones are plain; those written by other
 * threads (I/O thread, host sending or pulling thread) are written atomically. All are 64-bit. */
typedef struct vntp_session_counters_s {
    uint64_t rx_packets; /* RTP datagrams accepted by the dispatch */
    uint64_t rx_bytes;
    uint64_t rx_rtcp;
    uint64_t rx_video_packets;
    uint64_t rx_audio_packets;
    uint64_t rx_foreign_ssrc; /* RTP of no session SSRC (dropped) */
    uint64_t rx_foreign_peer; /* datagrams from a source other than the locked peer (dropped) */
    uint64_t rx_queue_drops;  /* datagrams dropped because too many were pending */
    uint64_t rx_test_drops;
    uint64_t rx_restarts;
    uint64_t sender_changes;
    uint64_t nack_requested;
    uint64_t nack_recovered;
    uint64_t delivered_frames;
    uint64_t delivered_video;
    uint64_t delivered_audio;
    uint64_t fq_drops;
    uint64_t pli_sent;
    uint64_t fir_sent;
    uint64_t rr_sent;
    uint64_t twcc_sent;
    uint64_t twcc_fb_received;
    uint64_t send_failures;
    uint64_t tx_packets;
    uint64_t tx_bytes;
    uint64_t tx_frames;
    uint64_t tx_resent;
    uint64_t tx_resend_rejected[5]; /* by history reject code */
    uint64_t tx_sr;
    uint64_t fb_foreign_peer; /* feedback from a source other than the remote (dropped) */
    uint64_t fb_kfr_delivered;
    uint64_t fb_kfr_suppressed;
    uint64_t rx_concealed_blocks;
    uint64_t send_fail_bytes;
    uint64_t send_errno;
    uint64_t fec_recovered;     /* packets the FlexFEC receiver rebuilt */
    uint64_t fec_rx_packets;    /* FlexFEC packets received */
    uint64_t ared_rx_pkts;      /* audio RED packets received */
    uint64_t ared_rx_recovered; /* redundant blocks inserted */
    uint64_t ared_rx_bad;       /* malformed RED packets */
    uint64_t ared_filled;       /* audio losses filled from the redundancy */
    uint64_t tx_nack_requested; /* sequence numbers named by NACKs for our streams */
    uint64_t tx_fec_packets;
    uint64_t tx_red;
    uint64_t tx_red_fallback;
    uint64_t rr_received;
    uint64_t rx_rtx;             /* packets on the RTX SSRC (congestion control only) */
    uint64_t restarts[2];        /* sender restarts acted on: video, audio */
    uint64_t anack_requested;    /* audio sequence numbers requested */
    uint64_t anack_late;         /* requested audio packets that arrived */
    uint64_t tx_anack_requested; /* audio sequence numbers NACKed to us */
    uint64_t tx_audio_resent;
    uint64_t rx_sr[2]; /* sender reports of our streams: video, audio */
    uint64_t remb_sent;
    uint64_t tx_remb_changes; /* REMB caps taken */
    uint64_t tx_remb_foreign; /* REMB naming none of our streams */
    uint64_t tx_prepacer_drops; /* packets that never reached the pacer */
    uint64_t tx_resend_limited; /* resends refused by the retransmission rate limiter */
    uint64_t tx_padding_sent, tx_padding_bytes, tx_padding_preempted, tx_rtx_padding;
    uint64_t playout_restarts;  /* playout schedules restarted by a frame the queue refused */
    uint64_t tx_probe_clusters; /* probe clusters the feedback handed to the pacer */
    uint64_t render_discontinuities; /* render times beyond the playout bound: timing restarted */
    uint64_t units_released_by_key;  /* waiting units let go for a newer key frame due sooner */
    uint64_t restarts_deferred;      /* restarts detected within the once-a-second limit, applied later */
    uint64_t rx_drops[VNTP_RX_DROP_REASONS]; /* by reason */
    uint64_t rx_video_resets;                /* video receive state reset: packets came, no frame for 2 s */
    uint64_t av_implausible; /* A/V sync runs skipped for an audio delay beyond the audio's maximum */
    uint64_t cs_steps_held;  /* clock corrections held back: a step too few samples agreed on */
    uint64_t rx_truncated;   /* datagrams longer than the receive buffer, dropped unread */
} vntp_session_counters_s;

/* Frame-level audio delay while no NetEq runs: arrivals, the delay they call for, its bounds. */
typedef struct vntp_ajit_s {
    vntp_arr_hist_s hist;
    vntp_delay_mgr_s dm;
    vntp_dc_s dc;
} vntp_ajit_s;

typedef void (*vntp_keyframe_cb)(void *user, int32_t a, int32_t b, int64_t time_us);

struct vntp_session_s {
    vntp_config_s cfg;
    vntp_config_derived_s der;
    vntp_env_s env;
    int sock;
    vntp_thread_t *io;
    int32_t running; /* atomic */
    int32_t started; /* atomic: start ran once */
    vntp_tq_s *tq;
    vntp_flag_s *flag;
    int32_t rx_pending; /* atomic */
    struct vntp_rx_task_s *rx_spare; /* atomic: datagram records kept for reuse, taken by the I/O thread */
    int32_t rx_spare_count;          /* atomic */
    struct vpayload_s *frame_spare;  /* worker: assembled-frame records kept for reuse */
    uint32_t frame_spare_count;

    /* receive: host side */
    vntp_mutex_t *fq_lock;
    vntp_fq_slot_s *fq;
    uint32_t fq_read, fq_count;
    vntp_frame_cb frame_cb;
    void *frame_cb_user;
    vntp_audio_decoder_s adec;
    int adec_registered;
    /* host video decoder: fed on the group's thread, pictures from the decoder's */
    vntp_video_decoder_s vdec;
    int vdec_registered;
    int32_t vdec_started;  /* atomic */
    int32_t vdec_wait_key; /* atomic */
    vntp_pic_sink_s vdec_sink;
    vntp_mutex_t *vdec_lock; /* the group binding */
    const vntp_pic_sink_s *vdec_lane_sink;
    int32_t vdec_lane;
    vntp_mutex_t *nq_lock;
    vntp_neteq_s *nq;
    uint32_t nq_last_ts;
    int nq_has_audio; /* under nq_lock: a packet went in */
    int nq_played_normal; /* under nq_lock: a pull took NetEq's normal path */
    vntp_ajit_s *ajit;    /* receive queue; gone once NetEq runs */
    int32_t a_target_ms;  /* its clamped target */
    vntp_playout_s *po;   /* audio released by its target (jitter_target_ms set) */
    int64_t po_due_us;    /* 0: no playout task pending */
    double av_offset_ms;  /* the A/V sync's offset */
    /* audio health checks on the receive queue */
    int64_t ah_next_us;
    int32_t ah_silent_checks;
    int ah_warned_never_normal, ah_warned_overrun;

    /* receive: pipeline */
    vntp_pb_s *apb;
    vntp_wpb_s *wpb;
    vntp_ref_finder_s *rf;
    vntp_fb_s *fb;
    vntp_timing_s timing;
    vntp_jitter_s jit;
    vntp_ifdv_s ifdv;
    int32_t video_base_min_ms; /* host's base video delay */
    int vpipe;
    vntp_nack_s *nack;
    int64_t last_fec_us;       /* last FlexFEC recovery, 0 none */
    uint64_t fec_allowance_us; /* the NACK tracker's FEC allowance, for the statistics */
    vntp_twcc_s *twcc;
    char peer_ip[64];
    uint16_t peer_port;
    int peer_known;
    int peer_locked_port; /* the configured remote fixes the port too */
    int64_t peer_rtp_us;  /* last RTP from the peer */
    /* Another port of the peer's address whose packets run on copies of the restart detectors:
     * it becomes the peer only when its packets restart a stream after the peer fell silent. */
    uint16_t peer_cand_port;
    int peer_cand_valid;
    vntp_srd_s peer_cand_srd[2];
    /* The last two RTCP datagrams (a camera's video and audio reports) from the peer's address,
     * or from any address while none is configured, before its first RTP packet: taken once that
     * packet shows they came from the peer's address and port (a camera reports before its media). */
    struct vntp_early_rtcp_s {
        uint8_t data[1500];
        size_t len;
        char ip[64];
        uint16_t port;
        int64_t us;
    } early_rtcp[2];
    int early_rtcp_count;
    int foreign_logged;
    uint32_t drop_pct;
    uint32_t drop_x;
    int has_vseq;
    uint16_t last_vseq;
    int has_last_delivered;
    uint16_t last_delivered_seq;
    int64_t last_video_us;
    /* When the datagram being handled reached the socket (0 outside its handling): what arrival
     * times are measured by, so a late reading of the socket is no delay of the network. */
    int64_t rx_arrival_us;
    int64_t stall_clock_us;
    int64_t last_assembled_us; /* last frame into the frame buffer, or the last video reset */
    int waiting_kf;
    int kf_seen;
    int64_t last_kfr_us;
    uint8_t fir_seq;
    int64_t render_due_us; /* 0: no render task pending */
    int rr_started;
    vntp_recv_stats_s vrs, ars; /* per-stream receive statistics for the reports */
    vntp_srd_s srd[2];          /* restart detectors: video, audio */
    int64_t last_restart_us[2];
    int32_t restart_pending[2]; /* a restart waits for the once-a-second limit */
    int32_t restart_ahead[2];   /* the pending restart is a jump ahead: the sync's lines stay */
    vntp_anack_s *anack;
    int32_t af_rtt_ms[5]; /* audio buffer floor: the last five round trips */
    int32_t af_count, af_next;
    uint32_t af_floor_ms; /* 0 until the first */
    int64_t rtt_us; /* measured round trip, 0 until known */
    vntp_rtt_filter_s rttf;
    /* A/V synchronisation */
    vntp_av_sync_s *avs;
    vntp_r2n_s r2n[2]; /* video, audio */
    vntp_r2n_guard_s r2n_guard;
    vntp_ssync_s ssync;
    vntp_avsync_guard_s guard;
    vntp_avsync_refill_s av_refill; /* the sync waits while the audio buffer refills */
    int sr_seen[2];
    int64_t sr_arrival_ms[2], sr_arrival_used_ms[2];
    uint32_t av_last_ts[2];
    int64_t av_last_ms[2];
    int av_valid[2];
    /* the stream's previous packet: a sample must agree with it */
    uint32_t av_prev_ts[2];
    int64_t av_prev_ms[2];
    int av_prev_valid[2];
    int32_t av_status, av_rel_ms, av_cur_audio_ms, av_video_target_ms, av_audio_cmd_ms;
    uint64_t av_applied, av_skipped;
    int32_t av_video_floor_ms;
    /* sync snapshot, shared with host threads */
    vntp_mutex_t *snap_lock;
    vntp_sync_snapshot_s snap;
    vntp_r2n_s r2n_audio_pub; /* under snap_lock: the audio estimator as the pulling thread sees it */
    int32_t r2n_audio_restarted; /* under snap_lock: its lines started over at a restart */
    /* clock correction sent to the camera: from the audio capture times */
    vntp_mcal_off_s mcal;
    vntp_capgate_s cs_gate; /* the audio capture times that may feed it */
    /* the same measure from the sender reports' wall clock, published beside it */
    vntp_mcal_off_s mcal_sr;
    int64_t cs_quiet_end_us; /* 0: no quiet period */
    int64_t cs_last_sent_us;
    uint64_t cs_sent;
    int64_t cs_last_us;
    int32_t cs_estimates;
    /* receiver reports: video, audio, FlexFEC, each on its own randomised schedule */
    vntp_recv_stats_s frs;
    int64_t rr_next_us[3];
    uint64_t rr_rng[3];
    int32_t rr_fraction_lost; /* last video block's byte, -1 before one */
    /* transport-wide sequence accounting and the loss ratio of the last second */
    vntp_seq_unwrap_s tw_unwrap;
    int tw_seen;
    int64_t tw_first, tw_highest;
    uint64_t tw_lost;
    int tw_mark_set;
    uint64_t tw_mark_lost;
    int64_t tw_mark_expected, tw_next_mark_us;
    int32_t tw_ratio_permille; /* -1: nothing more expected in the last second */
    vntp_loss_window_s lw;
    uint32_t lsr[2], lsr_arrival[2];
    int lsr_valid[2];
    int periodic_started;
    vntp_flexfec_recv_s *ffec; /* FlexFEC chosen at create */
    int ared_rx;               /* audio RED receive enabled */

    /* watchdog */
    vntp_mutex_t *wd_lock;
    vntp_reconnect_cfg_s rc;
    vntp_link_event_cb link_cb;
    void *link_user;
    vntp_wd_state_s wd;
    int32_t reconnect_request; /* atomic */

    /* send */
    uint16_t seq_v, seq_a, twseq;
    int64_t last_sr_us[2];
    vntp_send_history_s *hist_v;
    vntp_send_history_s *hist_a; /* with audio NACK */
    struct vntp_cc_s *cc; /* congestion control, under cc_lock (egress and feedback threads) */
    vntp_mutex_t *cc_lock;
    int64_t cc_target_bps;              /* congestion target, under cc_lock */
    uint32_t enc_target_bps, spare_bps; /* the encoder's share with FlexFEC and the rest, under cc_lock */
    int64_t enc_reported_bps;           /* last pair handed to on_target_bitrate, under cc_lock */
    uint32_t spare_reported_bps;
    struct vntp_pacer_s *pacer;  /* send queue only */
    vntp_rate_limiter_s *rtx_rl; /* with rtx_rate_limit; send queue only */
    int pacing;                  /* packets go through the pacer */
    int64_t pace_timer_us;       /* send queue: due time of the pending pacer run, 0 none */
    int64_t pad_bps;             /* send queue: the pacer's padding rate */
    uint16_t eg_seq_v, eg_twseq; /* the numbers on the wire, given at egress */
    uint16_t eg_seq_rtx;         /* padding on the RTX stream */
    int32_t last_v_pt;           /* last video packet sent: payload type (-1 none), marker, timestamp */
    int32_t last_v_marker;
    uint32_t last_v_ts;
    vntp_flexfec_sender_s *ffs; /* the egress step's */
    vntp_fec_rtp_out_s *ffs_out;
    int ffs_small_mtu_logged;
    uint32_t res_w, res_h; /* sending thread: last key frame's resolution */
    int remb_foreign_logged;
    vntp_ared_enc_s *ared; /* sending thread only */
    int ared_logged;
    vntp_keyframe_cb kf_cb;
    void *kf_user;
    /* self-checks of the frames handed in (sending thread), warning bits shared with the stats */
    int64_t sc_longest_ms;
    uint64_t sc_overshoots;
    int64_t sc_overshoot_warn_us;
    uint32_t sc_ts_first;
    int64_t sc_ts_start_us;
    int32_t sc_ts_frames; /* -1: the next frame starts a window */
    int32_t sc_ts_ppm;
    int sc_ts_warned, sc_kf_warned;
    int64_t kfr_pending_us; /* atomic: a key-frame request not yet served, 0 none */
    uint64_t warn_flags;    /* atomic: 1 overshoot, 4 timestamp rate, 16 key frame not delivered */
    int64_t last_kf_cb_us;
    vntp_mutex_t *clk_lock;
    vntp_tx_clock_s clk; /* under clk_lock */

    /* trace ring: created on demand, its own lock (polled by host threads) */
    vntp_mutex_t *trace_lock;
    vntp_trace_event_s *trace; /* atomic pointer, set once */
    uint32_t trace_w, trace_count;
    uint64_t trace_overflow;
    int trace_running;

    vntp_session_counters_s c;
};

/* Internal entry points. */
int32_t vntp_reconnect_step(vntp_wd_state_s *wd, int64_t now_us, const vntp_reconnect_cfg_s *cfg);
void vntp_link_tick(vntp_session_s *s, int64_t now_us);
void vntp_on_rx_packet(void *task);
void vntp_rx_packet_cancel(void *task);
struct vntp_rx_task_s *vntp_rx_task_get(vntp_session_s *s);
void vntp_rx_task_put(vntp_session_s *s, struct vntp_rx_task_s *t);
void vntp_rx_start_periodic(vntp_session_s *s);
void vntp_recv_send_kfr(vntp_session_s *s, int64_t now_us);
void vntp_on_feedback(void *task);
void vntp_fec_on_recovered(void *user, const uint8_t *pkt, size_t len, uint32_t a, uint32_t b);
int vntp_recv_build(vntp_session_s *s);
void vntp_recv_teardown(vntp_session_s *s);
int32_t vntp_send_encoded_frame(vntp_session_s *s, int32_t kind, const uint8_t *data, uint32_t size,
                                uint32_t rtp_ts, int64_t capture_us, int64_t ignored, int32_t keyframe);
int32_t vntp_set_keyframe_cb(vntp_session_s *s, vntp_keyframe_cb cb, void *user);
/* Destroys what a session field holds, when it holds anything, and clears the field. */
#define VNTP_SESSION_DROP(field, destroy) \
    do {                                  \
        if (field) destroy(field);        \
        (field) = NULL;                   \
    } while (0)
/* Runs run(t) on the session's queue (free(t) when cancelled), here when there is none: 0, or -3
 * when the queue refuses it. */
int32_t vntp_session_post_or_run(vntp_session_s *s, vntp_task_fn run, void *t);
/* A session and one value, for a task that frees it when done. */
typedef struct vntp_session_value_task_s {
    vntp_session_s *s;
    uint64_t value;
} vntp_session_value_task_s;
/* Posts run with a fresh value task as vntp_session_post_or_run does; -3 also for no memory. */
int32_t vntp_session_post_value(vntp_session_s *s, vntp_task_fn run, uint64_t value);
/* A host callback on its way to the session: store() casts cb back and runs on the session's queue. */
typedef void (*vntp_any_cb)(void);
typedef struct vntp_session_cb_s vntp_session_cb_s;
typedef void (*vntp_session_cb_store_fn)(const vntp_session_cb_s *c);
struct vntp_session_cb_s {
    vntp_session_cb_store_fn store;
    vntp_session_s *s;
    vntp_any_cb cb;
    void *user;
};
/* 0; -1 NULL session; -3 no memory or the queue refused it. */
int32_t vntp_session_set_cb(vntp_session_s *s, vntp_session_cb_store_fn store, vntp_any_cb cb, void *user);
/* A decoder is registered on a receive-role session before start: 0, or -2 with the error set for fn. */
int32_t vntp_session_decoder_open(vntp_session_s *s, const char *fn);
uint32_t vntp_suggest_max_frame_bytes(vntp_session_s *s);
void vntp_recv_apply_video_floor(vntp_session_s *s);
/* Without NetEq: the frame-level audio (base) minimum delay; non-zero when accepted. */
int32_t vntp_recv_audio_delay_set(vntp_session_s *s, int32_t ms, int32_t base);
int32_t vntp_session_video_ready(vntp_session_s *s);
int32_t vntp_session_video_feed(vntp_session_s *s, const vntp_frame_s *frame, int64_t a, int64_t b,
                                int32_t decode_only);
void vntp_session_video_break(vntp_session_s *s);
void vntp_session_video_bind(vntp_session_s *s, const vntp_pic_sink_s *sink, int32_t lane);
void vntp_session_video_unbind(vntp_session_s *s);
void vntp_session_video_on_pic(vntp_session_s *s, const vntp_picture_s *pic);
void vntp_session_video_release_picture(vntp_session_s *s, void *handle);
void vntp_session_video_stop(vntp_session_s *s);
/* 0; -1 NULL; -2 no NetEq: the delay manager's fall slew in ms per s (negative means 0). */
int32_t vntp_session_audio_set_target_fall_slew(vntp_session_s *s, int32_t slew);
void vntp_apply_latency_mode(vntp_session_s *s);
int32_t vntp_session_test_push_pull_frame(vntp_session_s *s, const vntp_frame_s *frame);
void vntp_session_get_counters(vntp_session_s *s, vntp_session_counters_s *out);
void vntp_trace_push(vntp_session_s *s, int32_t kind, int64_t time_us, int32_t a, int32_t b, int32_t c,
                     uint64_t value);
void vntp_trace_destroy(vntp_session_s *s);
int vntp_send_cc_build(vntp_session_s *s);
void vntp_send_protection_build(vntp_session_s *s);
void vntp_send_pacer_build(vntp_session_s *s);
int vntp_send_in_alr(vntp_session_s *s);
void vntp_send_cc_stats(vntp_session_s *s, vntp_stats_s *st);
void vntp_send_protection_destroy(vntp_session_s *s);
void vntp_send_cc_destroy(vntp_session_s *s);
int vntp_sendto_counted(vntp_session_s *s, const char *ip, uint16_t port, const void *data, size_t len);
/* Send role: the capture clock as corrected by the receiver; the steady wall clock before that. */
int64_t vntp_tx_clock_now_us(vntp_session_s *s);
int vntp_clock_is_synced(vntp_session_s *s);

/* One received datagram on its way to the queue. */
typedef struct vntp_rx_task_s {
    vntp_session_s *s;
    struct vntp_rx_task_s *next_spare;
    int32_t len;
    uint16_t port;
    char ip[64];
    int64_t recv_us;
    uint8_t data[VNTP_DGRAM_MAX + 2];
} vntp_rx_task_s;

/* What a compound RTCP walk hands each packet's callback: the session and the arrival time. */
typedef struct vntp_rtcp_visit_s {
    vntp_session_s *s;
    int64_t now;
} vntp_rtcp_visit_s;

#ifdef __cplusplus
}
#endif

#endif
