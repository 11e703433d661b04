#pragma once

extern "C" {
#include <libavutil/frame.h>
}

// The pixels of a YUV420P picture of src's size into dst, as av_frame_copy copies them (rows of
// each plane, the planes' padding and every frame property left as they are), with each plane
// in one memcpy where both its strides equal its width. Any other frame goes to av_frame_copy.
// Returns 0, or av_frame_copy's error.
int vnCopyI420Picture(AVFrame* dst, const AVFrame* src);

// dst as a new reference to src's buffers and properties, what dst held released first: the
// send thread's picture of an input at the output size. src must be reference counted (the
// copy above is for one that is not). Returns 0, or av_frame_ref's error with dst left blank.
int vnReferPicture(AVFrame* dst, const AVFrame* src);
