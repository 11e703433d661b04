#pragma once
// Tensor of the CNN engine: pixel-interleaved, each pixel padded to 16 bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "pictora_cnn/log.h"

struct lib_pictora_cnn_version {
    int32_t major;
    int32_t minor;
    int32_t patch;
};

extern "C" lib_pictora_cnn_version lib_pictora_cnn_get_version();

// Process-wide kernel switches; zero at start and never set by the engine.
extern "C" int g_use_avx2;
extern "C" int g_use_neon;

namespace pictora_cnn_detail {

// Nearest integer, halves away from zero, in single precision.
inline int round_scale(float x)
{
    if (!(std::fabs(x) < 2147483520.0f)) return std::isnan(x) ? 0 : (x > 0 ? INT32_MAX : INT32_MIN);
    return static_cast<int>(std::trunc(x + std::copysign(0.49999997f, x)));
}

// Code limit: the stored magnitude a group's largest value maps to.
template <typename T> constexpr float code_limit()
{
    if constexpr (std::is_same_v<T, unsigned char>) return 255.0f;
    else if constexpr (std::is_same_v<T, signed char>) return 127.0f;
    else return 4096.0f;
}

// v + 0.499 truncated toward zero, saturated to the range of T (NaN gives 0).
template <typename T> inline T quant_code(float v)
{
    float t = v + 0.499f;
    if (std::isnan(t)) return 0;
    constexpr float lo = static_cast<float>(std::numeric_limits<T>::min());
    constexpr float hi = static_cast<float>(std::numeric_limits<T>::max());
    if constexpr (std::is_same_v<T, int>) {
        if (t <= -2147483648.0f) return std::numeric_limits<int>::min();
        if (t >= 2147483648.0f) return std::numeric_limits<int>::max();
        return static_cast<int>(t);
    } else {
        if (t <= lo) return std::numeric_limits<T>::min();
        if (t >= hi) return std::numeric_limits<T>::max();
        return static_cast<T>(static_cast<int>(t));
    }
}

// Magnitude as recorded in the maxima (the most negative signed value saturates).
template <typename T> inline T magnitude(T v)
{
    if constexpr (std::is_same_v<T, unsigned char>) return v;
    else if constexpr (std::is_same_v<T, float>) return std::fabs(v);
    else if constexpr (std::is_same_v<T, int>) return (v < 0 && v != std::numeric_limits<int>::min()) ? -v : v;
    else {
        int a = std::abs(static_cast<int>(v));
        return static_cast<T>(std::min(a, static_cast<int>(std::numeric_limits<T>::max())));
    }
}

// Scale L / m, or 1 when m gives no usable scale (zero, negative or not finite).
inline float safe_scale(float limit, float m)
{
    if (!(m > 0.0f) || !std::isfinite(m)) return 1.0f;
    float s = limit / m;
    return std::isfinite(s) ? s : 1.0f;
}

} // namespace pictora_cnn_detail

template <typename T> class CDataBlob {
public:
    std::vector<int> quant_channel_strategy;
    std::vector<T> maxValue;
    std::vector<float> scale;
    std::vector<int> bias;
    std::vector<T> maxValuePerChannel;
    std::shared_ptr<void> buffer;
    T* data = nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    int channelStep = 0;
    bool allZero = false;

    CDataBlob() = default;
    CDataBlob(int w, int h, int c) { create(w, h, c); }
    CDataBlob(const CDataBlob&) = default;
    CDataBlob& operator=(const CDataBlob&) = default;
    ~CDataBlob() { setNULL(); }

    // Takes a fresh allocation for w x h x c elements. On failure the blob is left with
    // all dimensions 0 (nothing can be read or written through it) and false is returned.
    bool create(int w, int h, int c)
    {
        uint64_t step = 0;
        uint64_t bytes = 0;
        bool ok = w >= 0 && h >= 0 && c >= 0;
        if (ok) {
            step = (static_cast<uint64_t>(c) * sizeof(T) + 15u) / 16u * 16u;
            uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
            ok = step <= static_cast<uint64_t>(INT32_MAX) && !__builtin_mul_overflow(step, pixels, &bytes) &&
                 bytes <= std::numeric_limits<size_t>::max() - 16u;
        }
        void* p = ok ? std::malloc(static_cast<size_t>(bytes + 16u)) : nullptr;
        if (!p) {
            CNN_LOG("Failed to alloc memeory for uint8 data blob: %d * %d * %d\n", w, h, c);
            width = height = channels = channelStep = 0;
            return false;
        }
        width = w;
        height = h;
        channels = c;
        channelStep = static_cast<int>(step);
        buffer = std::shared_ptr<void>(p, std::free);
        data = reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) & ~static_cast<uintptr_t>(15)) + 16);
        size_t used = static_cast<size_t>(c) * sizeof(T);
        if (used < step) {
            size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
            auto* bytesPtr = reinterpret_cast<unsigned char*>(data);
            for (size_t i = 0; i < n; ++i) std::memset(bytesPtr + i * step + used, 0, step - used);
        }
        return true;
    }

    void setNULL()
    {
        width = height = channels = channelStep = 0;
        quant_channel_strategy.clear();
        maxValue.clear();
        scale.clear();
        bias.clear();
        maxValuePerChannel.clear();
    }

    // Pointer to the first element of pixel (x, y).
    T* pixel(int x, int y) const
    {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(data) +
                                    (static_cast<ptrdiff_t>(y) * width + x) * static_cast<ptrdiff_t>(channelStep));
    }
    // Lanes per pixel (channelStep in elements).
    int lanes() const { return channelStep / static_cast<int>(sizeof(T)); }
    bool empty() const { return data == nullptr || width <= 0 || height <= 0 || channels <= 0; }

    T getElement(int x, int y, int c) const
    {
        if (!data || x < 0 || y < 0 || c < 0 || x >= width || y >= height || c >= channels) return 0;
        return pixel(x, y)[c];
    }

    int setFilterData(const T* src, int b, float s, int w, int h, int c)
    {
        if (!src) {
            CNN_LOG("The input image data is null.\n");
            return 0;
        }
        if (!matches(w, h, c, "setFilterData")) return 0;
        T m = 0;
        copyPlanar(src, w, h, c, [&m](int, T v) { m = std::max(m, pictora_cnn_detail::magnitude(v)); });
        maxValue.assign(1, m);
        scale.assign(1, s);
        bias.assign(1, b);
        return 0;
    }

    int setFeatureData(const T* src, const float* scales, int w, int h, int c, std::vector<int> strategy)
    {
        constexpr bool isFloat = std::is_same_v<T, float>;
        if (!src || (!isFloat && !scales)) {
            CNN_LOG("The input image data is null.\n");
            return 0;
        }
        if (!matches(w, h, c, "setFeatureData")) return 0;
        if constexpr (isFloat) {
            quant_channel_strategy.clear();
            quant_channel_strategy.shrink_to_fit();
            maxValue.resize(1);
        } else {
            quant_channel_strategy = strategy;
        }
        maxValuePerChannel.resize(c, 0);
        copyPlanar(src, w, h, c, [this](int k, T v) {
            maxValuePerChannel[k] = std::max(maxValuePerChannel[k], pictora_cnn_detail::magnitude(v));
        });
        if constexpr (isFloat) {
            scale.assign(1, 1.0f);
            bias.assign(1, 1);
        } else {
            if (strategy.empty()) {
                maxValue.resize(1);
                scale.assign(1, scales[0]);
                bias.assign(1, pictora_cnn_detail::round_scale(scales[0]));
            } else {
                int g = strategy[0] < 0 ? channels / -strategy[0] : static_cast<int>(strategy.size());
                scale.resize(g);
                bias.resize(g);
                for (int i = 0; i < g; ++i) {
                    scale[i] = scales[i];
                    bias[i] = pictora_cnn_detail::round_scale(scales[i]);
                }
            }
        }
        update_max_value_member();
        return 0;
    }

    bool setFeatureDataFrom3x3S2P1to1x1S1P0FromImage(const T* image, int iw, int ih, int ic, int step, float s)
    {
        return packImage(image, iw, ih, ic, step, s, 2, "setFeatureDataFrom3x3S2P1to1x1S1P0FromImage");
    }
    bool setFeatureDataFrom3x3S1P1to1x1S1P0FromImage(const T* image, int iw, int ih, int ic, int step, float s)
    {
        return packImage(image, iw, ih, ic, step, s, 1, "setFeatureDataFrom3x3S1P1to1x1S1P0FromImage");
    }

    void update_max_value_member();

private:
    // Whether the blob is allocated at w x h x c; logs for fn when not.
    bool matches(int w, int h, int c, const char* fn) const
    {
        if (w != width || h != height || c != channels || !data) {
            CNN_LOG_FN(fn, "The dimension of the data can not match that of the Blob\n");
            return false;
        }
        return true;
    }
    // Copies channel-major src into the blob's pixels, showing each value and its channel to seen.
    template <typename F> void copyPlanar(const T* src, int w, int h, int c, F&& seen)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                T* p = pixel(x, y);
                for (int k = 0; k < c; ++k) {
                    T v = src[(static_cast<size_t>(k) * h + y) * w + x];
                    p[k] = v;
                    seen(k, v);
                }
            }
    }
    bool packImage(const T* image, int iw, int ih, int ic, int step, float s, int stride, const char* fn)
    {
        if (!image) {
            CNN_LOG_FN(fn, "The input image data is null.\n");
            return false;
        }
        if (ic != 3) {
            CNN_LOG_FN(fn, "The input image must be a 3-channel RGB image.\n");
            return false;
        }
        if (iw < 0 || ih < 0) return false;
        int ow = stride == 2 ? (iw + 1) / 2 : iw;
        int oh = stride == 2 ? (ih + 1) / 2 : ih;
        if (!create(ow, oh, 27)) return false;
        std::memset(data, 0, static_cast<size_t>(width) * height * channelStep);
        for (int i = 0; i < oh; ++i)
            for (int j = 0; j < ow; ++j) {
                T* out = pixel(j, i);
                for (int dy = -1; dy <= 1; ++dy) {
                    int row = stride * i + dy;
                    if (row < 0 || row >= ih) continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        int col = stride * j + dx;
                        if (col < 0 || col >= iw) continue;
                        const T* src = image + static_cast<ptrdiff_t>(row) * step + 3 * col;
                        for (int k = 0; k < 3; ++k) out[(dy + 1) * 9 + (dx + 1) * 3 + k] = src[k];
                    }
                }
            }
        bias.assign(1, static_cast<int>(s));
        scale.assign(1, s);
        return true;
    }
};

// Rebuilds maxValue from maxValuePerChannel under quant_channel_strategy.
template <typename T> bool update_max_value(CDataBlob<T>* blob)
{
    const auto& pc = blob->maxValuePerChannel;
    auto perChannel = [&](int k) -> T { return (k >= 0 && k < static_cast<int>(pc.size())) ? pc[k] : T(0); };
    const auto& st = blob->quant_channel_strategy;
    if (st.empty()) {
        T m = 0;
        for (int k = 0; k < blob->channels; ++k) m = std::max(m, perChannel(k));
        blob->maxValue.assign(1, m);
    } else if (st[0] < 0) {
        int g = -st[0];
        int n = blob->channels / g;
        blob->maxValue.resize(n, 0);
        for (int i = 0; i < n; ++i)
            for (int k = i * g; k < i * g + g; ++k) blob->maxValue[i] = std::max(blob->maxValue[i], perChannel(k));
    } else {
        blob->maxValue.resize(st.size(), 0);
        int p = 0;
        for (size_t i = 0; i < st.size(); ++i) {
            if (st[i] <= 0) continue;
            for (int k = p; k < p + st[i]; ++k) blob->maxValue[i] = std::max(blob->maxValue[i], perChannel(k));
            p += st[i];
        }
    }
    return true;
}

template <typename T> void CDataBlob<T>::update_max_value_member() { update_max_value(this); }

// One layer's filter blobs and parameters; owns its blobs.
template <typename T> class Filters {
public:
    std::vector<CDataBlob<T>*> weights;
    std::vector<float> scale;
    int pad = 0;
    int stride = 0;
    int filter_num_per_group = 0;
    int group_num = 0;
    bool trans_flag = false;
    bool perchannel_quant_flag = false;

    Filters() = default;
    Filters(const Filters&) = delete;
    Filters& operator=(const Filters&) = delete;
    ~Filters()
    {
        for (auto* b : weights) delete b;
    }

    // Joins G x N per-output-channel filters into N blobs of G channel blocks.
    // Returns false when a joined blob cannot be allocated.
    bool setConcatFilterData(std::vector<CDataBlob<T>*> inputs)
    {
        const int n = filter_num_per_group;
        const int g = group_num;
        if (n <= 0) return true;
        if (g <= 0 || inputs.size() < static_cast<size_t>(n) * g || !inputs[0]) return false;
        const int w = inputs[0]->width, h = inputs[0]->height, c = inputs[0]->channels;
        for (int i = 0; i < n; ++i) {
            auto* blob = new CDataBlob<T>(w, h, c * g);
            if (!blob->data || blob->width != w || blob->height != h) {
                delete blob;
                return false;
            }
            blob->bias.resize(g);
            blob->scale.resize(g);
            for (int j = 0; j < g; ++j) {
                const CDataBlob<T>* src = inputs[i + n * j];
                if (c >= 1)
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            std::memcpy(blob->pixel(x, y) + j * c, src->pixel(x, y), sizeof(T) * c);
                blob->bias[j] = src->bias.empty() ? 0 : src->bias[0];
                blob->scale[j] = src->scale.empty() ? 0.0f : src->scale[0];
            }
            weights.push_back(blob);
        }
        return true;
    }
};

// Expands a blob's group scales into one entry per unit of channel_unit channels.
inline int channel_scale_bias_decomposition(const CDataBlob<short>* blob, int channel_unit,
                                            std::vector<float>* scales, std::vector<int>* biases)
{
    const int u = channel_unit;
    const int cin = blob->channels;
    const auto& st = blob->quant_channel_strategy;
    auto fail = [&](int group) {
        CNN_LOG_FN("channel_scale_bias_decomposition", "in feature group_channel:%d, channel_unit:%d, cannot decomposition\n", group, u);
        return -1;
    };
    if (u <= 0) return fail(cin);
    const int n = cin / u;
    if (st.empty()) {
        if (cin < u || cin % u != 0) return fail(cin);
        if (blob->scale.empty() || blob->bias.empty()) return fail(cin);
        scales->assign(n, blob->scale[0]);
        biases->assign(n, blob->bias[0]);
        return n;
    }
    if (st[0] < 0) {
        const int m = -st[0];
        if (m < u || m % u != 0) return fail(m);
        const int per = m / u;
        if (n > 0 && (static_cast<size_t>((n - 1) / per) >= blob->scale.size() ||
                      static_cast<size_t>((n - 1) / per) >= blob->bias.size()))
            return fail(m);
        scales->resize(n);
        biases->resize(n);
        for (int i = 0; i < n; ++i) {
            (*scales)[i] = blob->scale[i / per];
            (*biases)[i] = blob->bias[i / per];
        }
        return n;
    }
    const size_t before = scales->size();
    for (size_t i = 0; i < st.size(); ++i) {
        const int e = st[i];
        if (e < u || e % u != 0 || i >= blob->scale.size() || i >= blob->bias.size()) return fail(e);
        scales->insert(scales->end(), e / u, blob->scale[i]);
        biases->insert(biases->end(), e / u, blob->bias[i]);
    }
    // The group sizes must cover the channels exactly, else later readers run past the units.
    if (scales->size() - before != static_cast<size_t>(n)) return fail(cin);
    return n;
}
