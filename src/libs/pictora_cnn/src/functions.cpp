// SiLU table, image-input widening and detection-head functions.

#include <cmath>
#include <limits>

#include "internal.h"

namespace {
// Holds numeric helpers for the start and end of a network: a lookup table for x / (1 + e^-x),
// conversion of image bytes to signed input, prior boxes, softmax, L2 normalisation and box
// overlap. The helpers are independent of one another except that the activation reads the table
// and the softmax functions share softmax_run. Functions returning bool report null pointers by
// logging and returning false. Outputs passed as blobs are created here, while raw output arrays
// must already be large enough.
std::array<float, 20000> build_silu_table()
{
    std::array<float, 20000> t{};
    for (int i = 0; i < 20000; ++i) {
        // Covers -10 up to 9.999 in steps of 0.001, so entry 10000 is x = 0.
        const double x = -10.0 + i / 1000.0;
        const double v = x / (1.0 + std::exp(-x));
        t[i] = static_cast<float>(std::round(v * 1e6) / 1e6);
    }
    return t;
}
} // namespace

// Filled during static initialisation. Code that runs from a static initialiser in another source
// file may still see zeros, as the order between files is not fixed.
const std::array<float, 20000> silu_remap_table = build_silu_table();

float silu_activation_remap(float x)
{
    // Outside the table, the function is replaced by its limits: 0 on the left and x itself on the
    // right. The negated test also sends NaN out here, before the cast to int.
    if (x < -10.0f) return 0.0f;
    if (!(x < 10.0f)) return x;
    // Truncates to the entry at or below x: 1.2345 gives index 11234, the value for 1.234. The
    // clamp then guards the array bounds against rounding.
    int idx = static_cast<int>((static_cast<double>(x) + 10.0) * 1000.0);
    idx = std::min(std::max(idx, 0), 19999);
    return silu_remap_table[idx];
}

// count is the number of bytes, not pixels. The three offsets repeat along the array, one for each
// interleaved channel, so src has to start on a pixel boundary.
bool UInt8ToInt16DataConvert(const unsigned char* src, short* dst, const short* offset, int count)
{
    if (!src || !dst || !offset) {
        CNN_LOG("null pointer\n");
        return false;
    }
    for (int i = 0; i < count; ++i) dst[i] = static_cast<short>(src[i] - offset[i % 3]);
    return true;
}

bool UInt8ToInt16DataConvert(const unsigned char* src, short* dst, const short* offset, int multiplier, int count)
{
    if (!src || !dst || !offset) {
        CNN_LOG("null pointer\n");
        return false;
    }
    // Unsigned arithmetic makes a large multiplier wrap instead of overflowing a signed int; the
    // result is then cut to 16 bits. 200 * 128 - 1000 gives 24600, while 255 * 256 - 0 = 65280
    // ends as -256.
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<short>(static_cast<int32_t>(
            static_cast<uint32_t>(src[i]) * static_cast<uint32_t>(multiplier) - static_cast<uint32_t>(offset[i % 3])));
    return true;
}

bool UInt8ToInt8DataConvert(const unsigned char* src, signed char* dst, const signed char* offset, int count, bool halve)
{
    if (!src || !dst || !offset) {
        CNN_LOG("null pointer\n");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // The difference can exceed 8 bits: 200 - 0 stored without halving becomes -56. With
        // halving and offsets from 0 to 127, results stay within -63 to 127. The division rounds
        // toward zero, so -3 gives -1.
        const int d = static_cast<int>(src[i]) - static_cast<int>(offset[i % 3]);
        dst[i] = static_cast<signed char>(halve ? d / 2 : d);
    }
    return true;
}

bool priorbox(const CDataBlob<unsigned char>* feature, int img_width, int img_height, int step, int num_sizes,
              const float* sizes, CDataBlob<float>* output)
{
    if (!sizes || !feature || !feature->data || !output) {
        CNN_LOG("null pointer\n");
        return false;
    }
    // Keeps 4 * num_sizes, the channel count, within int.
    if (num_sizes < 0 || num_sizes > INT32_MAX / 4) return false;
    if (!output->create(feature->width, feature->height, 4 * num_sizes)) return false;
    output->maxValue.assign(1, 0.0f);
    if (feature->width <= 0 || feature->height <= 0 || num_sizes <= 0) return true;
    for (int y = 0; y < feature->height; ++y)
        for (int x = 0; x < feature->width; ++x) {
            // Boxes are centred on the middle of the cell and divided by the image size, without
            // clipping to 0..1. With step 8, size 16 and image width 320, cell 0 has centre 4 and
            // spans -0.0125 to 0.0375.
            const float cx = (x + 0.5f) * step, cy = (y + 0.5f) * step;
            float* p = output->pixel(x, y);
            for (int k = 0; k < num_sizes; ++k) {
                const float half = sizes[k] * 0.5f;
                p[4 * k + 0] = (cx - half) / img_width;
                p[4 * k + 1] = (cy - half) / img_height;
                p[4 * k + 2] = (cx + half) / img_width;
                p[4 * k + 3] = (cy + half) / img_height;
            }
        }
    return true;
}

namespace {
// Takes the caller's name so that the log shows the public function and not this helper.
bool check_vector(const CDataBlob<float>* blob, const char* fn)
{
    if (!blob) {
        CNN_LOG_FN(fn, "null pointer\n");
        return false;
    }
    if (blob->width != 1 || blob->height != 1) {
        CNN_LOG_FN(fn, "The input data must be Cx1x1.\n");
        return false;
    }
    return true;
}

// Softmax over n values in place, with the maximum subtracted first.
void softmax_run(float* v, int n)
{
    if (n <= 0) return;
    // With the maximum subtracted, the largest exponent is 0, so exp cannot overflow and the sum
    // is at least 1 for finite input. {1000, 1001} gives about 0.27 and 0.73.
    float m = v[0];
    for (int i = 1; i < n; ++i) m = std::max(m, v[i]);
    float s = 0.0f;
    for (int i = 0; i < n; ++i) {
        v[i] = std::exp(v[i] - m);
        s += v[i];
    }
    for (int i = 0; i < n; ++i) v[i] /= s;
}
} // namespace

bool softmax1vector2class(CDataBlob<float>* blob)
{
    if (!check_vector(blob, "softmax1vector2class")) return false;
    if (!blob->data) return true;
    // A last pair with one channel present is normalised over that channel alone.
    for (int c = 0; c < blob->channels; c += 2) softmax_run(blob->data + c, std::min(2, blob->channels - c));
    return true;
}

bool softmax1vectorNclass(CDataBlob<float>* blob, int num_class)
{
    if (!check_vector(blob, "softmax1vectorNclass")) return false;
    // A class count of 0 or less has to leave here, because the loop below advances by num_class.
    // Such calls succeed and change nothing.
    if (blob->channels <= 0 || num_class <= 0 || !blob->data) return true;
    // A shorter last group is normalised on its own: 10 channels with 4 classes run as 4, 4 and 2.
    for (int c = 0; c < blob->channels; c += num_class)
        softmax_run(blob->data + c, std::min(num_class, blob->channels - c));
    return true;
}

// Normalises over the channels of each pixel separately, working on a copy so the input stays
// unchanged.
bool softmaxNclass(const CDataBlob<float>* input, CDataBlob<float>* output)
{
    if (!input || !output) {
        CNN_LOG("null pointer\n");
        return false;
    }
    if (!output->create(input->width, input->height, input->channels)) return false;
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x) {
            float* o = output->pixel(x, y);
            std::memcpy(o, input->pixel(x, y), sizeof(float) * input->channels);
            softmax_run(o, input->channels);
        }
    return true;
}

// Uses one norm for the whole blob, not one per pixel: a blob holding 3 and 4 has norm 5 and
// becomes 0.6 and 0.8.
bool l2_norm(const CDataBlob<float>* input, CDataBlob<float>* output)
{
    if (!input || !output) {
        CNN_LOG("null pointer\n");
        return false;
    }
    if (!output->create(input->width, input->height, input->channels)) return false;
    // channelStep counts bytes, so dividing by 4 gives floats; the loops then run over the storage
    // as one flat array.
    const size_t n = static_cast<size_t>(input->width) * input->height * input->channelStep / 4;
    if (n == 0) return true;
    float s = 0.0f;
    for (size_t i = 0; i < n; ++i) s += input->data[i] * input->data[i];
    const float norm = std::sqrt(s);
    // A zero blob has no direction: its normalised form is zero, not 0 / 0.
    for (size_t i = 0; i < n; ++i) output->data[i] = norm > 0.0f ? input->data[i] / norm : 0.0f;
    return true;
}

void IntersectBBox(const NormalizedBBox_& a, const NormalizedBBox_& b, NormalizedBBox_* out)
{
    // Disjoint boxes yield a default box. The comparison is strict, so boxes that merely touch
    // yield a zero-width or zero-height box with real coordinates.
    if (b.xmin > a.xmax || a.xmin > b.xmax || b.ymin > a.ymax || a.ymin > b.ymax) {
        *out = NormalizedBBox_{};
        return;
    }
    out->xmin = std::max(a.xmin, b.xmin);
    out->ymin = std::max(a.ymin, b.ymin);
    out->xmax = std::min(a.xmax, b.xmax);
    out->ymax = std::min(a.ymax, b.ymax);
}

// Intersection area over union area. Two 2x2 boxes shifted by 1 share an area of 2, giving 2 / (4
// + 4 - 2) = 0.333.
float JaccardOverlap(const NormalizedBBox_& a, const NormalizedBBox_& b)
{
    if (b.xmin > a.xmax || a.xmin > b.xmax || b.ymin > a.ymax || a.ymin > b.ymax) return 0.0f;
    const float iw = std::min(a.xmax, b.xmax) - std::max(a.xmin, b.xmin);
    const float ih = std::min(a.ymax, b.ymax) - std::max(a.ymin, b.ymin);
    // Past this test both boxes have positive area, so the division below cannot be 0 / 0; the
    // negated form also catches NaN.
    if (!(iw > 0.0f && ih > 0.0f)) return 0.0f;
    const float I = iw * ih;
    const float areaA = (a.xmax - a.xmin) * (a.ymax - a.ymin);
    const float areaB = (b.xmax - b.xmin) * (b.ymax - b.ymin);
    return I / (areaB + areaA - I);
}

// Sort predicate for highest score first. It must stay a strict >, since std::sort requires that
// equal elements compare false both ways.
bool SortScoreBBoxPairDescend(const std::pair<float, NormalizedBBox_>& a, const std::pair<float, NormalizedBBox_>& b)
{
    return a.first > b.first;
}
