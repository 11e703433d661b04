// The vntp input between a simulated camera on loopback and graph sinks of its own.

#include "VnSimVntpSender.h"
#include "VnTestSupport.h"
#include "VntpInput.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

using vn::test::waitUntil;

namespace {

// A graph sink that keeps what it was given.
class Sink : public vn::StreamSender<vn::FramePointer> {
public:
    void push(const vn::FramePointer& v) override
    {
        // The lock lets pushes arrive on one thread while the test polls size() from another.
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(v);
    }
    // front() and back() hand out empty pointers; the test reads through frames() instead.
    vn::FramePointer front() const override { return {}; }
    vn::FramePointer back() const override { return {}; }
    // Takes no lock of its own: size() locks the same non-recursive mutex, so locking here too
    // would deadlock.
    bool empty() const override { return size() == 0; }
    size_t size() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    // Returns a copy made under the lock, so the caller can walk the frames without blocking
    // further pushes.
    std::vector<vn::FramePointer> frames() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<vn::FramePointer> frames_;
};

// Gives the bytes ffmpeg wrote to path. If ffmpeg is absent or writes nothing, the result is an
// empty vector, which the caller has to check.
std::vector<uint8_t> makeFixture(const std::string& path, const std::string& args)
{
    const std::string cmd = "ffmpeg -v error -y " + args + " " + path + " 2>&1";
    // pclose waits for ffmpeg to exit, so the file is complete before it is opened below.
    if (FILE* p = popen(cmd.c_str(), "r"))
        pclose(p);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(VntpInputTest, WrappedFrameKeepsTheAVFrameUntilTheLastOwnerAndFreesItOnce)
{
    static std::atomic<int> freed{0};
    // The counter is static and outlives one run of the test, so a repeated run has to start it
    // from 0 again.
    freed = 0;
    AVFrame* raw = av_frame_alloc();
    // av_frame_get_buffer sizes its planes from format, width and height, so these come before it.
    // Format 0 is yuv420p.
    raw->format = 0;
    raw->width = 16;
    raw->height = 16;
    raw->pts = 1234;
    ASSERT_EQ(av_frame_get_buffer(raw, 0), 0);
    std::shared_ptr<AVFrame> shared(raw, [](AVFrame* f) {
        ++freed;
        av_frame_free(&f);
    });
    vn::FramePointer wrapped = vnWrapOwned(7, vn::Frame::VIDEO, shared);
    EXPECT_EQ(wrapped->index, 7u);
    EXPECT_EQ(wrapped->kind, vn::Frame::VIDEO);
    EXPECT_EQ(wrapped->pts, 1234);
    EXPECT_EQ(wrapped->frame, raw);
    EXPECT_FALSE(wrapped->fromPool);
    EXPECT_EQ(wrapped->deliveryGeneration, 0u);
    // Drops the test's own reference first. The count staying at 0 shows that the wrapped frame
    // holds a share of its own; resetting that one too brings it to exactly 1.
    shared.reset();
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(wrapped->frame->width, 16);  // still alive through the graph frame
    wrapped.reset();
    EXPECT_EQ(freed, 1);
}

TEST(VntpInputTest, CameraPicturesReachTheStageAndItsMixTheBusInContiguousBlocks)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::string dir = "/tmp/vn-vntp-input-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // 60 pictures at 30/s make 2 s, with a key frame at least every 15, so decoding can start
    // again within half a second of stream.
    const auto video = makeFixture(dir + "/v.h264", "-f lavfi -i testsrc2=size=320x240:rate=30 -frames:v 60 "
                                                    "-c:v libx264 -bf 0 -g 15 -bsf:v h264_mp4toannexb -f h264");
    const auto audio =
        makeFixture(dir + "/a.aac", "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 -c:a aac -ac 1 "
                                    "-f adts");
    // Both streams are in memory by now, so the directory goes before an assertion can end the
    // test early.
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(video.empty());
    ASSERT_FALSE(audio.empty());

    VntpInput input;
    std::atomic<int> firsts{0}, raws{0};
    // A direct connection runs the lambda on the emitting thread, without an event loop here,
    // which is why the counters are atomic.
    QObject::connect(
        &input, &VntpInput::firstPicture, &input, [&](uint) { ++firsts; }, Qt::DirectConnection);
    QObject::connect(
        &input, &VntpInput::rawPicture, &input, [&](uint, std::shared_ptr<AVFrame>) { ++raws; }, Qt::DirectConnection);
    auto bus = std::make_shared<Sink>();
    auto stage = std::make_shared<Sink>();
    input.setBus(bus);

    std::string error;
    const std::string url = input.receiver().add(5, "127.0.0.1", "127.0.0.1", error);
    ASSERT_FALSE(url.empty()) << error;
    vn::sim::VnSimVntpSender camera(video, audio);
    ASSERT_TRUE(camera.start(url));

    // Without a stage the first picture still counts and is announced once.
    ASSERT_TRUE(waitUntil([&] { return firsts.load() == 1; }, 20000));
    EXPECT_TRUE(input.ready(5));
    // The stage joins only after the first picture was announced, so firsts still being 1 below
    // shows that a new stage brings no second announcement.
    input.setVideo(5, stage);
    ASSERT_TRUE(waitUntil([&] { return stage->size() >= 5; }, 20000));
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(raws, 0);
    input.setRawPreview(5, true);
    ASSERT_TRUE(waitUntil([&] { return raws.load() >= 2; }, 20000));

    // Forgotten, the device announces its next first picture again.
    input.forget(5);
    EXPECT_FALSE(input.ready(5));
    ASSERT_TRUE(waitUntil([&] { return firsts.load() == 2; }, 20000));
    // Both counts are taken once the second announcement has come, and compared again after
    // everything stopped: pictures that arrive in between must add to neither.
    const int rawsAfterForget = raws;
    const size_t stagedAfterForget = stage->size();
    ASSERT_TRUE(waitUntil([&] { return bus->size() >= 50; }, 20000));
    camera.stop();
    input.receiver().stop();
    EXPECT_EQ(raws.load(), rawsAfterForget);      // the raw mark went with forget
    EXPECT_EQ(stage->size(), stagedAfterForget);  // so did the stage

    for (const vn::FramePointer& f : stage->frames()) {
        EXPECT_EQ(f->index, 5u);
        EXPECT_EQ(f->kind, vn::Frame::VIDEO);
        ASSERT_NE(f->frame, nullptr);
        EXPECT_EQ(f->frame->width, 320);
        EXPECT_EQ(f->pts, f->frame->pts);
    }
    const auto blocks = bus->frames();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const vn::FramePointer& f = blocks[i];
        EXPECT_EQ(f->index, VntpInput::kBusIndex);
        EXPECT_EQ(f->kind, vn::Frame::AUDIO);
        ASSERT_NE(f->frame, nullptr);
        EXPECT_EQ(f->frame->nb_samples, 480);
        EXPECT_GT(f->deliveryGeneration, 0u);
        // Positions are compared only inside one deliveryGeneration, where they step by a block:
        // 0, 480, 960. The blockSequence has to rise but may skip numbers.
        if (i > 0 && f->deliveryGeneration == blocks[i - 1]->deliveryGeneration) {
            EXPECT_EQ(f->firstSamplePosition, blocks[i - 1]->firstSamplePosition + 480) << i;
            EXPECT_GT(f->blockSequence, blocks[i - 1]->blockSequence) << i;
        }
    }
}
