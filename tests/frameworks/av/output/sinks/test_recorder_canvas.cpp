// The recording sink where the media controller will put it: the real canvas tap on a
// libobs canvas under Xvfb, a tone sender on the wall clock, the controller's calling
// order, and the file read back by ffprobe.
#include "CanvasCapture.h"
#include "ObsCompat.h"
#include "SinkTestUtil.h"
#include "VnMediaRecorder.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <obs.h>

using namespace outtest;

namespace {

double formatDuration(const std::string& path)
{
    return std::atof(run(std::string(VN_FFPROBE_BIN) + " -v error -show_entries format=duration -of csv=p=0 '" + path +
                         "' 2>/dev/null")
                         .c_str());
}

}  // namespace

TEST(VnMediaRecorderCanvas, RecordsTheCanvasWithATone)
{
    vn::test::PrivateHome home;
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    auto* app = new VnOBSApp();
    // libobs stopped once the test's sources are gone, while the application still holds the
    // X display its graphics thread draws on (Qt runs post routines before it closes it).
    qAddPostRoutine([] {
        if (VnOBSApp* obs = getVnOBSApp())
            obs->shutdownLibobs();
    });
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(app));
    app->initBeforeUI();
    ASSERT_TRUE(app->initAfterUI());
    obs_video_info ovi{};
    obs_get_video_info(&ovi);
    obs_data_t* s = obs_data_create();
    obs_data_set_int(s, "color", 0xFF996633);
    obs_data_set_int(s, "width", ovi.base_width);
    obs_data_set_int(s, "height", ovi.base_height);
    const char* id = vn::obs::latestInputTypeId("color_source");
    obs_source_t* colour = obs_source_create(id ? id : "color_source", "canvas colour", s, nullptr);
    obs_data_release(s);
    ASSERT_NE(colour, nullptr);
    OBSScene scene = app->GetCurrentScene();
    ASSERT_TRUE(scene);
    obs_scene_add(scene, colour);

    CanvasCapture canvas;
    canvas.setResolution(640, 360);
    VnMediaRecorder rec;
    vn::FrameSenderSet toneSinks;
    QObject::connect(&rec, &VnMediaRecorder::sigStartResp, [&](bool ok, int) {
        if (!ok)
            return;
        toneSinks.insert(rec.getAudioSender());
        canvas.insertVideoSender(rec.getVideoSender());
    });
    std::atomic<bool> run{true};
    std::thread tone([&] {
        const int64_t start = QDateTime::currentMSecsSinceEpoch();
        const auto t0 = std::chrono::steady_clock::now();
        for (int j = 0; run; ++j) {
            toneSinks.deliver(sinktest::audioFrame(start + int64_t(j) * 1024 / 48, int64_t(j) * 1024));
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(int64_t(j + 1) * 1024 * 1000000 / 48000));
        }
    });
    canvas.startWork();
    ASSERT_TRUE(canvas.isWorking());
    const std::string file = dir.file("VANTREL-REC-20261219-093000.mp4");
    auto context = params(640, 360);
    rec.setPath(QString::fromStdString(file));
    rec.setAudioEnabled(true);
    rec.setVideoEnabled(true);
    rec.setEncoderContext(context);
    rec.startWork(0, false);
    ASSERT_TRUE(rec.isWorking());
    // 1 s of start drop, then 2 s of recording.
    ASSERT_TRUE(vn::test::waitUntil([&] { return rec.syncer()->counters().sentVideoFrames >= 60; }, 30000));
    canvas.removeVideoSender(rec.getVideoSender());
    toneSinks.remove(rec.getAudioSender());
    rec.stopWork();
    run = false;
    tone.join();
    canvas.stopWork();
    obs_source_release(colour);

    EXPECT_TRUE(decodesCleanly(file));
    const std::string streams = probeStreams(file);
    EXPECT_NE(streams.find("codec_type=video"), std::string::npos);
    EXPECT_NE(streams.find("width=640"), std::string::npos);
    EXPECT_NE(streams.find("codec_type=audio"), std::string::npos);
    EXPECT_GE(formatDuration(file), 1.9);
    const auto v = probeVideoPackets(file);
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(v.front().key);
    EXPECT_EQ(v.front().pts, 0);
    EXPECT_EQ(rec.syncer()->audioCounters().dropCnt, 0);
}
