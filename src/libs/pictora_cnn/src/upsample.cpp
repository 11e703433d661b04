// Nearest and bilinear upsampling by a float factor.

#include <cmath>

#include "internal.h"

namespace {

// AxisTable stores source positions as uint16_t, so a source may have at most 65536 columns or
// rows, with positions 0 to 65535.
constexpr int kMaxSource = 65536;

// The added constant is the largest float below 0.5. Adding 0.5 itself would turn 0.49999997 into
// 1.0 through float rounding; with this constant it truncates to 0, while 0.5 still reaches 1 and
// -0.5 reaches -1.
inline int round_half_away(float v) { return static_cast<int>(std::trunc(v + std::copysign(0.49999997f, v))); }

// Lookup for one axis, with one entry per output position. index is the source position, and w0
// and w1 are the weights of that position and the next in sixteenths, adding up to 16. The nearest
// mode leaves the weights empty.
struct AxisTable {
    std::vector<uint16_t> index;
    std::vector<uint8_t> w0, w1;
};

// Maps the first and last output positions onto the first and last source positions and rounds
// those between. With S = 3 and D = 6 the indices are 0, 0, 1, 1, 2, 2. A single output position
// takes source 0, which avoids dividing by D - 1 = 0.
AxisTable nearest_axis(int S, int D)
{
    AxisTable t;
    t.index.resize(D);
    for (int i = 0; i < D; ++i) {
        int s = 0;
        if (D > 1) s = round_half_away(static_cast<float>(i) * static_cast<float>(S - 1) / static_cast<float>(D - 1));
        t.index[i] = static_cast<uint16_t>(std::min(std::max(s, 0), S - 1));
    }
    return t;
}

AxisTable bilinear_axis(int S, int D, float factor, bool align)
{
    AxisTable t;
    t.index.resize(D);
    t.w0.resize(D);
    t.w1.resize(D);
    for (int i = 0; i < D; ++i) {
        float s;
        if (align) {
            // With one output position the aligned formula would divide by zero, so the first
            // source position gets the full weight.
            if (D == 1) {
                t.index[i] = 0, t.w0[i] = 16, t.w1[i] = 0;
                continue;
            }
            s = static_cast<float>(i) * static_cast<float>(S - 1) / static_cast<float>(D - 1);
        } else {
            // Maps pixel centres to pixel centres. With factor 2, output 1 lands at 1.5 / 2 - 0.5
            // = 0.25, giving index 0 and weights 12 and 4. Output 0 lands at -0.25 and is clamped
            // to 0.
            s = static_cast<float>((i + 0.5) / static_cast<double>(factor) - 0.5);
            if (!(static_cast<double>(s) < static_cast<double>(S - 1))) s = static_cast<float>(S - 1);
            if (s < 0) s = 0;
        }
        int i0 = static_cast<int>(s);
        int f = round_half_away((s - static_cast<float>(i0)) * 16.0f);
        // A fraction that rounds up to a whole step moves to the next position: 0.98 * 16 = 15.68
        // rounds to 16, which becomes weight 0 on the following index.
        if (f >= 16) {
            i0 += 1;
            f = 0;
        }
        // Clamped after the carry above and before the test for the last position, so a carry onto
        // that position is caught too.
        i0 = std::min(std::max(i0, 0), S - 1);
        if (i0 == S - 1) f = 0; // the neighbour past the last position is never read
        t.index[i] = static_cast<uint16_t>(i0);
        t.w0[i] = static_cast<uint8_t>(16 - f);
        t.w1[i] = static_cast<uint8_t>(f);
    }
    return t;
}

// Shared entry checks of both upsamplers. It sets the output size, creates dst and copies the
// scale record; fn merely labels the log lines. Sizes round down: width 5 with factor 1.5 gives 7.
template <typename T> bool prepare(const CDataBlob<T>* src, CDataBlob<T>* dst, float factor, int* ow, int* oh, const char* fn)
{
    if (!src || !dst) {
        CNN_LOG_FN(fn, "null pointer\n");
        return false;
    }
    if (src == dst || src->width > kMaxSource || src->height > kMaxSource) {
        CNN_LOG_FN(fn, "unsupported source (%d x %d)\n", src->width, src->height);
        return false;
    }
    const float fw = std::floor(static_cast<float>(src->width) * factor);
    const float fh = std::floor(static_cast<float>(src->height) * factor);
    // Written as a negated condition so that a NaN factor fails as well. The upper limit keeps the
    // casts to int in range.
    if (!(fw >= 0 && fh >= 0 && fw <= 1e9f && fh <= 1e9f)) {
        CNN_LOG_FN(fn, "unsupported factor %f\n", static_cast<double>(factor));
        return false;
    }
    *ow = static_cast<int>(fw);
    *oh = static_cast<int>(fh);
    // Missing source data is accepted only when both output sizes are zero.
    if ((*ow > 0 || *oh > 0) && (src->width <= 0 || src->height <= 0 || !src->data)) {
        CNN_LOG_FN(fn, "null pointer\n");
        return false;
    }
    if (!dst->create(*ow, *oh, src->channels)) return false;
    dst->scale = src->scale;
    dst->bias = src->bias;
    dst->maxValue = src->maxValue;
    return true;
}

} // namespace

template <typename T> int upsample_nearest(const CDataBlob<T>* src, CDataBlob<T>* dst, float factor)
{
    int ow, oh;
    if (!prepare(src, dst, factor, &ow, &oh, "upsample_nearest")) return -1;
    // An empty output counts as success, and returning here means the axis tables are built with D
    // of at least 1.
    if (ow == 0 || oh == 0) return 0;
    const AxisTable cx = nearest_axis(src->width, ow), cy = nearest_axis(src->height, oh);
    // A pixel is copied as raw bytes, all channels at once, using the source's channelStep as the
    // length. The destination pixel must have room for that many bytes.
    for (int j = 0; j < oh; ++j)
        for (int k = 0; k < ow; ++k) std::memcpy(dst->pixel(k, j), src->pixel(cx.index[k], cy.index[j]), src->channelStep);
    return 0;
}

template <typename T> int upsample_bilinear(const CDataBlob<T>* src, CDataBlob<T>* dst, float factor, bool align_corners)
{
    int ow, oh;
    if (!prepare(src, dst, factor, &ow, &oh, "upsample_bilinear")) return -1;
    if (ow == 0 || oh == 0) return 0;
    const AxisTable cx = bilinear_axis(src->width, ow, factor, align_corners);
    const AxisTable cy = bilinear_axis(src->height, oh, factor, align_corners);
    const int C = src->channels;
    for (int j = 0; j < oh; ++j)
        for (int k = 0; k < ow; ++k) {
            const int x0 = cx.index[k], fx = cx.w1[k], y0 = cy.index[j], fy = cy.w1[j];
            const T* p00 = src->pixel(x0, y0);
            // In these names the first digit is the x step and the second the y step. A neighbour
            // with weight 0 is replaced by p00, so no address past the last column or row is
            // formed.
            const T* p01 = fy ? src->pixel(x0, y0 + 1) : p00;
            const T* p10 = fx ? src->pixel(x0 + 1, y0) : p00;
            const T* p11 = (fx && fy) ? src->pixel(x0 + 1, y0 + 1) : p00;
            T* o = dst->pixel(k, j);
            for (int c = 0; c < C; ++c) {
                if constexpr (std::is_same_v<T, float>) {
                    // Terms with zero weight are skipped, not added as zero, since an infinite
                    // value times 0 would give NaN. The weights total 256, hence the final factor
                    // of 1/256.
                    float sum = p00[c] * static_cast<float>((16 - fx) * (16 - fy));
                    if (fy) sum += p01[c] * static_cast<float>((16 - fx) * fy);
                    if (fx) sum += p10[c] * static_cast<float>(fx * (16 - fy));
                    if (fx && fy) sum += p11[c] * static_cast<float>(fx * fy);
                    o[c] = sum * 0.00390625f;
                } else {
                    // Blends along y first, then along x, in 32 bits. The shift divides by 256 and
                    // rounds down: 10 and 20 with fx = 4 and fy = 0 give 3200 >> 8 = 12, while -10
                    // and -20 give -13.
                    int32_t sum = (p00[c] * (16 - fy) + (fy ? p01[c] * fy : 0)) * (16 - fx);
                    if (fx) sum += (p10[c] * (16 - fy) + (fy ? p11[c] * fy : 0)) * fx;
                    o[c] = static_cast<T>(sum >> 8);
                }
            }
        }
    return 0;
}

template int upsample_nearest<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*, float);
template int upsample_nearest<short>(const CDataBlob<short>*, CDataBlob<short>*, float);
template int upsample_nearest<float>(const CDataBlob<float>*, CDataBlob<float>*, float);
template int upsample_bilinear<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*, float, bool);
template int upsample_bilinear<short>(const CDataBlob<short>*, CDataBlob<short>*, float, bool);
template int upsample_bilinear<float>(const CDataBlob<float>*, CDataBlob<float>*, float, bool);
