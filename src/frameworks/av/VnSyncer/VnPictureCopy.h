#pragma once

extern "C" {
#include <libavutil/frame.h>
}

// The pixels of a YUV420P picture of src's size into dst, as av_frame_copy copies them (rows of
// each plane, the planes' padding and every frame property left as they are), with each plane
// in one memcpy where both its strides equal its width. Any other frame goes to av_frame_copy.
// Returns 0, or av_frame_copy's error.
int vnCopyI420Picture(AVFrame* dst, const AVFrame* src);
