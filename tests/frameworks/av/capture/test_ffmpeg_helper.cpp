/*
 * Checks the FFmpeg log bridge and its one-time set-up, the conversion of network statistics
 * records, and small helpers for push types, bitrates, file templates and log texts. Set-up and
 * shutdown change state that lasts as long as the process, so those cases run in child processes
 * that report success through their exit code. The other tests share one process and its static
 * callback slots, so they clear the callbacks they register.
 */
#include "VnFFmpegHelper.h"
#include "VnRistStatsHook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

namespace {

// The bridge takes a va_list, as an FFmpeg log callback does, so this wrapper builds one from
// ordinary arguments.
void bridge(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VnFFmpegHelper::logBridge(nullptr, level, format, args);
    va_end(args);
}

// Runs in a child process: FFmpeg is set up once per process.
void announceOnce(int level)
{
    std::vector<std::string> lines;
    VnFFmpegHelper::registerFFmpegLogCb([&](const std::string& l) { lines.push_back(l); });
    VnFFmpegHelper::initFFmpeg(level);
    // The second call must change nothing: a second announcement, or a level of 48 instead of 16,
    // makes the child fail.
    VnFFmpegHelper::initFFmpeg(48);
    const std::string expected = std::string("FFmpeg version:") + av_version_info() + " logLevel=16[E]";
    const bool ok = lines.size() == 1 && lines[0] == expected && av_log_get_level() == 16;
    // std::exit ends the child without destroying local variables, so the sink's reference to
    // lines stays valid while the process shuts down.
    std::exit(ok ? 0 : 1);
}

void initSilently()
{
    VnFFmpegHelper::initFFmpeg(32);
    // With no sink there is nowhere to announce to, but the level must still be applied.
    std::exit(av_log_get_level() == 32 ? 0 : 1);
}

void silentAfterShutdown()
{
    int sunk = 0;
    int seen = 0;
    VnFFmpegHelper::registerFFmpegLogCb([&](const std::string&) { ++sunk; });
    VnFFmpegHelper::registerErrorLevelCallback([&](int) { ++seen; });
    bridge(8, "before %d\n", 1);
    // The bridge call before this line proves that both callbacks work, so counts that stay at 1
    // can only mean that the shutdown silenced them.
    VnFFmpegHelper::setShuttingDown();
    bridge(8, "fatal %d\n", 1);
    std::exit(sunk == 1 && seen == 1 ? 0 : 1);
}

// The media controller's one call: line sink, statistics consumer, then set-up.
void setUpInOneCall()
{
    std::vector<std::string> lines;
    int reports = 0;
    // The line sink has to be in place before the initialisation runs, or the single announcement
    // would be lost and lines would stay empty.
    VnFFmpegHelper::setUp([&](const std::string& l) { lines.push_back(l); },
                          [&](const VnFFmpegHelper::RistNetStats&) { ++reports; }, 32);
    VnRistStatsRecord r{};
    // The hook is null without a registered consumer. In that case reports stays 0 and the child
    // exits with 1.
    if (VnRistStatsHookFn hook = av_vantrel_rist_stats_sink())
        hook(&r);
    const bool ok = lines.size() == 1 && lines[0].find(" logLevel=32[I]") != std::string::npos && reports == 1 &&
                    av_log_get_level() == 32;
    std::exit(ok ? 0 : 1);
}

}  // namespace

TEST(VnFFmpegHelper, SetUpInstallsSinksThenInitialises)
{
    // The threadsafe style runs the test binary afresh for the child, so it starts with FFmpeg not
    // yet set up, whatever the parent has already done.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(setUpInOneCall(), ::testing::ExitedWithCode(0), "");
}

TEST(VnFFmpegHelper, UnsupportedLevelsBecomeErrorAndAnnounceOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 12 lies between FFmpeg's fatal (8) and error (16), and -8 is its quiet level; neither is
    // accepted, and both end up as 16.
    for (int level : {-1, 12, -8})
        EXPECT_EXIT(announceOnce(level), ::testing::ExitedWithCode(0), "") << level;
}

TEST(VnFFmpegHelper, WithoutSinkInitialisesSilently)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(initSilently(), ::testing::ExitedWithCode(0), "");
}

TEST(VnFFmpegHelper, LogBridgeFiltersAndFormats)
{
    std::vector<std::string> lines;
    std::vector<int> levels;
    VnFFmpegHelper::registerFFmpegLogCb([&](const std::string& l) { lines.push_back(l); });
    VnFFmpegHelper::registerErrorLevelCallback([&](int l) { levels.push_back(l); });
    // The level decides what reaches the line sink: 40 is more verbose than 32 and is held back,
    // while 24 passes. The level observer is called in both cases.
    av_log_set_level(32);
    bridge(40, "verbose %d\n", 1);  // above the level: the observer still sees it
    bridge(24, "careful %s\n", "now");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[W] careful now\n");
    EXPECT_EQ(levels, (std::vector<int>{40, 24}));
    // Cut at 4095 bytes.
    const std::string big(5000, 'x');
    bridge(16, "%s", big.c_str());
    ASSERT_EQ(lines.size(), 2u);
    // The cut applies to the message alone; the four bytes of "[E] " are added on top, which makes
    // 4099.
    EXPECT_EQ(lines[1].size(), 4u + 4095u);
    // Both callbacks capture local vectors, so they are removed before the vectors go out of
    // scope.
    VnFFmpegHelper::registerErrorLevelCallback({});
    VnFFmpegHelper::registerFFmpegLogCb({});
}

TEST(VnFFmpegHelper, NothingPassesAfterShuttingDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(silentAfterShutdown(), ::testing::ExitedWithCode(0), "");
}

TEST(VnFFmpegHelper, StatsRecordConversions)
{
    std::vector<VnFFmpegHelper::RistNetStats> got;
    VnFFmpegHelper::registerRistStatsCb([&](const VnFFmpegHelper::RistNetStats& s) { got.push_back(s); });
    VnRistStatsHookFn hook = av_vantrel_rist_stats_sink();
    ASSERT_NE(hook, nullptr);
    VnRistStatsRecord r{};
    r.flowId = 7;
    r.bandwidthBps = 8000000;
    r.receivedPackets = 1234;
    r.lostPackets = 3;
    // The largest 64-bit value must be reported as 0 ms and not be divided into a huge number; the
    // second record, with 2000, checks the normal path to 2 ms.
    r.minSpacingUs = UINT64_MAX;
    r.curSpacingUs = 1500;
    r.maxSpacingUs = 9000;
    // This value must come out as 1 ms within double precision; it is not in microseconds like the
    // spacings.
    r.jitterFixed = 4294967;
    r.rttMs = 12;
    r.qualityPercent = 99.5;
    r.dropLate = 1;
    r.dropFull = 2;
    r.bufferMs = 1000;
    r.url = "rist://@127.0.0.1:6000?buffer_size=1000";
    hook(&r);
    // The same record is sent again with two fields changed. A null URL must become an empty
    // string, since building a std::string from a null pointer is undefined.
    r.minSpacingUs = 2000;
    r.url = nullptr;
    hook(&r);
    // A null record is dropped without calling the consumer, so the count stays at 2.
    hook(nullptr);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].minSpacingMs, 0.0);
    EXPECT_DOUBLE_EQ(got[0].curSpacingMs, 1.5);
    EXPECT_DOUBLE_EQ(got[0].maxSpacingMs, 9.0);
    EXPECT_DOUBLE_EQ(got[0].jitterRfcMs, 1.0);
    EXPECT_DOUBLE_EQ(got[0].bandwidthBps, 8000000.0);
    EXPECT_EQ(got[0].url, "rist://@127.0.0.1:6000?buffer_size=1000");
    EXPECT_EQ(got[0].flowId, 7u);
    EXPECT_EQ(got[0].receivedPackets, 1234u);
    EXPECT_EQ(got[0].bufMs, 1000u);
    EXPECT_DOUBLE_EQ(got[1].minSpacingMs, 2.0);
    EXPECT_TRUE(got[1].url.empty());
    // The record layout the input writes: the URL pointer at offset 104.
    unsigned char bytes[112] = {};
    // The record is assembled from raw bytes, so a field moved in the struct makes the test fail.
    // With 8-byte pointers the URL at 104 ends at 112, the size of the buffer.
    const char* url = "rist://x";
    std::memcpy(bytes + 104, &url, sizeof url);
    const double q = 42.0;
    // The quality is a double at offset 80, copied with memcpy because a byte array need not be
    // aligned for a double.
    std::memcpy(bytes + 80, &q, sizeof q);
    hook(reinterpret_cast<const VnRistStatsRecord*>(bytes));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].url, "rist://x");
    EXPECT_DOUBLE_EQ(got[2].quality, 42.0);
    VnFFmpegHelper::registerRistStatsCb({});
    // Removing the consumer turns the hook back to null, so callers have to test the pointer they
    // get.
    EXPECT_EQ(av_vantrel_rist_stats_sink(), nullptr);
    EXPECT_DOUBLE_EQ(VnFFmpegHelper::RistNetStats{}.quality, 100.0);
}

TEST(VnCommonTools, PushTypeBitrateAndTemplate)
{
    // The scheme is compared without regard to case and must end in a colon: "rtmp:" is enough,
    // while "rtmps" without one and the longer "rtmpx" count as files.
    struct Push {
        const char* url;
        AVPushType type;
    } pushes[] = {{"RTMP://live.vantrel.invalid/a", AV_PUSH_RTMP},
                  {"rtmps://live.vantrel.invalid/a", AV_PUSH_RTMP},
                  {"rtmp:", AV_PUSH_RTMP},
                  {"rtmps", AV_PUSH_FILE},
                  {"rtmpx://a", AV_PUSH_FILE},
                  {"srt://a", AV_PUSH_FILE},
                  {"", AV_PUSH_FILE}};
    for (const Push& p : pushes)
        EXPECT_EQ(VnCommonTools::getPushType(p.url), p.type) << p.url;
    EXPECT_EQ(VnCommonTools::getAudioBitrate({2560, 1440}), 192000);
    EXPECT_EQ(VnCommonTools::getAudioBitrate({2160, 3840}), 192000);
    EXPECT_EQ(VnCommonTools::getAudioBitrate({1920, 1080}), 128000);
    // The higher rate has an upper bound as well: one row more than 3840 x 2160 falls back to
    // 128000. The portrait size 2160 x 3840 above still gets 192000.
    EXPECT_EQ(VnCommonTools::getAudioBitrate({3840, 2161}), 128000);

    struct Tpl {
        const char* path;
        const char* tpl;
    } tpls[] = {{"rec.mp4", "rec_%03d.mp4"},
                {".mp4", "_%03d.mp4"},
                {"/home/u/Movies/rec.mov", "/home/u/Movies/rec_%03d.mov"},
                {"clip", ""},
                // The dot of a folder name is no extension: no template.
                {"/media/a.b/clip", ""},
                // A '%' of the path stays a literal '%' in the printf-style template.
                {"/m/100%/r.mp4", "/m/100%%/r_%03d.mp4"}};
    for (const Tpl& t : tpls)
        EXPECT_EQ(VnCommonTools::getFileTemplate(t.path), t.tpl) << t.path;
    char name[256];
    // Uses the template as the printf format it is meant to be: "%%" prints a single percent sign
    // and "%03d" turns 2 into 002. An unescaped percent sign from the path would be read as a
    // conversion.
    std::snprintf(name, sizeof name, VnCommonTools::getFileTemplate("/m/100%/r.mp4").c_str(), 2);
    EXPECT_STREQ(name, "/m/100%/r_002.mp4");
}

TEST(VnCommonTools, LogSinkAndBlocks)
{
    std::vector<std::pair<std::string, int>> got;
    // Without a sink the message is discarded, not kept for later; got would otherwise hold two
    // entries.
    VnCommonTools::printLog("dropped", 0);  // no sink yet
    VnCommonTools::registerLogCallback([&](const std::string& m, int c) { got.emplace_back(m, c); });
    VnCommonTools::printLog("hello", -22);
    VnCommonTools::unregisterLogCallback();
    VnCommonTools::printLog("after", 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(std::string("hello"), -22));

    EXPECT_EQ(VnFFmpegLog::APIFatalError("a.cpp", 12, "Invalid argument", "avcodec_open2", -22),
              "FFmpegError{\n\tfile:a.cpp;\n\tline:12;\n\terror_api:avcodec_open2;\n\terror_code:-22;\n\t"
              "description:Invalid argument;\n}");
    const std::string longText(600, 'd');
    const std::string cut = VnFFmpegLog::APIFatalError("a.cpp", 1, longText.c_str(), "x", 1);
    // The text is cut to 511 characters, and the closing brace is lost with the rest, so a reader
    // cannot rely on it being there.
    EXPECT_EQ(cut.size(), 511u);
    EXPECT_NE(cut.back(), '}');
    EXPECT_TRUE(VnFFmpegLog::AVPacketInformation(VnFFmpegLog::NoPacket, "1", "2", "3", "4", "5", "6").empty());
    // A value outside the named types still yields the audio form; rfind with position 0 tests for
    // a prefix.
    EXPECT_EQ(VnFFmpegLog::AVPacketInformation(static_cast<VnFFmpegLog::EWPacketType>(7), "1", "2", "3", "4", "5", "6")
                  .rfind("AudioPacket{", 0),
              0u);
    EXPECT_EQ(VnFFmpegLog::DebugInfo("f", 3, "i"), "DebugInfo{\n\tfile:f;\n\tline:3;\n\tinfo:i;\n}");
    EXPECT_EQ(VnFFmpegHelper::err2str(-22), "Invalid argument");
    EXPECT_EQ(VnFFmpegHelper::levelLetter(48), 'D');
    // 12 has no letter of its own here, although initFFmpeg turns the same value into the error
    // level.
    EXPECT_EQ(VnFFmpegHelper::levelLetter(12), '?');
}
