// Helpers shared by the image and perspective tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vn::imgtest {

// Runs f and returns what it printed on standard output.
template <typename F>
std::string captureStdout(F &&f)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Smooth random plane: random values on a coarse grid, interpolated bilinearly, so that
// neighbouring pixels differ by at most about 255 / cell.
inline std::vector<uint8_t> smoothPlane(int w, int h, unsigned seed, int cell = 128)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    int gw = w / cell + 2, gh = h / cell + 2;
    std::vector<int> grid(static_cast<size_t>(gw) * gh);
    for (auto &v : grid)
        v = d(rng);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        double gy = static_cast<double>(y) / cell;
        int iy = static_cast<int>(gy);
        double fy = gy - iy;
        for (int x = 0; x < w; ++x) {
            double gx = static_cast<double>(x) / cell;
            int ix = static_cast<int>(gx);
            double fx = gx - ix;
            auto g = [&](int a, int b) { return grid[static_cast<size_t>(b) * gw + a]; };
            double v = (1 - fy) * ((1 - fx) * g(ix, iy) + fx * g(ix + 1, iy)) +
                       fy * ((1 - fx) * g(ix, iy + 1) + fx * g(ix + 1, iy + 1));
            out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(v + 0.5);
        }
    }
    return out;
}

inline std::vector<uint8_t> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(d(rng));
    return v;
}

// Random I420 in the studio range a camera delivers (Y 16..235, U and V 16..240).
inline std::vector<uint8_t> studioI420(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dy(16, 235), dc(16, 240);
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 3 / 2);
    size_t area = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<uint8_t>(i < area ? dy(rng) : dc(rng));
    return v;
}

// Random YUYV in the studio range.
inline std::vector<uint8_t> studioYuyv(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dy(16, 235), dc(16, 240);
    std::vector<uint8_t> v(2 * static_cast<size_t>(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<uint8_t>((i & 1) ? dc(rng) : dy(rng));
    return v;
}

} // namespace vn::imgtest
