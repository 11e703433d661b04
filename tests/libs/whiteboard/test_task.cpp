// Task interface: frame hand-off between two threads, release, sizes and the refine choice.
#include "test_util.h"
#include "whiteboard_kpts_detect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Drives the task interface from two threads: a worker blocks in task_run while the test thread
// puts a frame or calls snap_exit. The fixture creates a 512 x 288 task and, at the end, releases
// it before destroying it. Tests that need a blocked worker first poll workerWaiting, because a
// frame put with no run waiting is dropped. Separate tests without the fixture cover the version,
// null arguments, size rounding and the choice of one quadrilateral from a result.
class WhiteboardTask : public testing::Test {
protected:
    void SetUp() override
    {
        whiteboard_detect_yolov8_model_init();
        ASSERT_EQ(whiteboard_detect_yolov8_task_create(&task_, 512, 288), 0);
    }
    void TearDown() override
    {
        // The pointer is still null when creation failed in SetUp, so there is nothing to release
        // then.
        if (task_) {
            whiteboard_detect_yolov8_task_snap_exit(task_);
            whiteboard_detect_yolov8_task_destory(&task_);
        }
    }
    bool workerWaiting()
    {
        // The worker thread changes this flag, so it is read under the task's mutex. Callers must
        // not hold that mutex already.
        pthread_mutex_lock(&task_->mutex);
        const bool w = task_->worker_waiting == 1;
        pthread_mutex_unlock(&task_->mutex);
        return w;
    }
    whiteboard_kpts_detect_task_s* task_ = nullptr;
};

TEST(WhiteboardTaskInterface, VersionSizesAndNullArguments)
{
    const auto v = lib_whiteboard_kpts_detect_get_version();
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.patch, 4);
    whiteboard_kpts_detect_task_s* t = nullptr;
    // Sizes are rounded down to a multiple of 32: 500 becomes 15 * 32 = 480 and 300 becomes 9 * 32
    // = 288.
    ASSERT_EQ(whiteboard_detect_yolov8_task_create(&t, 500, 300), 0);
    EXPECT_EQ(t->net_w, 480);
    EXPECT_EQ(t->net_h, 288);
    EXPECT_EQ(whiteboard_detect_yolov8_task_destory(&t), 0);
    EXPECT_EQ(t, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(whiteboard_detect_yolov8_task_create(nullptr, 512, 288), -1);
    EXPECT_EQ(whiteboard_detect_yolov8_task_destory(nullptr), -1);
    // The first destroy set t to null, so a repeated destroy reports -1 instead of touching the
    // old task.
    EXPECT_EQ(whiteboard_detect_yolov8_task_destory(&t), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("[VANTREL_ERROR][whiteboard_kpts_detect_yolov8_s16_pkl.cpp:whiteboard_detect_yolov8_task_create:"),
        std::string::npos)
        << out;
    EXPECT_EQ(whiteboard_detect_yolov8_frame_put(nullptr, {}, 2, 2, 768), -1);
    EXPECT_EQ(whiteboard_detect_yolov8_task_snap_exit(nullptr), -1);
    whiteboard_kpts_detect_result_s r{};
    EXPECT_EQ(whiteboard_detect_yolov8_task_run(nullptr, &r), -1);
}

TEST_F(WhiteboardTask, FramePutWithoutAWaitingRunIsDropped)
{
    std::vector<uint8_t> rgb(512 * 288 * 3, 200);
    // A dropped frame still returns 0, so the return value cannot tell a drop from a hand-over;
    // frame_ready has to be checked.
    EXPECT_EQ(whiteboard_detect_yolov8_frame_put(task_, {rgb.data(), nullptr, nullptr}, 512, 288, 257), 0);
    pthread_mutex_lock(&task_->mutex);
    EXPECT_EQ(task_->frame_ready, 0);
    pthread_mutex_unlock(&task_->mutex);
}

TEST_F(WhiteboardTask, SnapExitWakesAWaitingRunAndLaterRunsPause)
{
    // Starts at 1, which is neither the success value 0 nor the released value -1, so the later
    // check proves that the worker stored a result.
    std::atomic<int> rc{1};
    std::thread worker([&] {
        whiteboard_kpts_detect_result_s r{};
        rc = whiteboard_detect_yolov8_task_run(task_, &r);
    });
    // Without this wait snap_exit could come before the run starts, and the test would exercise
    // the path of a later run instead of the wake-up.
    ASSERT_TRUE(vn::test::waitUntil([&] { return workerWaiting(); }));
    EXPECT_EQ(whiteboard_detect_yolov8_task_snap_exit(task_), 0);
    worker.join();
    EXPECT_EQ(rc.load(), -1);
    EXPECT_EQ(task_->slot, nullptr);
    // Released is a lasting state: two runs in a row return -1, each after at least 100 ms, which
    // keeps a caller that loops on task_run from spinning.
    for (int i = 0; i < 2; ++i) {
        whiteboard_kpts_detect_result_s r{};
        const auto t0 = Clock::now();
        EXPECT_EQ(whiteboard_detect_yolov8_task_run(task_, &r), -1);
        EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(100));
    }
    // Frames after the release are dropped.
    std::vector<uint8_t> rgb(512 * 288 * 3, 0);
    EXPECT_EQ(whiteboard_detect_yolov8_frame_put(task_, {rgb.data(), nullptr, nullptr}, 512, 288, 257), 0);
}

// A board frame upscaled to 1920 x 1080 I420 goes through the hand-off; the result equals the
// direct run on the same small RGB image, scaled by 3.75.
TEST_F(WhiteboardTask, HandOffOfAFullHdFrameScalesTheResult)
{
    // The first board fixture the network finds a board on (this test is about the hand-off).
    std::vector<uint8_t> board;
    // An image without a detection is cleared again, which keeps the loop going; the first image
    // with one stays in board and ends it.
    for (int i = 0; i < 20 && board.empty(); ++i) {
        board = vn::test::loadBoardFixture(i);
        whiteboard_kpts_detect_result_s probe{};
        whiteboard_detect_yolov8_task_run_direct(task_, &probe, board.data(), 512, 288);
        if (probe.count < 1)
            board.clear();
    }
    ASSERT_FALSE(board.empty());
    std::vector<uint8_t> i420 = vn::test::rgbToI420Upscaled(board, 512, 288, 1920, 1080);
    std::atomic<int> rc{1};
    whiteboard_kpts_detect_result_s viaTask{};
    std::thread worker([&] { rc = whiteboard_detect_yolov8_task_run(task_, &viaTask); });
    ASSERT_TRUE(vn::test::waitUntil([&] { return workerWaiting(); }));
    // Luma takes 1920 * 1080 = 2073600 bytes and each chroma plane a quarter of that, 518400, so
    // the third plane starts at 2592000, which is 5/4 of the luma size.
    image_planes_s planes{i420.data(), i420.data() + 1920 * 1080, i420.data() + 1920 * 1080 * 5 / 4};
    EXPECT_EQ(whiteboard_detect_yolov8_frame_put(task_, planes, 1920, 1080, 768), 0);
    worker.join();
    ASSERT_EQ(rc.load(), 0);

    // The same path by hand: scale in I420, convert, direct run.
    std::vector<uint8_t> small(512 * 288 * 3 / 2), rgb(512 * 288 * 3);
    // The scaled planes are read back below as one contiguous I420 buffer of 512 * 288 * 3 / 2 =
    // 221184 bytes starting at small.data().
    image_planes_s dst{small.data(), nullptr, nullptr};
    ASSERT_EQ(vn::test::scaleI420(planes, 1920, 1080, &dst, 512, 288), 0);
    ASSERT_EQ(vn::test::i420ToRgb(small.data(), rgb.data(), 512, 288), 0);
    whiteboard_kpts_detect_result_s direct{};
    // The pixels are 512 x 288, but the size passed is that of the source frame: it sets the
    // coordinate range of the corners, not the layout of rgb.
    ASSERT_EQ(whiteboard_detect_yolov8_task_run_direct(task_, &direct, rgb.data(), 1920, 1080), 0);
    ASSERT_GE(viaTask.count, 1);
    ASSERT_EQ(viaTask.count, direct.count);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(viaTask.keypoints[0][i], direct.keypoints[0][i]);
    whiteboard_kpts_detect_result_s net{};
    ASSERT_EQ(whiteboard_detect_yolov8_task_run_direct(task_, &net, rgb.data(), 512, 288), 0);
    // Both axes scale alike, 1920 / 512 = 1080 / 288 = 3.75. Index 0 is the x of the first corner
    // and index 7 the y of the last, so each axis is checked once.
    EXPECT_FLOAT_EQ(direct.keypoints[0][0], net.keypoints[0][0] * 3.75f);
    EXPECT_FLOAT_EQ(direct.keypoints[0][7], net.keypoints[0][7] * 3.75f);
}

// A frame the scaler refuses (odd I420 size) is not handed over: the run keeps waiting and
// reports no stale detection; snap_exit then ends it.
TEST_F(WhiteboardTask, RefusedFrameProducesNoDetection)
{
    std::atomic<int> rc{1};
    whiteboard_kpts_detect_result_s r{};
    std::thread worker([&] { rc = whiteboard_detect_yolov8_task_run(task_, &r); });
    ASSERT_TRUE(vn::test::waitUntil([&] { return workerWaiting(); }));
    std::vector<uint8_t> odd(641 * 361 * 2, 128);
    image_planes_s planes{odd.data(), odd.data() + 641 * 361, odd.data() + 641 * 361 + 641 * 361 / 4};
    testing::internal::CaptureStdout();
    // Refused frames return 0 as well, so the proof is that the worker still waits and frame_ready
    // stays 0.
    EXPECT_EQ(whiteboard_detect_yolov8_frame_put(task_, planes, 641, 361, 768), 0);
    EXPECT_EQ(whiteboard_detect_yolov8_frame_put(task_, planes, 64, 64, 1234), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("image format not support"), std::string::npos) << out;
    // This helper locks the mutex itself, so it is called before the test takes the lock.
    EXPECT_TRUE(workerWaiting());
    pthread_mutex_lock(&task_->mutex);
    EXPECT_EQ(task_->frame_ready, 0);
    pthread_mutex_unlock(&task_->mutex);
    // The worker is still blocked because no frame reached it; without this call the join would
    // not return.
    whiteboard_detect_yolov8_task_snap_exit(task_);
    worker.join();
    EXPECT_EQ(rc.load(), -1);
}

// Packs corner lists into a result as the detector would return it. The number of quads must fit
// the rows of keypoints.
whiteboard_kpts_detect_result_s quads(const std::vector<std::array<float, 8>>& q)
{
    whiteboard_kpts_detect_result_s r{};
    r.count = static_cast<int>(q.size());
    for (size_t i = 0; i < q.size(); ++i)
        std::memcpy(r.keypoints[i], q[i].data(), sizeof r.keypoints[i]);
    return r;
}

// Axis-aligned square of side s (size s + s) centred at (cx, cy) in a 200 x 200 frame.
std::array<float, 8> square(float s, float cx, float cy)
{
    // Corners run top left, top right, bottom right, bottom left. square(50, 30, 100) has h = 25
    // and starts at (5, 75), hence the expected x of 5 in the second case.
    const float h = s / 2;
    return {cx - h, cy - h, cx + h, cy - h, cx + h, cy + h, cx - h, cy + h};
}

TEST(WhiteboardRefine, SizeCentreAndRounding)
{
    whiteboard_optimal_quad_s q{};
    struct Case {
        std::vector<std::array<float, 8>> quads;
        int found, chosenX0;
    } cases[] = {
        // sizes 100 and 82 (> 80): both candidates, the more central one wins
        {{square(50, 30, 100), square(41, 100, 100)}, 1, static_cast<int>(std::lround(100 - 20.5))},
        // sizes 100 and 80: only the first is a candidate
        {{square(50, 30, 100), square(40, 100, 100)}, 1, 5},
        // centre distances 10.7 then 10.3: the first stays (10.3 is not below 10)
        {{square(50, 110.7f, 100), square(50, 110.3f, 100)}, 1, static_cast<int>(std::lround(110.7f - 25))},
        // 10.7 then 9.9: the second wins
        {{square(50, 110.7f, 100), square(50, 109.9f, 100)}, 1, static_cast<int>(std::lround(109.9f - 25))},
        // no quadrilateral with a size
        {{square(0, 100, 100)}, 0, 0},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = quads(c.quads);
        // Cleared for each case so that found and the corners cannot carry over from the case
        // before.
        q = {};
        EXPECT_EQ(whiteboard_detect_get_optimal_result(&r, 200, 200, &q), 0);
        EXPECT_EQ(q.found, c.found);
        if (c.found) {
            EXPECT_EQ(q.corner[0].x, c.chosenX0);
        }
    }
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    auto r = quads({{2.5f, -2.5f, 10, 0, 10, 10, 0, 10}});
    EXPECT_EQ(whiteboard_detect_get_optimal_result(&r, 200, 200, &q), 0);
    EXPECT_EQ(q.corner[0].x, 3);
    EXPECT_EQ(q.corner[0].y, -3);
}

}  // namespace
