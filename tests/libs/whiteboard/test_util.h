#pragma once
// Fixtures of the whiteboard tests: held-out images (RGB24, 512 x 288) with their corners.
#include "isp_scaler_yuv.h"
#include "yuv_to_bgr.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vn::test {

// Polls pred until it holds or the time is up.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct HeldOut {
    std::string image;
    std::vector<std::array<float, 8>> boards;
};

// heldout.txt: one line per image: name, board count, then 8 corner values per board.
inline std::vector<HeldOut> heldOutSet()
{
    std::vector<HeldOut> all;
    std::ifstream in(std::string(WB_FIXTURES) + "/heldout.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        HeldOut h;
        int n = 0;
        s >> h.image >> n;
        for (int i = 0; i < n; ++i) {
            std::array<float, 8> q{};
            for (float& v : q)
                s >> v;
            h.boards.push_back(q);
        }
        if (!h.image.empty())
            all.push_back(h);
    }
    return all;
}

// Packed RGB24 of a fixture image; empty when it cannot be read.
inline std::vector<uint8_t> loadRgb(const std::string& name)
{
    cv::Mat bgr = cv::imread(std::string(WB_FIXTURES) + "/" + name, cv::IMREAD_COLOR);
    if (bgr.empty())
        return {};
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return std::vector<uint8_t>(rgb.data, rgb.data + rgb.total() * 3);
}

// The index-th held-out image that shows a board.
inline std::vector<uint8_t> loadBoardFixture(int index)
{
    for (const auto& h : heldOutSet())
        if (!h.boards.empty() && index-- == 0)
            return loadRgb(h.image);
    return {};
}

inline std::vector<uint8_t> rgbToI420Upscaled(const std::vector<uint8_t>& rgb, int w, int h, int W, int H)
{
    cv::Mat src(h, w, CV_8UC3, const_cast<uint8_t*>(rgb.data())), big, yuv;
    cv::resize(src, big, cv::Size(W, H), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(big, yuv, cv::COLOR_RGB2YUV_I420);
    return std::vector<uint8_t>(yuv.data, yuv.data + yuv.total());
}

inline int scaleI420(const image_planes_s& src, int sw, int sh, image_planes_s* dst, int dw, int dh)
{
    return image_scale_crop_yuv420p(crect_s{0, 0, sw, sh}, sw, sh, dw, dh, &src, dst);
}

inline int i420ToRgb(const uint8_t* src, uint8_t* dst, int w, int h)
{
    return yuv420p_to_rgb24(src, dst, w, h);
}

}  // namespace vn::test
