// Arbitrary RTCP into a send session's feedback handling: key-frame requests, NACK resends
// from a filled history, foreign sources. Resends only ever repeat packets that were sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
#include "core/vntp_log.h"
#include "core/vntp_session.h"
}

namespace {

struct Fixture {
    vntp_session_s *s = nullptr;
    int kf = 0;
};

Fixture &fixture()
{
    static Fixture f = [] {
        Fixture x;
        vntp_log_set_level(-1);
        vntp_config_s c;
        vntp_config_default(&c);
        c.role = 0;
        strcpy(c.remote_ip, "127.0.0.1");
        c.remote_port = 9;  // discard: sends go nowhere that answers
        x.s = vntp_session_create(&c);
        if (!x.s)
            abort();
        // 64 sent video packets in the history.
        static uint8_t au[3000];
        au[3] = 1;
        au[4] = 0x65;
        for (size_t k = 5; k < sizeof au; k++)
            au[k] = uint8_t(k * 7);
        for (int k = 0; k < 24; k++)
            vntp_send_encoded_frame(x.s, 0, au, sizeof au, uint32_t(k * 3000), 0, 0, 1);
        return x;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &f = fixture();
    if (size < 1)
        return 0;
    size_t n = size - 1 > 1600 ? 1600 : size - 1;
    auto *t = static_cast<vntp_rx_task_s *>(calloc(1, sizeof(vntp_rx_task_s)));
    t->s = f.s;
    t->len = int32_t(n);
    t->port = (data[0] & 1) ? 9 : 10;
    strcpy(t->ip, "127.0.0.1");
    t->recv_us = vntp_plat_now_us();
    memcpy(t->data, data + 1, n);
    uint64_t before = f.s->c.tx_resent + f.s->c.fb_kfr_delivered + f.s->c.fb_kfr_suppressed;
    vntp_tq_invoke(f.s->tq, vntp_on_feedback, t);
    uint64_t after = f.s->c.tx_resent + f.s->c.fb_kfr_delivered + f.s->c.fb_kfr_suppressed;
    if (!(data[0] & 1) && after != before)
        abort();  // a foreign source changed nothing
    return 0;
}
