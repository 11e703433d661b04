// The camera as a PipeWire source, read by GStreamer's pipewiresrc in a private
// PipeWire daemon.

#include "VcamGroupDefaults.h"
#include "VcamSocket.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/stat.h>

using namespace vn::vcam;

namespace {
const char* kDevice = "6A0E2C91-7B44-4D1F-9E3A-25C8D7F01B66";
const char* kNode = "VANTREL STUDIO Virtual Camera";
// Bytes in one 1280x720 BGRA frame without padding: 3,686,400.
constexpr qsizetype kFrame = 1280 * 720 * 4;

// A PipeWire client of the camera at 1280x720 that takes every frame it gets and gives
// none back, as a client does that stops reading or dies while it reads; it leaves
// holding them.
class HoldingClient {
public:
    // If a step fails, the later ones that depend on it are skipped and connected() stays false.
    // The destructor checks each pointer, so a half-built client can be destroyed too.
    HoldingClient()
    {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("holding-client", nullptr);
        context_ = loop_ ? pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0) : nullptr;
        if (!context_ || pw_thread_loop_start(loop_) != 0)
            return;
        // The loop's thread is already running, so core and stream may be touched from this thread
        // only while the lock is held.
        pw_thread_loop_lock(loop_);
        core_ = pw_context_connect(context_, nullptr, 0);
        if (core_)
            stream_ =
                pw_stream_new(core_, "holding client",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_TARGET_OBJECT, kNode, nullptr));
        if (stream_) {
            // The listener refers to this table for as long as the stream lives, so it is static
            // rather than a local of the constructor.
            static const pw_stream_events events = [] {
                pw_stream_events e{};
                e.version = PW_VERSION_STREAM_EVENTS;
                // These callbacks run on the loop's thread while the test polls from its own,
                // which is why both counters are atomic.
                e.add_buffer = [](void* data, pw_buffer*) { ++static_cast<HoldingClient*>(data)->buffers_; };
                e.remove_buffer = [](void* data, pw_buffer*) { --static_cast<HoldingClient*>(data)->buffers_; };
                e.process = [](void* data) {
                    auto* self = static_cast<HoldingClient*>(data);
                    // Takes buffers until none is ready and never queues one back, so held_ can
                    // only grow and the camera runs out of returned buffers.
                    while (pw_stream_dequeue_buffer(self->stream_))
                        ++self->held_;
                };
                return e;
            }();
            pw_stream_add_listener(stream_, &listener_, &events, this);
            uint8_t buffer[1024];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
            const spa_rectangle size{1280, 720};
            const spa_fraction rate{30, 1}, minRate{0, 1}, maxRate{1000, 1};
            // The pixel format and size are single values, so only BGRA at 1280x720 can be agreed
            // on. The rate is a range from 0/1 to 1000/1 with 30/1 preferred. The built object
            // lives in the local buffer, which is still in scope when the stream connects.
            const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRA), SPA_FORMAT_VIDEO_size,
                SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate,
                SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)));
            // Success means only that the request was accepted. The format is negotiated and
            // buffers arrive later on the loop's thread, which is what holdsAll() is there to wait
            // for.
            connected_ = pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY,
                                           pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                           &format, 1) == 0;
        }
        pw_thread_loop_unlock(loop_);
    }
    // Leaves without giving back what it holds.
    ~HoldingClient()
    {
        // Stopping the thread first means that no callback can run during the teardown and that no
        // lock is needed. The rest goes in reverse order of creation, since the stream belongs to
        // the core, the core to the context, and the context uses the loop.
        if (loop_)
            pw_thread_loop_stop(loop_);
        if (stream_)
            pw_stream_destroy(stream_);
        if (core_)
            pw_core_disconnect(core_);
        if (context_)
            pw_context_destroy(context_);
        if (loop_)
            pw_thread_loop_destroy(loop_);
    }
    bool connected() const { return connected_; }
    // Whether it holds every buffer of the stream.
    bool holdsAll() const { return buffers_ > 0 && held_ >= buffers_; }
    int held() const { return held_; }

private:
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    bool connected_ = false;
    std::atomic<int> buffers_{0}, held_{0};
};
}  // namespace

// Runs the real camera program against a PipeWire daemon and session manager of the test's own.
// SetUp() brings them up in order of dependence: daemon socket, camera program, camera node, and
// then a direct viewer connection used to read the streaming counter. TearDown() takes them down
// the other way round.
class VcamPipeWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"pipewire", "wireplumber", "dbus-run-session", "setsid", "gst-launch-1.0", "pw-cli"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: run scripts/install-deps.sh (pipewire, wireplumber, gstreamer1.0-pipewire)";
        ASSERT_TRUE(runtime_.isValid());
        // The XDG convention for a runtime directory is access for its owner only.
        chmod(runtime_.path().toUtf8().constData(), 0700);
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        // Child processes inherit the variable, and the client inside this process reads it too,
        // so it must be set before anything that talks to PipeWire starts.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        // A private daemon and session manager, in a process group of their own.
        ASSERT_TRUE(pipewire_.start("setsid",
                                    {"dbus-run-session", "--", "sh", "-c",
                                     "pipewire & while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done; "
                                     "exec wireplumber"}));
        // The program looks for the daemon once, at start.
        ASSERT_TRUE(vn::test::waitUntil([&] { return QFile::exists(runtime_.path() + "/pipewire-0"); }, 15000));
        ASSERT_TRUE(daemon_.start(VN_VCAM_PROGRAM));
        // A running program isn't enough: readers find the camera by its node, so the tests wait
        // until that is listed.
        ASSERT_TRUE(vn::test::waitUntil([&] { return nodeListed(); }, 15000))
            << "no PipeWire node: " << logText().toStdString();
        ASSERT_TRUE(vn::test::waitUntil([&] { return bool(viewer_ = connectToService(wire::Role::Viewer)); }, 5000));
    }
    void TearDown() override
    {
        viewer_.reset();
        // Reader and producer go before the camera program, so its exit is checked with no client
        // processes left. One that ignores the terminate request for five seconds is killed.
        for (vn::test::ChildProcess* p : {&reader_, &producer_}) {
            if (p->running()) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished();
            }
        }
        daemon_.terminate();
        // A clean stop; under the thread checker, also no race reported in the program.
        const bool stopped = daemon_.waitForFinished(10000);
        EXPECT_TRUE(stopped && daemon_.exitedNormally() && daemon_.exitCode() == 0)
            << (stopped ? "" : "still running\n") << daemon_.readAllStandardError().toStdString();
        // The negative id signals the whole process group. The background daemon and the session
        // manager thus end together with the process that was started here.
        if (pipewire_.running()) {
            ::kill(-pid_t(pipewire_.processId()), SIGTERM);
            pipewire_.waitForFinished(5000);
        }
        qputenv("XDG_RUNTIME_DIR", saved_);
    }
    bool nodeListed()
    {
        vn::test::ChildProcess p;
        if (!p.start("pw-cli", {"ls", "Node"}) || !p.waitForFinished(5000))
            return false;
        // The quotes are part of the match, so a node whose name merely begins with this text
        // doesn't count. A failed pw-cli run gives false, which the caller's wait simply turns
        // into another try.
        return p.readAllStandardOutput().contains(QByteArray("node.name = \"") + kNode + "\"");
    }
    QString logText() const
    {
        QFile f(home_.dataHome() + "/" + appGroupId() + "/Logs/vcam/VNSTUDIO_vcam.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Starts pipewiresrc writing `frames` frames of the given size into a file.
    void startReader(int frames, int width = 1280, int height = 720)
    {
        // The earlier output is removed, so a reader that writes nothing can't pass with the
        // frames of the run before it.
        out_ = runtime_.path() + "/frames.raw";
        QFile::remove(out_);
        // The caps after the source fix format and size, which makes this reader's choice decide
        // what the camera delivers. num-buffers lets the pipeline end by itself once it has the
        // frames.
        ASSERT_TRUE(reader_.start("gst-launch-1.0",
                                  {"-q", "pipewiresrc", QString("target-object=%1").arg(kNode),
                                   QString("num-buffers=%1").arg(frames), "!",
                                   QString("video/x-raw,format=BGRA,width=%1,height=%2").arg(width).arg(height), "!",
                                   "filesink", "location=" + out_}));
    }
    // FFmpeg's picture of the placeholder, unscaled and centred on black, as BGRA.
    static QByteArray placeholderAt(int width, int height)
    {
        // There is no flip in this filter, unlike in the reference for direct clients of the
        // source stream: PipeWire clients are expected to get the picture unmirrored.
        vn::test::ChildProcess ref;
        if (!ref.start("ffmpeg",
                       {"-v", "error", "-i", VN_VCAM_PLACEHOLDER, "-vf",
                        QString("format=bgra,pad=%1:%2:(ow-iw)/2:(oh-ih)/2:color=black").arg(width).arg(height),
                        "-pix_fmt", "bgra", "-f", "rawvideo", "-"}) ||
            !ref.waitForFinished(30000))
            return {};
        return ref.readAllStandardOutput();
    }
    QByteArray frames()
    {
        QFile f(out_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Asks the camera over the direct connection how many clients are streaming; -1 means that the
    // property wasn't returned.
    int64_t scnt()
    {
        auto v = viewer_->property(kDevice, "4cc_scnt_glob_0000");
        return v ? std::get<int64_t>(v->value) : -1;
    }

    vn::test::PrivateHome home_;
    QTemporaryDir runtime_;
    QByteArray saved_;
    vn::test::ChildProcess pipewire_, daemon_, producer_, reader_;
    QString out_;
    std::shared_ptr<Connection> viewer_;
};

TEST_F(VcamPipeWire, ReadsThePlaceholderThenTheProducersFrames)
{
    // The placeholder, byte for byte, the right way round.
    const QByteArray placeholder = placeholderAt(1280, 720);
    // Without this check an ffmpeg failure would only show up later as frames that don't match.
    ASSERT_EQ(placeholder.size(), kFrame);
    startReader(3);
    ASSERT_TRUE(reader_.waitForFinished(20000));
    ASSERT_EQ(reader_.exitCode(), 0) << reader_.readAllStandardError().toStdString();
    const QByteArray first = frames();
    ASSERT_EQ(first.size(), 3 * kFrame);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(first.mid(i * kFrame, kFrame) == placeholder) << "frame " << i;
    // The reader's exit reaches the camera program with some delay, so the counter is polled
    // instead of being read once.
    EXPECT_TRUE(vn::test::waitUntil([&] { return scnt() == 0; }));

    // The producer's canvas, scaled to the consumer's 1280x720.
    ASSERT_TRUE(producer_.start(VN_VCAM_TEST_CLIENT, {"produce", "1920", "1080", "30"}));
    // The producer's first output is awaited before the reader starts, so the reader's 90 frames
    // aren't spent on the producer's start-up.
    ASSERT_TRUE(producer_.waitForReadyRead(10000)) << producer_.readAllStandardError().toStdString();
    startReader(90);
    EXPECT_TRUE(vn::test::waitUntil([&] { return scnt() == 1; }, 10000));
    ASSERT_TRUE(reader_.waitForFinished(30000));
    ASSERT_EQ(reader_.exitCode(), 0) << reader_.readAllStandardError().toStdString();
    const QByteArray got = frames();
    ASSERT_EQ(got.size(), 90 * kFrame);
    // The placeholder until the first scaled frame (how many depends on the machine's
    // load), then the producer's frames; the placeholder again only where the
    // extension saw the producer's frames stall and said so.
    int firstLive = -1, live = 0, placeholderAfterLive = 0;
    for (int i = 0; i < 90; ++i) {
        const QByteArray frame = got.mid(qsizetype(i) * kFrame, kFrame);
        // Byte offset of the middle pixel: (360 * 1280 + 640) * 4 = 1,845,760.
        const char* centre = frame.constData() + (360 * 1280 + 640) * 4;
        // The producer's colour has fixed green and red, while only the upper half of the blue
        // byte is compared, so 0x30 to 0x3f all count as its frames.
        const bool fromProducer =
            uint8_t(centre[1]) == 0x80 && uint8_t(centre[2]) == 0x20 && (uint8_t(centre[0]) & 0xf0) == 0x30;
        if (fromProducer) {
            ++live;
            if (firstLive < 0)
                firstLive = i;
            continue;
        }
        EXPECT_TRUE(frame == placeholder) << "frame " << i << " is neither the placeholder nor the producer's";
        // The comparison adds 1 only when a producer frame has been seen before, so the
        // placeholders of the start-up aren't counted.
        placeholderAfterLive += firstLive >= 0;
    }
    std::printf("producer frames: %d of 90, the first at %d\n", live, firstLive);
    // A third of the frames is a loose bound, because the number of placeholders before the first
    // live frame depends on the load.
    EXPECT_GE(live, 30);
    if (placeholderAfterLive > 0) {
        // Falling back is allowed, but it must be explained by the log. The text is polled because
        // another process writes it.
        EXPECT_TRUE(vn::test::waitUntil([&] { return logText().contains("output falls back to placeholder"); }))
            << placeholderAfterLive;
    }
    EXPECT_TRUE(vn::test::waitUntil([&] { return scnt() == 0; }));
    EXPECT_TRUE(logText().contains("PipeWire format 1280x720"));
}

// Clients get the placeholder the right way round (its lamp on the left) at every size
// the camera offers, the size being the client's choice.
TEST_F(VcamPipeWire, EachOfferedSizeGivesThePictureTheRightWayRound)
{
    struct Size {
        int width, height;
    };
    // Each size starts a new reader on the same running camera, so this also covers the change
    // from one negotiated size to another, both up and down.
    for (const Size size : {Size{1920, 1080}, Size{2560, 1440}, Size{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const qsizetype bytes = qsizetype(size.width) * size.height * 4;
        const QByteArray placeholder = placeholderAt(size.width, size.height);
        ASSERT_EQ(placeholder.size(), bytes);
        startReader(2, size.width, size.height);
        ASSERT_TRUE(reader_.waitForFinished(30000));
        ASSERT_EQ(reader_.exitCode(), 0) << reader_.readAllStandardError().toStdString();
        const QByteArray got = frames();
        ASSERT_EQ(got.size(), 2 * bytes);
        EXPECT_TRUE(got.left(bytes) == placeholder);
        EXPECT_TRUE(got.mid(bytes) == placeholder);
        EXPECT_TRUE(logText().contains(QString("PipeWire format %1x%2").arg(size.width).arg(size.height)));
    }
}

// A client that leaves holding every buffer it was given (it stopped reading, or died)
// takes none of them from the next client: one of the same size reads its frames.
TEST_F(VcamPipeWire, AClientLeavingWithTheBuffersLeavesTheNextOneFrames)
{
    const QByteArray placeholder = placeholderAt(1280, 720);
    ASSERT_EQ(placeholder.size(), kFrame);
    {
        // The inner block ends the holder's life before the next reader starts, so the two never
        // share the camera.
        HoldingClient holder;
        ASSERT_TRUE(holder.connected());
        // The wait makes sure that no buffer is left over. If the holder went earlier, the next
        // reader could live on the spare ones and the test would show nothing.
        ASSERT_TRUE(vn::test::waitUntil([&] { return holder.holdsAll(); }, 20000)) << holder.held();
    }
    startReader(10);
    // A reader that gets too few frames never reaches its num-buffers and so never exits, which
    // makes this wait the actual check; the log is printed to show why.
    ASSERT_TRUE(reader_.waitForFinished(30000)) << logText().toStdString();
    ASSERT_EQ(reader_.exitCode(), 0) << reader_.readAllStandardError().toStdString();
    const QByteArray got = frames();
    ASSERT_EQ(got.size(), 10 * kFrame);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(got.mid(i * kFrame, kFrame) == placeholder) << "frame " << i;
}
