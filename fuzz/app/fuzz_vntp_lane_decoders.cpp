// The vntp lane decoders on arbitrary units: the input is a list of records
// [op][length, 2 bytes little-endian][bytes]; op picks a key unit, a non-key unit, an
// AAC packet or a reset of both decoders. The queue stays bounded and every picture
// handed out is given back once (ASan checks the frees).
#include "VntpLaneDecoders.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

namespace {

std::atomic<long> delivered{0};

void onPicture(vntp_session_s*, const vntp_picture_s* rec)
{
    ++delivered;
    VntpLaneDecoders::videoRelease(nullptr, rec->picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    auto d = VntpLaneDecoders::create();
    const vntp_audio_decoder_s audio = d->audioDecoder();
    vntp_pic_sink_s sink{nullptr, &onPicture};
    VntpLaneDecoders::videoStart(d.get(), (size > 0 && (data[0] & 1)) ? 97 : 96, 0, 0, &sink, nullptr);
    int16_t pcm[2048];
    size_t pos = 1;
    int64_t id = 0;
    while (pos + 3 <= size) {
        const uint8_t op = data[pos] % 4;
        size_t len = size_t(data[pos + 1]) | (size_t(data[pos + 2]) << 8);
        pos += 3;
        if (len > size - pos)
            len = size - pos;
        const uint8_t* unit = data + pos;
        pos += len;
        switch (op) {
        case 0:
        case 1: {
            const int32_t r = VntpLaneDecoders::videoPush(d.get(), unit, uint32_t(len), 0, id, id, op == 0, 0);
            if (r != 0 && r != -1 && r != -2)
                std::abort();
            ++id;
            break;
        }
        case 2: {
            int32_t speech = 0;
            const int32_t n = audio.decode(audio.ctx, unit, int32_t(len), 48000, pcm, 2048, &speech);
            if (n < -1 || n > 2048)
                std::abort();
            break;
        }
        default:
            VntpLaneDecoders::videoReset(d.get());
            audio.reset(audio.ctx);
            break;
        }
        if (d->queuedUnits() > VntpLaneDecoders::kQueueLimit)
            std::abort();
    }
    d.reset();
    return 0;
}
