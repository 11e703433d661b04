#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace vn::ffmpeg {

// A video frame on its way from the syncer's intake to its send thread.
struct VnAVFrame {
    AVFrame* frame = nullptr;
    int32_t ownership = -1;  // 1: freed with the record
    uint32_t sourceIndex = 0;

    VnAVFrame() = default;
    VnAVFrame(const VnAVFrame&) = delete;
    VnAVFrame& operator=(const VnAVFrame&) = delete;
    ~VnAVFrame()
    {
        if (ownership == 1 && frame)
            av_frame_free(&frame);
    }
};

}  // namespace vn::ffmpeg
