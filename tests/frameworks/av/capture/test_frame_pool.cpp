#include "FramePool.h"
#include "VnFrame.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::atomic<int64_t> g_nowMs{0};
std::chrono::steady_clock::time_point fakeNow()
{
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(g_nowMs.load()));
}

struct Manager {
    std::unique_ptr<FramePoolManager> m;
    std::mutex logMutex;
    std::vector<std::string> log;
    explicit Manager(std::chrono::milliseconds period = 0ms)
    {
        FramePool::setNowForTest(&fakeNow);
        m = FramePoolManager::createForTest(period, 10s);
        m->registerLogCallback([this](const std::string& l) {
            std::lock_guard lock(logMutex);
            log.push_back(l);
        });
    }
    ~Manager()
    {
        m.reset();
        FramePool::setNowForTest(nullptr);
    }
    int count(const std::string& line)
    {
        std::lock_guard lock(logMutex);
        int n = 0;
        for (const auto& l : log)
            n += l == line ? 1 : 0;
        return n;
    }
};

// Polls a condition until it holds or five seconds pass.
bool eventually(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(FramePoolManager, SixteenFramesThenNull)
{
    Manager mgr;
    std::vector<AVFrame*> out;
    AVFrame* first = mgr.m->getFrame(5, 1920, 1080);
    ASSERT_NE(first, nullptr);
    out.push_back(first);
    EXPECT_EQ(mgr.count("[FramePool] Allocated frame for <unique-index> 5"), 1);
    EXPECT_EQ(first->width, 1920);
    EXPECT_EQ(first->linesize[0], 1920);
    EXPECT_EQ(first->linesize[1], 960);
    // The planes sit at the offsets of an image made at the size asked for.
    EXPECT_EQ(first->data[1] - first->data[0], 1920 * 1080);
    EXPECT_EQ(first->data[2] - first->data[1], 960 * 540);
    for (int i = 1; i < 16; ++i) {
        AVFrame* f = mgr.m->getFrame(5, 1920, 1080);
        ASSERT_NE(f, nullptr) << i;
        out.push_back(f);
    }
    EXPECT_EQ(mgr.m->getFrame(5, 1920, 1080), nullptr);  // the seventeenth
    EXPECT_EQ(mgr.m->inUseCount(5), 16);
    EXPECT_EQ(mgr.m->capacity(5), 16);
    EXPECT_EQ(mgr.count("[FramePool] Allocated frame for <unique-index> 5"), 1);
    mgr.m->returnFrame(5, out.back());
    out.pop_back();
    AVFrame* again = mgr.m->getFrame(5, 1920, 1080);
    ASSERT_NE(again, nullptr);
    out.push_back(again);
    EXPECT_EQ(mgr.m->dumpUsage(), "5:16/16");
    for (AVFrame* f : out)
        mgr.m->returnFrame(5, f);
    EXPECT_EQ(mgr.m->inUseCount(5), 0);
}

// Images are made as they are asked for, at the size asked for (FFmpeg's own size of a
// YUV420P picture is the oracle); a larger request replaces a free image too small; the
// cleanup pass frees what the last period did not need, keeping one spare.
TEST(FramePoolManager, GrowsOnDemandAtTheSizeAskedForAndTrimsWhatIdles)
{
    Manager mgr;
    g_nowMs = 1000;
    const auto bytes = [](int w, int h) { return int64_t(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, w, h, 1)); };
    std::vector<AVFrame*> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(mgr.m->getFrame(5, 1920, 1080));
    ASSERT_EQ(std::count(out.begin(), out.end(), nullptr), 0);
    EXPECT_EQ(mgr.m->allocatedCount(5), 3);
    EXPECT_EQ(mgr.m->allocatedBytes(5), 3 * bytes(1920, 1080));
    for (AVFrame* f : out)
        mgr.m->returnFrame(5, f);
    out.clear();
    // Taken again: the same images, none new.
    for (int i = 0; i < 3; ++i)
        out.push_back(mgr.m->getFrame(5, 1280, 720));
    EXPECT_EQ(mgr.m->allocatedCount(5), 3);
    for (AVFrame* f : out)
        mgr.m->returnFrame(5, f);
    out.clear();

    // Three were out at once in this period: all kept. A quiet period leaves one spare.
    mgr.m->cleanupUnusedPools();
    EXPECT_EQ(mgr.m->allocatedCount(5), 3);
    mgr.m->cleanupUnusedPools();
    EXPECT_EQ(mgr.m->allocatedCount(5), 1);
    EXPECT_EQ(mgr.m->allocatedBytes(5), bytes(1920, 1080));

    // A 4K source: the 1080p image is too small, so a 4K one is made beside it, and at
    // the limit of 16 images the small free ones make room.
    AVFrame* big = mgr.m->getFrame(5, 3840, 2160);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(mgr.m->allocatedCount(5), 2);
    EXPECT_EQ(mgr.m->allocatedBytes(5), bytes(1920, 1080) + bytes(3840, 2160));
    mgr.m->returnFrame(5, big);
    for (int i = 0; i < 16; ++i)
        out.push_back(mgr.m->getFrame(5, 640, 480));
    ASSERT_EQ(std::count(out.begin(), out.end(), nullptr), 0);
    EXPECT_EQ(mgr.m->getFrame(5, 640, 480), nullptr);
    for (AVFrame* f : out)
        mgr.m->returnFrame(5, f);
    out.clear();
    for (int i = 0; i < 16; ++i)
        out.push_back(mgr.m->getFrame(5, 1920, 1080));
    ASSERT_EQ(std::count(out.begin(), out.end(), nullptr), 0);
    EXPECT_EQ(mgr.m->allocatedCount(5), 16);
    EXPECT_LE(mgr.m->allocatedBytes(5), bytes(3840, 2160) + 15 * bytes(1920, 1080));
    for (AVFrame* f : out)
        mgr.m->returnFrame(5, f);
    // A stale image still out counts until it comes back, then is freed.
    AVFrame* stale = mgr.m->getFrame(5, 1920, 1080);
    mgr.m->reset(5);
    EXPECT_EQ(mgr.m->allocatedCount(5), 15);
    mgr.m->returnFrame(5, stale);
    EXPECT_EQ(mgr.m->allocatedCount(5), 15);
    mgr.m->cleanupUnusedPools();
    mgr.m->cleanupUnusedPools();
    EXPECT_EQ(mgr.m->allocatedCount(5), 1);
    EXPECT_LE(mgr.m->allocatedBytes(5), bytes(3840, 2160));
    EXPECT_EQ(mgr.m->allocatedCount(6), -1);
}

TEST(FramePoolManager, RefusedRequestsAndQueries)
{
    Manager mgr;
    EXPECT_EQ(mgr.m->dumpUsage(), "none");
    EXPECT_EQ(mgr.m->getFrame(0, 1920, 1080), nullptr);
    EXPECT_EQ(mgr.m->getFrame(5, 0, 1080), nullptr);
    EXPECT_EQ(mgr.m->getFrame(5, 1920, 0), nullptr);
    EXPECT_EQ(mgr.m->dumpUsage(), "none");
    EXPECT_EQ(mgr.m->inUseCount(5), -1);
    EXPECT_EQ(mgr.m->capacity(0), -1);
    // Larger than a backing image: refused rather than written past its end.
    EXPECT_EQ(mgr.m->getFrame(5, 3840, 3841), nullptr);
    EXPECT_EQ(mgr.m->inUseCount(5), 0);
    mgr.m->returnFrame(0, nullptr);
    EXPECT_EQ(mgr.count("[FramePool] index < 1 0"), 1);
    mgr.m->returnFrame(3, nullptr);
    EXPECT_EQ(mgr.count("[FramePool] !frame || frame->width <= 0 || frame->height <= 0 3"), 1);
    EXPECT_EQ(mgr.count("FramePoolManager::returnFrame frame nullptr"), 1);
    mgr.m->reset(8);
    EXPECT_EQ(mgr.m->dumpUsage(), "5:0/16");
    mgr.m->reset(9);
    EXPECT_EQ(mgr.count("[FramePool] indexFramePoolMap_.find(index) failed 9"), 1);
}

TEST(FramePoolManager, ResetFreesStaleFrames)
{
    Manager mgr;
    AVFrame* f = mgr.m->getFrame(5, 1280, 720);
    ASSERT_NE(f, nullptr);
    mgr.m->reset(5);
    EXPECT_EQ(mgr.m->inUseCount(5), 0);
    mgr.m->returnFrame(5, f);            // stale: freed, not recycled
    EXPECT_EQ(mgr.m->inUseCount(5), 0);
    EXPECT_EQ(mgr.m->dumpUsage(), "5:0/16");
    std::vector<AVFrame*> all;
    while (AVFrame* g = mgr.m->getFrame(5, 1280, 720))
        all.push_back(g);
    EXPECT_EQ(all.size(), 16u);  // 16, not 17
    for (AVFrame* g : all)
        mgr.m->returnFrame(5, g);
}

TEST(FramePoolManager, ReleaseFollowsTheBufferAndClonesKeepImagesOut)
{
    Manager mgr;
    AVFrame* f = mgr.m->getFrame(5, 640, 480);
    ASSERT_NE(f, nullptr);
    AVFrame* clone = av_frame_clone(f);
    ASSERT_NE(clone, nullptr);
    mgr.m->returnFrame(7, f);  // wrong index: freed directly, image back to pool 5 once unreferenced
    EXPECT_EQ(mgr.count("[FramePool] pool for index not found, freeing frame directly 7"), 1);
    EXPECT_EQ(mgr.m->inUseCount(5), 1);  // the clone holds the image
    av_frame_free(&clone);
    EXPECT_EQ(mgr.m->inUseCount(5), 0);
}

// A source whose frames only its outputs take gives its images back at their stop, not
// at the idle cleanup: the free ones at once, the ones still out when they come back.
TEST(FramePoolManager, ReleasedPoolFreesItsImagesAtOnce)
{
    Manager mgr;
    AVFrame* out = mgr.m->getFrame(5, 1920, 1080);
    AVFrame* back = mgr.m->getFrame(5, 1920, 1080);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(back, nullptr);
    mgr.m->returnFrame(5, back);
    const int64_t image = int64_t(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, 1920, 1080, 1));
    ASSERT_GE(mgr.m->allocatedBytes(5), 2 * image);
    mgr.m->release(5);
    EXPECT_EQ(mgr.m->allocatedCount(5), -1);
    EXPECT_EQ(mgr.m->capacity(5), -1);
    av_frame_free(&out);  // its pool is gone: freed, not kept
    EXPECT_EQ(mgr.m->allocatedCount(5), -1);
    AVFrame* again = mgr.m->getFrame(5, 1920, 1080);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(mgr.m->allocatedCount(5), 1);
    mgr.m->returnFrame(5, again);
}

TEST(FramePoolManager, IdlePoolGoesAtTheNextCleanup)
{
    Manager mgr(5ms);  // cleanup thread every 5 ms, idle after 10 s of the fake clock
    g_nowMs = 1000;
    AVFrame* f = mgr.m->getFrame(5, 640, 480);
    ASSERT_NE(f, nullptr);
    g_nowMs = 1000 + 9999;
    mgr.m->cleanupUnusedPools();
    EXPECT_EQ(mgr.m->capacity(5), 16);
    g_nowMs = 1000 + 10000;
    ASSERT_TRUE(eventually([&] { return mgr.m->capacity(5) == -1; }));
    // The frame still out is freed when it comes back (its pool is gone).
    av_frame_free(&f);
    // The next request creates a fresh pool.
    AVFrame* g = mgr.m->getFrame(5, 640, 480);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(mgr.count("[FramePool] Allocated frame for <unique-index> 5"), 2);
    mgr.m->returnFrame(5, g);
    mgr.m.reset();
    EXPECT_EQ(mgr.count("[Thread] startCleanupThread stopped"), 1);
}

TEST(FramePoolManager, PooledVideoFrameReturnsThroughTheFrameHook)
{
    FramePoolManager* m = FramePoolManager::instance();
    ASSERT_NE(vn::framePoolReturn(), nullptr);
    {
        auto frame = std::make_shared<vn::Frame>();
        frame->index = 41;
        frame->kind = vn::Frame::VIDEO;
        frame->fromPool = true;
        frame->frame = m->getFrame(41, 320, 240);
        ASSERT_NE(frame->frame, nullptr);
        EXPECT_EQ(m->inUseCount(41), 1);
    }
    EXPECT_EQ(m->inUseCount(41), 0);
    m->reset(41);
}

TEST(FramePoolManager, GetAndReturnFromThreads)
{
    Manager mgr;
    std::vector<std::thread> threads;
    std::atomic<int> got{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (AVFrame* f = mgr.m->getFrame(5, 1920, 1080)) {
                    ++got;
                    mgr.m->returnFrame(5, f);
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(got.load(), 2000);  // 4 threads never hold more than 16 at once
    EXPECT_EQ(mgr.m->inUseCount(5), 0);
}
