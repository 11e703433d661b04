// Channel concatenation with scale reconciliation.

#include <cmath>

#include "internal.h"

using namespace pictora_cnn_detail;

namespace {

// Common checks for the concatenations, which also yield the output size. w, h and c may already
// be written when it returns false, so use them just after success.
template <typename T> bool validate(const std::vector<CDataBlob<T>>& inputs, const void* output, int* w, int* h, int* c)
{
    if (!output) {
        CNN_LOG_FN("concat_channel", ": The input data is null.");
        return false;
    }
    if (inputs.empty()) {
        CNN_LOG_FN("concat_channel", "The size of the output is not correct: (%d, %d, %d)\n", 0, 0, 0);
        return false;
    }
    *w = inputs[0].width;
    *h = inputs[0].height;
    // Summed in 64 bits so that overflow can be seen: two inputs of 1500000000 channels give
    // 3000000000, which is turned into -1 and rejected by the size test below.
    int64_t total = inputs[0].channels;
    for (size_t k = 1; k < inputs.size(); ++k) {
        if (inputs[k].width != *w || inputs[k].height != *h) {
            CNN_LOG_FN("concat_channel", "The inputs must have the same size:(%d, %d)\n", inputs[k].width, inputs[k].height);
            return false;
        }
        total += inputs[k].channels;
    }
    *c = total > INT32_MAX ? -1 : static_cast<int>(total);
    if (*w <= 0 || *h <= 0 || *c <= 0) {
        CNN_LOG_FN("concat_channel", "The size of the output is not correct: (%d, %d, %d)\n", *w, *h, *c);
        return false;
    }
    // Data is required just from inputs that contribute channels, so an empty blob with zero
    // channels is accepted.
    for (const auto& in : inputs)
        if (in.channels > 0 && !in.data) {
            CNN_LOG_FN("concat_channel", ": The input data is null.");
            return false;
        }
    return true;
}

// Builds one list of group sizes from the inputs' strategies, in channel order. An empty strategy
// means one group over the whole input, a non-negative first entry means a list of sizes, and a
// negative one means equal groups of that size. An 8-channel input without strategy followed by a
// 6-channel input with {-2} gives {8, 2, 2, 2}.
template <typename T> std::vector<int> derived_groups(const std::vector<CDataBlob<T>>& inputs)
{
    std::vector<int> groups;
    for (const auto& in : inputs) {
        const auto& st = in.quant_channel_strategy;
        if (st.empty()) groups.push_back(in.channels);
        else if (st[0] >= 0) groups.insert(groups.end(), st.begin(), st.end());
        else groups.insert(groups.end(), in.channels / -st[0], -st[0]);
    }
    return groups;
}

} // namespace

// Quantises float inputs while joining them. An empty strategy gives one scale for the whole
// output, a leading 0 derives the groups from the inputs, a negative first entry asks for equal
// groups, and anything else is a list of group sizes.
template <typename T>
bool concat_channel(const std::vector<CDataBlob<float>>& inputs, CDataBlob<T>* output, std::vector<int> strategy)
{
    constexpr float L = code_limit<T>();
    int w, h, c;
    if (!validate(inputs, output, &w, &h, &c)) return false;
    float M = 0.0f;
    // The largest input maximum sets the shared scale, so the input maxima must be up to date
    // before the call. It is used just when the strategy is empty.
    for (const auto& in : inputs) M = std::max(M, entry_or(in.maxValue, 0, 0.0f));
    if (!output->create(w, h, c)) return false;
    // Holds the multiplier for each output channel, so the copy loop needs no knowledge of groups.
    std::vector<float> table(c, 1.0f);
    if (strategy.empty()) {
        const float s = safe_scale(L, M);
        output->scale.assign(1, s);
        output->bias.assign(1, round_scale(s));
        for (auto& v : table) v = s;
    } else {
        std::vector<float> values;
        // Lines the maxima of the inputs up end to end, so that an index into values is also an
        // output channel number.
        for (const auto& in : inputs)
            for (int i = 0; i < in.channels; ++i) values.push_back(entry_or(in.maxValuePerChannel, i, 0.0f));
        const std::vector<int> groups = strategy[0] == 0 ? derived_groups(inputs) : strategy;
        // One entry per group: stale entries of a reused output would misalign every scale.
        output->scale.clear();
        output->bias.clear();
        int pos = 0;
        // Adds one scale and bias for a group and fills its n channels in table. pos runs on from
        // group to group, so groups must be assigned in channel order, and the test against c
        // stops a list that sums to more than the output's channels.
        auto assign = [&](float maximum, int n) {
            const float s = safe_scale(L, maximum);
            output->scale.push_back(s);
            output->bias.push_back(round_scale(s));
            for (int i = 0; i < n && pos < c; ++i) table[pos++] = s;
        };
        if (groups[0] < 0) {
            const int g = -groups[0];
            // For c = 8 and g = 4, group 0 takes the maximum of channels 0 to 3 and group 1 that
            // of channels 4 to 7.
            for (int j = 0; j < c / g; ++j) {
                float m = 0.0f;
                for (int i = j * g; i < j * g + g; ++i) m = std::max(m, values[i]);
                assign(m, g);
            }
        } else {
            int p = 0;
            for (int e : groups) {
                float m = 0.0f;
                if (e > 0) {
                    for (int i = p; i < p + e && i < c; ++i) m = std::max(m, values[i]);
                    p += e;
                }
                // An entry of zero or less covers no channels but still gets a scale, which keeps
                // scale index and group index in step.
                assign(m, e > 0 ? e : 0);
            }
        }
        output->quant_channel_strategy = groups;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            T* o = output->pixel(x, y);
            // off is the output channel where the current input begins, so off + i selects both
            // the target slot and its multiplier.
            int off = 0;
            for (const auto& in : inputs) {
                const float* src = in.pixel(x, y);
                for (int i = 0; i < in.channels; ++i) o[off + i] = quant_code<T>(src[i] * table[off + i]);
                off += in.channels;
            }
        }
    return true;
}

// Float inputs need no conversion, so their pixels are copied as bytes and the output gets the
// neutral scale 1. The maximum of the joined blob is the largest of the input maxima.
bool concat_channel(const std::vector<CDataBlob<float>>& inputs, CDataBlob<float>* output)
{
    int w, h, c;
    if (!validate(inputs, output, &w, &h, &c)) return false;
    float M = 0.0f;
    for (const auto& in : inputs) M = std::max(M, entry_or(in.maxValue, 0, 0.0f));
    if (!output->create(w, h, c)) return false;
    output->scale.assign(1, 1.0f);
    output->bias.assign(1, 1);
    output->maxValue.assign(1, M);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* o = output->pixel(x, y);
            for (const auto& in : inputs) {
                std::memcpy(o, in.pixel(x, y), sizeof(float) * in.channels);
                o += in.channels;
            }
        }
    return true;
}

// Joins blobs that are already quantised. With an empty strategy the output has one scale and
// inputs are rescaled if needed; with a leading 0 the codes stay as they are and the inputs'
// scales are listed per group. Other strategies are refused.
template <typename T, typename U>
bool concat_channel(const std::vector<CDataBlob<T>>& inputs, CDataBlob<U>* output, std::vector<int> strategy)
{
    static_assert(std::is_same_v<T, U>, "quantised concatenation keeps the element type");
    int w, h, c;
    if (!validate(inputs, output, &w, &h, &c)) return false;
    // Every input must have a scale, since scale[0] is read from each one below.
    for (const auto& in : inputs)
        if (in.scale.empty()) {
            CNN_LOG_FN("concat_channel", "quant mode not support\n");
            return false;
        }
    const float r0 = inputs[0].scale[0];
    float gmin = r0;
    size_t kstar = 0;
    bool equal = true;
    for (size_t k = 0; k < inputs.size(); ++k) {
        const float s = inputs[k].scale[0];
        // Looks for the smallest scale, because converting to it multiplies codes by at most 1 for
        // positive scales and so cannot push them out of range. The strict comparison keeps the
        // first input on a tie.
        if (s < gmin) {
            gmin = s;
            kstar = k;
        }
        // Scales within 0.001 of the first input's count as equal, so 10.0 and 10.0005 are joined
        // without touching the codes.
        if (std::fabs(static_cast<double>(s - r0)) > 0.001) equal = false;
    }
    if (!output->create(w, h, c)) return false;
    std::vector<float> ratio(inputs.size(), 1.0f);
    bool rescale = false;
    if (strategy.empty()) {
        if (equal) {
            output->scale = inputs[0].scale;
            output->bias = inputs[0].bias;
        } else {
            output->scale = inputs[kstar].scale;
            output->bias = inputs[kstar].bias;
            rescale = true;
            // With scales 64 and 32 the second input sets the output scale and the first gets
            // ratio 0.5, so its code 100 becomes 50.
            for (size_t k = 0; k < inputs.size(); ++k)
                if (k != kstar) ratio[k] = gmin / inputs[k].scale[0];
        }
    } else if (strategy[0] == 0) {
        output->quant_channel_strategy = derived_groups(inputs);
        output->scale.clear();
        output->bias.clear();
        // Scales and biases are appended in the same input order as derived_groups uses. Each
        // input must therefore hold one entry per group for the lists to match.
        for (const auto& in : inputs) {
            output->scale.insert(output->scale.end(), in.scale.begin(), in.scale.end());
            output->bias.insert(output->bias.end(), in.bias.begin(), in.bias.end());
        }
    } else {
        CNN_LOG_FN("concat_channel", "quant mode not support\n");
        return false;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            U* o = output->pixel(x, y);
            for (size_t k = 0; k < inputs.size(); ++k) {
                const T* src = inputs[k].pixel(x, y);
                const int n = inputs[k].channels;
                // Inputs already in the output's scale are copied as bytes, which avoids a pass
                // through float and its rounding.
                if (!rescale || k == kstar) std::memcpy(o, src, sizeof(T) * n);
                else
                    for (int i = 0; i < n; ++i) o[i] = quant_code<U>(static_cast<float>(src[i]) * ratio[k]);
                o += n;
            }
        }
    return true;
}

// The template bodies live in this source file, so other sources can link just the element types
// instantiated here.
template bool concat_channel<unsigned char>(const std::vector<CDataBlob<float>>&, CDataBlob<unsigned char>*, std::vector<int>);
template bool concat_channel<signed char>(const std::vector<CDataBlob<float>>&, CDataBlob<signed char>*, std::vector<int>);
template bool concat_channel<short>(const std::vector<CDataBlob<float>>&, CDataBlob<short>*, std::vector<int>);
template bool concat_channel<unsigned char, unsigned char>(const std::vector<CDataBlob<unsigned char>>&, CDataBlob<unsigned char>*, std::vector<int>);
template bool concat_channel<signed char, signed char>(const std::vector<CDataBlob<signed char>>&, CDataBlob<signed char>*, std::vector<int>);
template bool concat_channel<short, short>(const std::vector<CDataBlob<short>>&, CDataBlob<short>*, std::vector<int>);
