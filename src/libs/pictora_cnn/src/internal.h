#pragma once
// Shared helpers of the operator sources.

#include <vector>

#include "pictora_cnn/pictora_cnn.h"

namespace pictora_cnn_detail {

// Channel grouping of a strategy list over `channels` channels.
struct Groups {
    int count = 1;               // number of groups (indices of scale / maxValue)
    std::vector<int> ofChannel;  // group of each channel, -1 for none
    std::vector<int> firstChannel; // first channel of each group, -1 when it owns none
};

inline bool is_per_layer(const std::vector<int>& st, int channels)
{
    return st.empty() || st[0] == channels;
}

inline Groups make_groups(const std::vector<int>& st, int channels)
{
    Groups g;
    g.ofChannel.assign(channels > 0 ? channels : 0, -1);
    if (is_per_layer(st, channels)) {
        g.count = 1;
        for (auto& c : g.ofChannel) c = 0;
        g.firstChannel.assign(1, channels > 0 ? 0 : -1);
        return g;
    }
    if (st[0] < 0) {
        const int size = -st[0];
        g.count = channels / size;
        g.firstChannel.assign(g.count, -1);
        for (int i = 0; i < g.count; ++i) {
            g.firstChannel[i] = i * size;
            for (int k = i * size; k < i * size + size; ++k) g.ofChannel[k] = i;
        }
        return g;
    }
    g.count = static_cast<int>(st.size());
    g.firstChannel.assign(g.count, -1);
    int p = 0;
    for (int i = 0; i < g.count; ++i) {
        if (st[i] <= 0) continue;
        if (p < channels) g.firstChannel[i] = p;
        for (int k = p; k < p + st[i] && k < channels; ++k) g.ofChannel[k] = i;
        p += st[i];
    }
    return g;
}

template <typename T> inline T entry_or(const std::vector<T>& v, int i, T fallback)
{
    return (i >= 0 && i < static_cast<int>(v.size())) ? v[i] : fallback;
}

} // namespace pictora_cnn_detail
