#include "SinkTestUtil.h"
#include "VnMediaRecorder.h"
#include "VnRecorderInputTrace.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace outtest;
using namespace sinktest;

namespace {

VnEncoderParamContext context(int w = 160, int h = 120)
{
    return params(w, h);
}

std::vector<int> eventIds(const QSignalSpy& spy)
{
    std::vector<int> out;
    for (const auto& args : spy)
        out.push_back(args.at(1).value<PusherEvent_E>());
    return out;
}

int countOf(const std::vector<int>& v, int id)
{
    return static_cast<int>(std::count(v.begin(), v.end(), id));
}

double formatDuration(const std::string& path)
{
    return std::atof(run(std::string(VN_FFPROBE_BIN) + " -v error -show_entries format=duration -of csv=p=0 '" + path +
                         "' 2>/dev/null")
                         .c_str());
}

}  // namespace

// One file: the start answer, events 1, 2, 4 and 5 once each, a time report about
// every half second, and the stop answer with the file, which ffprobe reads back.
TEST(VnMediaRecorder, RecordsOneFile)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    const std::string file = dir.file("VANTREL-REC-20261219-093000.mp4");
    VnMediaRecorder rec;
    QSignalSpy start(&rec, &VnMediaRecorder::sigStartResp);
    QSignalSpy stop(&rec, &VnMediaRecorder::sigStopResp);
    QSignalSpy events(&rec, &VnMediaRecorder::sigEventRecv);
    QSignalSpy times(&rec, &VnMediaRecorder::sigTimeRecv);
    EXPECT_TRUE(rec.getVideoSender().expired());
    EXPECT_TRUE(rec.getAudioSender().expired());
    rec.setPath(QString::fromStdString(file));
    rec.setEncoderContext(context());
    rec.startWork(0, false);
    ASSERT_EQ(start.count(), 1);
    EXPECT_EQ(start.at(0).at(0).toBool(), true);
    EXPECT_EQ(start.at(0).at(1).toInt(), 0);
    ASSERT_TRUE(rec.isWorking());
    rec.setVideoEnabled(false);  // does not gate the video
    feed(log, rec.getVideoSender(), rec.getAudioSender(), rec.syncer(), 3000);
    rec.stopWork();
    EXPECT_FALSE(rec.isWorking());
    ASSERT_EQ(stop.count(), 1);
    EXPECT_EQ(stop.at(0).at(0).toString().toStdString(), file);

    const auto ids = eventIds(events);
    for (int id : {1, 2, 4, 5})
        EXPECT_EQ(countOf(ids, id), 1) << id;
    // 3 s of video: a report at 0 and every 15 frames.
    ASSERT_GE(times.count(), 6);
    EXPECT_LE(times.count(), 7);
    for (int i = 1; i < times.count(); ++i) {
        EXPECT_EQ(times.at(i).at(0).toString().toStdString(), file);
        EXPECT_EQ(times.at(i).at(1).toULongLong() - times.at(i - 1).at(1).toULongLong(), 500u);
    }
    EXPECT_TRUE(decodesCleanly(file));
    const std::string streams = probeStreams(file);
    EXPECT_NE(streams.find("codec_type=video"), std::string::npos);
    EXPECT_NE(streams.find("codec_type=audio"), std::string::npos);
    EXPECT_NEAR(formatDuration(file), 3.0, 0.1);
    EXPECT_EQ(qtLog.count("record path"), 1);
    EXPECT_EQ(qtLog.count("Pusher event, url:"), ids.size());
}

// A folder that cannot be written refuses the start; nothing else changes.
TEST(VnMediaRecorder, UnwritableFolderRefusesTheStart)
{
    vn::test::LogCapture qtLog;
    TempDir dir;
    VnMediaRecorder rec;
    QSignalSpy start(&rec, &VnMediaRecorder::sigStartResp);
    QSignalSpy stop(&rec, &VnMediaRecorder::sigStopResp);
    rec.setPath(QString::fromStdString(dir.file("missing/VANTREL-REC-20261219-093000.mp4")));
    rec.setEncoderContext(context());
    rec.startWork(0, false);
    ASSERT_EQ(start.count(), 1);
    EXPECT_FALSE(start.at(0).at(0).toBool());
    EXPECT_NE(start.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(rec.isWorking());
    EXPECT_FALSE(rec.syncer());
    EXPECT_TRUE(rec.getVideoSender().expired());
    rec.stopWork();
    EXPECT_EQ(stop.count(), 0);
}

// Segments: the stop answer names the file being written when the recording ended;
// every earlier file is announced with event 10, in order.
TEST(VnMediaRecorder, SegmentedStopNamesTheLastFile)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    const std::string file = dir.file("VANTREL-REC-20261219-093000.mp4");
    VnMediaRecorder rec;
    QSignalSpy stop(&rec, &VnMediaRecorder::sigStopResp);
    QSignalSpy events(&rec, &VnMediaRecorder::sigEventRecv);
    rec.setPath(QString::fromStdString(file));
    rec.setEncoderContext(context());
    rec.startWork(1, false);
    ASSERT_TRUE(rec.isWorking());
    feed(log, rec.getVideoSender(), rec.getAudioSender(), rec.syncer(), 2500);
    const std::string current = rec.syncer()->getCurrentUrl();
    rec.stopWork();
    ASSERT_EQ(stop.count(), 1);
    const std::string last = stop.at(0).at(0).toString().toStdString();
    EXPECT_NE(last, file);
    EXPECT_EQ(last, current);
    EXPECT_EQ(qtLog.count("VnMediaRecorder::stopWork - using actual path:"), 1);
    std::vector<std::string> closed;
    for (const auto& args : events)
        if (args.at(1).value<PusherEvent_E>() == PUSHER_EVENT_SEGMENT_CLOSED)
            closed.push_back(args.at(0).toString().toStdString());
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], file);
    EXPECT_NE(closed[1], last);
    for (const auto& f : {closed[0], closed[1], last}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(decodesCleanly(f));
        EXPECT_TRUE(probeVideoPackets(f).front().key);
    }
}

// A second start while working changes nothing; a new recording reuses the streams,
// so senders handed out before stay valid; audio re-enabled while working and an xrun
// mark both signal an audio gap to the syncer.
TEST(VnMediaRecorder, RestartKeepsTheStreamsAndAudioGaps)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    VnMediaRecorder rec;
    QSignalSpy start(&rec, &VnMediaRecorder::sigStartResp);
    rec.setEncoderContext(context());
    rec.setAudioEnabled(true);  // idle: only stored
    rec.setPath(QString::fromStdString(dir.file("a.mp4")));
    rec.startWork();
    ASSERT_TRUE(rec.isWorking());
    const auto video = rec.getVideoSender();
    const auto audio = rec.getAudioSender();
    const auto syncer = rec.syncer();
    rec.startWork(0, false);
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(rec.syncer(), syncer);
    EXPECT_EQ(log.count("notifyXrun: xrun gap pending"), 0);
    rec.setAudioEnabled(true);
    EXPECT_EQ(log.count("notifyXrun: xrun gap pending"), 1);
    audio.lock()->push(audioFrame(kV0, 0, 1024, true));
    ASSERT_TRUE(log.waitFor("notifyXrun: xrun gap pending") &&
                vnWait([&] { return log.count("notifyXrun: xrun gap pending") == 2; }));
    rec.stopWork();
    rec.setPath(QString::fromStdString(dir.file("b.mp4")));
    log.clear();
    rec.startWork();
    ASSERT_EQ(start.count(), 2);
    EXPECT_TRUE(rec.getVideoSender() == video);
    EXPECT_TRUE(rec.getAudioSender() == audio);
    EXPECT_NE(rec.syncer(), syncer);
    feed(log, video, audio, rec.syncer(), 500);
    rec.stopWork();
    EXPECT_TRUE(decodesCleanly(dir.file("b.mp4")));
}

// The tuning values reach every new syncer; the shared origin needs both the vntp-only
// recording and the variable.
TEST(VnMediaRecorder, TuningAndSharedOriginFlags)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    VnMediaRecorder rec;
    rec.setAudioDropPpm(1000);
    rec.setAudioLeadMs(100);
    rec.setRecAnchorVideo(true);
    rec.setEncoderContext(context());
    struct Case {
        bool vntpOnly;
        const char* env;
        const char* flags;
    };
    const Case cases[] = {
        {false, "1", "audioCompFlags=0x6"}, {true, "0", "audioCompFlags=0x6"}, {true, "1", "audioCompFlags=0xe"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        qputenv("VNS_VNTP_RECORD_SHARED_ORIGIN", c.env);
        log.clear();
        rec.setPath(QString::fromStdString(dir.file("t" + std::to_string(n++) + ".mp4")));
        rec.startWork(0, c.vntpOnly);
        ASSERT_TRUE(rec.isWorking());
        EXPECT_EQ(log.count(c.flags), 1);
        EXPECT_EQ(log.count("[VN-ADROP] audio drop ppm 0.000000 -> 1000.000000"), 1);
        EXPECT_EQ(log.count("[VN-ALEAD] audio lead ms 0 -> 100"), 1);
        EXPECT_EQ(log.count("[VN-REC-ANCHOR] request video-anchor 0 -> 1"), 1);
        rec.stopWork();
    }
    qunsetenv("VNS_VNTP_RECORD_SHARED_ORIGIN");
}

// Tracing: only a vntp-only recording with the variable set writes the four files;
// video is 320x180 luma by nearest neighbour, audio the first channel only.
TEST(VnMediaRecorder, InputTraceFiles)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    VnMediaRecorder rec;
    rec.setEncoderContext(context(640, 360));
    qputenv("VNS_RECORD_INPUT_TRACE", "1");
    const std::string untraced = dir.file("plain.mp4");
    rec.setPath(QString::fromStdString(untraced));
    rec.startWork(0, false);
    feed(log, rec.getVideoSender(), rec.getAudioSender(), rec.syncer(), 300, 640, 360);
    rec.stopWork();
    EXPECT_FALSE(std::filesystem::exists(untraced + ".input-video.gray"));

    const std::string file = dir.file("traced.mp4");
    rec.setPath(QString::fromStdString(file));
    log.clear();
    rec.startWork(0, true);
    feed(log, rec.getVideoSender(), rec.getAudioSender(), rec.syncer(), 300, 640, 360);
    rec.stopWork();
    qunsetenv("VNS_RECORD_INPUT_TRACE");

    // Every frame delivered to the syncer was traced: the first one and 10 more.
    const std::string gray = fileText(file + ".input-video.gray");
    ASSERT_EQ(gray.size(), 11u * 57600);
    const std::string vcsv = fileText(file + ".input-video.csv");
    EXPECT_EQ(std::count(vcsv.begin(), vcsv.end(), '\n'), 12);
    EXPECT_EQ(vcsv.substr(0, vcsv.find('\n')),
              "frame,bytes,pts,time_base_num,time_base_den,wall_ms,format,sample_rate,samples");
    // Frame 0 (index 1 of the generator) at kV0: row i, column j come from 2i, 2j.
    const auto expected = videoFrame(640, 360, kV0, 1);
    bool same = true;
    for (int i = 0; i < 180 && same; ++i)
        for (int j = 0; j < 320 && same; ++j)
            same = uint8_t(gray[i * 320 + j]) == expected->frame->data[0][2 * i * expected->frame->linesize[0] + 2 * j];
    EXPECT_TRUE(same);
    EXPECT_NE(vcsv.find("\n0,57600," + std::to_string(kV0) + ",1,1000,"), std::string::npos);

    const std::string pcm = fileText(file + ".input-audio.pcm");
    const std::string acsv = fileText(file + ".input-audio.csv");
    const int64_t frames = std::count(acsv.begin(), acsv.end(), '\n') - 1;
    ASSERT_GT(frames, 0);
    ASSERT_EQ(pcm.size(), size_t(frames) * 1024 * 4);
    const auto first = audioFrame(kV0 + 1, 0);
    const auto* in = reinterpret_cast<const int32_t*>(first->frame->data[0]);
    const auto* out = reinterpret_cast<const int32_t*>(pcm.data());
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(out[i], in[2 * i]) << i;
    EXPECT_NE(acsv.find("\n0,4096," + std::to_string(kV0 + 1) + ",1,1000,"), std::string::npos);
    EXPECT_NE(acsv.find(",2,48000,1024\n"), std::string::npos);
    EXPECT_EQ(qtLog.count("savedVideo true savedAudio true"), 1);
}

// Limits and refusals of the trace, straight on the object: frames below 320x180, in
// another pixel format and past the 1800th are skipped; existing files stay.
TEST(VnRecorderInputTrace, LimitsAndExistingFiles)
{
    vn::test::LogCapture qtLog;
    TempDir dir;
    const QString base = QString::fromStdString(dir.file("r.mp4"));
    VnRecorderInputTrace trace(base);
    trace.addVideoFrame(videoFrame(319, 180, 1, 0)->frame);
    trace.addVideoFrame(videoFrame(320, 179, 1, 0)->frame);
    trace.addVideoFrame(videoFrame(320, 180, 1, 0, AV_PIX_FMT_YUV444P)->frame);
    EXPECT_EQ(trace.videoFramesSkipped(), 3);
    const auto nv12 = videoFrame(320, 180, 1, 0, AV_PIX_FMT_NV12);
    for (int i = 0; i < 1801; ++i)
        trace.addVideoFrame(nv12->frame);
    EXPECT_EQ(trace.videoFramesKept(), 1800);
    EXPECT_EQ(trace.videoFramesSkipped(), 4);
    trace.addAudioFrame(audioFrame(5, 0, 0)->frame);
    EXPECT_EQ(trace.audioFramesSkipped(), 1);
    trace.addAudioFrame(audioFrame(5, 0)->frame);
    {
        std::ofstream(dir.file("r.mp4.input-video.gray")) << "old";
    }
    trace.save();
    EXPECT_EQ(fileText(dir.file("r.mp4.input-video.gray")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("r.mp4.input-video.csv")));
    EXPECT_EQ(fileText(dir.file("r.mp4.input-audio.pcm")).size(), 4096u);
    EXPECT_EQ(qtLog.count("savedVideo false savedAudio true"), 1);
}

namespace {

// Records 3 s with a white flash and a 10 ms beep at the same instant of the input,
// t = 2 s; returns where they are found in the file (s).
std::pair<double, double> recordFlashAndBeep(const std::string& file, int leadMs)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    VnMediaRecorder rec;
    rec.setPath(QString::fromStdString(file));
    rec.setEncoderContext(context());
    rec.setAudioLeadMs(leadMs);
    rec.startWork(0, false);
    EXPECT_TRUE(rec.isWorking());
    auto video = rec.getVideoSender().lock();
    auto audio = rec.getAudioSender().lock();
    auto syncer = rec.syncer();
    EXPECT_TRUE(log.waitFor("========Thread [videoSendThread] startded!"));
    // The audio send thread empties the FIFO when it starts, so audio pushed before
    // that would be lost and the rest would come out a frame early.
    EXPECT_TRUE(vnWait([&] { return syncer->audioSendIdleForTest(); }));
    const auto picture = [](int64_t pts, bool white) { return greyPicture(160, 120, pts, white); };
    video->push(picture(kT0, false));
    vnWait([&] { return video->empty(); });
    // The input's instant t (ms after kV0) is video pts kV0 + t and audio sample
    // (t - 1) * 48 of a stream whose first frame has pts kV0 + 1.
    constexpr int64_t kBeepSample = (2000 - 1) * 48;
    int audioFrames = 0;
    for (int k = 0; frameMs(k) <= kV0 + 3000; ++k) {
        for (;;) {
            const int64_t pts = kV0 + 1 + (int64_t(audioFrames) * 1024) / 48;
            if (pts > frameMs(k))
                break;
            auto a = audioFrame(pts, 0);
            auto* d = reinterpret_cast<int32_t*>(a->frame->data[0]);
            for (int i = 0; i < 1024; ++i) {
                const int64_t s = int64_t(audioFrames) * 1024 + i;
                const bool beep = s >= kBeepSample && s < kBeepSample + 480;
                const auto v =
                    beep ? static_cast<int32_t>(0.5 * 2147483647.0 * std::sin(2.0 * M_PI * 1000.0 * s / 48000.0)) : 0;
                d[2 * i] = d[2 * i + 1] = v;
            }
            audio->push(a);
            ++audioFrames;
            vnWait([&] { return audio->empty(); });
        }
        const int64_t before = syncer->counters().sentVideoFrames;
        video->push(picture(frameMs(k), k == 60));
        vnWait([&] { return syncer->counters().sentVideoFrames > before; });
    }
    rec.stopWork();
    return {flashTime(file), beepTime(file)};
}

}  // namespace

// Flash and beep come out within one video frame (the audio is stamped with the end of
// each 1024-sample frame, 21 ms); an audio lead of 100 ms moves the beep 100 ms earlier.
TEST(VnMediaRecorder, FlashAndBeepStayTogether)
{
    TempDir dir;
    const auto [flash, beep] = recordFlashAndBeep(dir.file("lead0.mp4"), 0);
    const auto [flashLead, beepLead] = recordFlashAndBeep(dir.file("lead100.mp4"), 100);
    ASSERT_GT(flash, 1.5);
    ASSERT_GT(beep, 1.5);
    std::printf("flash %.4f s, beep %.4f s: beep - flash %.1f ms; lead 100: %.1f ms\n", flash, beep,
                (beep - flash) * 1000, (beepLead - flashLead) * 1000);
    EXPECT_NEAR(beep, flash, 0.034);
    EXPECT_NEAR((beep - flash) - (beepLead - flashLead), 0.100, 0.003);
}

// The owner's calling order with producers running the whole time (a picture and an
// audio thread, as the canvas tap and the mixer deliver): senders inserted on the start
// answer and removed before the stop, over several recordings. Run under TSan.
TEST(VnMediaRecorder, StartStopCyclesWithProducersRunning)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    vn::FrameSenderSet videoSinks;
    vn::FrameSenderSet audioSinks;
    std::atomic<bool> run{true};
    std::atomic<int64_t> pictures{0};
    std::thread videoProducer([&] {
        for (int i = 0; run; ++i) {
            videoSinks.deliver(videoFrame(160, 120, kT0 + int64_t(i) * 100 / 3, i));
            ++pictures;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread audioProducer([&] {
        for (int j = 0; run; ++j) {
            audioSinks.deliver(audioFrame(kT0 + 1 + int64_t(j) * 1024 / 48, int64_t(j) * 1024));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    VnMediaRecorder rec;
    QObject::connect(&rec, &VnMediaRecorder::sigStartResp, [&](bool ok, int) {
        if (!ok)
            return;
        audioSinks.insert(rec.getAudioSender());
        videoSinks.insert(rec.getVideoSender());
    });
    rec.setEncoderContext(context());
    std::vector<std::string> files;
    for (int cycle = 0; cycle < 4; ++cycle) {
        files.push_back(dir.file("VANTREL-REC-2026121" + std::to_string(cycle) + "-093000.mp4"));
        rec.setPath(QString::fromStdString(files.back()));
        rec.startWork(cycle % 2, false);
        ASSERT_TRUE(rec.isWorking());
        const int64_t sent = rec.syncer()->counters().sentVideoFrames;
        ASSERT_TRUE(vnWait([&] { return rec.syncer()->counters().sentVideoFrames > sent + 45; }));
        videoSinks.remove(rec.getVideoSender());
        audioSinks.remove(rec.getAudioSender());
        rec.stopWork();
        EXPECT_FALSE(rec.isWorking());
    }
    run = false;
    videoProducer.join();
    audioProducer.join();
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(decodesCleanly(f));
        EXPECT_NE(probeStreams(f).find("codec_type=audio"), std::string::npos);
    }
}
