/*
 * Checks how VnNetPtsMapper turns 32-bit camera timestamps into epoch milliseconds, using a
 * settable clock and zone. The first frame stamped settles the mode: inverse, which reads the
 * timestamp as wrapped local time, or bake, which pins the first frame to its arrival and adds
 * that offset from then on. The tests therefore choose their first timestamp with care, because
 * every later result depends on it. Later tests cover zone changes, wraps, late frames and extreme
 * inputs.
 */
#include "VnNetPtsMapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t k32 = int64_t(1) << 32;

// The zone lookup ignores the time it is given and returns the field, 28800000 ms or eight hours
// by default. mapper comes last because its lambdas use the members above it.
struct Harness {
    int64_t now = 1700000000000;
    int64_t zone = 28800000;
    std::vector<std::string> lines;
    VnNetPtsMapper mapper{[this] { return now; }, [this](int64_t) { return zone; },
                          [this](const std::string& l) { lines.push_back(l); }};
    int count(const std::string& needle) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(needle) != std::string::npos;
        return n;
    }
};

}  // namespace

TEST(NetPtsMapper, InverseModeMapsTheCameraLocalClockToEpochMs)
{
    Harness h;
    // Local time is 1700000000000 + 28800000 = 1700028800000, which leaves 3516718080 modulo 2^32.
    // The timestamp is 120 below that, so the result is now - 120.
    EXPECT_EQ(h.mapper.stamp(3516717960, "video"), 1699999999880);
    EXPECT_EQ(h.mapper.mode(), VnNetPtsMapper::Inverse);
    EXPECT_EQ(h.count("[PTS-INVERSE] session mode=inverse | first video residual=120ms (pipeline delay"), 1);
    EXPECT_EQ(h.count("[PTS-AXIS] first video residual=120ms"), 1);
    h.mapper.stamp(3516717960 + 40, "audio");
    EXPECT_EQ(h.count("[PTS-AXIS] anchor pair | vRes=120ms | aRes=80ms | vMinusA=40ms"), 1);
}

TEST(NetPtsMapper, JustAfterALocalWrapTheLowerCandidateWins)
{
    Harness h;
    // Local time is 50 ms past a 2^32 boundary; the camera wrote 70 ms before it.
    const int64_t local = 396 * k32 + 50;
    h.now = local - h.zone;
    int64_t mapped = 0;
    // Putting k32 - 70 in the current 2^32 period would land almost a whole period ahead of the
    // clock. One period lower it is 396 * k32 - 70, which is 120 ms behind local time.
    ASSERT_TRUE(h.mapper.tryInversePts(k32 - 70, mapped, "video"));
    EXPECT_EQ(h.now - mapped, 120);
}

TEST(NetPtsMapper, FirstResidualDecidesTheMode)
{
    struct Case {
        int64_t residual;
        int mode;
    };
    // Both limits are inclusive: residuals from -1000 to 10000 select inverse mode, and one
    // millisecond beyond either end selects bake.
    for (const Case c : {Case{10001, VnNetPtsMapper::Bake}, Case{10000, VnNetPtsMapper::Inverse},
                         Case{-1000, VnNetPtsMapper::Inverse}, Case{-1001, VnNetPtsMapper::Bake}}) {
        Harness h;
        const int64_t devicePts = (h.now + h.zone - c.residual) % k32;
        const int64_t ts = h.mapper.stamp(devicePts, "audio");
        EXPECT_EQ(h.mapper.mode(), c.mode) << c.residual;
        // The bake fallback stamps the first frame with its arrival time.
        EXPECT_EQ(ts, c.mode == VnNetPtsMapper::Bake ? h.now : h.now - c.residual) << c.residual;
    }
}

TEST(NetPtsMapper, SuspectResidualsAreCountedSampledAndKeepTheirTime)
{
    Harness h;
    const int64_t good = (h.now + h.zone - 100) % k32;
    // This first frame, 100 ms old, fixes inverse mode. Had a 20000 ms residual come first, the
    // mapper would have chosen bake and the frames below would not keep their own time.
    h.mapper.stamp(good, "video");
    for (int i = 1; i <= 31; ++i) {
        const int64_t pts = (h.now + h.zone - 20000) % k32;
        EXPECT_EQ(h.mapper.stamp(pts, "video"), h.now - 20000);
    }
    EXPECT_EQ(h.mapper.suspectCount(), 31u);
    EXPECT_EQ(h.count("[PTS-INVERSE] suspect residual=20000ms on video | suspectCnt=1"), 1);
    EXPECT_EQ(h.count("[PTS-INVERSE] suspect residual=20000ms on video | suspectCnt=31"), 1);
    // Of the 31 suspect frames only the first and the 31st are logged, though all are counted.
    EXPECT_EQ(h.count("suspect residual"), 2);
}

TEST(NetPtsMapper, GaugeLogsEvery512FramesAfterTheFirst)
{
    Harness h;
    // Frame 1 is the start and frame 513 the 512th after it. By then the clock has moved 512 * 33
    // = 16896 ms, shown as 16s, and the constant 100 ms residual gives no drift.
    for (int i = 0; i < 513; ++i) {
        h.mapper.stamp((h.now + h.zone - 100) % k32, "video");
        h.now += 33;
    }
    EXPECT_EQ(h.count("[PTS-AXIS] gauge video | winMinResid=100ms | drift=0ms | elapsed=16s | ppm=0"), 1);
}

TEST(NetPtsMapper, ZoneFollowsTheTimeOfEachFrame)
{
    // A daylight-saving change an hour into the run: the camera's local clock jumps too.
    Harness h;
    const int64_t change = h.now + 3600000;
    VnNetPtsMapper mapper([&h] { return h.now; }, [change](int64_t t) { return t < change ? 3600000 : 7200000; },
                          [&h](const std::string& l) { h.lines.push_back(l); });
    mapper.stamp((h.now + 3600000 - 100) % k32, "video");
    h.now = change + 1000;
    // The frame was written 900 ms after the change. Keeping the first frame's zone would place it
    // an hour ahead of the clock and make it suspect.
    EXPECT_EQ(mapper.stamp((h.now + 7200000 - 100) % k32, "video"), h.now - 100);
    EXPECT_EQ(mapper.suspectCount(), 0u);
}

TEST(NetPtsMapper, BakeModeCarriesOnAcrossACameraClockWrap)
{
    Harness h;
    h.zone = 0;
    const int64_t t0 = h.mapper.stamp(4294967000, "video");  // far from our clock: bake fallback
    ASSERT_EQ(h.mapper.mode(), VnNetPtsMapper::Bake);
    EXPECT_EQ(t0, h.now);
    EXPECT_EQ(h.count("[NET-PTS-SYNC] video first frame | offset=" + std::to_string(h.now - 4294967000) +
                      "ms | devicePts=4294967000 | epochTime=" + std::to_string(h.now)),
              1);
    // From 4294967000 to the wrap is 296 ms, and 200 more makes 496.
    EXPECT_EQ(h.mapper.stamp(200, "video"), t0 + 496);
    EXPECT_EQ(h.mapper.wrapCount(), 1u);
    EXPECT_EQ(h.count("[NET-PTS-WRAP] devicePts wrapped, offset advanced by 2^32 | on video | "
                      "prevDevicePts=4294967000 | curDevicePts=200 | bumpCnt=1"),
              1);
}

TEST(NetPtsMapper, InterleavedStreamsAcrossAWrapStayOnOneTimeLine)
{
    Harness h;
    h.zone = 0;
    const int64_t t0 = h.mapper.stamp(k32 - 100, "video");
    const int64_t a0 = h.mapper.stamp(k32 - 90, "audio");
    const int64_t v1 = h.mapper.stamp(10, "video");        // video has wrapped
    // Video has already moved the shared offset on by 2^32, yet this frame must land 40 ms after
    // t0, not 2^32 later.
    const int64_t a1 = h.mapper.stamp(k32 - 60, "audio");  // audio still before the wrap
    const int64_t a2 = h.mapper.stamp(20, "audio");        // now audio wraps as well
    const int64_t v2 = h.mapper.stamp(40, "video");
    EXPECT_EQ(a0 - t0, 10);
    EXPECT_EQ(v1 - t0, 110);
    EXPECT_EQ(a1 - t0, 40);
    EXPECT_EQ(a2 - t0, 120);
    EXPECT_EQ(v2 - t0, 140);
    // Both streams cross the same wrap, so it counts once; a second bump would push later frames
    // 2^32 too far.
    EXPECT_EQ(h.mapper.wrapCount(), 1u);
    EXPECT_EQ(h.count("[NET-PTS-WRAP]"), 1);
}

// Bake fallback: each frame is stamped with its timestamp plus the first frame's offset plus
// 2^32 for every camera clock wrap before it was written; a late frame from before a wrap
// keeps the wrap count it was written under.
TEST(NetPtsMapper, LateFramesFromBeforeAWrapKeepTheWrapBefore)
{
    struct Frame {
        int64_t pts;
        const char* stream;
        int64_t wrapsBefore;  // camera clock wraps before the frame was written
    };
    const struct {
        const char* name;
        std::vector<Frame> frames;
    } cases[] = {
        {"late video frame", {{k32 - 100, "video", 0}, {10, "video", 1}, {k32 - 50, "video", 0}, {60, "video", 1}}},
        {"late frames in a row",
         {{k32 - 100, "video", 0}, {10, "video", 1}, {k32 - 50, "video", 0}, {k32 - 40, "video", 0}, {60, "video", 1}}},
        {"audio joins with a frame from before video's wrap",
         {{k32 - 100, "video", 0}, {10, "video", 1}, {k32 - 80, "audio", 0}, {30, "audio", 1}, {40, "video", 1}}},
        {"audio joins after video's wrap", {{k32 - 100, "video", 0}, {10, "video", 1}, {20, "audio", 1}}},
        {"late audio frame after both wrapped",
         {{k32 - 100, "video", 0},
          {k32 - 90, "audio", 0},
          {10, "video", 1},
          {20, "audio", 1},
          {k32 - 70, "audio", 0},
          {30, "audio", 1},
          {40, "video", 1}}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.zone = 0;
        // Worked out from the first frame alone, independently of the mapper. In the first case,
        // timestamp 10 with one wrap gives now + 110, and the late k32 - 50 with none gives now +
        // 50.
        const int64_t offset = h.now - c.frames.front().pts;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            EXPECT_EQ(h.mapper.stamp(f.pts, f.stream), f.pts + offset + f.wrapsBefore * k32)
                << c.name << ", frame " << i;
        }
        EXPECT_EQ(h.mapper.mode(), VnNetPtsMapper::Bake) << c.name;
        // The step from a late frame back to a small timestamp looks like another wrap but must
        // not be counted as one.
        EXPECT_EQ(h.mapper.wrapCount(), 1u) << c.name;
        EXPECT_EQ(h.count("[NET-PTS-WRAP]"), 1) << c.name;
    }
}

TEST(NetPtsMapper, ArbitraryInputsStayDefined)
{
    for (const int64_t pts : {INT64_MIN, INT64_MAX, int64_t(-1), int64_t(0)}) {
        Harness h;
        // Adding this clock and zone directly would overflow int64_t, which is undefined for
        // signed values. The test compares no results, so it fails only if a call crashes or a
        // sanitizer objects.
        h.now = INT64_MAX - 5;
        h.zone = INT64_MAX;
        h.mapper.stamp(pts, "video");
        h.mapper.stamp(pts, "audio");
        h.now = INT64_MIN;
        // Flipping the lowest bit gives a neighbouring timestamp without overflowing at either
        // extreme, while the clock has just jumped from near the maximum to the minimum.
        h.mapper.stamp(pts ^ 1, "video");
    }
}
