#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pictora_cnn/pictora_cnn.h"

namespace cnn_test {

inline std::mt19937& rng()
{
    static std::mt19937 g(12345);
    return g;
}

template <typename T> std::vector<T> random_values(size_t n, int lo, int hi)
{
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<T> v(n);
    for (auto& x : v) x = static_cast<T>(d(rng()));
    return v;
}

inline std::vector<float> random_floats(size_t n, float lo, float hi)
{
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng());
    return v;
}

// Planar (channel, row, column) array into a blob, without touching its record.
template <typename T> void fill_planar(CDataBlob<T>& b, const std::vector<T>& planar, int w, int h, int c)
{
    ASSERT_TRUE(b.create(w, h, c));
    for (int k = 0; k < c; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.pixel(x, y)[k] = planar[(static_cast<size_t>(k) * h + y) * w + x];
}

// Output captured from stdout while f runs.
template <typename F> std::string captured(F&& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace cnn_test
