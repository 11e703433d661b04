#pragma once

extern "C" {
struct AVFrame;
struct SwsContext;
}

#include <memory>

// One picture converter: a source format and size to a target format and size with
// nearest-neighbour sampling; the output frame is made once and reused.
class VnFFVideoScale {
public:
    static bool checkCanConvert(int srcPixFmt, int dstPixFmt);
    // Null (after an error report) when the scaling context cannot be made.
    static std::unique_ptr<VnFFVideoScale> create(int srcPixFmt, int dstPixFmt, int srcWidth, int srcHeight,
                                                  int picWidth, int picHeight);
    static std::unique_ptr<VnFFVideoScale> create(int srcPixFmt, int dstPixFmt, int picWidth, int picHeight);
    ~VnFFVideoScale();
    VnFFVideoScale(const VnFFVideoScale&) = delete;
    VnFFVideoScale& operator=(const VnFFVideoScale&) = delete;

    // The converted picture in *out (owned here, valid until the next call); false on a
    // failed conversion. The colour matrix and range follow the input's tags (BT.709
    // limited when untagged, the canvas's own).
    bool rescaleFrame(const AVFrame* in, AVFrame** out);

    int dstPixFmt() const { return dstPixFmt_; }
    int picWidth() const { return picWidth_; }
    int picHeight() const { return picHeight_; }

private:
    VnFFVideoScale() = default;
    int dstPixFmt_ = -1;
    int picWidth_ = 0;
    int picHeight_ = 0;
    int srcPixFmt_ = -1;
    SwsContext* swsCtx_ = nullptr;
    AVFrame* frame_ = nullptr;
    int colorspace_ = -1;  // the matrix the context was set for
    int range_ = -1;
};
