// Activation of 32-bit convolution sums into float or 32-bit blobs.

#include <cmath>

#include "internal.h"

using namespace pictora_cnn_detail;

namespace {

// Same lookup as silu_activation_remap, inlined into the element loops.
inline float silu_lookup(float x)
{
    // Both range tests must come before the index is formed, because the index is meaningful just
    // for -10 <= x < 10. Below that range the result is flat zero, above it the input passes
    // through.
    if (x < -10.0f) return 0.0f;
    // The negated comparison also catches NaN, which fails both tests and is returned unchanged
    // instead of being cast to an index.
    if (!(x < 10.0f)) return x;
    // The index counts steps of 0.001 from -10, so x = 1.5 gives (1.5 + 10) * 1000 = 11500 and x =
    // 0 gives 10000. The cast drops the remaining fraction.
    const int idx = static_cast<int>((static_cast<double>(x) + 10.0) * 1000.0);
    // The clamp keeps a product that rounds up for x just under 10 from going past entry 19999.
    return silu_remap_table[idx < 19999 ? idx : 19999];
}

// Gate for the float variants of convert_activate_pkl and convert_activate_pch. Keep it in step
// with float_dispatch, whose default case would run any kind let through here without its own case
// as linear.
bool has_float_conversion(activate_func_e k)
{
    return k == ACTIVATE_FUNC_LINEAR || k == ACTIVATE_FUNC_RELU || k == ACTIVATE_FUNC_RELU6 ||
           k == ACTIVATE_FUNC_PRELU || k == ACTIVATE_FUNC_SILU;
}

// Returns null both for a null param and for a PreluParam without slopes, so callers need one
// check. The cast is unchecked: a non-null param must really point to a PreluParam.
const float* prelu_slopes(void* param)
{
    auto* p = static_cast<const PreluParam*>(param);
    return p ? p->slope : nullptr;
}

// Reciprocal scale of every channel under the blob's grouping (one division per group).
std::vector<float> channel_reciprocals(const CDataBlob<int>* in, bool perChannel)
{
    const int C = std::max(in->channels, 0);
    // Channels start with the reciprocal of the first scale. That is the whole answer in per-layer
    // mode, and in per-channel mode it remains the value for channels that no group claims below.
    std::vector<float> r(C, 1.0f / entry_or(in->scale, 0, 1.0f));
    if (!perChannel) return r;
    const Groups g = make_groups(in->quant_channel_strategy, C);
    for (int i = 0; i < g.count; ++i) {
        // A group without a first channel has no members, so its scale is never divided by.
        if (g.firstChannel[i] < 0) continue;
        const float ri = 1.0f / entry_or(in->scale, i, 1.0f);
        // Spreads the group's value over its members. With scales {2, 4} and channels 0 and 1 in
        // group 0 and channel 2 in group 1, r becomes {0.5, 0.5, 0.25}.
        for (int k = 0; k < C; ++k)
            if (g.ofChannel[k] == i) r[k] = ri;
    }
    return r;
}

// Float worker for one kind; perChannel picks the group scales and the per-channel maxima.
template <activate_func_e Kind, bool PerChannel>
void float_loop(const CDataBlob<int>* in, CDataBlob<float>* out, const float* r, const float* n, float* m, float* M)
{
    const int C = in->channels;
    // Stays zero when PerChannel is true, so *M carries no information in that mode and the caller
    // uses m instead.
    float Mloc = 0.0f;
    for (int y = 0; y < in->height; ++y)
        for (int x = 0; x < in->width; ++x) {
            const int* src = in->pixel(x, y);
            float* dst = out->pixel(x, y);
            for (int k = 0; k < C; ++k) {
                const float v = static_cast<float>(src[k]) * r[k];
                float o, mag;
                if constexpr (Kind == ACTIVATE_FUNC_RELU) {
                    o = v > 0.0f ? v : 0.0f;
                    mag = o;
                } else if constexpr (Kind == ACTIVATE_FUNC_RELU6) {
                    // Caps at 6 first and then floors at 0, so v = 7.5 gives 6 and v = -2 gives 0.
                    const float t = 6.0f < v ? 6.0f : v;
                    o = t > 0.0f ? t : 0.0f;
                    mag = o;
                } else if constexpr (Kind == ACTIVATE_FUNC_PRELU) {
                    // The sign is taken from the integer sum, and n[k] already holds slope times
                    // reciprocal scale, which saves a multiplication. With r = 0.5, slope = 0.25
                    // and src = -8, n is 0.125 and the result is -1. This is the one kind that
                    // reads n, which is empty for the others.
                    o = src[k] >= 0 ? v : static_cast<float>(src[k]) * n[k];
                    mag = std::fabs(o);
                } else if constexpr (Kind == ACTIVATE_FUNC_SILU) {
                    o = silu_lookup(v);
                    mag = std::fabs(o);
                } else {
                    o = v;
                    mag = std::fabs(o);
                }
                dst[k] = o;
                // Accumulates across pixels, so the caller must pass m zeroed. std::max keeps its
                // first argument when the comparison fails, so a NaN magnitude leaves the maximum
                // as it was.
                m[k] = std::max(m[k], mag);
            }
        }
    // Per-channel maxima first: independent lanes, and the overall maximum is order-free.
    if constexpr (!PerChannel)
        for (int k = 0; k < C; ++k) Mloc = std::max(Mloc, m[k]);
    *M = Mloc;
}

// Turns the runtime kind into a template argument once per call, so the element loop of float_loop
// has no branch on the kind. Linear is handled by the default case.
template <bool PerChannel>
void float_dispatch(activate_func_e kind, const CDataBlob<int>* in, CDataBlob<float>* out, const float* r,
                    const float* n, float* m, float* M)
{
    switch (kind) {
    case ACTIVATE_FUNC_RELU: return float_loop<ACTIVATE_FUNC_RELU, PerChannel>(in, out, r, n, m, M);
    case ACTIVATE_FUNC_RELU6: return float_loop<ACTIVATE_FUNC_RELU6, PerChannel>(in, out, r, n, m, M);
    case ACTIVATE_FUNC_PRELU: return float_loop<ACTIVATE_FUNC_PRELU, PerChannel>(in, out, r, n, m, M);
    case ACTIVATE_FUNC_SILU: return float_loop<ACTIVATE_FUNC_SILU, PerChannel>(in, out, r, n, m, M);
    default: return float_loop<ACTIVATE_FUNC_LINEAR, PerChannel>(in, out, r, n, m, M);
    }
}

// Shared body of the float conversions: divides the sums by their scale, applies the activation
// and records the largest magnitudes. It returns -1 when prelu has no slopes or the output cannot
// be created.
int to_float(CDataBlob<int>* in, CDataBlob<float>* out, activate_func_e kind, void* param, bool perChannel)
{
    const float* slope = prelu_slopes(param);
    // Checked before create, so a missing slope array leaves the output's size and data alone.
    if (kind == ACTIVATE_FUNC_PRELU && !slope) {
        CNN_LOG("prelu needs a slope per channel\n");
        return -1;
    }
    if (!out->create(in->width, in->height, in->channels)) return -1;
    const int C = in->channels;
    const std::vector<float> r = channel_reciprocals(in, perChannel);
    // Sized to the channel count for prelu and empty otherwise, which makes the fill loop below do
    // nothing for the other kinds. The slope array must hold an entry for each channel.
    std::vector<float> n(kind == ACTIVATE_FUNC_PRELU ? C : 0);
    for (size_t k = 0; k < n.size(); ++k) n[k] = perChannel ? r[k] * slope[k] : slope[k] * r[k];
    std::vector<float> m(C, 0.0f);
    float M = 0.0f;
    if (perChannel) float_dispatch<true>(kind, in, out, r.data(), n.data(), m.data(), &M);
    else float_dispatch<false>(kind, in, out, r.data(), n.data(), m.data(), &M);
    // One of the two maxima fields is written, depending on the mode. In per-channel mode the
    // overall maxValue is left to the caller, as convert_activate_pch does through
    // update_max_value.
    if (perChannel) out->maxValuePerChannel = std::move(m);
    else out->maxValue.assign(1, M);
    return 0;
}

// Expresses the relu6 ceiling in the integer units of a blob with scale s, truncated toward zero:
// s = 10.5 gives 63. The product is formed in double and saturated, because casting a value
// outside the int range is undefined.
int bound6(float s)
{
    const double b = std::trunc(static_cast<double>(s) * 6.0);
    // Written as a negation so that NaN also ends here and does not reach the cast.
    if (!(b > -2147483648.0)) return INT32_MIN;
    if (b > 2147483647.0) return INT32_MAX;
    return static_cast<int>(b);
}

// 32-bit worker for relu, relu6 and prelu.
int to_int(CDataBlob<int>* in, CDataBlob<int>* out, activate_func_e kind, void* param, bool perChannel)
{
    const float* slope = prelu_slopes(param);
    if (kind == ACTIVATE_FUNC_PRELU && !slope) {
        CNN_LOG("prelu needs a slope per channel\n");
        return -1;
    }
    // in and out may be the same blob. Creating it again would then put the input data at risk, so
    // the call is skipped, and the loop works in place because each element is read before its own
    // slot is written.
    if (out != in && !out->create(in->width, in->height, in->channels)) return -1;
    const int C = in->channels;
    // Starts with the ceiling of the first scale in every channel; the per-channel pass replaces
    // it where a group is known. With scale 16 the ceiling is 96, so a sum of 120 becomes 96,
    // which still stands for 6.0.
    std::vector<int> B(kind == ACTIVATE_FUNC_RELU6 ? C : 0, bound6(entry_or(in->scale, 0, 1.0f)));
    if (perChannel && kind == ACTIVATE_FUNC_RELU6) {
        const Groups g = make_groups(in->quant_channel_strategy, C);
        for (int k = 0; k < C; ++k)
            if (g.ofChannel[k] >= 0) B[k] = bound6(entry_or(in->scale, g.ofChannel[k], 1.0f));
    }
    std::vector<int> m(perChannel ? C : 0, 0);
    int M = 0;
    float Mf = 0.0f;
    for (int y = 0; y < in->height; ++y)
        for (int x = 0; x < in->width; ++x) {
            const int* src = in->pixel(x, y);
            int* dst = out->pixel(x, y);
            for (int k = 0; k < C; ++k) {
                const int v = src[k];
                int q;
                // Relu and relu6 stay in pure integer arithmetic. Prelu scales non-positive sums
                // in float, adds 0.499 and truncates toward zero: v = -10 with slope 0.25 gives
                // -2.5 + 0.499 = -2.001, stored as -2.
                if (kind == ACTIVATE_FUNC_RELU) q = v > 0 ? v : 0;
                else if (kind == ACTIVATE_FUNC_RELU6) q = std::min(std::max(v, 0), B[k]);
                else q = v > 0 ? v : static_cast<int>(static_cast<float>(v) * slope[k] + 0.499f);
                dst[k] = q;
                // Prelu can yield negative results, so its maxima are taken over magnitudes, while
                // the other kinds compare q directly.
                if (kind == ACTIVATE_FUNC_PRELU) {
                    const int a = magnitude(q);
                    if (perChannel) m[k] = std::max(m[k], a);
                    else Mf = std::max(Mf, std::fabs(static_cast<float>(q)));
                } else {
                    if (perChannel) m[k] = std::max(m[k], q);
                    else M = std::max(M, q);
                }
            }
        }
    if (perChannel) out->maxValuePerChannel = std::move(m);
    else out->maxValue.assign(1, kind == ACTIVATE_FUNC_PRELU ? static_cast<int>(Mf) : M);
    // The results keep the input's fixed-point units, so scale and bias carry over unchanged. In
    // place they are already there.
    if (out != in) {
        out->scale = in->scale;
        out->bias = in->bias;
    }
    return 0;
}

} // namespace

// Rescans the sums without changing them and refreshes the blob's maxima. The presence of a
// channel strategy decides between per-channel and overall maxima.
bool update_max_value_from_data(CDataBlob<int>* blob)
{
    const int C = std::max(blob->channels, 0);
    if (!blob->quant_channel_strategy.empty()) {
        // resize keeps entries that already exist, so earlier maxima act as lower bounds here,
        // whereas the branch without a strategy starts again from zero.
        blob->maxValuePerChannel.resize(C, 0);
        for (int y = 0; y < blob->height; ++y)
            for (int x = 0; x < blob->width; ++x) {
                const int* p = blob->pixel(x, y);
                for (int k = 0; k < C; ++k)
                    blob->maxValuePerChannel[k] = std::max(blob->maxValuePerChannel[k], magnitude(p[k]));
            }
        update_max_value(blob);
    } else {
        int M = 0;
        for (int y = 0; y < blob->height; ++y)
            for (int x = 0; x < blob->width; ++x) {
                const int* p = blob->pixel(x, y);
                for (int k = 0; k < C; ++k) M = std::max(M, magnitude(p[k]));
            }
        blob->maxValue.assign(1, M);
    }
    return true;
}

// The maximum is zeroed first, so an unsupported kind returns 0 with a zero maximum and no data
// written.
template <> int convert_activate_pkl<int, float>(CDataBlob<int>* input, CDataBlob<float>* output, activate_func_e kind,
                                                 void* param)
{
    output->maxValue.assign(1, 0.0f);
    if (!has_float_conversion(kind)) {
        CNN_LOG_FN("convert_activate_pkl", "activate func type:%d not support\n", static_cast<int>(kind));
        return 0;
    }
    return to_float(input, output, kind, param, false);
}

// The float result carries no channel groups, so the output's strategy is emptied before
// conversion. update_max_value runs last because it follows the per-channel maxima stored by
// to_float, and it is skipped on failure.
template <> int convert_activate_pch<int, float>(CDataBlob<int>* input, CDataBlob<float>* output, activate_func_e kind,
                                                 void* param)
{
    output->quant_channel_strategy.clear();
    output->quant_channel_strategy.shrink_to_fit();
    int rc = 0;
    if (!has_float_conversion(kind)) CNN_LOG_FN("convert_activate_pch", "activate func type:%d not support\n", static_cast<int>(kind));
    else rc = to_float(input, output, kind, param, true);
    if (rc != 0) return rc;
    update_max_value(output);
    return 0;
}

template <> int convert_activate_pkl<int, int>(CDataBlob<int>* input, CDataBlob<int>* output, activate_func_e kind,
                                               void* param)
{
    // Must precede the switch: when input and output are one blob, the linear case then stores the
    // real maximum over this zero.
    output->maxValue.assign(1, 0);
    switch (kind) {
    case ACTIVATE_FUNC_LINEAR:
        // Linear leaves the sums as they are and refreshes the input's maxima; nothing is copied
        // to a separate output.
        update_max_value_from_data(input);
        return 0;
    case ACTIVATE_FUNC_RELU:
    case ACTIVATE_FUNC_RELU6:
    case ACTIVATE_FUNC_PRELU:
        return to_int(input, output, kind, param, false);
    case ACTIVATE_FUNC_SILU:
        CNN_LOG_FN("convert_activate_pkl", "ACTIVATE_FUNC_SILU cannot output int datablob\n");
        return 0;
    default:
        CNN_LOG_FN("convert_activate_pkl", "activate func type:%d not support\n", static_cast<int>(kind));
        return 0;
    }
}

template <> int convert_activate_pch<int, int>(CDataBlob<int>* input, CDataBlob<int>* output, activate_func_e kind,
                                               void* param)
{
    switch (kind) {
    case ACTIVATE_FUNC_LINEAR:
        update_max_value_from_data(input);
        break;
    case ACTIVATE_FUNC_RELU:
    case ACTIVATE_FUNC_RELU6:
    case ACTIVATE_FUNC_PRELU:
        // A failure returns at once, so neither the strategy nor the overall maximum of the output
        // is touched afterwards.
        if (int rc = to_int(input, output, kind, param, true); rc != 0) return rc;
        break;
    case ACTIVATE_FUNC_SILU:
        CNN_LOG_FN("convert_activate_pch", "ACTIVATE_FUNC_SILU cannot output int datablob\n");
        break;
    default:
        CNN_LOG_FN("convert_activate_pch", "activate func type:%d not support\n", static_cast<int>(kind));
        break;
    }
    // The strategy is copied before update_max_value so that the call sees the output with its
    // final grouping.
    if (output != input) output->quant_channel_strategy = input->quant_channel_strategy;
    update_max_value(output);
    return 0;
}

int convert_activate_linear_pkl(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_LINEAR, nullptr, false);
}

// Calls to_float directly, so unlike convert_activate_pch it neither clears the output's strategy
// nor calls update_max_value.
int convert_activate_linear_pch(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_LINEAR, nullptr, true);
}

int convert_activate_relu_pkl(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_RELU, nullptr, false);
}

// Chosen over the float version by the type of out. Passing the same blob twice runs the
// activation in place.
int convert_activate_relu_pkl(CDataBlob<int>* in, CDataBlob<int>* out)
{
    return to_int(in, out, ACTIVATE_FUNC_RELU, nullptr, false);
}

int convert_activate_relu_pch(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_RELU, nullptr, true);
}

// Stores the per-channel maxima, scale and bias, but leaves copying the strategy and calling
// update_max_value to its caller.
int convert_activate_relu_pch(CDataBlob<int>* in, CDataBlob<int>* out)
{
    return to_int(in, out, ACTIVATE_FUNC_RELU, nullptr, true);
}

int convert_activate_relu6_pkl(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_RELU6, nullptr, false);
}

int convert_activate_relu6_pkl(CDataBlob<int>* in, CDataBlob<int>* out)
{
    return to_int(in, out, ACTIVATE_FUNC_RELU6, nullptr, false);
}

int convert_activate_relu6_pch(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_RELU6, nullptr, true);
}

int convert_activate_relu6_pch(CDataBlob<int>* in, CDataBlob<int>* out)
{
    return to_int(in, out, ACTIVATE_FUNC_RELU6, nullptr, true);
}

// p must point to a PreluParam with a slope for each channel; a null p or null slope makes the
// call return -1.
int convert_activate_prelu_pkl(CDataBlob<int>* in, CDataBlob<float>* out, void* p)
{
    return to_float(in, out, ACTIVATE_FUNC_PRELU, p, false);
}

int convert_activate_prelu_pkl(CDataBlob<int>* in, CDataBlob<int>* out, void* p)
{
    return to_int(in, out, ACTIVATE_FUNC_PRELU, p, false);
}

int convert_activate_prelu_pch(CDataBlob<int>* in, CDataBlob<float>* out, void* p)
{
    return to_float(in, out, ACTIVATE_FUNC_PRELU, p, true);
}

int convert_activate_prelu_pch(CDataBlob<int>* in, CDataBlob<int>* out, void* p)
{
    return to_int(in, out, ACTIVATE_FUNC_PRELU, p, true);
}

int convert_activate_silu_pkl(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_SILU, nullptr, false);
}

int convert_activate_silu_pch(CDataBlob<int>* in, CDataBlob<float>* out)
{
    return to_float(in, out, ACTIVATE_FUNC_SILU, nullptr, true);
}

