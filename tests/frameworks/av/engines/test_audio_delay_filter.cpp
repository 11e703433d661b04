// The audio delay line on 10 ms frames stamped in ms.

#include "AudioDelayFilter.h"
#include "VnFFmpegHelper.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <string>
#include <vector>

namespace {

// Makes a 10 ms stereo frame that the caller owns: 480 samples at 48000 Hz, 441 at 44100 Hz.
// Format, sample count and layout must be set before av_frame_get_buffer, which sizes the buffer
// from them.
AVFrame* frameAt(int64_t ptsMs, int rate = 48000)
{
    AVFrame* f = av_frame_alloc();
    f->pts = ptsMs;
    f->time_base = {1, 1000};
    f->sample_rate = rate;
    f->nb_samples = rate / 100;
    f->format = AV_SAMPLE_FMT_S32;
    av_channel_layout_default(&f->ch_layout, 2);
    av_frame_get_buffer(f, 1);
    return f;
}

struct Lines {
    Lines()
    {
        VnCommonTools::registerLogCallback([this](const std::string& m, int) { all.push_back(m); });
    }
    // The registered lambda holds `this`, so it has to be gone before the vector is.
    ~Lines() { VnCommonTools::unregisterLogCallback(); }
    // rfind with position 0 matches only at the start of a line.
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& l : all)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> all;
};

// Feeds frames from `from` ms in 10 ms steps; returns the pts released (-1: none).
std::vector<int64_t> feed(AudioDelayFilter& d, int64_t from, int count)
{
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) {
        // The input frame is handed over to the filter; what comes back belongs to the caller.
        // Freeing a null frame does nothing, so the -1 case needs no branch.
        AVFrame* f = d.handle(frameAt(from + 10 * i));
        out.push_back(f ? f->pts : -1);
        av_frame_free(&f);
    }
    return out;
}

TEST(AudioDelayFilter, HoldsTheDelayAndShiftsPts)
{
    AudioDelayFilter d(100);
    const std::vector<int64_t> got = feed(d, 1000, 12);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[i], -1) << i;
    // Frames 1000 to 1090 span only 90 ms. Frame 1100 makes it 100, so 1000 leaves, stamped 1100.
    // Two of the twelve frames get out and ten stay.
    EXPECT_EQ(got[10], 1100);  // the first frame, 100 ms later
    EXPECT_EQ(got[11], 1110);
    EXPECT_EQ(d.queuedFrames(), 10u);
}

TEST(AudioDelayFilter, LoweringDropsFromTheHeadRaisingHolds)
{
    Lines lines;
    AudioDelayFilter d(200);
    std::vector<int64_t> got = feed(d, 1000, 40);  // releases 1000..1190 (+200)
    EXPECT_EQ(got.back(), 1190 + 200);
    ASSERT_TRUE(d.setAudioDelay(50));
    EXPECT_EQ(lines.count("setAudioDelay, delayMs=50"), 1);
    // The queue holds 1200 to 1390 when 1400 arrives. Fourteen frames are dropped, and 1340 is the
    // first to leave with the new delay.
    got = feed(d, 1400, 1);
    EXPECT_EQ(lines.count("Drop from head, ptsPre_="), 14);
    EXPECT_EQ(got[0], 1340 + 50);  // 1200..1330 dropped, 50 ms from here on
    got = feed(d, 1410, 3);
    EXPECT_EQ(got, (std::vector<int64_t>{1400, 1410, 1420}));

    ASSERT_TRUE(d.setAudioDelay(200));
    // Held: 1380..1430. Nothing leaves until the queue spans 200 ms.
    got = feed(d, 1440, 14);
    for (int64_t p : got)
        EXPECT_EQ(p, -1);
    // Frame 1570 brings the span to 190 ms, still too short. Frame 1580 completes 200 ms and
    // releases 1380.
    got = feed(d, 1580, 2);
    EXPECT_EQ(got, (std::vector<int64_t>{1380 + 200, 1390 + 200}));
}

TEST(AudioDelayFilter, PassThroughCases)
{
    AudioDelayFilter zero(0);
    EXPECT_EQ(feed(zero, 1000, 2), (std::vector<int64_t>{1000, 1010}));
    AudioDelayFilter d(100);
    EXPECT_EQ(feed(d, 0, 1), (std::vector<int64_t>{0}));  // pts 0 is not delayed
    EXPECT_EQ(d.handle(nullptr), nullptr);
    feed(d, 1000, 5);
    ASSERT_TRUE(d.setAudioDelay(0));
    // With no delay the new frame passes straight through, ahead of the five still queued.
    EXPECT_EQ(feed(d, 1050, 1), (std::vector<int64_t>{1050}));
    EXPECT_EQ(d.queuedFrames(), 5u);  // held frames go with the filter
}

TEST(AudioMerge, JoinsMatchingFramesOnly)
{
    AudioMerge m;
    AVFrame* a = frameAt(1000);
    AVFrame* b = frameAt(1010);
    reinterpret_cast<int32_t*>(a->data[0])[0] = 7;
    reinterpret_cast<int32_t*>(b->data[0])[0] = 9;
    AVFrame* j = m.mergeAudioFrames(a, b);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->nb_samples, 960);
    EXPECT_EQ(j->pts, 1000);
    EXPECT_EQ(reinterpret_cast<int32_t*>(j->data[0])[0], 7);
    // The second frame's samples begin after 480 stereo pairs, at index 960.
    EXPECT_EQ(reinterpret_cast<int32_t*>(j->data[0])[480 * 2], 9);
    EXPECT_GE(j->linesize[0], 960 * 2 * 4);
    EXPECT_LE(j->linesize[0], int(j->buf[0]->size));
    av_frame_free(&j);
    AVFrame* c = frameAt(1020, 44100);
    // The first merge left both inputs with the caller, so `a` can be used again. Rates of 48000
    // and 44100 Hz do not join.
    EXPECT_EQ(m.mergeAudioFrames(a, c), nullptr);
    av_frame_free(&a);
    av_frame_free(&b);
    av_frame_free(&c);
}

}  // namespace
