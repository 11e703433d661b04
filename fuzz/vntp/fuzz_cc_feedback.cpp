// Arbitrary transport-wide feedback bytes through the parser, the send-side
// adapter, the acknowledged and probe bitrates and both estimators: results
// stay within their arrays and the targets within the configured bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" {
#include "cc/vntp_acked_bitrate.h"
#include "cc/vntp_delay_bwe.h"
#include "cc/vntp_loss_bwe.h"
#include "cc/vntp_probe_bitrate_estimator.h"
#include "cc/vntp_twcc_adapter.h"
#include "rtp/vntp_rtcp.h"
}

namespace {

constexpr int64_t kMin = 30000;
constexpr int64_t kMax = 20000000;

struct State {
    vntp_twcc_adapter_s adapter;
    vntp_acked_bitrate_s acked;
    vntp_pbe_s pbe;
    vntp_delay_bwe_s delay;
    vntp_loss_bwe_s loss;
};

uint16_t be16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

}  // namespace

// Records: a tag byte, then
//   tag & 3 == 0: sends, 4 bytes: count (1..64), size step, time step (ms), probe cluster (0xFF none);
//   tag & 3 == 1: a feedback, 2-byte length then that many bytes of RTCP (also on the wire as sent);
//   otherwise:    time passes by the next byte in ms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<State> s(new State);
    vntp_twcc_adapter_init(&s->adapter);
    vntp_acked_bitrate_init(&s->acked);
    vntp_pbe_init(&s->pbe);
    vntp_delay_bwe_init(&s->delay);
    vntp_delay_bwe_set_min_bitrate(&s->delay, kMin);
    vntp_delay_bwe_set_start_bitrate(&s->delay, 300000);
    vntp_loss_bwe_init(&s->loss);
    vntp_loss_bwe_set_min_max(&s->loss, kMin, kMax);

    static vntp_twcc_status_s statuses[4096];
    static vntp_pkt_result_s results[512];
    int64_t now = 1000000;
    uint16_t seq = 0;
    size_t i = 0;
    while (i < size) {
        uint8_t tag = data[i++];
        if ((tag & 3) == 0 && i + 4 <= size) {
            int n = 1 + data[i] % 64;
            for (int k = 0; k < n; k++) {
                int32_t cluster = data[i + 3] == 0xFF ? -1 : data[i + 3] % 20;
                vntp_twcc_add_sent(&s->adapter, seq++, now, 100 + data[i + 1] * 5, tag >> 7, cluster, 5, 2000, nullptr);
                now += data[i + 2] * 100;
            }
            i += 4;
        } else if ((tag & 3) == 1 && i + 2 <= size) {
            size_t len = be16(data + i);
            i += 2;
            if (len > size - i)
                len = size - i;
            int64_t ref = 0;
            int n = vntp_rtcp_parse_twcc(data + i, len, nullptr, nullptr, nullptr, nullptr, &ref, statuses, 4096);
            i += len;
            if (n <= 0)
                continue;
            size_t reports = size_t(n) < 4096 ? size_t(n) : 4096;
            size_t count = 0;
            int64_t in_flight = 0;
            vntp_twcc_on_feedback(&s->adapter, now, ref, statuses, reports, results, 512, &count, &in_flight);
            if (count > 512)
                abort();
            int64_t probe = -1;
            for (size_t k = 0; k < count; k++) {
                if (!results[k].received)
                    continue;
                vntp_acked_bitrate_incoming(&s->acked, results[k].recv_us, results[k].send_us, results[k].size);
                vntp_pbe_handle(&s->pbe, &results[k]);
            }
            probe = vntp_pbe_fetch_reset(&s->pbe);
            if (s->acked.count < 0 || s->acked.count > VNTP_ACKED_RING)
                abort();
            int64_t acked = vntp_acked_bitrate_bps(&s->acked);
            vntp_delay_bwe_result_s out;
            vntp_delay_bwe_process(&s->delay, results, count, now, acked, probe, tag >> 7, &out);
            if (out.target_bps < kMin || out.target_bps > s->delay.rate.max_bps)
                abort();
            vntp_loss_bwe_set_acked(&s->loss, acked);
            vntp_loss_bwe_update(&s->loss, results, count, out.target_bps, tag >> 7);
            if (s->loss.lost_count > VNTP_LOSS_MAX_LOST)
                abort();
            int32_t state = 0;
            int64_t est = vntp_loss_bwe_result(&s->loss, &state);
            if (vntp_loss_bwe_is_ready(&s->loss) && (est < kMin || est > kMax))
                abort();
        } else {
            now += (i < size ? data[i++] : 1) * 1000;
        }
    }
    return 0;
}
