/*
 * Drives the source and sink streams of the camera extension through client connections, then
 * checks property values, log lines and buffer reports. The source tests write a property, read it
 * back and count the log line that the write should leave. The sink tests start the stream with or
 * without authorisation, push frames and compare the reports with the requests made. In each test
 * start() comes before connect() and dev(), and clearLines() is called where an earlier message
 * would spoil a count.
 */
#include "ExtensionStreamSource.h"
#include "VcamFixture.h"

using namespace vn::vcam;

namespace {
// A missing property gives -1, which no expected value here uses. std::get throws when the
// property holds another type, so a wrong type fails the test instead of passing as a number.
int64_t number(const std::optional<PropertyState>& s)
{
    return s ? std::get<int64_t>(s->value) : -1;
}
std::string text(const std::optional<PropertyState>& s)
{
    return s ? std::get<std::string>(s->value) : "<none>";
}
Duration duration(const std::optional<PropertyState>& s)
{
    return s ? std::get<Duration>(s->value) : Duration{};
}
}  // namespace

class SourceStream : public VcamFixture {};

TEST_F(SourceStream, LandscapeFormatsAndDefaults)
{
    start();
    auto c = connect();
    const auto devices = c->devices();
    ASSERT_EQ(devices.size(), 1u);
    // Points into devices, which therefore has to stay alive and unchanged for the rest of the
    // test. It stays null if no stream has the source's id.
    const StreamInfo* src = nullptr;
    for (const auto& s : devices[0].streams)
        if (s.uuid == kSrc)
            src = &s;
    ASSERT_TRUE(src);
    EXPECT_EQ(src->name, "VANTREL STUDIO Virtual Camera.Video");
    ASSERT_EQ(src->formats.size(), 4u);
    const int sizes[4][2] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(src->formats[size_t(i)].description.width, sizes[i][0]);
        EXPECT_EQ(src->formats[size_t(i)].description.height, sizes[i][1]);
        EXPECT_EQ(src->formats[size_t(i)].maxFrameDuration, (Duration{1, 30}));
    }
    // Durations are the inverse of rates: the shortest frame, 1/60 s, is the fastest rate, and the
    // maximum of 1/30 s checked above is the slowest.
    EXPECT_EQ(src->formats[0].minFrameDuration, (Duration{1, 60}));
    EXPECT_EQ(src->formats[0].validFrameDurations, (std::vector<Duration>{{1, 30}, {1, 60}}));
    EXPECT_EQ(src->formats[3].validFrameDurations, (std::vector<Duration>{{1, 30}}));
    EXPECT_EQ(number(c->property(kSrc, prop::streamActiveFormatIndex())), 0);
    EXPECT_EQ(duration(c->property(kSrc, prop::streamFrameDuration())), (Duration{1, 30}));
    EXPECT_EQ(text(c->property(kSrc, ExtensionStreamSource::justPropertyName())), "toto");
}

TEST_F(SourceStream, IndexAndRateChanges)
{
    start();
    auto c = connect();
    // Sends one request per entry, so an index and a rate passed here would be judged one after
    // the other. The combined case further down calls setStreamProperties for that reason.
    auto set = [&](PropertyValues v) {
        for (auto& [k, val] : v)
            ASSERT_TRUE(c->setProperty(kSrc, k, val).ok());
    };
    auto index = [&] { return number(c->property(kSrc, prop::streamActiveFormatIndex())); };
    // The timescale equals the rate only while the duration's value is 1. After 1001/30000 is
    // written, reading 30 here also shows that the stored duration became 1/30.
    auto fps = [&] { return duration(c->property(kSrc, prop::streamFrameDuration())).timescale; };

    // With four formats, 4 is the first index past the end. The write itself still reports ok; the
    // refusal shows only in the log and in the unchanged index.
    for (int64_t bad : {4, -1}) {
        clearLines();
        set({{prop::streamActiveFormatIndex(), bad}});
        EXPECT_EQ(index(), 0);
        EXPECT_EQ(count(QStringLiteral("Invalid active format index: %1, keeping 0").arg(bad)), 1);
    }
    set({{prop::streamFrameDuration(), Duration{1, 60}}});
    EXPECT_EQ(fps(), 60);
    clearLines();
    set({{prop::streamActiveFormatIndex(), int64_t(1)}});
    EXPECT_EQ(count("Active format changed to 1920x1080 fps [30, 60]"), 1);
    // Format 1 also offers 60, so the rate survives the move from format 0. The next move, to
    // format 2, brings it down to 30.
    EXPECT_EQ(fps(), 60);
    set({{prop::streamActiveFormatIndex(), int64_t(2)}});
    EXPECT_EQ(fps(), 30);
    set({{prop::streamActiveFormatIndex(), int64_t(1)}});
    EXPECT_EQ(fps(), 30);  // moving back does not raise it

    // Rounding and rejection: a table of (index, duration) -> fps.
    struct Case {
        // The rate is timescale over value, rounded: 30000/1001 is 29.97 and becomes 30. 59 is a
        // whole rate that the format doesn't list, so it is refused and not moved to 60. A null
        // log means that no line mentioning fps may appear.
        int64_t index;
        Duration d;
        int expectFps;
        const char* log;
    } cases[] = {
        {0, {1001, 30000}, 30, "Active fps changed to 30"},
        {3, {1, 60}, 30, "Unsupported fps 60 for current format, keeping 30"},
        {0, {1, 59}, 30, "Unsupported fps 59 for current format, keeping 30"},
        {0, {0, 30}, 30, nullptr},   // zero length: ignored
        {0, {-1, 30}, 30, nullptr},  // negative: ignored
        {0, {1, 0}, 30, nullptr},    // not a number: ignored
    };
    for (const auto& k : cases) {
        set({{prop::streamActiveFormatIndex(), k.index}});
        // Cleared after the index is set, because a format change logs its own line with "fps" in
        // it and would break the zero count below.
        clearLines();
        set({{prop::streamFrameDuration(), k.d}});
        EXPECT_EQ(fps(), k.expectFps) << k.d.value << "/" << k.d.timescale;
        // The first case starts at 30 already and still expects its line, so an accepted rate is
        // logged even when it changes nothing.
        if (k.log)
            EXPECT_EQ(count(k.log), 1) << k.log;
        else
            EXPECT_EQ(count("fps"), 0);
    }
    // Index and rate in one request are judged against the new mode.
    set({{prop::streamActiveFormatIndex(), int64_t(2)}});
    ASSERT_TRUE(c->setProperty(kSrc, prop::streamActiveFormatIndex(), int64_t(1)).ok());
    ASSERT_TRUE(dev()
                    .streamSource()
                    ->setStreamProperties(
                        {{prop::streamActiveFormatIndex(), int64_t(1)}, {prop::streamFrameDuration(), Duration{1, 60}}})
                    .ok());
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(fps(), 60);
    set({{prop::streamActiveFormatIndex(), int64_t(2)}});
    // Starts from format 2, where 60 isn't kept. Judged against that old format, the rate would
    // stay at 30; 60 shows that the new index was applied first.
    ASSERT_TRUE(dev()
                    .streamSource()
                    ->setStreamProperties(
                        {{prop::streamActiveFormatIndex(), int64_t(1)}, {prop::streamFrameDuration(), Duration{1, 60}}})
                    .ok());
    EXPECT_EQ(fps(), 60);
}

TEST_F(SourceStream, JustReadsBackTheCounter)
{
    start();
    std::vector<std::shared_ptr<Connection>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(connect());
        ASSERT_TRUE(clients.back()->startStream(kSrc).ok());
    }
    auto c = clients[0];
    // An integer is accepted but leaves the text alone. Only the string write below switches it to
    // the counter, and the string's own content isn't kept: "random" reads back as "sc=3", one for
    // each client's start.
    ASSERT_TRUE(c->setProperty(kSrc, ExtensionStreamSource::justPropertyName(), int64_t(7)).ok());
    EXPECT_EQ(text(c->property(kSrc, ExtensionStreamSource::justPropertyName())), "toto");
    ASSERT_TRUE(c->setProperty(kSrc, ExtensionStreamSource::justPropertyName(), std::string("random")).ok());
    EXPECT_EQ(text(c->property(kSrc, ExtensionStreamSource::justPropertyName())), "sc=3");
    EXPECT_EQ(count("Source stream started"), 3);
}

class SinkStream : public VcamFixture {
protected:
    SampleBuffer frame(int w, int h, uint8_t fill = 0x40)
    {
        SampleBuffer sb;
        auto pb = PixelBuffer::create(w, h);
        uint8_t* p = pb->lock(false);
        std::fill(p, p + pb->dataSize(), fill);
        pb->unlock();
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(makeSampleBuffer(pb, {kPixelFormatBGRA, w, h}, clock_.nowNs(), &sb), Status::Ok);
        return sb;
    }
};

TEST_F(SinkStream, FixedPropertiesAndOneFormat)
{
    start();
    auto c = connect(true);
    ASSERT_TRUE(c->setProperty(kSink, prop::streamActiveFormatIndex(), int64_t(1)).ok());
    EXPECT_EQ(count("Invalid active format index: 1"), 1);
    EXPECT_EQ(number(c->property(kSink, prop::streamActiveFormatIndex())), 0);
    EXPECT_EQ(duration(c->property(kSink, prop::streamFrameDuration())), (Duration{1, 30}));
    EXPECT_EQ(number(c->property(kSink, prop::sinkBufferQueueSize())), 1);
    EXPECT_EQ(number(c->property(kSink, prop::sinkBuffersRequiredForStartup())), 1);
    EXPECT_FALSE(c->property(kSink, prop::sinkBufferUnderrunCount()));
    const auto names = dev().sinkStreamSource()->availableProperties();
    EXPECT_EQ(names.size(), 6u);
    const auto formats = dev().sinkStreamSource()->formats();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].description.width, 1920);
    EXPECT_EQ(formats[0].description.height, 1080);
    EXPECT_TRUE(formats[0].validFrameDurations.empty());
}

TEST_F(SinkStream, OnlyTheTokenHolderFeedsIt)
{
    start();
    auto other = connect(false);
    EXPECT_EQ(other->startStream(kSink).status, Status::NotAuthorized);
    EXPECT_EQ(count("Sink client refused"), 1);
    // The refusal has to come before the stream is started, not after.
    EXPECT_EQ(count("Sink stream started"), 0);
}

TEST_F(SinkStream, StartWithoutAuthorisationPullsNothing)
{
    start();
    // Calls the stream source directly, past the check that refuses a client without the token.
    // The stream then starts, but with no authorised client it must not ask for a buffer.
    ASSERT_TRUE(dev().sinkStreamSource()->startStream().ok());
    EXPECT_EQ(count("Sink stream started"), 1);
    EXPECT_EQ(dev().sinkStreamSource()->stream()->requestsMade(), 0u);
}

TEST_F(SinkStream, OneReportPerBufferAndOnePullLoop)
{
    start();
    auto app = connect(true);
    std::vector<uint64_t> reports;
    auto h = std::make_shared<Connection::Handlers>();
    h->scheduledOutput = [&](const std::string&, const ScheduledOutput& o) { reports.push_back(o.sequence); };
    app->setHandlers(h);
    auto stream = dev().sinkStreamSource()->stream();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(app->startStream(kSink).ok());
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(app->enqueue(kSink, frame(1920, 1080)), Status::Ok);
            // A second pull loop would leave two requests waiting at once, so this is checked
            // after each buffer.
            EXPECT_LE(stream->pendingRequests(), 1);
        }
        ASSERT_TRUE(app->stopStream(kSink).ok());
    }
    // Sequences 1..12, each reported once, in order.
    ASSERT_EQ(reports.size(), 12u);
    // The sequence runs on across stop and start: the second round begins at 5, not at 1.
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i], i + 1);
    // One request per buffer, plus the one waiting: stop then start never adds a loop.
    EXPECT_LE(stream->requestsMade(), 12u + 3u + 1u);
    // The last request stays open after the final stop, waiting for a buffer that hasn't come.
    EXPECT_EQ(stream->pendingRequests(), 1);
    EXPECT_EQ(count("Subscribe failed"), 0);
}

// The application reconnects after a stop (its old connection kept or closed): the
// request the first client left waiting must not keep the new client's frames unread.
TEST_F(SinkStream, ANewClientAfterAStopIsPulled)
{
    start();
    // start() runs once for both passes, so the second pass also meets whatever state the first
    // one left behind.
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "first closed" : "first kept");
        auto first = connect(true);
        ASSERT_TRUE(first->startStream(kSink).ok());
        ASSERT_EQ(first->enqueue(kSink, frame(1920, 1080)), Status::Ok);
        ASSERT_TRUE(first->stopStream(kSink).ok());
        if (closeFirst)
            first->close();
        auto second = connect(true);
        int reports = 0;
        auto h = std::make_shared<Connection::Handlers>();
        h->scheduledOutput = [&](const std::string&, const ScheduledOutput&) { ++reports; };
        second->setHandlers(h);
        ASSERT_TRUE(second->startStream(kSink).ok());
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(second->enqueue(kSink, frame(1920, 1080)), Status::Ok) << "frame " << i;
        // A frame taken by the first client's leftover request would go unreported here and leave
        // fewer than four.
        EXPECT_EQ(reports, 4);
        EXPECT_LE(dev().sinkStreamSource()->stream()->pendingRequests(), 1);
        ASSERT_TRUE(second->stopStream(kSink).ok());
        second->close();
    }
    EXPECT_EQ(count("Subscribe failed"), 0);
}
