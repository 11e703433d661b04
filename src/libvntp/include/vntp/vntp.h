/* libvntp: media transport library, exported interface (version 1.0). */
#ifndef VNTP_VNTP_H
#define VNTP_VNTP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VNTP_BUILDING_LIBRARY)
#define VNTP_API __attribute__((visibility("default")))
#else
#define VNTP_API
#endif

#define VNTP_ABI_VERSION 0x00010000u

typedef enum vntp_status_e {
    VNTP_OK = 0,
    VNTP_ERR_INVALID = -1,
    VNTP_ERR_STATE = -2,
    VNTP_ERR_NOMEM = -3,
    VNTP_ERR_SOCKET = -4,
    VNTP_ERR_BUFFER_TOO_SMALL = -5,
    VNTP_ERR_UNSUPPORTED = -6,
    VNTP_ERR_BUSY = -7,
    VNTP_ERR_TIMEOUT = -8,
    VNTP_ERR_AGAIN = -9,
    VNTP_ERR_VERSION = -10,
    VNTP_ERR_IO = -11,
    VNTP_ERR_CLOSED = -12
} vntp_status_e;

/* ---- library frame ---------------------------------------------------- */

typedef struct vntp_version_info_s {
    uint32_t struct_size;
    uint32_t major;
    uint8_t minor;
    uint8_t patch;
    uint8_t reserved0[2];
    uint32_t abi_version;
    uint32_t reserved1;
    uint8_t reserved2[4];
    const char *version;
} vntp_version_info_s;

typedef void (*vntp_log_cb)(void *user, int32_t level, const char *message);

typedef struct vntp_log_cfg_s {
    uint32_t struct_size;
    uint32_t reserved;
    vntp_log_cb cb;
    void *user;
    int32_t level; /* most verbose level delivered to cb: 0 error .. 3 debug */
} vntp_log_cfg_s;

VNTP_API const char *vntp_version(void);
VNTP_API int32_t vntp_get_version_info(vntp_version_info_s *out);
VNTP_API uint32_t vntp_get_capabilities(void);
VNTP_API int32_t vntp_check_abi(uint32_t caller_abi_version);
VNTP_API const char *vntp_status_string(int32_t status);
/* The enumerator's name ("VNTP_ERR_AGAIN"); "unknown status" for any other value. */
VNTP_API const char *vntp_status_name(int32_t status);
VNTP_API int32_t vntp_last_error_status(void);
VNTP_API const char *vntp_last_error_message(void);
/* Install the host log callback before creating sessions. NULL removes it. */
VNTP_API int32_t vntp_set_log_callback(const vntp_log_cfg_s *cfg);

/* Monotonic library clock in microseconds. */
VNTP_API int64_t vntp_clock_now_us(void);

/* ---- session configuration -------------------------------------------- */

typedef void (*vntp_target_bitrate_cb)(void *user, uint32_t target_bps, uint32_t spare_bps);

typedef struct vntp_config_s {
    uint32_t struct_size;
    uint32_t role; /* 1 receive, 0 send */
    char local_ip[64];
    uint16_t local_port;
    char remote_ip[64];
    uint16_t remote_port;
    uint32_t video_ssrc;
    uint32_t audio_ssrc;
    uint32_t video_pt;
    uint32_t audio_clock_hz;
    uint16_t mtu;
    uint16_t reserved0;
    uint32_t jitter_target_ms;
    uint32_t audio_target_ms;
    uint32_t h264_out_sps_rewrite;
    int32_t flexfec_pt;
    uint32_t flexfec_ssrc;
    int32_t red_pt;
    int32_t ulpfec_pt;
    int32_t nack_rtp_history_ms;
    int32_t ulpfec_send_off;
    int32_t pt_has_picture_id;
    vntp_target_bitrate_cb on_target_bitrate;
    void *on_target_bitrate_user;
    int32_t audio_red_pt;
    int32_t audio_red_redundancy;
    int32_t rtx_rate_limit;
    int32_t encoder_min_bps;
    int32_t pacer_padding;
    int32_t bwe_start_bps;
    int32_t bwe_max;
    int32_t frame_buffer_frames;
    uint32_t max_playout_delay_ms;
    int32_t av_sync_off;
    int32_t badj_enable;
    int32_t badj_min_pct;
    int32_t badj_max_pct;
    int32_t audio_nack;
    uint32_t audio_nack_history_ms;
    uint32_t audio_nack_floor_max_ms;
    uint32_t latency_mode;
    int32_t encoder_floor_bps;
    uint32_t rtx_ssrc;
    int32_t rtx_pt;
    int32_t alr_probing;
    int32_t aimd_beta_pct;
    int32_t aimd_gain_pct;
    uint32_t reserved1;
} vntp_config_s;

typedef struct vntp_url_s {
    char host[64];
    uint32_t port;
    uint32_t ssrc;
    uint32_t has_ssrc;
    uint32_t minkbps;
    uint32_t has_minkbps;
    uint32_t minpct;
    uint32_t has_minpct;
    uint32_t maxkbps;
    uint32_t has_maxkbps;
    uint32_t bwebeta;
    uint32_t has_bwebeta;
    uint32_t bwegain;
    uint32_t has_bwegain;
} vntp_url_s;

VNTP_API void vntp_config_default(vntp_config_s *cfg);
VNTP_API void vntp_config_default_sized(vntp_config_s *cfg, size_t len);
VNTP_API int32_t vntp_url_parse(const char *text, vntp_url_s *out);

/* ---- delivered frame ---------------------------------------------------- */

/* One assembled frame as the library hands it to the host (48 bytes). */
typedef struct vntp_frame_s {
    uint32_t kind; /* 0 video, 1 audio */
    uint32_t pt;
    const uint8_t *data;
    uint32_t size;
    uint32_t rtp_ts;
    int64_t capture_us; /* sender capture time from the header extension, 0 = absent */
    int64_t sync_us;    /* time on the sender-report timeline, 0 = not mapped */
    uint32_t reserved;
    uint32_t keyframe;
} vntp_frame_s;

/* ---- multi-camera pictures ---------------------------------------------- */

/* One lane's decoded picture of a matched set (40 bytes). */
typedef struct vntp_picture_s {
    int32_t lane;
    int32_t reserved0;
    int64_t beat;       /* beat at which the picture's frame was fed */
    int64_t capture_us; /* capture time on the group clock */
    void *picture;      /* the host decoder's picture, NULL when the lane has none */
    int32_t skip;
    int32_t reserved1;
} vntp_picture_s;

/* How a matched picture set was picked (56 bytes). */
typedef struct vntp_pictures_info_s {
    uint32_t struct_size;
    uint32_t reserved0;
    int64_t beat;
    int32_t lanes;
    int32_t exact;
    int32_t inexact;
    int32_t repeats;
    int32_t empty;
    int32_t reserved1;
    int64_t beat_spread_us;
    int64_t picture_spread_us;
} vntp_pictures_info_s;

/* ---- sliding-window rate estimator ------------------------------------ */

struct vntp_rate_bucket_s;

typedef struct vntp_rate_stats_s {
    struct vntp_rate_bucket_s *buckets;
    int32_t cap;
    int32_t max_buckets;
    int32_t head;
    int32_t used;
    int64_t sum;
    int64_t first_ms;
    int32_t overflow;
    int32_t samples;
    float scale;
    int64_t max_window_ms;
    int64_t window_ms;
    int32_t ready;
    int32_t degraded;
    int32_t grown_cap;
    int32_t grow_count;
} vntp_rate_stats_s;

VNTP_API int32_t vntp_rate_stats_init(vntp_rate_stats_s *rs, int64_t max_window_ms, float scale);
VNTP_API void vntp_rate_stats_destroy(vntp_rate_stats_s *rs);
VNTP_API void vntp_rate_stats_reset(vntp_rate_stats_s *rs);
VNTP_API void vntp_rate_stats_update(vntp_rate_stats_s *rs, int64_t count, int64_t now_ms);
VNTP_API int32_t vntp_rate_stats_rate(vntp_rate_stats_s *rs, int64_t now_ms, int64_t *out);
VNTP_API int64_t vntp_rate_stats_rate_or_zero(vntp_rate_stats_s *rs, int64_t now_ms);
VNTP_API int32_t vntp_rate_stats_set_window_size(vntp_rate_stats_s *rs, int64_t window_ms, int64_t now_ms);
VNTP_API int64_t vntp_rate_stats_us_to_ms(int64_t us);

/* ---- host audio decoder ------------------------------------------------ */

/* The host's audio decoder (80 bytes). Every call receives ctx first.
 * decode returns the interleaved samples written over all channels, negative
 * on failure; packet_duration returns samples per channel, <= 0 when unknown. */
typedef struct vntp_audio_decoder_s {
    void *ctx;
    int32_t (*decode)(void *ctx, const uint8_t *payload, int32_t length, int32_t sample_rate_hz, int16_t *pcm,
                      int32_t capacity, int32_t *speech_type);
    void (*reset)(void *ctx);
    int32_t (*sample_rate_hz)(void *ctx);
    int32_t (*channels)(void *ctx);
    int32_t (*packet_duration)(void *ctx, const uint8_t *payload, int32_t length);
    void *reserved;
    void *plc[2];
    void *fec;
} vntp_audio_decoder_s;

/* ---- sessions ------------------------------------------------------------ */

typedef struct vntp_session_s vntp_session_s;

/* Link watchdog settings of a receive session (24 bytes). */
typedef struct vntp_reconnect_cfg_s {
    uint32_t struct_size;
    int32_t enabled;
    uint32_t stall_ms;
    uint32_t backoff_ms;
    uint32_t backoff_max_ms;
    uint32_t max_attempts; /* 0 = unlimited */
} vntp_reconnect_cfg_s;

/* event: 1 stalled, 2 recovered, 3 reconnect attempt, 4 given up, 5 reconnect requested. */
typedef struct vntp_link_event_s {
    uint32_t struct_size;
    uint32_t state;
    uint32_t event;
    uint32_t attempt;
    int64_t time_us;
} vntp_link_event_s;

typedef void (*vntp_link_event_cb)(void *user, const vntp_link_event_s *event);

typedef struct vntp_stream_info_s {
    uint32_t struct_size;
    int32_t role;
    uint16_t local_port;
    uint16_t reserved;
    uint32_t video_ssrc;
    uint32_t audio_ssrc;
    uint32_t video_pt;
    uint32_t audio_clock_hz;
    uint32_t running;
} vntp_stream_info_s;

/* One 10 ms block pulled by vntp_recv_audio_pcm (20 bytes). */
typedef struct vntp_audio_block_s {
    uint32_t samples; /* per channel */
    uint32_t channels;
    uint32_t rate_hz;
    uint32_t rtp_ts;
    uint32_t concealed;
} vntp_audio_block_s;

typedef void (*vntp_frame_cb)(void *user, const vntp_frame_s *frame);

VNTP_API vntp_session_s *vntp_session_create(const vntp_config_s *cfg);
VNTP_API vntp_session_s *vntp_session_create_sized(const vntp_config_s *cfg, size_t cfg_size);
VNTP_API int32_t vntp_session_start(vntp_session_s *s);
VNTP_API void vntp_session_destroy(vntp_session_s *s);
VNTP_API int32_t vntp_session_fence(vntp_session_s *s);
VNTP_API int32_t vntp_session_local_port(vntp_session_s *s, uint16_t *out);
VNTP_API int32_t vntp_session_role(const vntp_session_s *s);
VNTP_API int32_t vntp_session_get_stream_info(vntp_session_s *s, vntp_stream_info_s *out);
VNTP_API int32_t vntp_session_set_reconnect_config(vntp_session_s *s, const vntp_reconnect_cfg_s *cfg);
VNTP_API int32_t vntp_session_set_link_event_cb(vntp_session_s *s, vntp_link_event_cb cb, void *user);
VNTP_API int32_t vntp_session_reconnect_now(vntp_session_s *s);

/* Host receive API: pulled or pushed frames, decoders, PCM. */
VNTP_API int32_t vntp_recv_frame(vntp_session_s *s, uint8_t *dst, uint32_t dst_len, vntp_frame_s *out);
VNTP_API int32_t vntp_recv_frame_alloc(vntp_session_s *s, vntp_frame_s *out);
VNTP_API int32_t vntp_recv_frame_alloc_sized(vntp_session_s *s, vntp_frame_s *out, size_t out_size);
VNTP_API void vntp_frame_free(vntp_frame_s *frame);
VNTP_API int32_t vntp_set_frame_cb(vntp_session_s *s, vntp_frame_cb cb, void *user);
VNTP_API int32_t vntp_set_audio_decoder(vntp_session_s *s, const vntp_audio_decoder_s *dec);
VNTP_API int32_t vntp_set_audio_decoder_sized(vntp_session_s *s, const vntp_audio_decoder_s *dec,
                                              size_t dec_size);
/* Where a video decoder hands its pictures: fn(session, picture). */
typedef struct vntp_pic_sink_s {
    vntp_session_s *session;
    void (*on_picture)(vntp_session_s *s, const vntp_picture_s *picture);
} vntp_pic_sink_s;

/* A host video decoder (48 bytes); every function gets ctx first. start, push, reset and stop
 * are required; release gives a decoded picture back to the decoder's pool. */
typedef struct vntp_video_decoder_s {
    void *ctx;
    int32_t (*start)(void *ctx, int32_t payload_type, int32_t a, int32_t b, const vntp_pic_sink_s *sink,
                     vntp_session_s *s);
    int32_t (*push)(void *ctx, const uint8_t *data, uint32_t size, uint32_t rtp_ts, int64_t a, int64_t b,
                    int32_t keyframe, int32_t decode_only);
    void (*reset)(void *ctx);
    void (*release)(void *ctx, void *picture);
    void (*stop)(void *ctx);
} vntp_video_decoder_s;

VNTP_API int32_t vntp_set_video_decoder(vntp_session_s *s, const vntp_video_decoder_s *dec);
/* Playout delays and latency mode, applied on the session's queue. */
VNTP_API int32_t vntp_set_audio_min_playout_delay_ms(vntp_session_s *s, int32_t ms);
VNTP_API int32_t vntp_set_audio_base_min_playout_delay_ms(vntp_session_s *s, int32_t ms);
VNTP_API int32_t vntp_set_video_base_min_playout_delay_ms(vntp_session_s *s, int32_t ms);
VNTP_API int32_t vntp_set_latency_mode(vntp_session_s *s, int32_t mode);
VNTP_API int32_t vntp_get_latency_mode(vntp_session_s *s);
VNTP_API int32_t vntp_recv_audio_pcm(vntp_session_s *s, int16_t *buf, uint32_t capacity,
                                     vntp_audio_block_s *out);
VNTP_API int32_t vntp_request_keyframe(vntp_session_s *s);
VNTP_API void vntp_test_set_drop_pct(vntp_session_s *s, int32_t pct);

/* Session statistics (840 bytes), assembled on the session's queue. */
typedef struct vntp_stats_s {
    uint64_t tx_packets;
    uint64_t tx_bytes;
    uint64_t tx_frames;
    uint64_t rx_packets;
    uint64_t rx_bytes;
    uint64_t frames_delivered;
    uint64_t rx_lost;
    uint64_t rx_late;
    uint64_t frames_dropped;
    uint64_t nack_requested;
    uint64_t nack_recovered;
    int32_t rx_ratio_total_permille;
    int32_t reserved0;
    double rtt_ms;
    double rtt_max_ms;
    double jitter_ms;
    int32_t tx_bps;
    int32_t rx_bps;
    double e2e_last_ms;
    double e2e_avg_ms;
    double av_offset_ms;
    uint64_t fec_recovered;
    int32_t fps_in;
    int32_t fps_out;
    uint64_t rs_packets;
    uint64_t rs_lost;
    uint64_t rs_late;
    uint64_t fb_dropped;
    uint64_t pb_counters[4];
    uint64_t ifd_max_ms;
    double ifd_sum_s;
    double ifd_sq_sum_s;
    int32_t freezes, pauses, freeze_ms, pause_ms, frames_rendered;
    int32_t loss_window[3];
    int32_t bwe_loss_permille;
    int32_t rx_ratio_permille;
    int32_t fraction_lost_permille;
    uint32_t reserved1;
    uint64_t stream_restarts;
    int32_t playout_delay_ms;
    int32_t audio_target_ms;
    uint64_t pcm_concealed;
    uint64_t neteq_lifetime[8];
    uint64_t interruptions;
    uint64_t ared_rx_recovered, ared_rx_pkts, ared_rx_bad;
    uint32_t target_bps;
    uint32_t enc_target_bps, spare_bps;
    uint32_t pacer_queue;
    uint32_t alr;
    uint32_t kfr_pending;
    uint64_t anack_requested, anack_sent, ared_recovered_frames;
    uint32_t rtt_valid;
    uint32_t pacer_queue_ms;
    uint64_t rtx[6];
    uint64_t rtx_aux;
    uint64_t flags;
    uint64_t tx_aux1;
    uint32_t tx_aux2;
    uint32_t sender_clock_ahead_ms;
    uint64_t send_fail_count, send_fail_bytes;
    uint32_t send_errno;
    uint32_t pacer_purge_events;
    uint64_t frames_expected;
    uint64_t video_frames;
    uint64_t frames_missing;
    int32_t missing_ms;
    uint32_t frame_interval_us;
    uint32_t tx_aux3, tx_aux4;
    uint64_t pacer_purged;
    uint64_t fec_before_nack, fec_after_nack, nack_wasted;
    uint64_t tw_lost;
    uint64_t rf_dropped[2];
    uint32_t rr_rtt_ms;
    uint32_t fec_allowance_ms;
    uint64_t rs_video_gaps, rs_audio_gaps;
    uint32_t latency_mode;
    uint32_t jitter_q8;
    uint32_t jitter_fig_ms;
    int32_t av_rel_ms;
    int32_t av_audio_cmd_ms, av_cur_audio_ms;
    int32_t av_video_target_ms;
    uint8_t av_state[16];
    int32_t av_status;
    uint32_t syncbuf_ms;
    uint32_t reserved2;
    uint64_t syncbuf_overrun;
    uint64_t decode_failed, decode_zero, resyncs;
    uint32_t fb_frames;
    uint32_t pktbuf_ms;
    uint32_t pktbuf_packets;
    uint32_t nack_backoff_ms;
    uint32_t clk_ready, clk_have_rtt;
    int64_t clk_offset_us;
    int32_t clk_ref_ms;
    uint32_t jitter_base_ms, jitter_rtt_add_ms, jitter_rtt_max_ms;
} vntp_stats_s;

/* One trace event (32 bytes). kind 1: a packet recovered by retransmission. */
typedef struct vntp_trace_event_s {
    int64_t time_us;
    uint64_t value;
    int32_t kind;
    int32_t a, b, c;
} vntp_trace_event_s;

VNTP_API int32_t vntp_get_stats_sized(vntp_session_s *s, vntp_stats_s *out, size_t len);

/* Receive role: asks the camera to keep its send rate at or below bps (REMB). 0 queued; -1 NULL;
 * -2 not a receive session or no receive queue; -3 allocation. */
VNTP_API int32_t vntp_send_remb(vntp_session_s *s, uint64_t bps);

/* What the receive side last played and delivered, for aligning sessions (232 bytes). Every
 * update increments seq. */
typedef struct vntp_sync_snapshot_s {
    uint64_t seq;
    int64_t clk_offset_us;
    uint32_t clk_ready;
    int32_t clk_ref_ms;
    int64_t video_capture_us;
    int64_t video_local_us;
    int32_t video_target_ms;
    int32_t audio_target_ms;
    int32_t rx_bps;
    uint32_t flags;
    uint64_t foreign_ssrc_pkts;
    uint64_t sender_changes;
    uint64_t neteq_pair[2];
    int64_t audio_capture_us;
    int64_t neteq_sum;
    uint64_t fec_recovered;
    uint64_t nack_recovered;
    int64_t cs_offset_us;
    uint32_t cs_ready;
    int32_t cs_samples;
    int32_t rx_ratio_permille;
    int32_t rtt_ms;
    uint64_t video_updates;
    int64_t fb_continuous;
    uint32_t kf_pending;
    uint32_t reserved0;
    int64_t cs2_offset_us;
    uint32_t cs2_ready;
    uint32_t reserved1;
    uint64_t cs_sent;
    int64_t cs_last_us;
    uint32_t audio_rtp_ts;
    uint32_t audio_rate_hz;
    uint32_t audio_valid;
    uint32_t audio_from_frames;
    int32_t r2n_rate_hz;
    int32_t r2n_state;
    int32_t audio_buffered_ms;
    /* Nonzero while the sound refills after a restart: its RTP time does not follow what plays. */
    uint32_t audio_refill;
} vntp_sync_snapshot_s;

/* 0 and min(len, 232) bytes copied (the rest of len zeroed); -1 NULL or len 0; -6 no snapshot. */
VNTP_API int32_t vntp_get_sync_snapshot(vntp_session_s *s, vntp_sync_snapshot_s *dst, size_t len);
VNTP_API int32_t vntp_trace_set_enabled(vntp_session_s *s, int32_t on);
VNTP_API int32_t vntp_trace_poll(vntp_session_s *s, vntp_trace_event_s *out, int32_t max, uint64_t *overflow);

#ifdef __cplusplus
}
#endif

#endif
