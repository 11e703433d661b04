#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "cnn_test_util.h"

using namespace cnn_test;

namespace {

struct Box {
    float cx, cy, w, h, score;
};

// Tensor of `rows` rows; keypoint rows hold 100 x row + candidate.
std::vector<float> tensor_of(const std::vector<Box>& boxes, int rows)
{
    const int n = static_cast<int>(boxes.size());
    std::vector<float> t(static_cast<size_t>(rows) * n);
    for (int k = 0; k < n; ++k) {
        t[k] = boxes[k].cx, t[n + k] = boxes[k].cy, t[2 * n + k] = boxes[k].w, t[3 * n + k] = boxes[k].h;
        t[4 * n + k] = boxes[k].score;
        for (int r = 5; r < rows; ++r) t[r * n + k] = 100.0f * r + k;
    }
    return t;
}

int32_t count_of(const std::vector<float>& result)
{
    int32_t n;
    std::memcpy(&n, result.data(), 4);
    return n;
}

std::vector<float> decode(const std::vector<Box>& boxes, int rows, float conf, float nms, int64_t capacity = 4096)
{
    auto t = tensor_of(boxes, rows);
    std::vector<float> result(capacity + 8, -777.0f);
    EXPECT_EQ(parse_yolo_single_class_kpts_detect_output_data(t.data(), result.data(), static_cast<int>(boxes.size()),
                                                              rows, conf, nms, capacity),
              0);
    return result;
}

double iou(const Box& a, const Box& b)
{
    const double ix = std::max(0.0, std::min<double>(a.cx + a.w / 2, b.cx + b.w / 2) - std::max<double>(a.cx - a.w / 2, b.cx - b.w / 2));
    const double iy = std::max(0.0, std::min<double>(a.cy + a.h / 2, b.cy + b.h / 2) - std::max<double>(a.cy - a.h / 2, b.cy - b.h / 2));
    const double i = ix * iy;
    return i / (static_cast<double>(a.w) * a.h + static_cast<double>(b.w) * b.h - i);
}

} // namespace

TEST(Yolo, ThresholdIsStrictAndEmptyResultIsZero)
{
    auto r = decode({{10, 10, 4, 4, 0.25f}}, 17, 0.25f, 0.7f);
    EXPECT_EQ(count_of(r), 0);
    EXPECT_EQ(r[1], -777.0f);
    r = decode({}, 17, 0.25f, 0.7f);
    EXPECT_EQ(count_of(r), 0);
    r = decode({{10, 10, 4, 4, 0.2500001f}}, 17, 0.25f, 0.7f);
    EXPECT_EQ(count_of(r), 1);
}

TEST(Yolo, RecordLayoutFor17And16Rows)
{
    std::vector<Box> boxes{{10, 20, 4, 6, 0.5f}, {100, 100, 8, 8, 0.9f}};
    auto r = decode(boxes, 17, 0.25f, 0.7f);
    ASSERT_EQ(count_of(r), 2);
    // Best first: candidate 1, then candidate 0.
    EXPECT_EQ(std::vector<float>(r.begin() + 1, r.begin() + 6), (std::vector<float>{96, 96, 8, 8, 0.9f}));
    EXPECT_EQ(std::vector<float>(r.begin() + 18, r.begin() + 23), (std::vector<float>{8, 17, 4, 6, 0.5f}));
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(r[1 + 5 + m], 100.0f * (5 + m) + 1);
        EXPECT_EQ(r[18 + 5 + m], 100.0f * (5 + m));
    }
    r = decode(boxes, 16, 0.25f, 0.7f);
    ASSERT_EQ(count_of(r), 2);
    EXPECT_EQ(r[1 + 13], 100.0f * 13 + 1);
    EXPECT_EQ(r[1 + 14], -777.0f); // K = 3: the last two slots stay untouched
    EXPECT_EQ(r[1 + 15], -777.0f);
    EXPECT_EQ(r[17 + 4], 0.5f);
}

TEST(Yolo, SuppressionRules)
{
    // Identical boxes: one survives. Boxes overlapping by half of each (IoU 1/3): both survive.
    EXPECT_EQ(count_of(decode({{10, 10, 4, 4, 0.8f}, {10, 10, 4, 4, 0.6f}}, 17, 0.25f, 0.7f)), 1);
    EXPECT_EQ(count_of(decode({{10, 10, 4, 4, 0.8f}, {12, 10, 4, 4, 0.6f}}, 17, 0.25f, 0.7f)), 2);
    EXPECT_EQ(count_of(decode({{10, 10, 4, 4, 0.8f}, {12, 10, 4, 4, 0.6f}}, 17, 0.25f, 0.3f)), 1);
    // A zero-width box is kept and suppresses nothing.
    auto r = decode({{10, 10, 0, 4, 0.9f}, {10, 10, 4, 4, 0.8f}, {10, 10, 4, 4, 0.7f}}, 17, 0.25f, 0.5f);
    EXPECT_EQ(count_of(r), 2);
    EXPECT_EQ(r[3], 0.0f);
    // The caller's threshold governs: a survivor scoring 0.2 stays with conf 0.1.
    r = decode({{10, 10, 4, 4, 0.2f}}, 17, 0.1f, 0.7f);
    EXPECT_EQ(count_of(r), 1);
}

TEST(Yolo, RandomBoxesMatchGreedyIouReference)
{
    std::uniform_real_distribution<float> pos(0, 60), size(2, 20), score(0, 1);
    int trials = 0;
    while (trials < 40) {
        std::vector<Box> boxes(50);
        for (auto& b : boxes) b = {pos(rng()), pos(rng()), size(rng()), size(rng()), score(rng())};
        const float t = 0.45f;
        bool nearTie = false;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                nearTie |= std::fabs(iou(boxes[i], boxes[j]) - t) < 1e-4 || boxes[i].score == boxes[j].score;
        if (nearTie) continue;
        ++trials;
        std::vector<int> order;
        for (int k = 0; k < 50; ++k)
            if (boxes[k].score > 0.25f) order.push_back(k);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return boxes[a].score > boxes[b].score; });
        std::vector<bool> dead(50, false);
        std::vector<float> expected;
        for (size_t i = 0; i < order.size(); ++i) {
            if (dead[order[i]]) continue;
            expected.push_back(boxes[order[i]].score);
            for (size_t j = i + 1; j < order.size(); ++j)
                if (iou(boxes[order[i]], boxes[order[j]]) > t) dead[order[j]] = true;
        }
        auto r = decode(boxes, 5, 0.25f, t);
        ASSERT_EQ(count_of(r), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(r[1 + 5 * i + 4], expected[i]);
    }
}

TEST(Yolo, CapacityCapsTheCount)
{
    std::vector<Box> boxes{{10, 10, 2, 2, 0.9f}, {50, 50, 2, 2, 0.8f}, {90, 90, 2, 2, 0.7f}};
    auto r = decode(boxes, 17, 0.25f, 0.7f, 1 + 17 + 5);
    EXPECT_EQ(count_of(r), 1);
    EXPECT_EQ(r[1 + 17], -777.0f);
    r = decode(boxes, 17, 0.25f, 0.7f, 1);
    EXPECT_EQ(count_of(r), 0);
    std::vector<float> t = tensor_of(boxes, 17);
    float one[1];
    captured([&] { EXPECT_EQ(parse_yolo_single_class_kpts_detect_output_data(t.data(), one, 3, 17, 0.2f, 0.7f, 0), -1); });
    captured([&] { EXPECT_EQ(parse_yolo_single_class_kpts_detect_output_data(t.data(), one, 3, 4, 0.2f, 0.7f, 1), -1); });
}

TEST(Yolo, MultiClassGroupsByClass)
{
    // Rows: 4 box rows, then scores of classes 0..2.
    const int n = 4, rows = 7;
    std::vector<float> t(rows * n, 0.0f);
    const float boxes[4][4] = {{10, 10, 4, 4}, {10, 10, 4, 4}, {10, 10, 4, 4}, {30, 30, 4, 4}};
    const float scores[4][3] = {{0.9f, 0.1f, 0.0f}, {0.2f, 0.8f, 0.0f}, {0.1f, 0.7f, 0.0f}, {0.0f, 0.0f, 0.6f}};
    for (int k = 0; k < n; ++k) {
        for (int r = 0; r < 4; ++r) t[r * n + k] = boxes[k][r];
        for (int q = 0; q < 3; ++q) t[(4 + q) * n + k] = scores[k][q];
    }
    std::vector<float> result(64);
    parse_yolo_muti_class_detect_output_data(t.data(), result.data(), n, rows, 0.25f, 0.5f, 64);
    ASSERT_EQ(count_of(result), 3);
    int cls[3];
    for (int i = 0; i < 3; ++i) std::memcpy(&cls[i], &result[1 + 6 * i + 5], 4);
    EXPECT_EQ((std::vector<int>{cls[0], cls[1], cls[2]}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(result[1 + 4], 0.9f);
    EXPECT_EQ(result[1 + 6 + 4], 0.8f);
}

TEST(Yolo, StreamOutput)
{
    DetectKptBox b;
    b.cx = 10, b.cy = 20, b.w = 4, b.h = 6;
    std::ostringstream os;
    os << b;
    EXPECT_EQ(os.str(), "huaman box: p0: (8,17), p1: (12,23)\nhuaman kpts:v size:0\nv capacity:0\n\n");
}

// ---- detection-head functions ----

TEST(Functions, SoftmaxVariants)
{
    CDataBlob<float> v(1, 1, 4);
    float in[] = {0, 0, 1000, 0};
    std::memcpy(v.data, in, sizeof in);
    ASSERT_TRUE(softmax1vector2class(&v));
    EXPECT_EQ((std::vector<float>(v.data, v.data + 4)), (std::vector<float>{0.5f, 0.5f, 1.0f, 0.0f}));

    CDataBlob<float> odd(1, 1, 5);
    std::fill(odd.data, odd.data + 8, 3.0f);
    ASSERT_TRUE(softmax1vectorNclass(&odd, 2));
    EXPECT_EQ(odd.data[4], 1.0f); // the last group holds one channel only
    EXPECT_EQ(odd.data[5], 3.0f); // padding is not touched
    ASSERT_TRUE(softmax1vectorNclass(&odd, 1));
    EXPECT_EQ(odd.data[0], 1.0f);
    CDataBlob<float> wide(2, 1, 2);
    std::string log = captured([&] { EXPECT_FALSE(softmax1vector2class(&wide)); });
    EXPECT_NE(log.find("The input data must be Cx1x1."), std::string::npos);

    std::vector<float> x = random_floats(3 * 2 * 7, -20, 20);
    x[0] = 100;
    CDataBlob<float> src;
    fill_planar(src, x, 3, 2, 7);
    CDataBlob<float> out;
    ASSERT_TRUE(softmaxNclass(&src, &out));
    for (int y = 0; y < 2; ++y)
        for (int xx = 0; xx < 3; ++xx) {
            double m = -1e9, s = 0;
            for (int k = 0; k < 7; ++k) m = std::max<double>(m, src.getElement(xx, y, k));
            for (int k = 0; k < 7; ++k) s += std::exp(src.getElement(xx, y, k) - m);
            for (int k = 0; k < 7; ++k) {
                const double want = std::exp(src.getElement(xx, y, k) - m) / s;
                ASSERT_NEAR(out.getElement(xx, y, k), want, 1e-6 + 1e-5 * want);
            }
        }
    EXPECT_FLOAT_EQ(out.getElement(0, 0, 0), 1.0f); // 100 does not overflow to NaN
}

TEST(Functions, L2NormPriorBoxAndOverlap)
{
    CDataBlob<float> v(1, 1, 2), out;
    v.data[0] = 3, v.data[1] = 4;
    ASSERT_TRUE(l2_norm(&v, &out));
    EXPECT_FLOAT_EQ(out.data[0], 0.6f);
    EXPECT_FLOAT_EQ(out.data[1], 0.8f);
    v.data[0] = v.data[1] = 0;
    l2_norm(&v, &out);
    EXPECT_EQ(out.data[0], 0.0f);

    CDataBlob<unsigned char> feat(2, 1, 1);
    const float sizes[] = {16.0f};
    CDataBlob<float> pb;
    ASSERT_TRUE(priorbox(&feat, 16, 8, 8, 1, sizes, &pb));
    EXPECT_EQ((std::vector<float>(pb.pixel(1, 0), pb.pixel(1, 0) + 4)), (std::vector<float>{0.25f, -0.5f, 1.25f, 1.5f}));
    EXPECT_EQ(pb.maxValue, std::vector<float>{0.0f});
    std::string log = captured([&] { EXPECT_FALSE(priorbox(&feat, 16, 8, 8, 1, nullptr, &pb)); });
    EXPECT_NE(log.find("null pointer"), std::string::npos);

    NormalizedBBox_ a{0, 0, 0.5f, 0.5f}, b{0.5f, 0, 1, 0.5f}, c{0.6f, 0.6f, 1, 1}, i;
    EXPECT_FLOAT_EQ(JaccardOverlap(a, a), 1.0f);
    EXPECT_EQ(JaccardOverlap(a, b), 0.0f);
    NormalizedBBox_ d{0.25f, 0, 0.75f, 0.5f};
    EXPECT_FLOAT_EQ(JaccardOverlap(a, d), 1.0f / 3.0f);
    IntersectBBox(a, c, &i);
    EXPECT_EQ((std::vector<float>{i.xmin, i.ymin, i.xmax, i.ymax}), (std::vector<float>{0, 0, 0, 0}));
    IntersectBBox(a, d, &i);
    EXPECT_EQ((std::vector<float>{i.xmin, i.ymin, i.xmax, i.ymax}), (std::vector<float>{0.25f, 0, 0.5f, 0.5f}));
    EXPECT_TRUE(SortScoreBBoxPairDescend({0.9f, a}, {0.5f, b}));
    EXPECT_FALSE(SortScoreBBoxPairDescend({0.5f, a}, {0.5f, b}));
}
