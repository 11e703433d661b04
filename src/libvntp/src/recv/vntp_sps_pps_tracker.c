/* Remembers which H.264 parameter sets have arrived in RTP payloads and reports an IDR picture
   that refers to one never seen. The check unpacks fragments and aggregates into NAL units and
   judges each in arrival order, so sets sent ahead of the IDR in the same aggregate count. Sets
   whose ids cannot be read switch the matching check off for good, until init, so that a parse
   failure does not block key frames. */
#define VNTP_LOG_SRC "src/recv/vntp_sps_pps_tracker"
#include <string.h>

#include "core/vntp_log.h"
#include "recv/vntp_h26x_ps.h"

void vntp_spspps_tracker_init(vntp_spspps_tracker_s *t)
{
    if (t) memset(t, 0, sizeof(*t));
}

/* Judges one NAL unit (header byte first); 1 when an IDR refers to a missing parameter set. */
static int judge_nal(vntp_spspps_tracker_s *t, const uint8_t *nal, size_t len, int check_idr)
{
    if (len < 2) return 0;
    /* The ids sit at the start of the unit, so at most 64 bytes after the header are parsed, which
       is also the size of scratch. */
    size_t n = len - 1 < 64 ? len - 1 : 64;
    uint8_t scratch[64];
    uint8_t type = nal[0] & 0x1F;
    if (type == 7) {
        uint32_t id = 0;
        if (vntp_sps_parse_id(nal + 1, n, scratch, &id)) {
            if (id < 32)
                t->sps_seen[id] = 1;
            else
                t->sps_fail_open = 1;
        } else {
            if (!t->sps_fail_open) VNTP_LOGW("h264: SPS id 解析失败 → 参数集门放宽（fail-open）");
            t->sps_fail_open = 1;
        }
        return 0;
    }
    if (type == 8) {
        uint32_t pps = 0, sps = 0;
        if (vntp_pps_parse_ids(nal + 1, n, scratch, &pps, &sps)) {
            if (pps <= 255) {
                t->pps_seen[pps] = 1;
                t->pps_sps_id[pps] = (uint8_t)(sps < 32 ? sps : 0);
            } else {
                t->pps_fail_open = 1;
            }
        } else {
            if (!t->pps_fail_open) VNTP_LOGW("h264: PPS id 解析失败 → 参数集门放宽（fail-open）");
            t->pps_fail_open = 1;
        }
        return 0;
    }
    if (type == 5 && check_idr) {
        uint32_t first_mb = 0, slice_type = 0, pps = 0;
        if (!vntp_slice_parse_hdr(nal + 1, n, scratch, &first_mb, &slice_type, &pps)) {
            VNTP_LOGW("h264: IDR slice 头解析失败 → 参数集门放宽（fail-open）");
            return 0;
        }
        /* Only the slice starting at macroblock 0 is judged, not later slices of the picture. */
        if (first_mb != 0 || t->pps_fail_open || pps > 255) return 0;
        if (!t->pps_seen[pps]) {
            if (t->logged_pps != pps + 1)
                VNTP_LOGW("h264: IDR 首包引用的 PPS id=%u 从未收到 ⇒ 该关键帧**不可解码**（发送端未在本 IDR 上带 SPS/PPS？）",
                          pps);
            /* Stored plus one, so the zero left by init means nothing was logged; repeats for the
               same id stay quiet. */
            t->logged_pps = (uint16_t)(pps + 1);
            return 1;
        }
        uint32_t sps = t->pps_sps_id[pps];
        if (t->sps_fail_open || t->sps_seen[sps]) return 0;
        if (t->logged_sps != sps + 1)
            VNTP_LOGW("h264: PPS id=%u 引用的 SPS id=%u 从未收到 ⇒ 该关键帧**不可解码**", pps, sps);
        t->logged_sps = (uint16_t)(sps + 1);
        return 1;
    }
    return 0;
}

int vntp_spspps_tracker_check(vntp_spspps_tracker_s *t, const uint8_t *payload, size_t len, int check_idr)
{
    if (!t || !payload || len == 0) return 0;
    uint8_t type = payload[0] & 0x1F;
    if (type == 28) {
        /* Only the fragment with the start bit carries the beginning of the NAL unit. */
        if (len < 3 || !(payload[1] & 0x80)) return 0;
        uint8_t nal[65];
        size_t n = len - 2 < 64 ? len - 2 : 64;
        /* Rebuilds the NAL header from the indicator's top three bits and the fragment header's
           type: 0x7C and 0x85 give 0x65, an IDR slice. */
        nal[0] = (uint8_t)((payload[0] & 0xE0) | (payload[1] & 0x1F));
        memcpy(nal + 1, payload + 2, n);
        return judge_nal(t, nal, n + 1, check_idr);
    }
    if (type == 24 && len >= 3) {
        /* pos points at a unit's first byte, after its two-byte size. Units of 10 and 4 bytes in a
           19-byte payload put pos at 3, 15 and then 21, which ends the loop. */
        size_t pos = 3;
        while (pos <= len) {
            size_t n = ((size_t)payload[pos - 2] << 8) | payload[pos - 1];
            if (n == 0 || n > len - pos) return 2;
            if (judge_nal(t, payload + pos, n, check_idr) == 1) return 1;
            pos += n + 2;
        }
        return 0;
    }
    return judge_nal(t, payload, len, check_idr);
}
