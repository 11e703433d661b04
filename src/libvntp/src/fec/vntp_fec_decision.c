/* FEC decision at session create: FlexFEC-03, ULPFEC in RED, or nothing. */
#define VNTP_LOG_SRC "src/core/vntp_fec_config"
#include <string.h>

#include "core/vntp_log.h"
#include "fec/vntp_fec.h"
#include "fec/vntp_fec_config.h"

/* Chooses the FEC scheme for a session from its payload types, SSRCs and NACK settings, and logs
   why a configured scheme is dropped. The decision tries FlexFEC first and looks at ULPFEC only
   when no FlexFEC payload type is set. It then asks the RED/ULPFEC check whether the RED payload
   type may stay in use. Nothing is stored between calls. */
static void log_send_off(void) { VNTP_LOGI("Experiment to disable sending ULPFEC is enabled."); }

static void log_picture_id(void)
{
    VNTP_LOGW("Transmitting payload type without picture ID using NACK+ULPFEC is a waste of bandwidth since "
              "ULPFEC packets also have to be retransmitted. Disabling ULPFEC.");
}

int vntp_fec_should_disable_red_ulpfec(int flexfec_chosen, const vntp_config_s *cfg)
{
    /* Without a configuration the answer is to disable. */
    if (!cfg) return 1;
    int result = 0;
    if (cfg->ulpfec_send_off) {
        log_send_off();
        result = 1;
    }
    if (flexfec_chosen) {
        result = 1;
        if (cfg->ulpfec_pt >= 0) VNTP_LOGI("Both FlexFEC and ULPFEC are configured. Disabling ULPFEC.");
    }
    if (cfg->ulpfec_pt >= 0 && cfg->nack_rtp_history_ms > 0 && cfg->pt_has_picture_id == 0) {
        log_picture_id();
        result = 1;
    }
    /* ULPFEC travels inside RED, so one without the other is unusable. With both unset the two
       sides match and this test does not fire. */
    if ((cfg->red_pt >= 0) != (cfg->ulpfec_pt >= 0)) {
        VNTP_LOGW("Only RED or only ULPFEC enabled, but not both. Disabling both.");
        return 1;
    }
    return result;
}

/* Receiving depends on the RED payload type alone; the send switch, NACK and picture ID play no
   part. */
int vntp_fec_should_create_ulpfec_receiver(const vntp_config_s *cfg) { return cfg && cfg->red_pt != -1; }

int32_t vntp_fec_decide(const vntp_config_s *cfg, vntp_fec_decision_s *out)
{
    vntp_fec_decision_s d = {VNTP_FEC_DECISION_NONE, -1, 0};
    if (!cfg) {
        if (out) *out = d;
        return d.kind;
    }
    /* A set FlexFEC payload type that fails a check below ends with no FEC at all, not with
       ULPFEC. */
    if (cfg->flexfec_pt >= 0) {
        /* RTP payload types have seven bits, so 127 is the highest. */
        if (cfg->flexfec_pt >= 128) {
            VNTP_LOGW("FlexFEC payload type %d out of range. Disabling FlexFEC.", cfg->flexfec_pt);
        } else if (cfg->flexfec_ssrc == 0) {
            VNTP_LOGW("FlexFEC is enabled, but no FlexFEC SSRC given. Therefore disabling FlexFEC.");
        } else if (cfg->video_ssrc == 0) {
            /* The FlexFEC SSRC is known to be nonzero by now, so an unset audio SSRC of 0 cannot
               count as a collision. */
            VNTP_LOGW("FlexFEC is enabled, but no protected media SSRC given. Therefore disabling FlexFEC.");
        } else if (cfg->flexfec_ssrc == cfg->video_ssrc || cfg->flexfec_ssrc == cfg->audio_ssrc) {
            VNTP_LOGW("FlexFEC SSRC 0x%08lx collides with media SSRC. Therefore disabling FlexFEC.",
                      (unsigned long)cfg->flexfec_ssrc);
        } else {
            d.kind = VNTP_FEC_DECISION_FLEXFEC03;
            d.overhead = 40;
        }
    } else if (cfg->red_pt >= 0 && cfg->ulpfec_pt >= 0) {
        if (cfg->ulpfec_send_off) log_send_off();
        if (cfg->nack_rtp_history_ms > 0 && cfg->pt_has_picture_id == 0) {
            log_picture_id();
        } else if (cfg->ulpfec_send_off == 0) {
            d.kind = VNTP_FEC_DECISION_ULPFEC;
            d.overhead = vntp_fec_hdr_ops_ulpfec.max_packet_overhead;
        }
    }
    /* The conditions that allow ULPFEC above also pass this check, so a ULPFEC decision keeps its
       RED payload type, while FlexFEC yields -1. */
    d.red_pt =
        vntp_fec_should_disable_red_ulpfec(d.kind == VNTP_FEC_DECISION_FLEXFEC03, cfg) ? -1 : cfg->red_pt;
    if (out) *out = d;
    return d.kind;
}
