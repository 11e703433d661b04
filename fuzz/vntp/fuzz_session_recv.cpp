// Arbitrary RTP and RTCP datagrams into a receive session's dispatch, from the peer or from a
// second source: every datagram is handled on the session's queue and the counters stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
#include "core/vntp_log.h"
#include "core/vntp_session.h"
}

namespace {

vntp_session_s *session()
{
    static vntp_session_s *s = [] {
        vntp_log_set_level(-1);
        vntp_config_s c;
        vntp_config_default(&c);
        c.role = 1;
        strcpy(c.local_ip, "127.0.0.1");
        return vntp_session_create(&c);
    }();
    return s;
}

}  // namespace

// Input: records of {source byte, 2-byte length, datagram}.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vntp_session_s *s = session();
    if (!s)
        abort();
    size_t i = 0;
    while (i + 3 <= size) {
        uint8_t src = data[i];
        size_t n = size_t(data[i + 1] << 8 | data[i + 2]);
        i += 3;
        if (n > size - i)
            n = size - i;
        if (n > VNTP_DGRAM_MAX)
            n = VNTP_DGRAM_MAX;
        auto *t = static_cast<vntp_rx_task_s *>(calloc(1, sizeof(vntp_rx_task_s)));
        t->s = s;
        t->len = int32_t(n);
        t->port = uint16_t(40000 + (src & 1));
        strcpy(t->ip, (src & 2) ? "127.0.0.2" : "127.0.0.1");
        t->recv_us = vntp_plat_now_us();
        memcpy(t->data, data + i, n);
        i += n;
        vntp_atomic_inc(&s->rx_pending);
        vntp_tq_invoke(s->tq, vntp_on_rx_packet, t);
    }
    vntp_session_counters_s c;
    vntp_session_get_counters(s, &c);
    if (c.rx_video_packets + c.rx_audio_packets != c.rx_packets)
        abort();
    if (vntp_atomic_load_int(&s->rx_pending) != 0)
        abort();
    // Drain whatever the dispatch left for the host.
    vntp_frame_s f;
    while (vntp_recv_frame_alloc(s, &f) == 1)
        vntp_frame_free(&f);
    return 0;
}
