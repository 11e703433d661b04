/*
 * Drives the virtual camera device through client connections on a test clock and checks what
 * clients can see of it: properties, stream formats, the canvas size and the streaming counter. A
 * test usually writes the size defaults, starts the provider, connects, and then advances time so
 * that the device's poll and frame timer run. Expected reactions are read back as properties or
 * counted as log lines. That is why several tests clear the log just before the step they examine.
 */
#include "VcamFixture.h"

using namespace vn::vcam;

namespace {
std::string text(const std::optional<PropertyState>& s)
{
    return s ? std::get<std::string>(s->value) : "<none>";
}
// Returns -1 for an absent property, a value that none of the expectations here use, so "missing"
// can't pass for a counter of 0.
int64_t number(const std::optional<PropertyState>& s)
{
    return s ? std::get<int64_t>(s->value) : -1;
}
}  // namespace

class DeviceTest : public VcamFixture {
protected:
    // Makes a sample stamped with the current test time. No pixels are written, so it suits tests
    // that care only that a buffer arrived, not what it shows.
    SampleBuffer frame(int w, int h)
    {
        SampleBuffer sb;
        EXPECT_EQ(makeSampleBuffer(PixelBuffer::create(w, h), {kPixelFormatBGRA, w, h}, clock_.nowNs(), &sb),
                  Status::Ok);
        return sb;
    }
    std::string cvsz(const std::shared_ptr<Connection>& c)
    {
        return text(c->property(kDev, ExtensionDeviceSource::canvasSizePropertyName()));
    }
    // The result points into the caller's vector, which must therefore outlive it. An empty device
    // list throws from at(0), while an unknown id gives nullptr.
    const StreamInfo* stream(const std::vector<DeviceInfo>& d, const char* id)
    {
        for (const auto& s : d.at(0).streams)
            if (s.uuid == id)
                return &s;
        return nullptr;
    }
};

TEST_F(DeviceTest, IdentityAndProperties)
{
    start();
    auto c = connect();
    const auto d = c->devices();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].uuid, "6A0E2C91-7B44-4D1F-9E3A-25C8D7F01B66");
    EXPECT_EQ(d[0].name, "VANTREL STUDIO Virtual Camera");
    ASSERT_TRUE(stream(d, kSink));
    EXPECT_EQ(stream(d, kSink)->name, "VANTREL STUDIO Virtual Camera.Video.Sink");
    EXPECT_EQ(stream(d, kSink)->direction, Direction::Sink);
    // The transport type travels as an integer made of four characters, hence the cast to the type
    // number() returns.
    EXPECT_EQ(number(c->property(kDev, prop::deviceTransportType())), int64_t(fourcc("virt")));
    EXPECT_EQ(text(c->property(kDev, prop::deviceModel())), "VANTREL STUDIO Virtual Camera");
    EXPECT_EQ(number(c->property(kDev, ExtensionDeviceSource::streamingCounterPropertyName())), 0);
    EXPECT_EQ(ExtensionDeviceSource::streamingCounterPropertyName(), "4cc_scnt_glob_0000");
    EXPECT_EQ(ExtensionDeviceSource::canvasSizePropertyName(), "4cc_cvsz_glob_0000");
    // The empty id addresses the provider itself rather than a device.
    EXPECT_EQ(text(c->property("", prop::providerManufacturer())), "VANTREL");
}

TEST_F(DeviceTest, CanvasSizeTable)
{
    // w and h are the defaults to write. The sink is expected to take the canvas size itself,
    // while the first source mode follows only its orientation: 1080x1920 gives a 1080x1920 sink
    // but a 720x1280 first mode.
    struct Case {
        int64_t w, h;
        int sinkW, sinkH, firstModeW, firstModeH;
    } cases[] = {
        {0, 0, 1920, 1080, 1280, 720},        // empty defaults
        {1920, 1080, 1920, 1080, 1280, 720},  // landscape
        {1080, 1920, 1080, 1920, 720, 1280},  // portrait
        {1080, 1080, 1080, 1080, 1280, 720},  // square counts as landscape
        {0, 1440, 1920, 1440, 1280, 720},     // width replaced on its own
    };
    for (const auto& k : cases) {
        // The 0x0 row writes nothing and runs first, so its start happens before this test has
        // stored any size.
        if (k.w || k.h)
            writeDefaults(k.w, k.h);
        start();
        auto c = connect();
        const auto d = c->devices();
        ASSERT_TRUE(stream(d, kSink) && stream(d, kSrc));
        EXPECT_EQ(stream(d, kSink)->formats.at(0).description.width, k.sinkW) << k.w << "x" << k.h;
        EXPECT_EQ(stream(d, kSink)->formats.at(0).description.height, k.sinkH);
        EXPECT_EQ(stream(d, kSrc)->formats.at(0).description.width, k.firstModeW);
        EXPECT_EQ(stream(d, kSrc)->formats.at(0).description.height, k.firstModeH);
        EXPECT_EQ(cvsz(c), std::to_string(k.sinkW) + "x" + std::to_string(k.sinkH));
        // The poll never rebuilds an unchanged (or unusable) size.
        clearLines();
        // Three seconds is well beyond the one second within which the other tests see a changed
        // size applied.
        advance(3'000'000'000ull);
        EXPECT_EQ(count("rebuilding streams"), 0);
        // Both the local handle and the fixture's list are released before the provider goes, so
        // the next row begins with a fresh provider and no clients of the old one.
        c.reset();
        connections_.clear();
        provider_.reset();
    }
}

TEST_F(DeviceTest, ZeroUntilAttachedThenRebuiltSize)
{
    writeDefaults(20000, 1080);  // no sink format for this size: nothing attached
    start();
    auto c = connect();
    EXPECT_EQ(cvsz(c), "0x0");
    EXPECT_EQ(count("Failed to create format description for 20000x1080"), 1);
    writeDefaults(1280, 720);
    // The key is present while a written size waits to be applied and is gone after a successful
    // rebuild, as the check further down shows.
    ASSERT_TRUE(defaultsHave("ResolutionNextSwitch"));
    advance(1'000'000'000ull);
    // The size applied is the one the defaults hold when the rebuild runs.
    EXPECT_GE(count("rebuilding streams"), 1);
    EXPECT_EQ(cvsz(c), "1280x720");
    EXPECT_FALSE(defaultsHave("ResolutionNextSwitch"));
    EXPECT_EQ(count("Streams attached with 4 formats at 1280x720"), 1);
}

TEST_F(DeviceTest, RebuildWaitsTwoTicksWhileTheAppPushes)
{
    writeDefaults(1920, 1080);
    start();
    auto app = connect(true);
    ASSERT_TRUE(app->startStream(kSink).ok());
    writeDefaults(1280, 720);
    clearLines();
    // Buffers every 1/30 s for three poll ticks.
    for (int i = 0; i < 120 && count("rebuilding streams") == 0; ++i) {
        app->enqueue(kSink, frame(1920, 1080));
        advance(1'000'000'000ull / 30);
    }
    // The wait is bounded: two polls put the change off, and the third rebuilds although buffers
    // are still arriving.
    EXPECT_EQ(count("Canvas 1280x720 pending, app is still pushing"), 2);
    EXPECT_EQ(count("Canvas size changed to 1280x720, rebuilding streams"), 1);
    const int pending2 = indexOf("pending");
    EXPECT_LT(pending2, indexOf("rebuilding streams"));
    EXPECT_EQ(cvsz(app), "1280x720");
    EXPECT_FALSE(defaultsHave("ResolutionNextSwitch"));
}

TEST_F(DeviceTest, RebuildAtOnceWhenTheAppIsQuiet)
{
    writeDefaults(1920, 1080);
    start();
    auto app = connect(true);
    ASSERT_TRUE(app->startStream(kSink).ok());
    app->enqueue(kSink, frame(1920, 1080));
    // The sink stream stays started, so it is the age of the last buffer, not a stopped stream,
    // that makes the app count as quiet.
    advance(1'100'000'000ull);  // no buffer for more than a second
    clearLines();
    writeDefaults(1280, 720);
    advance(1'000'000'000ull);
    EXPECT_EQ(count("pending"), 0);
    EXPECT_EQ(count("rebuilding streams"), 1);
}

TEST_F(DeviceTest, StreamingCounter)
{
    start();
    auto a = connect(), b = connect();
    ASSERT_TRUE(a->startStream(kSrc).ok());
    ASSERT_TRUE(b->startStream(kSrc).ok());
    // Half a second without an app lets placeholder frames go out, which the session statistics
    // below must report.
    advance(500'000'000ull);
    EXPECT_EQ(number(a->property(kDev, ExtensionDeviceSource::streamingCounterPropertyName())), 2);
    ASSERT_TRUE(a->stopStream(kSrc).ok());
    EXPECT_EQ(number(a->property(kDev, ExtensionDeviceSource::streamingCounterPropertyName())), 1);
    EXPECT_TRUE(dev().frameTimerRunning());
    EXPECT_EQ(count("Streaming stopped"), 0);
    ASSERT_TRUE(b->stopStream(kSrc).ok());
    EXPECT_FALSE(dev().frameTimerRunning());
    // The text stops before the placeholder count because the exact number doesn't matter here;
    // the next check only rules out zero.
    EXPECT_EQ(count("Streaming stopped, session stats: live 0 frames, placeholder "), 1);
    EXPECT_EQ(count("placeholder 0 frames"), 0);
    // A stop without a start.
    clearLines();
    // An unmatched stop still logs a session line, with both counts zero, and leaves the counter
    // at 0 rather than taking it below.
    dev().stopStreaming();
    EXPECT_EQ(count("Streaming stopped, session stats: live 0 frames, placeholder 0 frames"), 1);
    EXPECT_EQ(dev().streamingCounter(), 0u);
}

TEST_F(DeviceTest, RebuildEndsEveryClientsStream)
{
    writeDefaults(1920, 1080);
    start();
    auto a = connect(), b = connect();
    ASSERT_TRUE(a->startStream(kSrc).ok());
    ASSERT_TRUE(b->startStream(kSrc).ok());
    writeDefaults(1280, 720);
    advance(1'000'000'000ull);
    ASSERT_EQ(count("rebuilding streams"), 1);
    // Neither client sent a stop. The rebuild alone has to bring the counter to zero and end the
    // frame timer, or the counter would stay too high after clients start again.
    EXPECT_EQ(number(a->property(kDev, ExtensionDeviceSource::streamingCounterPropertyName())), 0);
    EXPECT_FALSE(dev().frameTimerRunning());
    // The clients start the new stream again and count from zero.
    ASSERT_TRUE(a->startStream(kSrc).ok());
    EXPECT_EQ(number(a->property(kDev, ExtensionDeviceSource::streamingCounterPropertyName())), 1);
}

TEST_F(DeviceTest, FailedTeardownIsRetried)
{
    writeDefaults(1920, 1080);
    start();
    auto c = connect();
    writeDefaults(1280, 720);
    // Makes a single stream change fail. The old size and the pending key must both survive that,
    // because the key is still needed when the next poll tries again, this time with success.
    dev().device()->failNextStreamChange(Error::make(Status::Failed, "busy"));
    advance(1'000'000'000ull);
    EXPECT_EQ(count("Failed to tear down streams: busy"), 1);
    EXPECT_EQ(cvsz(c), "1920x1080");
    EXPECT_TRUE(defaultsHave("ResolutionNextSwitch"));
    advance(1'000'000'000ull);
    EXPECT_EQ(cvsz(c), "1280x720");
}
