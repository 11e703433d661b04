/*
 * Checks the singleton that turns UI choices, such as resolution names and list indexes, into
 * encoder numbers and keeps input parameters per camera index. Its state carries over from test to
 * test: the first one expects the untouched 1920 x 1080 output at 30 fps, so it must run before
 * the output is changed. Tests that store parameters or a settings provider clear them when done.
 */
#include "UIToAVConverter.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {
UIToAVConverter& conv()
{
    return UIToAVConverter::instance();
}
}  // namespace

TEST(UIToAVConverter, ResolutionNamesAndFreshOutput)
{
    EXPECT_EQ(conv().convertResolution("1080P"), std::make_pair(1920, 1080));
    EXPECT_EQ(conv().convertResolution("4K"), std::make_pair(3840, 2160));
    EXPECT_EQ(conv().convertResolution("2K"), std::make_pair(2560, 1440));
    EXPECT_EQ(conv().convertResolution("720P"), std::make_pair(1280, 720));
    // Names are matched by case, and 0 x 0 is the answer for an unknown one.
    EXPECT_EQ(conv().convertResolution("1080p"), std::make_pair(0, 0));
    EXPECT_EQ(conv().convertResolution(""), std::make_pair(0, 0));
    EXPECT_EQ(conv().getOutputResolution(), std::make_pair(1920, 1080));
    EXPECT_EQ(conv().getOutputFps(), 30);
}

TEST(UIToAVConverter, OutputParamsAndCanvasResolution)
{
    QSignalSpy spy(&conv(), &UIToAVConverter::outputResChanged);
    conv().setOutputParams("720P", 60);
    EXPECT_EQ(conv().getOutputResolution(), std::make_pair(1280, 720));
    EXPECT_EQ(conv().getOutputFps(), 60);
    ASSERT_EQ(spy.count(), 1);
    // An unknown name would give a 0 x 0 output: refused, nothing changes.
    vn::test::LogCapture log;
    // The frame rate is refused along with the name: 25 must not be stored next to the old size.
    conv().setOutputParams("1080p", 25);
    EXPECT_EQ(conv().getOutputResolution(), std::make_pair(1280, 720));
    EXPECT_EQ(conv().getOutputFps(), 60);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(log.contains("unknown resolution"));
    // The canvas size from the hub becomes the output size.
    VnGlobalSignalSlot::instance()->setOBSCanvasResolution({2560, 1440});
    EXPECT_EQ(conv().getOutputResolution(), std::make_pair(2560, 1440));
    EXPECT_EQ(spy.count(), 2);
    // Converter and hub are both put back to 1920 x 1080, so that later tests do not inherit the
    // canvas size.
    conv().setOutputParams("1080P", 30);
    VnGlobalSignalSlot::instance()->setOBSCanvasResolution({1920, 1080});
}

TEST(UIToAVConverter, CrfForRecordQuality)
{
    struct Case {
        int shortSide, fps;
        bool high;
        int crf;
    } cases[] = {{2160, 30, true, 20},  {1080, 60, false, 23}, {720, 30, true, 20},
                 {1440, 30, false, 23}, {1080, 30, true, 20},  {100, 5, false, 23}};
    // In these rows only the quality flag decides: 20 for high and 23 otherwise, whatever the
    // short side or frame rate.
    for (const Case& c : cases)
        EXPECT_EQ(conv().crfForRecordQuality(c.shortSide, c.fps, c.high), c.crf) << c.shortSide << " " << c.fps;
}

TEST(UIToAVConverter, OutputConfigRows)
{
    struct Case {
        AvOutputSettings s;
        int crf;
        int64_t maxrate, bufsize, bitrate;
        int channels;
        const char* container;
        int64_t segment;
    };
    // Takes the list indexes in the order capability, rate, channel, format and segment, the order
    // used in the rows below.
    auto settings = [](int cap, int rate, int ch, int form, int seg) {
        AvOutputSettings s;
        s.outputCapabilIndex = cap;
        s.outputRateIndex = rate;
        s.outputChannelIndex = ch;
        s.outputFormIndex = form;
        s.segmentDurationIndex = seg;
        s.outputPath = "/rec";
        return s;
    };
    // The buffer size is twice the maximum rate in each row. Formats 0 to 3 give mp4, mov, flv and
    // mkv, and 4 gives mp4 again. Only channel index 1 gives two channels. Segments 0 to 3 run
    // from 900 to 7200 seconds, and 9 also gives 7200.
    const Case cases[] = {
        {settings(0, 2, 0, 0, 0), 20, 120000000, 240000000, 110000000, 1, "mp4", 900},
        {settings(7, 2, 2, 4, 3), 23, 10000000, 20000000, 10000000, 1, "mp4", 7200},
        {settings(3, 1, 1, 1, 1), 23, 20000000, 40000000, 15000000, 2, "mov", 1800},
        {settings(4, 0, 0, 2, 2), 26, 5000000, 10000000, 3000000, 1, "flv", 3600},
        {settings(1, 0, 0, 3, 9), 25, 40000000, 80000000, 35000000, 1, "mkv", 7200},
    };
    for (const Case& c : cases) {
        // The lambda owns a copy of the row's settings. The converter asks the provider when it
        // converts, so replacing the provider is enough to change the result.
        conv().setOutputSettingsProvider([s = c.s] { return s; });
        const AvOutputConfig o = conv().convertOutputConfig();
        EXPECT_EQ(o.crf, c.crf);
        EXPECT_EQ(o.maxrate, c.maxrate);
        EXPECT_EQ(o.bufsize, c.bufsize);
        EXPECT_EQ(o.bitrate, c.bitrate);
        EXPECT_EQ(o.audioChannels, c.channels);
        EXPECT_EQ(o.container, c.container);
        EXPECT_EQ(o.segmentTime, c.segment);
        EXPECT_EQ(o.outputPath, "/rec");
    }
    // Without a provider: the initial settings (class 3, level 0, one channel, mp4, 7200 s).
    conv().setOutputSettingsProvider({});
    const AvOutputConfig d = conv().convertOutputConfig();
    EXPECT_EQ(d.crf, 26);
    EXPECT_EQ(d.maxrate, 15000000);
    EXPECT_EQ(d.container, "mp4");
    EXPECT_EQ(d.segmentTime, 7200);
    EXPECT_TRUE(d.outputPath.isEmpty());
}

TEST(UIToAVConverter, InputParamsRegistration)
{
    QSignalSpy spy(&conv(), &UIToAVConverter::inputParamsRegistered);
    vn::test::LogCapture log;
    // Index 0 is not a usable camera: the call is logged, stores nothing and sends no signal.
    conv().setInputParams(0, AvInputParams{});
    EXPECT_EQ(log.count("Invalid camIndex: 0"), 1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(conv().hasInputParams(0));

    // The values are width, height, frame rate, bitrate, RIST buffer in milliseconds and the
    // portrait flag.
    AvInputParams p{1280, 720, 25, 3000, 500, true};
    conv().setInputParams(3, p);
    conv().setInputParams(3, p);  // the same values signal again
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(conv().hasInputParams(3));
    EXPECT_EQ(conv().getInputResolution(3), std::make_pair(1280, 720));
    EXPECT_EQ(conv().getInputFps(3), 25);
    EXPECT_EQ(conv().getInputBitrate(3), 3000);
    EXPECT_EQ(conv().getInputRistBufferMs(3), 500);
    EXPECT_TRUE(conv().getIsPortrait(3));
    conv().removeInputParams(3);
    EXPECT_FALSE(conv().hasInputParams(3));
    log.clear();
    conv().removeInputParams(42);  // never set: nothing visible
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(UIToAVConverter, FallbacksForUnknownIndexes)
{
    vn::test::LogCapture log;
    // These getters must be checked before the resolution is asked for, because that call changes
    // what they return for index 9.
    EXPECT_EQ(conv().getInputFps(9), 30);
    EXPECT_EQ(conv().getInputBitrate(9), 1);
    EXPECT_EQ(conv().getInputRistBufferMs(9), 1000);
    EXPECT_FALSE(conv().getIsPortrait(9));
    EXPECT_EQ(log.count("Invalid camIndex: 9", QtCriticalMsg), 4);
    EXPECT_FALSE(conv().hasInputParams(9));

    QSignalSpy spy(&conv(), &UIToAVConverter::inputParamsRegistered);
    // Asking for the resolution of an unknown index announces a registration and leaves defaults
    // behind. The other getters then answer without an error, and the bitrate rises from 1 to
    // 4500, yet hasInputParams() still reports false.
    EXPECT_EQ(conv().getInputResolution(9), std::make_pair(1920, 1080));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 9u);
    EXPECT_FALSE(conv().hasInputParams(9));
    log.clear();
    EXPECT_EQ(conv().getInputFps(9), 30);
    EXPECT_EQ(conv().getInputBitrate(9), 4500);
    EXPECT_TRUE(log.lines().isEmpty());
    conv().removeInputParams(9);

    log.clear();
    spy.clear();
    // Index 0 gets the same fallback size but no stored defaults: two errors are logged and
    // nothing is announced.
    EXPECT_EQ(conv().getInputResolution(0), std::make_pair(1920, 1080));
    EXPECT_EQ(log.count("Invalid camIndex: 0"), 2);
    EXPECT_EQ(spy.count(), 0);
}

// Written on one thread, read on another; run under ThreadSanitizer.
TEST(UIToAVConverter, MapsSafeAcrossThreads)
{
    std::thread writer([] {
        for (int i = 0; i < 500; ++i) {
            conv().setInputParams(77, AvInputParams{1920, 1080, i % 60, 1, 1000, false});
            // Replaces the provider while the reader may be inside convertOutputConfig(), so the
            // provider is contended as well as the parameter map.
            conv().setOutputSettingsProvider([] { return AvOutputSettings{}; });
        }
    });
    std::thread reader([] {
        for (int i = 0; i < 500; ++i) {
            (void)conv().hasInputParams(77);
            (void)conv().getOutputResolution();
            (void)conv().convertOutputConfig();
        }
    });
    writer.join();
    reader.join();
    // The writer only sets and never removes, so the entry must exist once both threads are done.
    EXPECT_TRUE(conv().hasInputParams(77));
    conv().removeInputParams(77);
    conv().setOutputSettingsProvider({});
}
