// Quantisation, requantisation and dequantisation between blob element types.

#include <cmath>
#include <cstring>

#include "internal.h"

using namespace pictora_cnn_detail;

namespace {

// Converts blobs between float and integer element types under one convention: stored code = real
// value * scale, with one scale for the blob or one per channel group. convert_type_datablob is
// the entry point; it fixes the destination's strategy, then picks quantise, requantise or
// dequantise from the element types at compile time. Integer results take their scale from the
// maxima recorded in the source blob, not from a scan of its pixels, so those maxima must be
// current before the call. blob2vector stands apart: it flattens a blob and leaves its codes
// unchanged.
template <typename D> int quantise(CDataBlob<float>* src, CDataBlob<D>* dst)
{
    constexpr float L = code_limit<D>();
    const int C = src->channels;
    const auto& st = dst->quant_channel_strategy;
    if (!dst->create(src->width, src->height, C)) return -1;
    std::vector<float> mult(C > 0 ? C : 0, 1.0f);
    if (is_per_layer(st, C)) {
        const float s = safe_scale(L, entry_or(src->maxValue, 0, 0.0f));
        dst->scale.assign(1, s);
        dst->bias.assign(1, round_scale(s));
        for (auto& m : mult) m = s;
    } else {
        const Groups g = make_groups(st, C);
        dst->scale.resize(g.count);
        dst->bias.resize(g.count);
        for (int i = 0; i < g.count; ++i) {
            // The widest channel sets the scale for its whole group. A missing per-channel maximum
            // counts as 0.
            float M = 0.0f;
            for (int k = 0; k < C; ++k)
                if (g.ofChannel[k] == i) M = std::max(M, entry_or(src->maxValuePerChannel, k, 0.0f));
            const float s = safe_scale(L, M);
            dst->scale[i] = s;
            dst->bias[i] = round_scale(s);
            for (int k = 0; k < C; ++k)
                if (g.ofChannel[k] == i) mult[k] = s;
        }
    }
    for (int y = 0; y < src->height; ++y)
        for (int x = 0; x < src->width; ++x) {
            const float* in = src->pixel(x, y);
            D* out = dst->pixel(x, y);
            for (int k = 0; k < C; ++k) out[k] = quant_code<D>(in[k] * mult[k]);
        }
    return 0;
}

// Rescales int codes straight to a narrower type without a float blob in between. The short path
// needs a single scale on both sides; if either side is grouped, the factors are worked out
// channel by channel.
template <typename D> int requantise(CDataBlob<int>* src, CDataBlob<D>* dst)
{
    constexpr float L = code_limit<D>();
    const int C = src->channels;
    const auto& dst_st = dst->quant_channel_strategy;
    const bool perLayer = is_per_layer(src->quant_channel_strategy, C) && is_per_layer(dst_st, C);
    std::vector<float> mult(C > 0 ? C : 0, 1.0f);
    if (perLayer) {
        const float k = safe_scale(L, static_cast<float>(entry_or(src->maxValue, 0, 0)));
        if (!dst->create(src->width, src->height, C)) return -1;
        // Codes grow by k, so the scale must grow by k too or the real value would change: code
        // 100 at scale 50 is 2.0, and with k = 0.1 it becomes code 10 at scale 5, still 2.0.
        dst->scale.assign(1, entry_or(src->scale, 0, 1.0f) * k);
        dst->bias.assign(1, round_scale(static_cast<float>(entry_or(src->bias, 0, 1)) * k));
        for (auto& m : mult) m = k;
    } else {
        if (!dst->create(src->width, src->height, C)) return -1;
        const Groups sg = make_groups(src->quant_channel_strategy, C);
        std::vector<float> sigma(C), rho(C), mpc(C);
        for (int j = 0; j < C; ++j) {
            sigma[j] = entry_or(src->scale, sg.ofChannel[j] < 0 ? 0 : sg.ofChannel[j], 1.0f);
            mpc[j] = static_cast<float>(entry_or(src->maxValuePerChannel, j, 0));
            // rho is the reciprocal of the channel's largest real value, as that value is mpc /
            // sigma. Infinity for an all-zero channel keeps it from winning the minimum below.
            rho[j] = mpc[j] > 0.0f ? sigma[j] / mpc[j] : INFINITY;
        }
        const Groups dg = make_groups(dst_st, C);
        dst->scale.assign(dg.count, 1.0f);
        dst->bias.assign(dg.count, 1);
        for (int i = 0; i < dg.count; ++i) {
            // mu ends as the reciprocal of the largest real value in the group, which makes mu * L
            // the group's common scale. Example with L = 100: scales 10 and 20 with maxima 50 and
            // 40 give rho 0.2 and 0.5, so mu = 0.2, the common scale is 20 and the factors are 2
            // and 1.
            float mu = INFINITY;
            for (int j = 0; j < C; ++j)
                if (dg.ofChannel[j] == i) mu = std::min(mu, rho[j]);
            // A group whose maxima are all 0 holds only zeros: any factor keeps them 0, scale 1.
            const bool usable = std::isfinite(mu) && mu > 0.0f;
            for (int j = 0; j < C; ++j) {
                if (dg.ofChannel[j] != i) continue;
                if (!usable) {
                    mult[j] = 1.0f / sigma[j];
                } else if (mpc[j] > 0.0f) {
                    const float t = (mu * L) / rho[j];
                    mult[j] = t / mpc[j];
                } else {
                    // Same target scale as the branch above, which would compute 0 / 0 for a
                    // channel whose maximum is 0.
                    mult[j] = (mu * L) / sigma[j];
                }
            }
            // After scaling, the members share one scale up to float rounding, so the first
            // channel can speak for the group. A group without channels keeps scale 1.
            const int j0 = dg.firstChannel[i];
            if (usable && j0 >= 0) {
                const float s = sigma[j0] * mult[j0];
                dst->scale[i] = s;
                dst->bias[i] = round_scale(s);
            }
        }
    }
    for (int y = 0; y < src->height; ++y)
        for (int x = 0; x < src->width; ++x) {
            const int* in = src->pixel(x, y);
            D* out = dst->pixel(x, y);
            for (int k = 0; k < C; ++k) out[k] = quant_code<D>(static_cast<float>(in[k]) * mult[k]);
        }
    return 0;
}

// Multiplies codes by the reciprocal of their group's scale and records the maxima of the real
// values on the way, so the result can be quantised again without another scan.
template <typename S> int dequantise(CDataBlob<S>* src, CDataBlob<float>* dst)
{
    const int C = src->channels;
    if (!dst->create(src->width, src->height, C)) return -1;
    dst->maxValue.assign(1, 0.0f);
    // Must be sized before the pixel loop, which indexes it by channel.
    dst->maxValuePerChannel.assign(C > 0 ? C : 0, 0.0f);
    dst->bias.assign(1, 1);
    dst->scale.assign(1, 1.0f);
    const Groups g = make_groups(src->quant_channel_strategy, C);
    std::vector<float> groupRecip(g.count);
    for (int i = 0; i < g.count; ++i) groupRecip[i] = 1.0f / entry_or(src->scale, i, 1.0f);
    std::vector<float> r(C > 0 ? C : 0, 1.0f);
    for (int k = 0; k < C; ++k)
        if (g.ofChannel[k] >= 0) r[k] = groupRecip[g.ofChannel[k]];
    for (int y = 0; y < src->height; ++y)
        for (int x = 0; x < src->width; ++x) {
            const S* in = src->pixel(x, y);
            float* out = dst->pixel(x, y);
            for (int k = 0; k < C; ++k) {
                const float v = static_cast<float>(in[k]) * r[k];
                out[k] = v;
                dst->maxValuePerChannel[k] = std::max(dst->maxValuePerChannel[k], std::fabs(v));
            }
        }
    update_max_value(dst);
    return 0;
}

} // namespace

// Returns 0 on success and -1 on a null blob or a failed allocation. The strategy is taken by
// value because it may be replaced by the source's.
template <typename S, typename D> int convert_type_datablob(CDataBlob<S>* src, CDataBlob<D>* dst, std::vector<int> strategy)
{
    if (!src || !dst) return -1;
    // A leading 0 means "same grouping as the source". The result has to be stored in dst before
    // the dispatch, since quantise and requantise read their grouping from there.
    if (!strategy.empty() && strategy[0] == 0) strategy = src->quant_channel_strategy;
    dst->quant_channel_strategy = strategy;
    if constexpr (std::is_same_v<D, float>) return dequantise(src, dst);
    else if constexpr (std::is_same_v<S, float>) return quantise(src, dst);
    else return requantise(src, dst);
}

// The template body lives in this source file, so other files can link only against the type pairs
// listed here; a new pair needs its own line.
template int convert_type_datablob<float, short>(CDataBlob<float>*, CDataBlob<short>*, std::vector<int>);
template int convert_type_datablob<float, signed char>(CDataBlob<float>*, CDataBlob<signed char>*, std::vector<int>);
template int convert_type_datablob<float, unsigned char>(CDataBlob<float>*, CDataBlob<unsigned char>*, std::vector<int>);
template int convert_type_datablob<int, short>(CDataBlob<int>*, CDataBlob<short>*, std::vector<int>);
template int convert_type_datablob<int, signed char>(CDataBlob<int>*, CDataBlob<signed char>*, std::vector<int>);
template int convert_type_datablob<int, unsigned char>(CDataBlob<int>*, CDataBlob<unsigned char>*, std::vector<int>);
template int convert_type_datablob<short, float>(CDataBlob<short>*, CDataBlob<float>*, std::vector<int>);
template int convert_type_datablob<signed char, float>(CDataBlob<signed char>*, CDataBlob<float>*, std::vector<int>);
template int convert_type_datablob<unsigned char, float>(CDataBlob<unsigned char>*, CDataBlob<float>*, std::vector<int>);
template int convert_type_datablob<int, float>(CDataBlob<int>*, CDataBlob<float>*, std::vector<int>);

// Lays the pixels end to end, row by row, as the channels of a single pixel: 7x7 with 64 channels
// becomes 1x1 with 3136, and pixel (1, 0) starts at index 64.
template <typename T> bool blob2vector(const CDataBlob<T>* src, CDataBlob<T>* dst)
{
    if (!dst || !src || !src->data) {
        CNN_LOG(" The input or output data is null.\n");
        return false;
    }
    // Once flattened, channels no longer line up with their groups, so only a blob with one scale
    // is accepted.
    if (!src->quant_channel_strategy.empty() && src->quant_channel_strategy[0] != src->channels) {
        CNN_LOG("not support pch quant datablob\n");
        return false;
    }
    // The product is formed in 64 bits because the channel count passed to create is an int; a
    // larger result is refused instead of wrapping.
    const int64_t n = static_cast<int64_t>(src->width) * src->height * src->channels;
    if (n > INT32_MAX || !dst->create(1, 1, static_cast<int>(n))) return false;
    dst->scale = src->scale;
    dst->bias = src->bias;
    dst->maxValue = src->maxValue;
    T* out = dst->data;
    for (int y = 0; y < src->height; ++y)
        for (int x = 0; x < src->width; ++x) {
            // Copying through pixel() takes just the channel values, so any padding between source
            // pixels stays out of the packed result.
            std::memcpy(out, src->pixel(x, y), sizeof(T) * src->channels);
            out += src->channels;
        }
    return true;
}

template bool blob2vector<signed char>(const CDataBlob<signed char>*, CDataBlob<signed char>*);
template bool blob2vector<short>(const CDataBlob<short>*, CDataBlob<short>*);
template bool blob2vector<int>(const CDataBlob<int>*, CDataBlob<int>*);
template bool blob2vector<float>(const CDataBlob<float>*, CDataBlob<float>*);
