// Int16 forward pass: backbone, neck, three heads, box and corner decoding.

#include "whiteboard_net.h"

#include <cmath>
#include <string>

namespace whiteboard {
namespace {

using Blob16 = CDataBlob<short>;
using BlobF = CDataBlob<float>;
using Mat3 = _CMatrixBase<float, 3>;
using Mat2 = _CMatrixBase<float, 2>;

// A 1 x 1 x 1 matrix, used to apply one constant to a whole matrix in the element-wise helpers.
Mat3 scalar(float v) { return Mat3({1, 1, 1}, new float[1]{v}); }

// Maps raw outputs to the range 0 to 1 in a new matrix and leaves m unchanged: 0 becomes 0.5, 2
// becomes about 0.88.
template <int N> Mat3 sigmoid(const _CMatrixBase<float, N>& m)
{
    float* out = new float[m.elem_count > 0 ? m.elem_count : 0];
    const float* in = m.elements();
    for (int i = 0; i < m.elem_count; ++i) out[i] = 1.0f / (1.0f + std::exp(-in[i]));
    return Mat3(m.dims, out);
}

// One pass; the first failed step clears ok_ and every later step is skipped.
class Pass {
public:
    // layers must point at layer 0, since the steps index it by absolute layer number. A null
    // trace turns tracing off.
    Pass(const Filters<short>* layers, WhiteboardTrace* trace) : layers_(layers), trace_(trace) {}

    bool ok() const { return ok_; }

    // Takes int16 and returns float, so q or cat has to come between two convolutions. After a
    // failure the returned blob is empty. With act false the output stays linear.
    BlobF conv(Blob16& in, int l, bool act = true)
    {
        BlobF out;
        if (!ok_) return out;
        if (!convolution_activate_s16_pkl(&in, &layers_[l], &out, act ? ACTIVATE_FUNC_SILU : ACTIVATE_FUNC_LINEAR,
                                          nullptr) ||
            out.empty())
            ok_ = false;
        else if (trace_)
            trace_->blobf(("conv" + std::to_string(l)).c_str(), out);
        return out;
    }

    Blob16 q(BlobF& in, const char* what)
    {
        Blob16 out;
        if (!ok_) return out;
        if (convert_type_datablob<float, short>(&in, &out, {}) != 0 || out.empty())
            ok_ = false;
        else if (trace_)
            trace_->blob16(what, out);
        return out;
    }

    // Joins float blobs by channel and converts to int16 in the same step, so the result can go
    // straight into conv.
    Blob16 cat(const std::vector<BlobF>& in, const char* what)
    {
        Blob16 out;
        if (!ok_) return out;
        if (!concat_channel<short>(in, &out, {}) || out.empty())
            ok_ = false;
        else if (trace_)
            trace_->blob16(what, out);
        return out;
    }

    BlobF convq(BlobF& in, int l)
    {
        Blob16 t = q(in, ("in" + std::to_string(l)).c_str());
        return conv(t, l);
    }

    // Uses layers a and a + 1. The shortcut adds the input to the output element by element, so
    // both need the same shape.
    BlobF bottleneck(BlobF& x, int a, bool shortcut)
    {
        BlobF t = convq(x, a);
        BlobF y = convq(t, a + 1);
        if (!shortcut || !ok_) return y;
        BlobF sum;
        if (datablob_add<float>(&x, &y, &sum) != 0 || sum.empty())
            ok_ = false;
        else if (trace_)
            trace_->blobf(("add" + std::to_string(a)).c_str(), sum);
        return sum;
    }

    // Uses 3 + 2n consecutive layers, with the merging layer numbered before the bottlenecks. For
    // first = 8 and n = 2, layers 8 and 9 read x, 11-12 and 13-14 are the bottlenecks, and 10
    // merges the four outputs; the next free layer is 15.
    BlobF c2f(Blob16& x, int first, int n, bool shortcut)
    {
        std::vector<BlobF> ys;
        ys.push_back(conv(x, first));
        ys.push_back(conv(x, first + 1));
        // The bottleneck finishes before push_back may reallocate the vector, so the reference
        // from ys.back() is still valid while it is used.
        for (int k = 0; k < n; ++k) ys.push_back(bottleneck(ys.back(), first + 3 + 2 * k, shortcut));
        Blob16 c = cat(ys, ("cat" + std::to_string(first + 2)).c_str());
        return conv(c, first + 2);
    }

    BlobF sppf(Blob16& x, int first)
    {
        BlobF t0 = conv(x, first);
        std::vector<Blob16> parts(4);
        parts[0] = q(t0, ("in" + std::to_string(first) + "pool").c_str());
        // Each pool works on the previous one's output, so the windows grow to 5, 9 and 13 cells.
        // Stride 1 with padding 2 keeps the size, which the concatenation needs.
        for (int i = 1; i < 4 && ok_; ++i)
            if (!maxpooling5x5s1p2<short>(&parts[i - 1], &parts[i]) || parts[i].empty()) ok_ = false;
        Blob16 c;
        if (ok_ && (!concat_channel<short, short>(parts, &c, {}) || c.empty())) ok_ = false;
        if (ok_ && trace_) trace_->blob16(("cat" + std::to_string(first + 1)).c_str(), c);
        return conv(c, first + 1);
    }

    // Three layers in a row, the last one linear because its raw values go on to softmax, sigmoid
    // or the corner formula.
    BlobF branch(Blob16& x, int first)
    {
        BlobF a = conv(x, first);
        BlobF b = convq(a, first + 1);
        Blob16 t = q(b, ("in" + std::to_string(first + 2)).c_str());
        return conv(t, first + 2, false);
    }

    // Doubles width and height so that a coarse map lines up with the next finer one for cat.
    BlobF up(BlobF& x)
    {
        BlobF out;
        if (ok_ && (upsample_nearest<float>(&x, &out, 2.0f) != 0 || out.empty())) ok_ = false;
        return out;
    }

    // Lays a level out as 1 x channels x cells, so levels of different sizes can be joined along
    // the last dimension.
    Mat3 flat(const BlobF& b)
    {
        if (!ok_) return {};
        Mat3 m = blobToMatrix3D(b);
        return reshape<float, 3, 3>({1, b.channels, b.width * b.height}, m);
    }

    // Returns m as it came; an empty matrix marks the pass as failed, which callers must test
    // through ok().
    Mat3 check(Mat3 m, const char* what)
    {
        if (ok_ && (m.elem_count <= 0 || !m.elements())) ok_ = false;
        if (ok_ && trace_) trace_->matrix(what, m);
        return m;
    }

    void fail() { ok_ = false; }

private:
    const Filters<short>* layers_;
    WhiteboardTrace* trace_;
    bool ok_ = true;
};

// Cells are listed level by level, then row by row, and this must match the order in which forward
// joins the levels. A 640 x 352 input gives 80 x 44 + 40 x 22 + 20 x 11 = 4620 cells. Centres are
// in cell units: the first n values are x, the next n are y.
void build_anchors(yolov8_pose_head_s* h, const int w[3], const int hh[3])
{
    int n = 0;
    for (int l = 0; l < 3; ++l) n += w[l] * hh[l];
    float* a = new float[2 * static_cast<size_t>(n)];
    float* s = new float[n];
    int k = 0;
    for (int l = 0; l < 3; ++l) {
        // With stride0 = 8 the levels get strides 8, 16 and 32.
        const float stride = static_cast<float>(h->stride0 << l);
        for (int y = 0; y < hh[l]; ++y)
            for (int x = 0; x < w[l]; ++x, ++k) {
                a[k] = static_cast<float>(x) + 0.5f;
                a[n + k] = static_cast<float>(y) + 0.5f;
                s[k] = stride;
            }
    }
    h->anchors = Mat2({2, n}, a);
    h->strides = Mat2({1, n}, s);
    for (int l = 0; l < 3; ++l) {
        h->level_w[l] = w[l];
        h->level_h[l] = hh[l];
    }
    // One slot for the count plus 17 values per cell, enough even if every cell were a detection:
    // 78541 floats for 4620 cells.
    h->scratch.assign(1 + 17 * static_cast<size_t>(n), 0.0f);
}

}  // namespace

void head_init(yolov8_pose_head_s* head, int nc, const int kpt_shape[2], const std::vector<int>& level_channels,
               const Filters<short>* dfl)
{
    head->reg_max = 16;
    head->nc = nc;
    head->nl = static_cast<int>(level_channels.size());
    head->no = nc + 4 * head->reg_max;
    head->stride0 = 8;
    head->kpt_shape[0] = kpt_shape[0];
    head->kpt_shape[1] = kpt_shape[1];
    head->nk = kpt_shape[0] * kpt_shape[1];
    head->dfl = dfl;
    // With dfl at layer 53, the entries point to layers 54, 57 and so on up to 78, the first layer
    // of each three-layer branch. Entry 3 is layer 63, the box branch of the finest level.
    for (int i = 0; i < 9; ++i) head->branch[i] = dfl + 1 + 3 * i;
    // Empty anchors make the first forward build them, once the real grid sizes are known.
    head->anchors = Mat2();
    head->strides = Mat2();
    for (int l = 0; l < 3; ++l) head->level_w[l] = head->level_h[l] = 0;
    head->scratch.clear();
}

// Returns false with count 0 when a step fails, and true for a completed pass even if nothing was
// detected. It updates the head's anchors and scratch, so two calls must not share a head at the
// same time.
bool forward(const uint8_t* rgb, yolov8_pose_head_s* head, whiteboard_kpts_detect_result_s* result, int width,
             int height, int step, WhiteboardTrace* trace)
{
    if (!rgb || !head || !result || width < 32 || height < 32 || !head->dfl) {
        if (result) result->count = 0;
        return false;
    }
    // dfl is entry 53 of the full layer table, so stepping back 53 gives layer 0. A head set up
    // with a separate copy of that layer would break this.
    const Filters<short>* L = head->dfl - 53;
    Pass p(L, trace);

    // Input: bytes as int16, packed for the first layer as 27 channels (scale 255).
    Blob16 packed;
    {
        std::vector<short> buf(static_cast<size_t>(width) * height * 3);
        const short offsets[3] = {0, 0, 0};
        bool ok = true;
        // Copying row by row drops any padding when step is larger than width * 3.
        for (int y = 0; y < height && ok; ++y)
            ok = UInt8ToInt16DataConvert(rgb + static_cast<size_t>(y) * step,
                                         buf.data() + static_cast<size_t>(y) * width * 3, offsets, width * 3);
        if (!ok || !packed.setFeatureDataFrom3x3S2P1to1x1S1P0FromImage(buf.data(), width, height, 3, width * 3, 255.0f))
            p.fail();
        else if (trace)
            trace->blob16("packed", packed);
    }
    // Backbone, layers 0 to 30. P3, P4 and S are kept at strides 8, 16 and 32 because the neck
    // joins them again.
    BlobF f = p.conv(packed, 0);
    f = p.convq(f, 1);
    Blob16 t = p.q(f, "in2");
    f = p.c2f(t, 2, 1, true);
    f = p.convq(f, 7);
    t = p.q(f, "in8");
    BlobF P3 = p.c2f(t, 8, 2, true);
    f = p.convq(P3, 15);
    t = p.q(f, "in16");
    BlobF P4 = p.c2f(t, 16, 2, true);
    f = p.convq(P4, 23);
    t = p.q(f, "in24");
    f = p.c2f(t, 24, 1, true);
    t = p.q(f, "in29");
    BlobF S = p.sppf(t, 29);

    // The neck first carries coarse features up (layers 31 to 40), then back down (41 to 52). The
    // joins need matching sizes, which holds when the input sides are multiples of 32.
    t = p.cat({p.up(S), P4}, "cat_up4");
    BlobF N4 = p.c2f(t, 31, 1, false);
    t = p.cat({p.up(N4), P3}, "cat_up3");
    f = p.c2f(t, 36, 1, false);
    Blob16 h0 = p.q(f, "head0");
    f = p.conv(h0, 41);
    t = p.cat({f, N4}, "cat42");
    f = p.c2f(t, 42, 1, false);
    Blob16 h1 = p.q(f, "head1");
    f = p.conv(h1, 47);
    t = p.cat({f, S}, "cat48");
    f = p.c2f(t, 48, 1, false);
    Blob16 h2 = p.q(f, "head2");

    Blob16* heads[3] = {&h0, &h1, &h2};
    std::vector<Mat3> boxcls, kpts;
    int lw[3], lh[3];
    for (int l = 0; l < 3; ++l) {
        lw[l] = heads[l]->width;
        lh[l] = heads[l]->height;
        // Box channels are joined before the class channel, though the class layers come first in
        // the table; the later split into 64 and 1 depends on this order.
        BlobF box = p.branch(*heads[l], 63 + 3 * l);
        BlobF cls = p.branch(*heads[l], 54 + 3 * l);
        BlobF joined;
        if (p.ok() && (!concat_channel({box, cls}, &joined) || joined.empty())) p.fail();
        boxcls.push_back(p.flat(joined));
        BlobF k = p.branch(*heads[l], 72 + 3 * l);
        kpts.push_back(p.flat(k));
    }
    // Checked between stages because the code that follows indexes the split results, which may be
    // empty after a failure.
    if (!p.ok()) {
        result->count = 0;
        return false;
    }
    // Anchors are kept between calls and rebuilt when the finest grid changes size.
    if (lw[0] != head->level_w[0] || lh[0] != head->level_h[0] || head->anchors.elem_count == 0)
        build_anchors(head, lw, lh);
    const int n = head->strides.elem_count;

    // Boxes: distribution over 16 bins per side, expected bin by layer 53.
    Mat3 F = p.check(concat(boxcls, 2), "F");
    std::vector<Mat3> dz;
    if (p.ok() && split(F, dz, {64, 1}, 1) != 0) p.fail();
    if (!p.ok()) {
        result->count = 0;
        return false;
    }
    Mat3 D = reshape<float, 3, 3>({4, 16, n}, dz[0]);
    // The transpose brings the 16 bins to the front, so softmax normalises over the bins
    // separately for each side of each cell.
    Mat3 prob = p.check(softmax(D.transpose({1, 0, 2}), 0), "softmax");
    BlobF bins;
    if (p.ok() && !bins.create(n, 4, 16)) p.fail();
    if (p.ok()) {
        bins.setFilterData(prob.elements(), 1, 1.0f, n, 4, 16);
        if (trace) trace->blobf("bins", bins);
    }
    Blob16 qbins = p.q(bins, "in53");
    f = p.conv(qbins, 53, false);
    Mat3 dist = p.flat(f);
    // Layer 53 leaves one channel of 4 x n, which flat turns into a single row; this restores one
    // row per side.
    if (p.ok()) dist = reshape<float, 3, 3>({1, 4, n}, dist);
    std::vector<Mat3> ltrb;
    if (p.ok() && chunk(dist, ltrb, 2, 1) != 0) p.fail();
    if (!p.ok()) {
        result->count = 0;
        return false;
    }
    // Distances are in cells from the cell centre. For centre x 10.5, left 2, right 4 and stride
    // 8, the edges are 8.5 and 14.5, so the box has centre 92 and width 48 in network pixels.
    Mat3 x1y1 = _sub(head->anchors, ltrb[0]);
    Mat3 x2y2 = _add(head->anchors, ltrb[1]);
    Mat3 centre = _mul(_add(x1y1, x2y2), scalar(0.5f));
    Mat3 size = _sub(x2y2, x1y1);
    Mat3 box = p.check(_mul(concat<float>({centre, size}, 1), head->strides), "box");
    Mat3 det = p.check(concat<float>({box, sigmoid(dz[1])}, 1), "detections");

    // Corners: x, y, visibility per corner, offsets from the cell's top-left.
    Mat3 K = p.check(concat(kpts, 2), "K");
    if (!p.ok()) {
        result->count = 0;
        return false;
    }
    // The 12 rows repeat x, y, visibility for each corner, so a step of 3 collects the x rows 0,
    // 3, 6 and 9; y and visibility start one and two rows later.
    Mat3 X = slice(K, {0}, {12}, {1}, {3});
    Mat3 Y = slice(K, {1}, {12}, {1}, {3});
    Mat3 V = slice(K, {2}, {12}, {1}, {3});
    std::vector<Mat2> axy;
    if (split(head->anchors, axy, {1, 1}, 0) != 0) p.fail();
    if (!p.ok()) {
        result->count = 0;
        return false;
    }
    Mat3 half = scalar(0.5f), two = scalar(2.0f);
    // Subtracting 0.5 turns the cell centre back into its top-left. A raw 0.25 in column 10 at
    // stride 8 gives (0.5 + 10) * 8 = 84 pixels.
    Mat3 Xp = _mul(_add(_mul(X, two), _sub(axy[0], half)), head->strides);
    Mat3 Yp = _mul(_add(_mul(Y, two), _sub(axy[1], half)), head->strides);
    // Four x, four y, then four visibilities after the five box and score rows: the order decode
    // reads from index 5 on.
    Mat3 corners = concat<float>({Xp, Yp, sigmoid(V)}, 1);
    Mat3 out = p.check(concat<float>({det, corners}, 1), "output");
    // 4 box values, 1 score and 12 corner values make 17 rows; scratch was sized for exactly this
    // shape.
    if (!p.ok() || out.dims[1] != 17 || out.dims[2] != n) {
        result->count = 0;
        return false;
    }
    decode(out.elements(), result, n, 17, head->scratch.data(), static_cast<int64_t>(head->scratch.size()));
    return true;
}

}  // namespace whiteboard
