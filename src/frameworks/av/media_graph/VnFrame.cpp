/*
 * Releases a frame record's AVFrame by kind and origin, and holds the process-wide hook through
 * which pooled pictures go back.
 */
#include "VnFrame.h"

#include <atomic>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

namespace vn {

namespace {
std::atomic<FramePoolReturnFn> g_poolReturn{nullptr};
}

void setFramePoolReturn(FramePoolReturnFn fn) { g_poolReturn.store(fn); }
FramePoolReturnFn framePoolReturn() { return g_poolReturn.load(); }

Frame::~Frame()
{
    if (!frame)
        return;
    if (kind == AUDIO) {
        if (ownsSamples)
            av_freep(&frame->data[0]);
    } else if (kind == VIDEO) {
        if (fromPool) {
            if (auto fn = g_poolReturn.load())
                fn(index, frame);
        } else {
            // av_frame_free() releases only reference-counted buffers, so directly allocated
            // pixels must be freed first.
            av_freep(&frame->data[0]);
        }
    }
    if (!fromPool)
        av_frame_free(&frame);
}

}  // namespace vn
