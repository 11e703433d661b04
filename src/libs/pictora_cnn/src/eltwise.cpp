// Element-wise addition of two blobs (residual shortcuts).

#include <cmath>

#include "internal.h"

using namespace pictora_cnn_detail;

namespace {

// Adds blob B to blob A channel by channel, optionally clamping negative sums to 0, for float and
// quantised element types. datablob_add and datablob_add_relu both enter add_any, which checks the
// shapes and then picks the float or the quantised routine. Quantised blobs with a single scale
// each are added directly on their codes; with grouped channels, the sum is built in a temporary
// float blob and handed to convert_type_datablob. A sets the output size, and B may have fewer
// channels.
template <typename T> bool per_layer(const CDataBlob<T>* b, int channels)
{
    return b->quant_channel_strategy.empty() || b->quant_channel_strategy[0] == channels;
}

// Inverse scale of every channel under a blob's grouping.
template <typename T> std::vector<float> inverse_scales(const CDataBlob<T>* b)
{
    const int C = std::max(b->channels, 0);
    // Starting from scale entry 0 covers the ungrouped case and leaves a defined value for
    // channels that the groupings below do not reach.
    std::vector<float> inv(C, 1.0f / entry_or(b->scale, 0, 1.0f));
    const auto& st = b->quant_channel_strategy;
    if (st.empty()) return inv;
    // A negative first entry means equal groups of that many channels. With -2 and 6 channels, the
    // pairs use scale entries 0, 1 and 2; with 7 channels, the last one keeps entry 0.
    if (st[0] < 0) {
        const int g = -st[0];
        if (g <= C)
            for (int i = 0; i < C / g; ++i)
                for (int k = i * g; k < i * g + g; ++k) inv[k] = 1.0f / entry_or(b->scale, i, 1.0f);
        return inv;
    }
    int p = 0;
    // Here the entries are group sizes: {2, 3} gives channels 0-1 scale entry 0 and channels 2-4
    // entry 1. An entry below 1 takes no channels but still uses up its scale index.
    for (size_t i = 0; i < st.size(); ++i) {
        if (st[i] < 1) continue;
        for (int k = p; k < p + st[i] && k < C; ++k) inv[k] = 1.0f / entry_or(b->scale, static_cast<int>(i), 1.0f);
        p += st[i];
    }
    return inv;
}

// Note the order of the last two flags: B's data comes before A's, and the call in add_any matches
// it.
bool inputs_fit(const void* a, const void* b, const void* o, int aw, int ah, int ac, int bw, int bh, int bc, bool bData,
                bool aData)
{
    // The output may not be one of the inputs, because it is created before the inputs are read.
    if (!a || !b || !o || a == o || b == o) return false;
    // B may be wider or taller than A, in which case only its top-left part is used, but it may
    // not have more channels.
    if (bw < aw || bh < ah || bc > ac || bc < 0) return false;
    if (aw > 0 && ah > 0 && ac > 0 && (!aData || (bc > 0 && !bData))) return false;
    return true;
}

template <typename T, bool Relu> int add_quantised(const CDataBlob<T>* A, const CDataBlob<T>* B, CDataBlob<T>* O)
{
    constexpr float K = code_limit<T>();
    const int W = A->width, H = A->height, C = A->channels, CB = B->channels;
    const bool oPerLayer = per_layer(O, C);
    if (per_layer(A, A->channels) && per_layer(B, B->channels) && oPerLayer) {
        const float sA = entry_or(A->scale, 0, 1.0f), sB = entry_or(B->scale, 0, 1.0f);
        // K / sA and K / sB are the largest real values the input codes can stand for, so this
        // scale leaves room for their sum without looking at the data. Example with K = 100 and
        // both scales 20: 5 + 5 = 10 gives s = 10 and weights of 0.5; codes 60 and 40, meaning 3
        // and 2, become 50, meaning 5.
        const float s = K / ((K / sB) + (K / sA));
        if (!O->create(W, H, C)) return -1;
        O->scale.assign(1, s);
        O->bias.assign(1, round_scale(s));
        const float wA = s / sA, wB = s / sB;
        T M = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const T* a = A->pixel(x, y);
                const T* b = B->pixel(x, y);
                T* o = O->pixel(x, y);
                for (int k = 0; k < C; ++k) {
                    float v = static_cast<float>(a[k]) * wA;
                    // Channels of A beyond those of B are only rescaled, as if B were padded with
                    // zeros.
                    if (k < CB) v = v + static_cast<float>(b[k]) * wB;
                    T q = quant_code<T>(v);
                    if (Relu && q <= 0) q = 0;
                    o[k] = q;
                    M = std::max(M, magnitude(q));
                }
            }
        if (!Relu) O->maxValue.assign(1, M);
        return 0;
    }
    // Scales can differ from channel to channel here, so both inputs are brought to real units
    // before adding.
    const std::vector<float> invA = inverse_scales(A), invB = inverse_scales(B);
    std::vector<float> M(C, 0.0f);
    CDataBlob<float> mid;
    if (!O->create(W, H, C) || !mid.create(W, H, C)) return -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const T* a = A->pixel(x, y);
            const T* b = B->pixel(x, y);
            float* t = mid.pixel(x, y);
            for (int k = 0; k < C; ++k) {
                // The real sum, rounded once when it is requantised below.
                float v = static_cast<float>(a[k]) * invA[k];
                if (k < CB) v = v + static_cast<float>(b[k]) * invB[k];
                // Clamped before the maximum is taken, so negative sums that are dropped do not
                // widen the range used for the output scale.
                if (Relu && v < 0) v = 0;
                t[k] = v;
                M[k] = std::max(M[k], std::fabs(v));
            }
        }
    // The maxima must be in place before the conversion, which derives the output scale from them.
    mid.maxValuePerChannel = M;
    update_max_value(&mid);
    return convert_type_datablob<float, T>(&mid, O, {});
}

// Fills either the single maximum or the per-channel maxima, depending on the output's strategy,
// so a later quantisation finds the range it needs.
template <bool Relu> int add_float(const CDataBlob<float>* A, const CDataBlob<float>* B, CDataBlob<float>* O)
{
    const int W = A->width, H = A->height, C = A->channels, CB = B->channels;
    const bool perLayer = per_layer(O, C);
    if (!O->create(W, H, C)) return -1;
    std::vector<float> M(C, 0.0f);
    float Mall = 0.0f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float* a = A->pixel(x, y);
            const float* b = B->pixel(x, y);
            float* o = O->pixel(x, y);
            for (int k = 0; k < C; ++k) {
                float v = k < CB ? a[k] + b[k] : a[k];
                // Written as !(v >= 0) so that NaN also becomes 0; a plain v < 0 would let it
                // through.
                if (Relu && !(v >= 0)) v = 0;
                o[k] = v;
                if (perLayer) Mall = std::max(Mall, std::fabs(v));
                else M[k] = std::max(M[k], std::fabs(v));
            }
        }
    if (perLayer) {
        O->maxValue.assign(1, Mall);
    } else {
        O->maxValuePerChannel = M;
        update_max_value(O);
    }
    return 0;
}

template <typename T, bool Relu> int add_any(const CDataBlob<T>* a, const CDataBlob<T>* b, CDataBlob<T>* o)
{
    // Needed although inputs_fit tests the pointers too: its arguments already dereference a and
    // b.
    if (!a || !b || !o) return -1;
    if (!inputs_fit(a, b, o, a->width, a->height, a->channels, b->width, b->height, b->channels, b->data != nullptr,
                    a->data != nullptr))
        return -1;
    if constexpr (std::is_same_v<T, float>) return add_float<Relu>(a, b, o);
    else return add_quantised<T, Relu>(a, b, o);
}

} // namespace

// Returns 0 on success and -1 for null, aliased or mismatched blobs or a failed allocation.
template <typename T> int datablob_add(const CDataBlob<T>* a, const CDataBlob<T>* b, CDataBlob<T>* o)
{
    return add_any<T, false>(a, b, o);
}

template <typename T> int datablob_add_relu(const CDataBlob<T>* a, const CDataBlob<T>* b, CDataBlob<T>* o)
{
    return add_any<T, true>(a, b, o);
}

template int datablob_add<unsigned char>(const CDataBlob<unsigned char>*, const CDataBlob<unsigned char>*, CDataBlob<unsigned char>*);
template int datablob_add<signed char>(const CDataBlob<signed char>*, const CDataBlob<signed char>*, CDataBlob<signed char>*);
template int datablob_add<short>(const CDataBlob<short>*, const CDataBlob<short>*, CDataBlob<short>*);
template int datablob_add<float>(const CDataBlob<float>*, const CDataBlob<float>*, CDataBlob<float>*);
template int datablob_add_relu<unsigned char>(const CDataBlob<unsigned char>*, const CDataBlob<unsigned char>*, CDataBlob<unsigned char>*);
template int datablob_add_relu<signed char>(const CDataBlob<signed char>*, const CDataBlob<signed char>*, CDataBlob<signed char>*);
template int datablob_add_relu<short>(const CDataBlob<short>*, const CDataBlob<short>*, CDataBlob<short>*);
template int datablob_add_relu<float>(const CDataBlob<float>*, const CDataBlob<float>*, CDataBlob<float>*);
