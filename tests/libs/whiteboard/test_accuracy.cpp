// Held-out synthetic frames: corner accuracy of the shipped model, and agreement of the int16
// pass with the float network (its ONNX export run by OpenCV dnn).
#include "test_util.h"
#include "whiteboard_kpts_detect.h"
#include "whiteboard_net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <opencv2/dnn.hpp>

namespace {

class OutputCapture : public WhiteboardTrace {
public:
    void blob16(const char*, const CDataBlob<short>&) override {}
    void blobf(const char*, const CDataBlob<float>&) override {}
    void matrix(const char* name, const _CMatrixBase<float, 3>& m) override
    {
        if (std::string(name) == "output")
            out.assign(m.elements(), m.elements() + m.elem_count);
    }
    std::vector<float> out;
};

float cornerError(const float* det, const std::array<float, 8>& gt)
{
    float sum = 0;
    for (int k = 0; k < 4; ++k)
        sum += std::hypot(det[2 * k] - gt[2 * k], det[2 * k + 1] - gt[2 * k + 1]);
    return sum / 4;
}

float worstCorner(const float* det, const std::array<float, 8>& gt)
{
    float w = 0;
    for (int k = 0; k < 4; ++k)
        w = std::max(w, std::hypot(det[2 * k] - gt[2 * k], det[2 * k + 1] - gt[2 * k + 1]));
    return w;
}

class WhiteboardModel : public testing::Test {
protected:
    static void SetUpTestSuite() { whiteboard_detect_yolov8_model_init(); }
    void SetUp() override { ASSERT_EQ(whiteboard_detect_yolov8_task_create(&task_, 512, 288), 0); }
    void TearDown() override
    {
        whiteboard_detect_yolov8_task_snap_exit(task_);
        whiteboard_detect_yolov8_task_destory(&task_);
    }
    whiteboard_kpts_detect_task_s* task_ = nullptr;
};

TEST_F(WhiteboardModel, HeldOutCornerAccuracy)
{
    const auto set = vn::test::heldOutSet();
    ASSERT_GE(set.size(), 100u);
    int boards = 0, within20 = 0, matched = 0, empties = 0, falseReports = 0;
    double errorSum = 0;
    for (const auto& h : set) {
        const auto rgb = vn::test::loadRgb(h.image);
        ASSERT_EQ(rgb.size(), 512u * 288 * 3) << h.image;
        whiteboard_kpts_detect_result_s r{};
        ASSERT_EQ(whiteboard_detect_yolov8_task_run_direct(task_, &r, rgb.data(), 512, 288), 0);
        if (h.boards.empty()) {
            ++empties;
            falseReports += r.count > 0;
            continue;
        }
        for (const auto& gt : h.boards) {
            ++boards;
            int best = -1;
            for (int i = 0; i < r.count; ++i)
                if (best < 0 || cornerError(r.keypoints[i], gt) < cornerError(r.keypoints[best], gt))
                    best = i;
            if (best < 0)
                continue;
            ++matched;
            errorSum += cornerError(r.keypoints[best], gt);
            within20 += worstCorner(r.keypoints[best], gt) <= 20.0f;
        }
    }
    const double meanError = matched ? errorSum / matched : INFINITY;
    const double share20 = static_cast<double>(within20) / boards;
    const double falseShare = static_cast<double>(falseReports) / empties;
    std::printf("held-out: %d boards, %d found, mean corner error %.2f px, all corners within 20 px %.1f %%, "
                "board reported on %d of %d board-free images (%.1f %%)\n",
                boards, matched, meanError, 100 * share20, falseReports, empties, 100 * falseShare);
    EXPECT_LE(meanError, 8.0);
    EXPECT_GE(share20, 0.90);
    EXPECT_LE(falseShare, 0.10);
}

// Every position decoding can keep.
TEST_F(WhiteboardModel, Int16PassAgreesWithTheFloatNetwork)
{
    cv::dnn::Net net = cv::dnn::readNetFromONNX(WB_ONNX);
    ASSERT_FALSE(net.empty());
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    const auto set = vn::test::heldOutSet();
    int compared = 0;
    float worstCornerDiff = 0, worstScoreDiff = 0;
    for (size_t n = 0; n < set.size(); n += 3) {
        const auto rgb = vn::test::loadRgb(set[n].image);
        cv::Mat img(288, 512, CV_8UC3, const_cast<uint8_t*>(rgb.data()));
        net.setInput(cv::dnn::blobFromImage(img, 1.0 / 255.0));
        cv::Mat ref = net.forward();
        ASSERT_EQ(ref.total(), 17u * 3024);
        const float* f = ref.ptr<float>();

        OutputCapture cap;
        whiteboard_kpts_detect_result_s r{};
        ASSERT_TRUE(whiteboard::forward(rgb.data(), task_->head, &r, 512, 288, 512 * 3, &cap));
        ASSERT_EQ(cap.out.size(), 17u * 3024);
        for (int p = 0; p < 3024; ++p) {
            if (!(f[4 * 3024 + p] > 0.25f))
                continue;  // the positions decoding can keep
            ++compared;
            worstScoreDiff = std::max(worstScoreDiff, std::fabs(cap.out[4 * 3024 + p] - f[4 * 3024 + p]));
            for (int row = 5; row < 13; ++row)
                worstCornerDiff = std::max(worstCornerDiff, std::fabs(cap.out[row * 3024 + p] - f[row * 3024 + p]));
        }
    }
    std::printf("int16 against float: %d positions, worst corner difference %.3f px, worst score difference %.4f\n",
                compared, worstCornerDiff, worstScoreDiff);
    ASSERT_GT(compared, 0);
    EXPECT_LE(worstCornerDiff, 2.0f);
    EXPECT_LE(worstScoreDiff, 0.05f);
}

}  // namespace
