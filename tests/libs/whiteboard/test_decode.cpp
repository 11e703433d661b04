// Decoding of the network output into at most two whiteboards, and scaling to frame pixels.
#include "whiteboard_kpts_detect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Cand {
    float cx, cy, w, h, p;
};

// (17, n) output with one candidate per column; corner x_k = 10k + col, y_k = 20k + col, vis = 0.1k.
std::vector<float> output(const std::vector<Cand>& cands)
{
    const int n = static_cast<int>(cands.size());
    std::vector<float> o(17 * n, 0.0f);
    for (int c = 0; c < n; ++c) {
        const float v[5] = {cands[c].cx, cands[c].cy, cands[c].w, cands[c].h, cands[c].p};
        for (int r = 0; r < 5; ++r)
            o[r * n + c] = v[r];
        for (int k = 0; k < 4; ++k) {
            o[(5 + k) * n + c] = 10.0f * k + c;
            o[(9 + k) * n + c] = 20.0f * k + c;
            o[(13 + k) * n + c] = 0.1f * k;
        }
    }
    return o;
}

TEST(WhiteboardDecode, KeepsTheTwoBestOfThree)
{
    auto o = output({{50, 50, 20, 20, 0.6f}, {150, 50, 20, 20, 0.9f}, {250, 50, 20, 20, 0.8f}});
    whiteboard_kpts_detect_result_s r{};
    ASSERT_EQ(parse_yolo_whiteboard_kpts_detect_data_interface(o.data(), &r, 3, 17), 0);
    ASSERT_EQ(r.count, 2);
    EXPECT_FLOAT_EQ(r.score[0], 0.9f);
    EXPECT_FLOAT_EQ(r.score[1], 0.8f);
    EXPECT_FLOAT_EQ(r.box[0][0], 140.0f);
    EXPECT_FLOAT_EQ(r.box[0][1], 40.0f);
    EXPECT_FLOAT_EQ(r.box[0][2], 20.0f);
    // Column 1's corners interleaved as x0, y0, x1, y1, ...
    const float want[8] = {1, 1, 11, 21, 21, 41, 31, 61};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(r.keypoints[0][i], want[i]) << i;
    EXPECT_FLOAT_EQ(r.keypointScore[0][3], 0.3f);
    EXPECT_FLOAT_EQ(r.keypoints[1][0], 2.0f);
}

TEST(WhiteboardDecode, NothingAboveTheThresholdLeavesEntriesAsTheyWere)
{
    auto o = output({{50, 50, 20, 20, 0.25f}, {150, 50, 20, 20, 0.1f}});
    whiteboard_kpts_detect_result_s r;
    std::memset(&r, 0x5a, sizeof r);
    whiteboard_kpts_detect_result_s before = r;
    parse_yolo_whiteboard_kpts_detect_data_interface(o.data(), &r, 2, 17);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(std::memcmp(r.keypoints, before.keypoints, sizeof r.keypoints), 0);
    EXPECT_EQ(std::memcmp(r.score, before.score, sizeof r.score), 0);
}

TEST(WhiteboardDecode, SuppressionAtSevenTenths)
{
    // Same height; widths chosen for an intersection over union of 0.8 and 0.6.
    struct Case {
        float w2;
        int count;
    } cases[] = {{80, 1}, {60, 2}};
    for (const auto& c : cases) {
        auto o = output({{50, 50, 100, 40, 0.9f}, {50 - (100 - c.w2) / 2, 50, c.w2, 40, 0.8f}});
        whiteboard_kpts_detect_result_s r{};
        parse_yolo_whiteboard_kpts_detect_data_interface(o.data(), &r, 2, 17);
        EXPECT_EQ(r.count, c.count) << c.w2;
    }
}

TEST(WhiteboardDecode, ScalingToAFullHdFrame)
{
    whiteboard_kpts_detect_result_s in{}, out{};
    in.count = 1;
    in.keypoints[0][0] = 256;
    in.keypoints[0][1] = 144;
    in.box[0][0] = 100;
    in.box[0][1] = 50;
    in.box[0][2] = 200;
    in.box[0][3] = 100;
    in.score[0] = 0.7f;
    in.keypointScore[0][2] = 0.4f;
    const float sx = 1920.0f / 512.0f, sy = 1080.0f / 288.0f;
    EXPECT_FLOAT_EQ(sx, 3.75f);
    EXPECT_FLOAT_EQ(sy, 3.75f);
    ASSERT_EQ(whiteboard_detect_results_scaling(&out, &in, sx, sy), 0);
    EXPECT_FLOAT_EQ(out.keypoints[0][0], 960);
    EXPECT_FLOAT_EQ(out.keypoints[0][1], 540);
    EXPECT_FLOAT_EQ(out.box[0][0], 375);
    EXPECT_FLOAT_EQ(out.box[0][1], 187.5f);
    EXPECT_FLOAT_EQ(out.box[0][2], 750);
    EXPECT_FLOAT_EQ(out.box[0][3], 375);
    EXPECT_FLOAT_EQ(out.score[0], 0.7f);
    EXPECT_FLOAT_EQ(out.keypointScore[0][2], 0.4f);

    whiteboard_kpts_detect_result_s empty{}, target;
    std::memset(&target, 0x33, sizeof target);
    const whiteboard_kpts_detect_result_s before = target;
    EXPECT_EQ(whiteboard_detect_results_scaling(&target, &empty, sx, sy), 0);
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(std::memcmp(target.box, before.box, sizeof target.box), 0);
    EXPECT_EQ(whiteboard_detect_results_scaling(nullptr, &in, 1, 1), -1);
    EXPECT_EQ(whiteboard_detect_results_scaling(&out, nullptr, 1, 1), -1);
}

}  // namespace
