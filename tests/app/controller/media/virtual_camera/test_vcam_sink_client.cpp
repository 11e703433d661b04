// The sink client of the camera extension over a fake extension connection.

#include "CoreMediaSinkStream.h"
#include "FakeVcamConnection.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>

using namespace vn::vcam;
using vn::test::LogCapture;

namespace {

// Key under which the tests set the canvas size as "WIDTHxHEIGHT" text on the device "dev-1".
const std::string kCvsz = "4cc_cvsz_glob_0000";
// Key looked up on the source stream "src-1", not on the device.
const std::string kJust = "4cc_just_glob_0000";

// Each client built here shares the fixture's fake connection, defaults file and manual clock, so
// a test steers a client it already holds by changing the fixture's state. A client keeps pointers
// into the fixture and must not outlive it.
class SinkClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn_ = std::make_shared<FakeVcamConnection>();
        defaultsPath_ = home_.path() + "/defaults.json";
    }
    std::unique_ptr<CoreMediaSinkStream> client(bool withDefaults = true)
    {
        CoreMediaSinkStream::Environment env;
        env.connect = [c = conn_] { return std::static_pointer_cast<Connection>(c); };
        const std::string path = defaultsPath_.toStdString();
        // Opens the file anew on each call, by a path captured by value. A null result stands for
        // a group without defaults.
        env.openDefaults = [path, withDefaults]() -> std::unique_ptr<GroupDefaults> {
            if (!withDefaults)
                return nullptr;
            return std::make_unique<GroupDefaults>(path);
        };
        env.clock = &clock_;
        // Moves the manual clock instead of blocking, so a wait of three seconds ends at once and
        // the clock still shows its full length.
        env.sleep = [this](uint64_t ns) {
            ++sleeps_;
            clock_.advanceNs(ns);
        };
        env.sinkLogPath = home_.path() + "/vcam_sink.log";
        return std::make_unique<CoreMediaSinkStream>(env);
    }
    // Writes through an instance of its own and synchronizes, so a client that opens the file
    // afterwards finds the size. Call it before start(). The assertion leaves only this helper,
    // and the calling test runs on after a failure.
    void publish(int64_t w, int64_t h)
    {
        GroupDefaults d(defaultsPath_.toStdString());
        d.setInteger("ResolutionNextWidth", w);
        d.setInteger("ResolutionNextHeight", h);
        ASSERT_TRUE(d.synchronize());
    }
    // Reads the file afresh on each call. A file that can't be opened gives an empty list, so the
    // line counts in the tests fail instead of crashing.
    QStringList sinkLog()
    {
        QFile f(home_.path() + "/vcam_sink.log");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Opaque pixels whose low 24 bits are seed + 7x + 131y: seed 1 at (2, 1) gives 1 + 14 + 131 =
    // 146, so 0xff000092. Neighbouring columns and rows differ, which makes a shifted or swapped
    // row show up in a byte comparison.
    static QImage picture(int w, int h, uint32_t seed)
    {
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, 0xff000000u | ((seed + uint32_t(x) * 7 + uint32_t(y) * 131) & 0xffffffu));
        return img;
    }

    vn::test::PrivateHome home_;
    QString defaultsPath_;
    ManualClock clock_;
    int sleeps_ = 0;
    std::shared_ptr<FakeVcamConnection> conn_;
};

}  // namespace

TEST_F(SinkClientTest, FourCharCodes)
{
    // The four bytes with the first character highest: 0x676c6f62.
    EXPECT_EQ(CoreMediaSinkStream::fourCharCode("glob"), 1735159650u);
    EXPECT_EQ(CoreMediaSinkStream::fourCharCode("glo"), 1061109567u);
    EXPECT_EQ(CoreMediaSinkStream::fourCharCode("globe"), 1061109567u);
}

// First image after creation and after a size change makes the buffer (4); the next of
// that size goes into the same buffer (0), with the image's pixels.
TEST_F(SinkClientTest, RenderIntoOneBufferPerSize)
{
    conn_->addCamera();
    auto c = client();
    // Before start() there is no queue, and the image must not create a buffer either.
    EXPECT_EQ(c->render(picture(8, 4, 1)), CoreMediaSinkStream::kNoQueue);
    EXPECT_EQ(c->pixelBuffer(), nullptr);
    ASSERT_TRUE(c->start());
    EXPECT_TRUE(c->isStarting());
    EXPECT_EQ(conn_->started, std::vector<std::string>{"sink-1"});

    // The image that makes the buffer is not sent itself; the queue stays empty until the next one
    // of that size.
    EXPECT_EQ(c->render(picture(8, 4, 1)), 4);
    EXPECT_TRUE(conn_->enqueued.empty());
    const PixelBufferRef first = c->pixelBuffer();
    ASSERT_TRUE(first);
    const QImage img = picture(8, 4, 2);
    EXPECT_EQ(c->render(img), 0);
    EXPECT_EQ(c->render(picture(8, 4, 3)), 0);
    EXPECT_EQ(c->pixelBuffer(), first);
    ASSERT_EQ(conn_->enqueued.size(), 2u);
    EXPECT_EQ(conn_->enqueued[0].image, first);
    EXPECT_EQ(conn_->enqueued[0].format, (FormatDescription{kPixelFormatBGRA, 8, 4}));
    // Exact equality holds because the manual clock stands still between the render calls.
    EXPECT_EQ(conn_->enqueued[0].timing.presentationNs, clock_.nowNs());

    // The new size replaces the buffer, and again this image is not queued: the count goes from
    // two to three only with the next one.
    EXPECT_EQ(c->render(picture(6, 4, 1)), 4);
    EXPECT_NE(c->pixelBuffer(), first);
    EXPECT_EQ(c->render(img.copy(0, 0, 6, 4)), 0);
    const PixelBufferRef second = c->pixelBuffer();
    ASSERT_EQ(conn_->enqueued.size(), 3u);
    // The buffer holds the image's BGRA bytes row by row.
    const uint8_t* base = second->lock(true);
    const QImage want = img.copy(0, 0, 6, 4);
    // Compared row by row because the buffer's stride may exceed the 6 * 4 = 24 bytes of a row's
    // pixels.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(base + y * second->bytesPerRow(), want.constScanLine(y), 6 * 4), 0) << y;
    second->unlock();

    // A failing enqueue has its own result, 5, and is logged.
    conn_->enqueueStatus = Status::Disconnected;
    LogCapture log;
    EXPECT_EQ(c->render(want), 5);
    EXPECT_TRUE(log.contains(QStringLiteral("render error:")));

    c->stop();
    EXPECT_FALSE(c->isStarting());
    EXPECT_EQ(conn_->stopped, std::vector<std::string>{"sink-1"});
    // A second stop does nothing: the stream was already stopped once and must not be stopped
    // again.
    c->stop();
    EXPECT_EQ(conn_->stopped.size(), 1u);
    EXPECT_EQ(c->render(want), CoreMediaSinkStream::kNoQueue);
    // The buffer outlives the stop.
    EXPECT_EQ(c->pixelBuffer(), second);
}

// A full queue drops the image and reconnects every time; the sink log tells of the
// first five only.
TEST_F(SinkClientTest, FullQueueReconnects)
{
    conn_->addCamera();
    auto c = client();
    ASSERT_TRUE(c->start());
    conn_->full = true;
    LogCapture log;
    // The count is static, shared by all clients of the process, so no earlier test may have
    // filled a queue before this one runs.
    const auto before = CoreMediaSinkStream::fullQueueLogCount();
    ASSERT_EQ(before, 0);
    // Each full queue costs one stop and one start. The first start() came before the loop, so
    // round i has i stops and i + 1 starts, ending at 7 and 8.
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(c->render(picture(4, 4, 0)), 3);
        EXPECT_EQ(conn_->stopped.size(), size_t(i));
        EXPECT_EQ(conn_->started.size(), size_t(i + 1));
        EXPECT_TRUE(c->isStarting());
    }
    EXPECT_EQ(log.count(QStringLiteral("fullness: 1.000000")), 7);
    EXPECT_EQ(sinkLog().filter(QStringLiteral("queue full")).size(), 5);
    EXPECT_EQ(CoreMediaSinkStream::fullQueueLogCount(), 5);
    EXPECT_TRUE(conn_->enqueued.empty());
}

TEST_F(SinkClientTest, StreamChoice)
{
    using S = FakeVcamConnection;
    const auto src = Direction::Source;
    const auto snk = Direction::Sink;
    struct Case {
        std::vector<StreamInfo> streams;
        // Indexes into `streams`, empty where no such stream is found.
        std::optional<size_t> sink, source;
        std::string rule;
    };
    // The format count outranks the direction: in the first case "b" becomes the sink although it
    // says source, being the only stream with one format. In the third, two streams have one
    // format and neither says sink, so the last of the whole list is taken, index 2, even though
    // it has two formats.
    const std::vector<Case> cases = {
        // one sink of one format, a source of several: by the single-format rule
        {{S::stream("a", src, 3), S::stream("b", src, 1)}, 1, 0, ""},
        // two single-format streams: the first whose direction is sink
        {{S::stream("a", src, 1), S::stream("b", snk, 1), S::stream("c", snk, 1)}, 1, 0, "direction"},
        // none says sink: the last
        {{S::stream("a", src, 1), S::stream("b", src, 1), S::stream("c", src, 2)}, 2, 0, "last"},
        // one stream: a sink, no source
        {{S::stream("a", snk, 1)}, 0, std::nullopt, ""},
        {{}, std::nullopt, std::nullopt, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto got = CoreMediaSinkStream::chooseStreams(cases[i].streams);
        EXPECT_EQ(got.sink, cases[i].sink) << i;
        EXPECT_EQ(got.source, cases[i].source) << i;
        EXPECT_EQ(std::string(got.rule), cases[i].rule) << i;
    }

    LogCapture log;
    DeviceInfo d;
    d.uuid = "dev-1";
    d.name = "VANTREL STUDIO Virtual Camera";
    // A lone stream serves as sink and leaves no source, and start() needs both: it fails before
    // starting any stream.
    d.streams = {S::stream("only", snk, 1)};
    conn_->deviceList = {d};
    auto c = client();
    EXPECT_FALSE(c->start());
    EXPECT_TRUE(log.contains(QStringLiteral("start: virtual camera streams not found")));
    EXPECT_TRUE(conn_->started.empty());
    EXPECT_FALSE(c->isStarting());
    EXPECT_EQ(c->render(picture(4, 4, 0)), 1);
}

TEST_F(SinkClientTest, DeviceByName)
{
    conn_->addCamera("Some Other Camera");
    auto c = client();
    LogCapture log;
    EXPECT_FALSE(c->isInstalled());
    EXPECT_FALSE(c->start());
    EXPECT_TRUE(log.contains(QStringLiteral("start: virtual camera device not found")));
    // The same client finds the camera added after its creation, so the device list must be looked
    // up again on each question and not kept from the first.
    conn_->addCamera();
    EXPECT_TRUE(c->isInstalled());
}

// The wait for the extension to apply the published canvas size.
TEST_F(SinkClientTest, CanvasWait)
{
    conn_->addCamera();
    struct Case {
        const char* name;
        bool defaults;
        int64_t w, h;
        std::optional<std::string> cvsz;
        bool waits;
    };
    const std::vector<Case> cases = {
        {"equal", true, 1280, 720, "1280x720", false},        {"unreadable", true, 1280, 720, std::nullopt, false},
        {"no defaults", false, 1280, 720, "640x480", false},  {"zero size", true, 0, 720, "640x480", false},
        {"never matching", true, 1280, 720, "640x480", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The connection is shared by all cases, so the previous case's size has to go first;
        // "unreadable" relies on finding none.
        conn_->props.erase({"dev-1", kCvsz});
        if (k.cvsz)
            conn_->props[{"dev-1", kCvsz}] = {std::string(*k.cvsz), false};
        // Published for "no defaults" too: there the size is in the file, but the client gets no
        // way to open it.
        publish(k.w, k.h);
        auto c = client(k.defaults);
        LogCapture log;
        sleeps_ = 0;
        // The clock runs on from case to case, so the wait is measured as a difference.
        const uint64_t t0 = clock_.nowNs();
        EXPECT_TRUE(c->start());
        const double waited = double(clock_.nowNs() - t0) / 1e9;
        // A canvas that stays wrong delays the start but does not fail it. The upper bound leaves
        // less than 0.1 s for the last sleep to overshoot the three seconds.
        if (k.waits) {
            EXPECT_GE(waited, 3.0);
            EXPECT_LT(waited, 3.1);
            EXPECT_TRUE(log.contains(QStringLiteral("canvas 1280x720 not applied within 3.0s, latest 640x480")));
            EXPECT_EQ(sinkLog().filter(QStringLiteral("not applied within 3.0s")).size(), 1);
        } else {
            EXPECT_EQ(sleeps_, 0);
            EXPECT_FALSE(log.contains(QStringLiteral("not applied")));
        }
    }

    // Applied after a while: the start goes on as soon as it is.
    publish(1920, 1080);
    // Reads one to four give the old size, the fifth the new one. Three sleeps for four mismatches
    // means that one of those reads is not followed by a sleep.
    int reads = 0;
    conn_->onProperty = [&](const std::string&, const std::string& name) -> std::optional<PropertyState> {
        if (name != kCvsz)
            return std::nullopt;
        return PropertyState{std::string(++reads >= 5 ? "1920x1080" : "1280x720"), false};
    };
    auto c = client();
    sleeps_ = 0;
    EXPECT_TRUE(c->start());
    EXPECT_EQ(sleeps_, 3);
}

TEST_F(SinkClientTest, JustProperty)
{
    conn_->addCamera();
    auto c = client();
    EXPECT_FALSE(c->justProperty());  // not started
    ASSERT_TRUE(c->start());
    EXPECT_FALSE(c->justProperty());  // no property
    // The handlers below capture these by reference, so assigning `answer` changes what the next
    // read returns.
    std::string answer;
    std::vector<std::string> writes;
    conn_->props[{"src-1", kJust}] = {std::string(), true};
    conn_->onSetProperty = [&](const std::string& object, const std::string& name, const PropertyValue& v) {
        if (object == "src-1" && name == kJust)
            writes.push_back(std::get<std::string>(v));
    };
    conn_->onProperty = [&](const std::string& object, const std::string& name) -> std::optional<PropertyState> {
        if (object == "src-1" && name == kJust)
            return PropertyState{answer, true};
        return std::nullopt;
    };
    // Only "sc=" followed by a number above zero counts as true; a zero, a missing or unreadable
    // number and a missing prefix all give false.
    for (const auto& [text, want] : std::vector<std::pair<std::string, bool>>{
             {"sc=0", false}, {"sc=", false}, {"sc=abc", false}, {"xyz", false}, {"sc=2", true}}) {
        answer = text;
        EXPECT_EQ(c->justProperty(), want) << text;
    }
    // One write per call in the loop. The two calls further up ran before the handler was set and
    // are not counted.
    EXPECT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes.front(), "random");
}

TEST_F(SinkClientTest, StreamingCount)
{
    conn_->addCamera();
    conn_->props[{"dev-1", "4cc_scnt_glob_0000"}] = {int64_t(2), false};
    auto c = client();
    // The property already holds 2, but a client that has not started reports 0.
    EXPECT_EQ(c->streamingCount(), 0);
    ASSERT_TRUE(c->start());
    EXPECT_EQ(c->streamingCount(), 2);
}

// Sink-log lines: "[HH:mm:ss.zzz] message".
TEST_F(SinkClientTest, SinkLogLines)
{
    conn_->addCamera();
    auto c = client();
    ASSERT_TRUE(c->start());
    const QStringList lines = sinkLog();
    // Without a line the loop below would pass without checking anything.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& l : lines)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\S")).match(l).hasMatch())
            << l.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("sink=sink-1 source=src-1")).size(), 1);
}
