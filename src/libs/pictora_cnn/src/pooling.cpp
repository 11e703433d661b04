// Max pooling and global average pooling on blobs; the output keeps the input's scales.

#include <cmath>

#include "internal.h"

namespace {

// Copies the quantisation record without touching pixels. maxValue follows only on request: the
// 5x5 stride-1 pooling asks for it, while the other poolings leave the output's maxValue as
// create() left it.
template <typename T> void copy_record(const CDataBlob<T>* in, CDataBlob<T>* out, bool withMax)
{
    if (out == in) return;
    out->scale = in->scale;
    out->bias = in->bias;
    if (withMax) out->maxValue = in->maxValue;
}

// Max over the clipped window [x0, x1] x [y0, y1] for every channel.
template <typename T> void window_max(const CDataBlob<T>* in, T* out, int x0, int x1, int y0, int y1)
{
    // The bounds are inclusive and used as given, so callers must clip them to the blob and keep
    // x0 <= x1 and y0 <= y1.
    const int C = in->channels;
    // Seeding with the first pixel of the window, not with zero, keeps the result right when all
    // values are negative, and needs no lowest value for T. The loop then compares that pixel with
    // itself, which changes nothing.
    std::memcpy(out, in->pixel(x0, y0), sizeof(T) * C);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const T* p = in->pixel(x, y);
            for (int k = 0; k < C; ++k) out[k] = p[k] > out[k] ? p[k] : out[k];
        }
}

} // namespace

// Takes the maximum of 2x2 windows that do not overlap. No clipping is needed here: the last
// column read is 2 * ow - 1, which the size formula keeps at or below width - 1. An odd last
// column or row is not read.
template <typename T> bool maxpooling2x2s2_c(const CDataBlob<T>* input, CDataBlob<T>* output)
{
    if (!input || !input->data || !output) {
        CNN_LOG("The input data is null.\n");
        return false;
    }
    // For sizes of 2 and more this equals the size halved and rounded down: width 4 gives
    // ceil(0.5) + 1 = 2, and width 5 gives ceil(1.0) + 1 = 2.
    const float cw = std::ceil((input->width - 3) * 0.5f), ch = std::ceil((input->height - 3) * 0.5f);
    const int ow = static_cast<int>(cw) + 1, oh = static_cast<int>(ch) + 1;
    // The test is on the value before the 1 is added. Width 2 gives ceil(-0.5), a negative zero
    // that is not below 0, so one output column is accepted; width 1 gives -1 and is refused.
    if (cw < 0 || ch < 0) {
        CNN_LOG("The size of the output is not correct. (%d,%d).\n", ow, oh);
        return false;
    }
    // Pooling in place is refused, because the windows still read the input while output pixels
    // are being written.
    if (output == input || !output->create(ow, oh, input->channels)) return false;
    copy_record(input, output, false);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) window_max(input, output->pixel(x, y), 2 * x, 2 * x + 1, 2 * y, 2 * y + 1);
    return true;
}

bool maxpooling2x2s2(const CDataBlob<unsigned char>* input, CDataBlob<unsigned char>* output)
{
    if (g_use_avx2 == 0 && g_use_neon == 0) maxpooling2x2s2_c(input, output);
    return true;
}

// Windows of 3x3 are centred on every second pixel. The padding of one pixel is done by clipping
// the window to the blob, so no padding value takes part in the maximum.
template <typename T> bool maxpooling3x3s2p1_c(const CDataBlob<T>* input, CDataBlob<T>* output)
{
    if (!input || !input->data || !output) {
        CNN_LOG("The input data is null.\n");
        return false;
    }
    // Rounds half the size up: width 4 gives 2 and width 5 gives 3. The last centre, 2 * (ow - 1),
    // is therefore at most width - 1, and a clipped window holds at least its centre. For width 5
    // the window at x = 2 covers columns 3 to 4.
    const int ow = static_cast<int>(std::floor((input->width + 1) * 0.5f));
    const int oh = static_cast<int>(std::floor((input->height + 1) * 0.5f));
    if (ow < 1 || oh < 1) {
        CNN_LOG("The size of the output is not correct. (%d,%d).\n", ow, oh);
        return false;
    }
    if (output == input || !output->create(ow, oh, input->channels)) return false;
    copy_record(input, output, false);
    const int W = input->width, H = input->height;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            window_max(input, output->pixel(x, y), std::max(2 * x - 1, 0), std::min(2 * x + 1, W - 1),
                       std::max(2 * y - 1, 0), std::min(2 * y + 1, H - 1));
    return true;
}

// Keeps width and height: each output pixel is the maximum within two pixels of its position, with
// the window clipped at the borders. At x = 0 it covers columns 0 to 2 when the blob is that wide.
template <typename T> bool maxpooling5x5s1p2_c(const CDataBlob<T>* input, CDataBlob<T>* output)
{
    if (!input || !input->data || !output) {
        CNN_LOG("The input data is null.\n");
        return false;
    }
    const int W = input->width, H = input->height;
    if (W < 1 || H < 1) {
        CNN_LOG("The size of the output is not correct. (%d,%d).\n", W, H);
        return false;
    }
    if (output == input || !output->create(W, H, input->channels)) return false;
    // Unlike the stride-2 poolings, this one also passes maxValue on.
    copy_record(input, output, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            window_max(input, output->pixel(x, y), std::max(x - 2, 0), std::min(x + 2, W - 1), std::max(y - 2, 0),
                       std::min(y + 2, H - 1));
    return true;
}

template <typename T> bool maxpooling5x5s1p2(const CDataBlob<T>* input, CDataBlob<T>* output)
{
    if (g_use_avx2 == 0) maxpooling5x5s1p2_c(input, output);
    return true;
}

// Reduces each channel to its mean over the whole plane, giving a 1x1 blob with the input's
// channel count.
template <typename T> bool adaptive_avgpooling_c(const CDataBlob<T>* input, CDataBlob<T>* output)
{
    if (!input || !input->data || !output) {
        CNN_LOG("The input data is null.\n");
        return false;
    }
    // Widened before the multiplication so that the pixel count cannot overflow an int. The check
    // for n <= 0 also keeps the later division away from zero.
    const int64_t n = static_cast<int64_t>(input->width) * input->height;
    if (n <= 0) {
        CNN_LOG("The size of the output is not correct. (%d,%d).\n", input->width, input->height);
        return false;
    }
    if (output == input || !output->create(1, 1, input->channels)) return false;
    copy_record(input, output, false);
    const int C = input->channels;
    // Sums are held in 32 bits because T is an 8- or 16-bit type here and would overflow after a
    // few pixels.
    std::vector<int32_t> sum(C, 0);
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x) {
            const T* p = input->pixel(x, y);
            for (int k = 0; k < C; ++k) sum[k] += p[k];
        }
    // n is signed, so negative sums keep their sign. Integer division drops the fraction towards
    // zero: a sum of -7 over 4 pixels gives -1.
    for (int k = 0; k < C; ++k) output->data[k] = static_cast<T>(sum[k] / n);
    return true;
}

template <typename T> bool adaptive_avgpooling(const CDataBlob<T>* input, CDataBlob<T>* output)
{
    if (g_use_avx2 == 0) adaptive_avgpooling_c(input, output);
    return true;
}

// The template bodies live in this source file, so other sources can link just the element types
// instantiated here. Using a pooling with a further type needs a line in this list.
template bool maxpooling2x2s2_c<unsigned char>(const CDataBlob<unsigned char>*, CDataBlob<unsigned char>*);
template bool maxpooling2x2s2_c<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool maxpooling2x2s2_c<short>(const CDataBlob<short>*, CDataBlob<short>*);
template bool maxpooling2x2s2_c<float>(const CDataBlob<float>*, CDataBlob<float>*);
template bool maxpooling3x3s2p1_c<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool maxpooling3x3s2p1_c<short>(const CDataBlob<short>*, CDataBlob<short>*);
template bool maxpooling5x5s1p2_c<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool maxpooling5x5s1p2_c<short>(const CDataBlob<short>*, CDataBlob<short>*);
template bool maxpooling5x5s1p2_c<float>(const CDataBlob<float>*, CDataBlob<float>*);
template bool maxpooling5x5s1p2<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool maxpooling5x5s1p2<short>(const CDataBlob<short>*, CDataBlob<short>*);
template bool adaptive_avgpooling_c<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool adaptive_avgpooling_c<short>(const CDataBlob<short>*, CDataBlob<short>*);
template bool adaptive_avgpooling<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool adaptive_avgpooling<short>(const CDataBlob<short>*, CDataBlob<short>*);
