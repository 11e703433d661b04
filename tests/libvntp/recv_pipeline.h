// Receive pipeline for tests, benchmarks and fuzz targets: depacketizer,
// frame assembler, reference finder and frame buffer, rendering every
// decodable frame after each packet and appending its bytes to `stream`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include "recv/vntp_depacketizer.h"
#include "recv/vntp_frame_assembler.h"
#include "recv/vntp_frame_buffer.h"
#include "recv/vntp_ref_finder.h"
#include "rtp/vntp_rtp.h"
}

namespace vntp_test {

struct RecvPipeline {
    struct Payload {
        uint8_t *bytes;
        uint32_t len;
        uint8_t pt;
    };

    vntp_wpb_s *wpb = nullptr;
    vntp_ref_finder_s *rf = nullptr;
    vntp_fb_s *fb = nullptr;
    std::vector<uint8_t> stream;
    size_t frames_out = 0, keyframe_requests = 0, payloads_live = 0;
    bool keep_stream = true;

    RecvPipeline()
    {
        wpb = vntp_wpb_create(&RecvPipeline::onFrame, this);
        vntp_wpb_set_kfr_cb(
            wpb, [](void *u) { static_cast<RecvPipeline *>(u)->keyframe_requests++; }, this);
        rf = vntp_ref_finder_create(&RecvPipeline::onFound, this);
        vntp_ref_finder_set_release_cb(rf, &RecvPipeline::onRelease, this);
        fb = vntp_fb_create(800, 8192);
    }
    ~RecvPipeline()
    {
        vntp_wpb_destroy(wpb);
        vntp_ref_finder_destroy(rf);
        vntp_fb_destroy(fb);
    }
    RecvPipeline(const RecvPipeline &) = delete;
    RecvPipeline &operator=(const RecvPipeline &) = delete;

    // One RTP packet as the receive dispatch hands it on; false when it is not accepted.
    bool packet(const uint8_t *p, size_t n, uint64_t now_us)
    {
        vntp_rtp_header_s h;
        size_t off = 0, len = 0;
        if (vntp_rtp_parse(p, n, &h, &off, &len) < 0) return false;
        if (len == 0) {
            vntp_wpb_insert_padding(wpb, h.sequence, h.payload_type);
            vntp_ref_finder_padding_received(rf, h.sequence);
            render();
            return true;
        }
        uint8_t buf[2048];
        int k = vntp_depacketize(h.payload_type, p + off, len, buf, sizeof buf);
        if (k < 0) return false;
        vntp_payload_desc_s d;
        vntp_depacketize_info(h.payload_type, p + off, len, &d);
        vntp_wpb_insert(wpb, h.sequence, int(h.marker), h.timestamp, h.payload_type, 0, now_us, 0, &d, buf, size_t(k));
        render();  // outside the stages' callbacks, as the render step does
        return true;
    }

    static void onFrame(void *u, uint8_t pt, int key, uint32_t ts, uint64_t, uint64_t, int32_t, uint16_t first,
                        uint16_t last, const uint8_t *data, size_t len)
    {
        auto *self = static_cast<RecvPipeline *>(u);
        auto *pl = static_cast<Payload *>(malloc(sizeof(Payload)));
        pl->bytes = static_cast<uint8_t *>(malloc(len ? len : 1));
        memcpy(pl->bytes, data, len);
        pl->len = uint32_t(len);
        pl->pt = pt;
        self->payloads_live++;
        vntp_rf_frame_s f{};
        f.first_seq = first;
        f.last_seq = last;
        f.ts = ts;
        f.keyframe = uint32_t(key != 0);
        f.payload = pl;
        vntp_ref_finder_manage(self->rf, &f);
    }

    static void onRelease(void *u, void *payload)
    {
        auto *pl = static_cast<Payload *>(payload);
        free(pl->bytes);
        free(pl);
        static_cast<RecvPipeline *>(u)->payloads_live--;
    }

    static void onFound(void *u, vntp_rf_frame_s *f)
    {
        auto *self = static_cast<RecvPipeline *>(u);
        auto *pl = static_cast<Payload *>(f->payload);
        auto *ff = static_cast<vntp_fb_frame_s *>(calloc(1, sizeof(vntp_fb_frame_s)));
        ff->id = f->id;
        ff->ts = f->ts;
        ff->num_refs = int32_t(f->num_refs);
        ff->refs[0] = f->refs[0];
        ff->last_in_unit = 1;
        ff->data = pl->bytes;
        ff->size = pl->len;
        ff->payload_type = pl->pt;
        free(pl);
        self->payloads_live--;
        vntp_fb_insert(self->fb, ff);
    }

    void render()
    {
        vntp_fb_frame_s *out[8];
        int32_t n = 0;
        while (vntp_fb_extract_next(fb, out, 8, &n)) {
            for (int32_t i = 0; i < n; i++) {
                if (keep_stream) stream.insert(stream.end(), out[i]->data, out[i]->data + out[i]->size);
                frames_out++;
                uint16_t last = uint16_t(out[i]->id);
                if (out[i]->payload_type == VNTP_PT_H264) vntp_wpb_clear_to(wpb, last);
                vntp_ref_finder_clear_to(rf, last, 1, out[i]->ts);
                vntp_fb_frame_free(out[i]);
            }
        }
    }
};

// Packets of a capture of 2-byte length-prefixed RTP datagrams.
inline std::vector<std::vector<uint8_t>> splitCapture(const std::vector<uint8_t> &cap)
{
    std::vector<std::vector<uint8_t>> pkts;
    for (size_t i = 0; i + 2 <= cap.size();) {
        size_t n = size_t(cap[i] << 8 | cap[i + 1]);
        if (i + 2 + n > cap.size()) break;
        pkts.emplace_back(cap.begin() + long(i + 2), cap.begin() + long(i + 2 + n));
        i += 2 + n;
    }
    return pkts;
}

// The GStreamer captures were made from a raw elementary stream without frame
// times, so every packet carries one RTP timestamp. Frames are told apart by
// their timestamps on the receive side, so such a capture gets 3000 ticks per
// access unit (counted at the marker bits, in sending order).
inline void restampIfConstant(std::vector<std::vector<uint8_t>> &pkts)
{
    if (pkts.empty() || pkts[0].size() < 12) return;
    auto ts = [](const std::vector<uint8_t> &p) { return uint32_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7]; };
    for (const auto &p : pkts)
        if (p.size() < 12 || ts(p) != ts(pkts[0])) return;
    uint32_t t = ts(pkts[0]);
    for (auto &p : pkts) {
        p[4] = uint8_t(t >> 24);
        p[5] = uint8_t(t >> 16);
        p[6] = uint8_t(t >> 8);
        p[7] = uint8_t(t);
        if (p[1] & 0x80) t += 3000;
    }
}

// Deterministic loss (percent) and reordering (neighbours swapped, some packets three places late).
inline std::vector<std::vector<uint8_t>> lossyOrder(const std::vector<std::vector<uint8_t>> &in, int loss_pct,
                                                    uint32_t seed)
{
    std::vector<std::vector<uint8_t>> out;
    uint32_t x = seed ? seed : 1;
    auto rnd = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (const auto &p : in)
        if (int(rnd() % 100) >= loss_pct) out.push_back(p);
    for (size_t i = 0; i + 3 < out.size(); i++) {
        uint32_t r = rnd() % 10;
        if (r == 0) std::swap(out[i], out[i + 1]);
        else if (r == 1) std::rotate(out.begin() + long(i), out.begin() + long(i) + 1, out.begin() + long(i) + 4);
    }
    return out;
}

}  // namespace vntp_test
