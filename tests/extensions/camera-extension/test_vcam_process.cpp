// The program vantrel-vcam in its own process, reached over the frame-relay socket.

#include "VcamGroupDefaults.h"
#include "VcamSocket.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <sys/stat.h>

using namespace vn::vcam;

namespace {
const char* kSrc = "B2F47D08-61C9-4A35-8E12-9D3C5A7E40F1";
const char* kSink = "0C9E5B27-D418-4F6A-B3E0-7A21F64C98D5";

double seconds()
{
    return double(hostTimeNs()) / 1e9;
}
}  // namespace

class VcamProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        chmod(runtime_.path().toUtf8().constData(), 0700);
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        ASSERT_TRUE(daemon_.start(VN_VCAM_PROGRAM));
        ASSERT_TRUE(vn::test::waitUntil([&] { return bool(viewer_ = connectToService(wire::Role::Viewer)); }, 10000));
    }
    void TearDown() override
    {
        viewer_.reset();
        if (producer_.running()) {
            producer_.kill();
            producer_.waitForFinished();
        }
        daemon_.terminate();
        // A clean stop; under the thread checker, also no race reported in the program.
        const bool stopped = daemon_.waitForFinished(10000);
        EXPECT_TRUE(stopped && daemon_.exitedNormally() && daemon_.exitCode() == 0)
            << (stopped ? "" : "still running\n") << daemon_.readAllStandardError().toStdString();
        qputenv("XDG_RUNTIME_DIR", saved_);
    }
    QString logText() const
    {
        QFile f(home_.dataHome() + "/" + appGroupId() + "/Logs/vcam/VNSTUDIO_vcam.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void startProducer(int w, int h, int fps)
    {
        ASSERT_TRUE(producer_.start(VN_VCAM_TEST_CLIENT,
                                    {"produce", QString::number(w), QString::number(h), QString::number(fps)}));
        ASSERT_TRUE(producer_.waitForReadyRead(10000)) << producer_.readAllStandardError().toStdString();
    }
    // Starts the source stream at the given format; frames go to onFrame.
    void watch(int formatIndex, std::function<void(const SampleBuffer&)> onFrame)
    {
        auto h = std::make_shared<Connection::Handlers>();
        h->frame = [onFrame](const std::string&, const SampleBuffer& b) { onFrame(b); };
        viewer_->setHandlers(h);
        ASSERT_TRUE(viewer_->setProperty(kSrc, prop::streamActiveFormatIndex(), int64_t(formatIndex)).ok());
        ASSERT_TRUE(viewer_->startStream(kSrc).ok());
    }

    vn::test::PrivateHome home_;
    QTemporaryDir runtime_;
    QByteArray saved_;
    vn::test::ChildProcess daemon_;
    vn::test::ChildProcess producer_;
    std::shared_ptr<Connection> viewer_;
};

TEST_F(VcamProcess, StartsInOrderAndRefusesASecondExtension)
{
    ASSERT_TRUE(vn::test::waitUntil([&] { return logText().contains("Camera extension service starting"); }));
    const QString log = logText();
    EXPECT_GE(log.indexOf("Streams attached with 4 formats at 1920x1080"), 0);
    EXPECT_LT(log.indexOf("Streams attached"), log.indexOf("Virtual camera device added"));
    EXPECT_LT(log.indexOf("Virtual camera device added"), log.indexOf("Camera extension service starting"));
    vn::test::ChildProcess second;
    ASSERT_TRUE(second.start(VN_VCAM_PROGRAM));
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));
    const auto devices = viewer_->devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "VANTREL STUDIO Virtual Camera");
    // The socket's folder is ours alone.
    struct stat st {};
    ASSERT_EQ(stat((runtime_.path() + "/" + appGroupId()).toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(QString::fromStdString(sinkTokenPath())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(VcamProcess, RefusesAnotherUserAndATokenlessSink)
{
    EXPECT_EQ(viewer_->startStream(kSink).status, Status::NotAuthorized);
    vn::test::ChildProcess nobody;
    ASSERT_TRUE(nobody.start(VN_VCAM_TEST_CLIENT, {"nobody"}));
    ASSERT_TRUE(nobody.waitForFinished(10000));
    EXPECT_EQ(nobody.exitCode(), 0) << nobody.readAllStandardError().toStdString();
    QByteArray err;
    EXPECT_TRUE(vn::test::waitUntil([&] {
        err += daemon_.readAllStandardError();
        return err.contains("refused a client of uid 65534");
    }));
    // The viewer still works.
    EXPECT_EQ(viewer_->devices().size(), 1u);
}

TEST_F(VcamProcess, FramesCrossProcessesThenThePlaceholder)
{
    std::mutex m;
    std::vector<double> live;        // arrival times of producer frames
    std::vector<uint64_t> liveSent;  // and the times the extension sent them
    double firstPlaceholderAfterKill = 0;
    std::atomic<double> killedAt{0};
    int wrongSize = 0;
    watch(0, [&](const SampleBuffer& b) {
        const int w = b.image->width(), h = b.image->height();
        const uint8_t* p = b.image->lock(true);
        const uint8_t* centre = p + size_t(h / 2) * size_t(b.image->bytesPerRow()) + size_t(w / 2) * 4;
        const bool fromProducer = centre[1] == 0x80 && centre[2] == 0x20 && centre[0] >= 0x30 && centre[0] < 0x40;
        b.image->unlock();
        std::lock_guard<std::mutex> lock(m);
        if (w != 1280 || h != 720)
            ++wrongSize;
        if (fromProducer) {
            live.push_back(seconds());
            liveSent.push_back(b.timing.presentationNs);
        } else if (killedAt.load() > 0 && firstPlaceholderAfterKill == 0)
            firstPlaceholderAfterKill = seconds();
    });
    startProducer(1920, 1080, 30);
    // Rate over two seconds once frames flow.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            std::lock_guard<std::mutex> l(m);
            return live.size() > 10;
        },
        10000))
        << logText().toStdString();
    const double from = seconds();
    vn::test::waitUntil([&] { return seconds() - from > 2.0; }, 5000);
    size_t inWindow = 0;
    std::vector<uint64_t> gaps;
    {
        std::lock_guard<std::mutex> lock(m);
        for (size_t i = 0; i < live.size(); ++i) {
            if (live[i] < from || live[i] >= from + 2.0)
                continue;
            ++inWindow;
            if (i > 0 && live[i - 1] >= from)
                gaps.push_back(liveSent[i] - liveSent[i - 1]);
        }
        EXPECT_EQ(wrongSize, 0);
    }
    ASSERT_FALSE(gaps.empty());
    // The frame rate from the spacing of the frames: on a loaded machine a late frame
    // makes one gap longer and the next shorter, and a skipped slot one gap twice as long.
    // So the median gap gives the slot, each gap counts the slots it spans, and the rate
    // is the slots over the whole span. The count over the window only shows that frames
    // keep coming.
    std::vector<uint64_t> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double slot = double(sorted[sorted.size() / 2]);
    ASSERT_GT(slot, 0.0);
    double slotCount = 0, span = 0;
    for (const uint64_t g : gaps) {
        slotCount += std::max(1.0, std::round(double(g) / slot));
        span += double(g);
    }
    const double fps = 1e9 * slotCount / span;
    std::printf("%.1f frames per second reached the consumer (%.1f by count)\n", fps, double(inWindow) / 2.0);
    EXPECT_NEAR(fps, 30.0, 1.5);
    EXPECT_GE(inWindow, 30u);

    killedAt = seconds();
    producer_.kill();
    producer_.waitForFinished();
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            std::lock_guard<std::mutex> l(m);
            return firstPlaceholderAfterKill > 0;
        },
        5000));
    const double delay = firstPlaceholderAfterKill - killedAt.load();
    std::printf("placeholder %.3f s after the producer died\n", delay);
    // The producer's connection ends with it, so the sink stops and the placeholder follows.
    EXPECT_LT(delay, 1.3);
    EXPECT_EQ(viewer_->property("6A0E2C91-7B44-4D1F-9E3A-25C8D7F01B66", "4cc_scnt_glob_0000").has_value(), true);
}
