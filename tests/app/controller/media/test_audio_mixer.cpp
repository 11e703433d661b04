// The audio bus: receivers and senders, the pull-buffer rule, the output stream of
// three kinds of source, output volume, the vntp delivery words, the xrun policy, a
// speaker underrun against the recorded stream, and stopping under load. The monitor
// player runs in drain mode (no audio server) unless a test gives it a sink.
#include "AvGlobalProperties.h"
#include "PrivatePulse.h"
#include "VnAudioMixer.h"
#include "VnQaudioOutput.h"
#include "VnTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

// Qt's PulseAudio backend probes for a server at start-up; libpulse's own threads are
// not ours to check. At exit the main thread frees the Qt thread data of libpulse's "threaded-ml" thread, made
// by its first queued call and ordered by Qt's own lock (frames: operator new in
// QMetaMethod::invoke, QCoreApplicationPrivate::cleanupThreadData).
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:QCoreApplicationPrivate::cleanupThreadData\n"
           "race:libpulse.so.0\n";
}
#endif

namespace {

constexpr quint32 kBus = VnAudioMixer::kVntpBusIndex;

// No audio server for the player: drain mode.
class NoAudioServer {
public:
    NoAudioServer() { qputenv("PULSE_SERVER", ("unix:" + dir_.path() + "/none").toUtf8()); }

private:
    QTemporaryDir dir_;
};

// Float stereo 48 kHz frame of a constant value.
vn::FramePointer constantFrame(float v, int samples, int64_t pts)
{
    auto f = std::make_shared<vn::Frame>();
    f->kind = vn::Frame::AUDIO;
    AVFrame* av = av_frame_alloc();
    av->format = AV_SAMPLE_FMT_FLT;
    av->sample_rate = 48000;
    av->nb_samples = samples;
    av_channel_layout_default(&av->ch_layout, 2);
    av_frame_get_buffer(av, 0);
    auto* s = reinterpret_cast<float*>(av->data[0]);
    std::fill(s, s + 2 * samples, v);
    av->pts = pts;
    av->time_base = AVRational{1, 1000};
    f->frame = av;
    f->pts = pts;
    return f;
}

vn::FramePointer busFrame(float v, int64_t pts, uint64_t g, uint64_t s, uint64_t p, int samples = 480)
{
    vn::FramePointer f = constantFrame(v, samples, pts);
    f->deliveryGeneration = g;
    f->blockSequence = s;
    f->firstSamplePosition = p;
    return f;
}

int64_t wallMs()
{
    return vn::Clock::wall().nowMs();
}

// Pushes 10 ms of each source every 10 ms of real time (the pace of a capture device)
// on its own thread; each push takes the producer's handle afresh. A tone source sends
// a continuous 1 kHz sine of amplitude value, timestamped by its sample count.
class Producers {
public:
    struct Source {
        vn::FrameSenderPointer handle;
        float value;
        bool bus;
        bool tone = false;
    };
    explicit Producers(std::vector<Source> sources) : sources_(std::move(sources))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~Producers() { stop(); }
    // The enabled flag of every later frame.
    void setEnabled(bool on) { enabled_ = on; }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        auto next = std::chrono::steady_clock::now();
        uint64_t seq = 0;
        const int64_t t0 = wallMs();
        while (running_) {
            const int64_t pts = wallMs();
            ++seq;
            for (const Source& s : sources_) {
                auto sink = s.handle.lock();
                if (!sink)
                    continue;
                vn::FramePointer f =
                    s.bus ? busFrame(s.value, pts, 1, seq, (seq - 1) * 480) : constantFrame(s.value, 480, pts);
                if (s.tone)
                    toTone(f, s.value, t0, seq - 1);
                f->enabled = enabled_;
                sink->push(f);
            }
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    static void toTone(const vn::FramePointer& f, float amplitude, int64_t t0, uint64_t block)
    {
        auto* out = reinterpret_cast<float*>(f->frame->data[0]);
        for (int i = 0; i < 480; ++i) {
            const double n = double(block * 480 + uint64_t(i));
            out[2 * i] = out[2 * i + 1] = float(amplitude * std::sin(2 * M_PI * 1000.0 * n / 48000.0));
        }
        f->pts = f->frame->pts = t0 + int64_t(block) * 10;
    }

    std::vector<Source> sources_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// A test sender that keeps every frame.
std::shared_ptr<vn::FrameStream> makeSender()
{
    auto s = std::make_shared<vn::FrameStream>();
    s->setCapacity(100000);
    return s;
}

std::vector<vn::FramePointer> drain(vn::FrameStream& s)
{
    std::vector<vn::FramePointer> out;
    vn::FramePointer f;
    while (s.queue().tryPop(f))
        out.push_back(f);
    return out;
}

// Peak magnitude of a bus-format block as a fraction of full scale.
double peakOf(const vn::FramePointer& f)
{
    const auto* s = reinterpret_cast<const int32_t*>(f->frame->data[0]);
    double peak = 0;
    for (int i = 0; i < 2 * f->frame->nb_samples; ++i)
        peak = std::max(peak, std::fabs(double(s[i]) / 2147483648.0));
    return peak;
}

// Collects blocks until `n` have arrived.
std::vector<vn::FramePointer> collect(vn::FrameStream& s, size_t n, int timeoutMs = 10000)
{
    std::vector<vn::FramePointer> got;
    vn::test::waitUntil(
        [&] {
            for (auto& f : drain(s))
                got.push_back(f);
            return got.size() >= n;
        },
        timeoutMs);
    return got;
}

// Every sample of the block equals `v` (fraction of full scale) within 1e-5.
bool blockIs(const vn::FramePointer& f, double v)
{
    const auto* s = reinterpret_cast<const int32_t*>(f->frame->data[0]);
    for (int i = 0; i < 2 * f->frame->nb_samples; ++i)
        if (std::fabs(double(s[i]) / 2147483648.0 - v) > 1e-5)
            return false;
    return true;
}

// Muxes bus blocks (s32 stereo 48 kHz, pts in ms) into a Matroska file as they are
// timestamped, as a recording keeps them; false when FFmpeg refuses.
bool writeBlocks(const QString& path, const std::vector<vn::FramePointer>& blocks)
{
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "matroska", path.toUtf8().constData()) < 0)
        return false;
    bool ok = false;
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (st) {
        st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        st->codecpar->codec_id = AV_CODEC_ID_PCM_S32LE;
        st->codecpar->sample_rate = 48000;
        av_channel_layout_default(&st->codecpar->ch_layout, 2);
        st->codecpar->bits_per_coded_sample = 32;
        st->codecpar->block_align = 8;
        st->time_base = AVRational{1, 1000};
        ok = avio_open(&oc->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(oc, nullptr) >= 0;
    }
    AVPacket* pkt = av_packet_alloc();
    for (size_t i = 0; ok && i < blocks.size(); ++i) {
        const AVFrame* f = blocks[i]->frame;
        ok = av_new_packet(pkt, f->nb_samples * 8) >= 0;
        if (!ok)
            break;
        std::memcpy(pkt->data, f->data[0], size_t(f->nb_samples) * 8);
        pkt->pts = pkt->dts = av_rescale_q(blocks[i]->pts, AVRational{1, 1000}, st->time_base);
        pkt->duration = av_rescale_q(f->nb_samples, AVRational{1, 48000}, st->time_base);
        pkt->stream_index = 0;
        ok = av_interleaved_write_frame(oc, pkt) >= 0;
    }
    av_packet_free(&pkt);
    if (ok)
        ok = av_write_trailer(oc) >= 0;
    if (oc->pb)
        avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// What the test sees of, and does to, the speaker.
struct SpeakerProbe {
    std::atomic<int> underruns{0};
    std::atomic<int64_t> readUs{0};  // audio read from the player
    // The reader takes nothing until then (steady clock, ns since its epoch).
    std::atomic<int64_t> starveUntilNs{0};
};

// A speaker read the way Qt's PulseAudio sink reads it: from a 10 ms timer on the thread
// the sink was made on, topping up a 100 ms device buffer that plays out in real time.
// When the buffer runs dry it goes idle with UnderrunError.
class ClockedSink : public VnMonitorSink {
public:
    ClockedSink(const QAudioFormat& f, QObject* parent, SpeakerProbe& probe)
        : VnMonitorSink(parent), bytesPerSec_(f.bytesForDuration(1000000)), frameBytes_(f.bytesPerFrame()),
          probe_(probe), timer_(new QTimer(this))
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(10);
        connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    void start(QIODevice* device) override
    {
        device_ = device;
        state_ = QAudio::ActiveState;
        error_ = QAudio::NoError;
        levelUs_ = 0;
        last_ = std::chrono::steady_clock::now();
        // As Qt's sink, the first read comes from the timer, not from inside start().
        timer_->start();
    }
    void stop() override { halt(); }
    void reset() override { halt(); }
    QAudio::State state() const override { return state_; }
    QAudio::Error error() const override { return error_; }
    void setBufferSize(qsizetype) override {}
    void setVolume(qreal v) override { volume_ = v; }
    qreal volume() const override { return volume_; }
    qint64 processedUSecs() const override { return playedUs_; }

private:
    static constexpr int64_t kBufferUs = 100000;
    void halt()
    {
        timer_->stop();
        if (state_ == QAudio::StoppedState)
            return;
        state_ = QAudio::StoppedState;
        error_ = QAudio::NoError;
        emit stateChanged(QAudio::StoppedState);
    }
    void tick()
    {
        const auto now = std::chrono::steady_clock::now();
        const int64_t elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
        last_ = now;
        if (state_ != QAudio::ActiveState || !device_)
            return;
        if (levelUs_ > 0) {
            playedUs_ += std::min(levelUs_, elapsedUs);
            levelUs_ -= elapsedUs;
            if (levelUs_ <= 0) {
                levelUs_ = 0;
                state_ = QAudio::IdleState;
                error_ = QAudio::UnderrunError;
                ++probe_.underruns;
                emit stateChanged(QAudio::IdleState);
                return;
            }
        }
        if (now.time_since_epoch().count() < probe_.starveUntilNs.load())
            return;
        QByteArray buf;
        while (levelUs_ < kBufferUs) {
            const qint64 want = (kBufferUs - levelUs_) * bytesPerSec_ / 1000000 / frameBytes_ * frameBytes_;
            if (want <= 0)
                break;
            buf.resize(want);
            const qint64 got = device_->read(buf.data(), want);
            if (got <= 0)
                break;
            const int64_t us = got * 1000000 / bytesPerSec_;
            levelUs_ += us;
            probe_.readUs += us;
        }
    }

    const qint64 bytesPerSec_;
    const int frameBytes_;
    SpeakerProbe& probe_;
    QTimer* timer_;
    QIODevice* device_ = nullptr;
    QAudio::State state_ = QAudio::StoppedState;
    QAudio::Error error_ = QAudio::NoError;
    qreal volume_ = 1.0;
    int64_t levelUs_ = 0;
    int64_t playedUs_ = 0;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

TEST(VnAudioMixer, ReceiverTableAndPullBufferRule)
{
    NoAudioServer noServer;
    vn::test::LogCapture log;
    VnAudioMixer mixer;
    QSignalSpy changed(&mixer, &VnAudioMixer::sigAudioLinesChanged);
    auto player = mixer.getAudioPlayer();
    ASSERT_TRUE(player);

    vn::FrameSenderPointer a = mixer.createAudioReceiver(5);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(log.contains("[VnAudioMixer] PullBuffer resized to 7 frames (hasNetwork: false , totalDevices: 1 )"));
    EXPECT_EQ(player->pullBufferCapacity(), size_t(7 * 7680 + 1));
    // A second creation returns the same receiver and changes nothing.
    vn::FrameSenderPointer again = mixer.createAudioReceiver(5, AUDIO_LINE_NETWORK);
    EXPECT_TRUE(again == a);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(mixer.hasNetworkAudioLine());
    EXPECT_TRUE(log.contains("[VnAudioMixer::createAudioReceiver] Receiver already exists for index: 5"));

    mixer.createAudioReceiver(9, AUDIO_LINE_NETWORK);
    EXPECT_TRUE(mixer.hasNetworkAudioLine());
    EXPECT_TRUE(log.contains("[VnAudioMixer] PullBuffer resized to 10 frames (hasNetwork: true , totalDevices: 2 )"));
    EXPECT_EQ(player->pullBufferCapacity(), size_t(10 * 7680 + 1));
    EXPECT_EQ(player->watermarkDepth(), 3u);
    mixer.deleteAudioReceiver(9);
    EXPECT_FALSE(mixer.hasNetworkAudioLine());
    EXPECT_TRUE(log.contains("[VnAudioMixer] PullBuffer resized to 7 frames (hasNetwork: false , totalDevices: 1 )"));
    mixer.createAudioReceiver(6);
    EXPECT_EQ(player->watermarkDepth(), 4u) << "two USB lines";
    mixer.deleteAudioReceiver(6);

    // Queue bounds: 32, and 24 on the bus line.
    for (int i = 0; i < 40; ++i)
        a.lock()->push(constantFrame(0.f, 480, i));
    EXPECT_EQ(a.lock()->size(), 32u);
    vn::FrameSenderPointer bus = mixer.createAudioReceiver(kBus, AUDIO_LINE_BUS);
    for (int i = 0; i < 40; ++i)
        bus.lock()->push(constantFrame(0.f, 480, i));
    EXPECT_EQ(bus.lock()->size(), 24u);
    EXPECT_EQ(bus.lock()->front()->frame->pts, 16) << "oldest dropped";

    EXPECT_FALSE(mixer.hasOnlyVntpBus());
    mixer.deleteAudioReceiver(5);
    EXPECT_TRUE(a.expired()) << "a producer's push after the delete reaches nothing";
    EXPECT_TRUE(mixer.hasOnlyVntpBus());
    mixer.createAudioReceiver(7);
    EXPECT_FALSE(mixer.hasOnlyVntpBus());
    mixer.deleteAudioReceiver(kBus);
    EXPECT_FALSE(mixer.hasOnlyVntpBus());
    EXPECT_FALSE(mixer.getAudioReceiver(kBus).lock());
    EXPECT_TRUE(mixer.getAudioReceiver(7).lock());
    const int before = changed.count();
    mixer.deleteAudioReceiver(1234);  // unknown: still signals and resizes
    EXPECT_EQ(changed.count(), before + 1);
}

TEST(VnAudioMixer, DeviceKeysComeFromTheInstalledRegistry)
{
    NoAudioServer noServer;
    vn::test::LogCapture log;
    VnAudioMixer mixer;
    mixer.createAudioReceiver(1);
    mixer.createAudioReceiver(2, AUDIO_LINE_NETWORK);
    EXPECT_EQ(mixer.activeUsbAudioDeviceKeys(), std::vector<QString>{QString()}) << "no registry: no device";
    mixer.setNeighbours({[](quint32 i) { return i == 1 ? QString("3141_2718_SN1") : QString(); }, {}, {}});
    mixer.createAudioReceiver(3);
    std::vector<QString> keys = mixer.activeUsbAudioDeviceKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<QString>{QString(), QString("3141_2718_SN1")}));
    mixer.logActiveAudioSources("start");
    EXPECT_TRUE(log.contains("[REC_AUDIO_SRC] \"start\" | active audio line(s): 3"));
    EXPECT_TRUE(log.contains("[REC_AUDIO_SRC]   index= 1 | type= USB | deviceKey= \"3141_2718_SN1\""));
    EXPECT_TRUE(log.contains("[REC_AUDIO_SRC]   index= 2 | type= NET | deviceKey= \"\""));
    mixer.setMute(true);
    EXPECT_TRUE(log.contains("VnAudioMixer::setMute true player_: true"));
    EXPECT_TRUE(mixer.getAudioPlayer()->isMute());
}

// A USB microphone, a network camera and the vntp bus give one stream of 20 ms s32
// 48 kHz stereo blocks, silent until the output volume is set; the blocks carry the
// plain sum of the three constant sources (0.1 + 0.2 + 0.05), halved at volume 0.5.
TEST(VnAudioMixer, ThreeKindsOfSourceGiveOneBusStream)
{
    NoAudioServer noServer;
    VnAudioMixer mixer;
    auto sender = makeSender();
    mixer.insertAudioSender(sender);
    mixer.startWork();
    auto usb = mixer.createAudioReceiver(1, AUDIO_LINE_USB);
    auto net = mixer.createAudioReceiver(2, AUDIO_LINE_NETWORK);
    auto bus = mixer.createAudioReceiver(kBus, AUDIO_LINE_BUS);
    Producers producers({{usb, 0.1f, false}, {net, 0.2f, false}, {bus, 0.05f, true}});

    std::vector<vn::FramePointer> silent = collect(*sender, 20);
    ASSERT_GE(silent.size(), 20u);
    for (const auto& f : silent)
        ASSERT_EQ(peakOf(f), 0.0) << "volume 0 until setOutputVolume";

    mixer.setOutputVolume(1.0);
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (blockIs(f, 0.35))
                    return true;
            return false;
        },
        10000))
        << "the sum of the three sources";
    std::vector<vn::FramePointer> full = collect(*sender, 25);
    ASSERT_GE(full.size(), 25u);
    int summed = 0;
    const vn::Frame* lastSum = nullptr;
    for (size_t i = 0; i < full.size(); ++i) {
        const AVFrame* av = full[i]->frame;
        ASSERT_EQ(av->format, AV_SAMPLE_FMT_S32);
        ASSERT_EQ(av->sample_rate, 48000);
        ASSERT_EQ(av->ch_layout.nb_channels, 2);
        ASSERT_EQ(av->nb_samples, 960);
        EXPECT_EQ(full[i]->index, 0u);
        EXPECT_EQ(full[i]->kind, vn::Frame::AUDIO);
        EXPECT_TRUE(full[i]->enabled);
        if (i > 0) {
            EXPECT_EQ(full[i]->pts - full[i - 1]->pts, 20) << "block " << i;
        }
        if (blockIs(full[i], 0.35)) {
            ++summed;
            lastSum = full[i].get();
        }
    }
    // A line that misses a block under load contributes silence to that one block, and the
    // block's level follows what it holds: the level is read on a block of the whole sum.
    EXPECT_GE(summed, 15) << "steady sum";
    ASSERT_NE(lastSum, nullptr);
    EXPECT_NEAR(lastSum->levelLeft, 35.0, 0.5);

    mixer.setOutputVolume(0.5);
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (blockIs(f, 0.175))
                    return true;
            return false;
        },
        10000))
        << "half the level";
    std::vector<vn::FramePointer> half = collect(*sender, 10);
    int halved = 0;
    for (const auto& f : half)
        halved += blockIs(f, 0.175) ? 1 : 0;
    EXPECT_GE(halved, 6);

    // Disabled output: still delivered, marked disabled.
    mixer.setAudioEnabled(false);
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (!f->enabled)
                    return true;
            return false;
        },
        5000));
    producers.stop();
    mixer.stopWork();
}

// A receiver created before the worker starts is a line of the new synchroniser.
TEST(VnAudioMixer, ReceiverCreatedBeforeStartIsMixed)
{
    NoAudioServer noServer;
    VnAudioMixer mixer;
    auto sender = makeSender();
    mixer.insertAudioSender(sender);
    mixer.setOutputVolume(1.0);
    auto usb = mixer.createAudioReceiver(1, AUDIO_LINE_USB);
    mixer.startWork();
    Producers producers({{usb, 0.25f, false}});
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (blockIs(f, 0.25))
                    return true;
            return false;
        },
        10000));
    producers.stop();
    mixer.stopWork();
    // And again after a restart.
    mixer.startWork();
    Producers again({{usb, 0.125f, false}});
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (blockIs(f, 0.125))
                    return true;
            return false;
        },
        10000));
    again.stop();
    mixer.stopWork();
}

// Senders come and go on other threads while blocks are mixed: each inserted sender
// receives blocks, none receives a block after its remove returned, a sender held twice
// gets every block once, and a sink destroyed while still inserted is skipped.
TEST(VnAudioMixer, SendersInsertedAndRemovedDuringTheMix)
{
    NoAudioServer noServer;
    VnAudioMixer mixer;
    mixer.setOutputVolume(1.0);
    auto steady = makeSender();
    mixer.insertAudioSender(steady);
    mixer.insertAudioSender(vn::FrameSenderPointer(steady));
    auto doomed = makeSender();
    mixer.insertAudioSender(doomed);
    mixer.startWork();
    auto usb = mixer.createAudioReceiver(1, AUDIO_LINE_USB);
    Producers producers({{usb, 0.25f, false}});
    ASSERT_FALSE(collect(*doomed, 1).empty());
    doomed.reset();

    struct Removed {
        std::shared_ptr<vn::FrameStream> sink;
        size_t sizeAtRemove = 0;
    };
    constexpr int kThreads = 3;
    constexpr int kCycles = 8;
    std::vector<std::vector<Removed>> removed(kThreads);
    std::atomic<int> starved{0};
    std::vector<std::thread> churn;
    for (int t = 0; t < kThreads; ++t)
        churn.emplace_back([&, t] {
            for (int c = 0; c < kCycles; ++c) {
                auto sink = makeSender();
                mixer.insertAudioSender(sink);
                if (!vn::test::waitUntil([&] { return !sink->empty(); }, 10000))
                    ++starved;
                mixer.removeAudioSender(vn::FrameSenderPointer(sink));
                removed[t].push_back({sink, sink->size()});
            }
        });
    for (auto& th : churn)
        th.join();
    EXPECT_EQ(starved.load(), 0) << "an inserted sender received no block";

    // Later blocks reach the steady sender only.
    const size_t before = steady->size();
    ASSERT_TRUE(vn::test::waitUntil([&] { return steady->size() >= before + 10; }, 10000));
    for (const auto& list : removed)
        for (const Removed& r : list)
            EXPECT_EQ(r.sink->size(), r.sizeAtRemove) << "a block after the remove returned";

    producers.stop();
    mixer.stopWork();
    std::vector<vn::FramePointer> all = drain(*steady);
    ASSERT_GE(all.size(), 10u);
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_GT(all[i]->pts, all[i - 1]->pts) << "block " << i << " delivered twice or out of order";
}

// A disabled frame reaches the synchroniser as silence: the line keeps delivering
// silent blocks, and sound comes back with the next enabled frames.
TEST(VnAudioMixer, DisabledFramesKeepTheLineRunningOnSilence)
{
    NoAudioServer noServer;
    VnAudioMixer mixer;
    auto sender = makeSender();
    mixer.insertAudioSender(sender);
    mixer.setOutputVolume(1.0);
    mixer.startWork();
    auto usb = mixer.createAudioReceiver(1, AUDIO_LINE_USB);
    Producers producers({{usb, 0.3f, false}});
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (blockIs(f, 0.3))
                    return true;
            return false;
        },
        10000));
    producers.setEnabled(false);
    int silentInARow = 0;
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                silentInARow = peakOf(f) == 0.0 ? silentInARow + 1 : 0;
            return silentInARow >= 15;
        },
        10000))
        << "silent blocks keep coming";
    producers.setEnabled(true);
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            for (auto& f : drain(*sender))
                if (blockIs(f, 0.3))
                    return true;
            return false;
        },
        10000));
    producers.stop();
    mixer.stopWork();
}

// The worker's timestamp and silence checks only log. A new receiver's first frame
// ("data start", written after the worker read its clock) shows that every frame
// pushed before it was handled.
TEST(VnAudioMixer, InputTimestampChecks)
{
    NoAudioServer noServer;
    vn::test::LogCapture log;
    vn::ManualClock steady(100000);
    VnAudioMixer mixer(nullptr, steady);
    mixer.startWork();
    auto r = mixer.createAudioReceiver(3);
    auto push = [&](int64_t pts) { r.lock()->push(constantFrame(0.1f, 960, pts)); };
    quint32 barrierIndex = 100;
    auto barrier = [&] {
        const quint32 i = barrierIndex++;
        mixer.createAudioReceiver(i).lock()->push(constantFrame(0.1f, 960, 1));
        return log.waitFor(QString("[CHAIN] audio line data start | index: %1 ").arg(i));
    };
    push(1000);
    ASSERT_TRUE(log.waitFor("[CHAIN] audio line data start | index: 3 | pts: 1000"));
    push(1020);
    push(1090);
    ASSERT_TRUE(log.waitFor("[OOO-MIXIN] index=3 | pts=1090 | prev=1020 | delta=70ms | expect=20ms | queueSize="));
    push(1240);
    ASSERT_TRUE(log.waitFor("[STREAM_PTS_JUMP] index=3 | pts=1240 | prev=1090 | delta=150ms | queueSize="));
    push(1235);
    ASSERT_TRUE(log.waitFor("[OOO-MIXIN] index=3 | pts=1235 | prev=1240 | delta=-5ms"));
    ASSERT_TRUE(barrier());
    EXPECT_EQ(log.count("index=3 | pts=1020"), 0) << "20 ms apart: nothing";

    steady.advance(5000);
    push(1255);
    ASSERT_TRUE(barrier());
    EXPECT_EQ(log.count("[CHAIN] audio line data resume"), 0) << "5000 ms is not a pause";
    steady.advance(6000);
    push(1275);
    ASSERT_TRUE(log.waitFor("[CHAIN] audio line data resume | index: 3 | silentMs: 6000 | pts: 1275"));

    // A first frame at pts 0 disables the checks for the next one.
    auto z = mixer.createAudioReceiver(7);
    z.lock()->push(constantFrame(0.1f, 960, 0));
    z.lock()->push(constantFrame(0.1f, 960, 500));
    z.lock()->push(constantFrame(0.1f, 960, 800));
    ASSERT_TRUE(log.waitFor("[STREAM_PTS_JUMP] index=7 | pts=800 | prev=500"));
    EXPECT_EQ(log.count("index=7 | pts=500"), 0);
    mixer.stopWork();
}

struct BusCase {
    const char* name;
    VntpBusDeliveryState before;
    uint64_t g, s, p;
    int samples;
    VntpBusDecision::Action action;
    uint64_t gap;
    VntpBusDeliveryState after;
};

class VntpBusDelivery : public ::testing::TestWithParam<BusCase> {};

TEST_P(VntpBusDelivery, Decision)
{
    const BusCase c = GetParam();
    VntpBusDeliveryState st = c.before;
    const VntpBusDecision d = decideVntpBusDelivery(st, c.g, c.s, c.p, c.samples);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.gap, c.gap);
    EXPECT_EQ(st.valid, c.after.valid);
    EXPECT_EQ(st.generation, c.after.generation);
    EXPECT_EQ(st.sequence, c.after.sequence);
    EXPECT_EQ(st.nextPosition, c.after.nextPosition);
}

// State after blocks P = 0, 480, 960 with S = 1, 2, 3 of generation 1.
constexpr VntpBusDeliveryState kAt3{true, 1, 3, 1440};
constexpr uint64_t kMaxP = UINT64_MAX - 480;

INSTANTIATE_TEST_SUITE_P(
    Cases, VntpBusDelivery,
    ::testing::Values(
        BusCase{"first", {}, 1, 1, 0, 480, VntpBusDecision::Feed, 0, {true, 1, 1, 480}},
        BusCase{"follows", {true, 1, 2, 960}, 1, 3, 960, 480, VntpBusDecision::Feed, 0, kAt3},
        BusCase{"hole_of_one", kAt3, 1, 5, 1920, 480, VntpBusDecision::FillThenFeed, 480, {true, 1, 5, 2400}},
        BusCase{"sequence_disagrees", kAt3, 1, 4, 1920, 480, VntpBusDecision::Discontinuity, 0, {true, 1, 4, 2400}},
        BusCase{"hole_of_twenty",
                kAt3,
                1,
                24,
                1440 + 9600,
                480,
                VntpBusDecision::FillThenFeed,
                9600,
                {true, 1, 24, 1440 + 9600 + 480}},
        BusCase{"hole_too_long",
                kAt3,
                1,
                25,
                1440 + 10080,
                480,
                VntpBusDecision::Discontinuity,
                0,
                {true, 1, 25, 1440 + 10080 + 480}},
        BusCase{"hole_not_whole_blocks",
                kAt3,
                1,
                5,
                1440 + 500,
                480,
                VntpBusDecision::Discontinuity,
                0,
                {true, 1, 5, 1440 + 980}},
        BusCase{"higher_generation", kAt3, 2, 1, 0, 480, VntpBusDecision::Discontinuity, 0, {true, 2, 1, 480}},
        BusCase{"lower_generation", {true, 2, 3, 1440}, 1, 4, 1440, 480, VntpBusDecision::Drop, 0, {true, 2, 3, 1440}},
        BusCase{"repeated_sequence", kAt3, 1, 3, 1440, 480, VntpBusDecision::Drop, 0, kAt3},
        BusCase{"overlapping", kAt3, 1, 4, 1000, 480, VntpBusDecision::Drop, 0, kAt3},
        BusCase{"no_generation", kAt3, 0, 4, 1440, 480, VntpBusDecision::Drop, 0, kAt3},
        BusCase{"not_480_samples", kAt3, 1, 4, 1440, 960, VntpBusDecision::Drop, 0, kAt3},
        BusCase{"position_at_the_end", {}, 1, 1, kMaxP, 480, VntpBusDecision::Feed, 0, {true, 1, 1, UINT64_MAX}},
        BusCase{"position_past_the_end", {}, 1, 1, kMaxP + 1, 480, VntpBusDecision::Drop, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The delivery words on a running bus line: a hole of one block is filled with silence
// 10 ms before the block, a disagreeing sequence resets the line, and the line keeps
// delivering through both.
TEST(VnAudioMixer, BusLineFillsHolesAndResetsOnDiscontinuity)
{
    NoAudioServer noServer;
    vn::test::LogCapture log;
    VnAudioMixer mixer;
    auto sender = makeSender();
    mixer.insertAudioSender(sender);
    mixer.setOutputVolume(1.0);
    mixer.startWork();
    auto bus = mixer.createAudioReceiver(kBus, AUDIO_LINE_BUS);
    const int64_t t0 = wallMs();
    auto push = [&](uint64_t s, uint64_t p) { bus.lock()->push(busFrame(0.3f, t0 + int64_t(p / 48), 1, s, p)); };
    push(1, 0);
    push(2, 480);
    push(3, 960);
    push(5, 1920);  // S 4 missing, and its 480 samples
    ASSERT_TRUE(log.waitFor("[VNTP] Filled delivery gap, samples: 480"));
    push(7, 2400);  // sequence and position disagree
    ASSERT_TRUE(log.waitFor("[VNTP] Delivery discontinuity, reset bus 7"));
    EXPECT_EQ(log.count("[VNTP] Delivery discontinuity"), 1);
    push(7, 2880);  // repeated sequence: dropped silently
    push(8, 2880);
    EXPECT_EQ(log.count("[VNTP]"), 2);
    mixer.stopWork();
}

// The xrun policy: an underrun raises the player's watermark and restarts the player,
// an overrun only restarts it; neither touches the mix, whose blocks go on 20 ms apart
// and unmarked.
TEST(VnAudioMixer, XrunPolicyKeepsTheMixTimeline)
{
    NoAudioServer noServer;
    vn::test::LogCapture log;
    VnAudioMixer mixer;
    auto sender = makeSender();
    mixer.insertAudioSender(sender);
    mixer.setOutputVolume(1.0);
    mixer.startWork();
    auto usb = mixer.createAudioReceiver(1, AUDIO_LINE_USB);
    auto net = mixer.createAudioReceiver(2, AUDIO_LINE_NETWORK);
    Producers producers({{usb, 0.1f, false}, {net, 0.1f, false}});
    std::vector<vn::FramePointer> got = collect(*sender, 10);
    ASSERT_GE(got.size(), 10u);
    auto player = mixer.getAudioPlayer();

    const uint32_t wm = player->watermarkDepth();
    log.clear();
    mixer.handleXrun(OVERRUN);
    EXPECT_TRUE(log.contains("[XRUN] OVERRUN (isolated): player buffer reset only, mixer/input queues kept"));
    EXPECT_TRUE(log.contains("[VnQaudioOutput] stopAndReset"));
    EXPECT_EQ(player->watermarkDepth(), wm);
    for (auto& f : collect(*sender, 5))
        got.push_back(f);

    log.clear();
    mixer.handleXrun(UNDERRUN);
    EXPECT_TRUE(log.contains("[XRUN-CONSERVE] UNDERRUN: input queues KEPT (ptsTooLate will drop stale), lines: 2"));
    EXPECT_TRUE(log.contains("[VnQaudioOutput] stopAndReset"));
    EXPECT_EQ(player->watermarkDepth(), std::min(wm + 1, 4u));
    for (auto& f : collect(*sender, 30))
        got.push_back(f);
    producers.stop();
    mixer.stopWork();
    EXPECT_FALSE(log.contains("[XRUN] UNDERRUN Reset #")) << "the synchroniser was reset";
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FALSE(got[i]->xrun) << "block " << i;
        if (i > 0) {
            EXPECT_EQ(got[i]->pts - got[i - 1]->pts, 20) << "block " << i;
        }
    }
}

// What the senders (the recorder) get does not depend on the speaker: a speaker whose
// reader stalls until it underruns restarts without a gap in the mixed stream. FFmpeg and
// NumPy judge the stream (bench/av/check_audio_continuity.py): no silence run, no phase
// break.
TEST(VnAudioMixer, SpeakerUnderrunLeavesNoGapInTheRecordedAudio)
{
    constexpr int kStallMs = 300;
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    AvGlobalProperties::instance()->set(AvKey::MonitoringEnabled, true);
    vn::test::LogCapture log;
    SpeakerProbe probe;
    auto player = std::make_shared<VnQaudioOutput>(
        nullptr, vn::Clock{}, [&](const QAudioDevice&, const QAudioFormat& f, QObject* parent) -> VnMonitorSink* {
            return new ClockedSink(f, parent, probe);
        });
    // Qt's audio backend keeps the first server it met: ctest runs each test in a process
    // of its own.
    ASSERT_FALSE(player->candidateFormats().isEmpty()) << "the private server's null sink takes no format";
    std::vector<vn::FramePointer> got;
    {
        VnAudioMixer mixer(nullptr, {}, vn::Clock::wall(), player);
        auto sender = makeSender();
        mixer.insertAudioSender(sender);
        mixer.setOutputVolume(1.0);
        mixer.startWork();
        Producers tone({{mixer.createAudioReceiver(1, AUDIO_LINE_USB), 0.25f, false, true}});
        const auto collectUntil = [&](size_t n) {
            return vn::test::waitUntil(
                [&] {
                    for (auto& f : drain(*sender))
                        got.push_back(f);
                    return got.size() >= n;
                },
                20000);
        };
        ASSERT_TRUE(collectUntil(100));
        ASSERT_TRUE(vn::test::waitUntil([&] { return player->isRunning() && probe.readUs.load() > 500000; }, 20000));
        const int before = probe.underruns.load();
        probe.starveUntilNs =
            (std::chrono::steady_clock::now() + std::chrono::milliseconds(kStallMs)).time_since_epoch().count();
        ASSERT_TRUE(vn::test::waitUntil([&] { return probe.underruns.load() > before; }, 20000));
        ASSERT_TRUE(log.waitFor("[XRUN-CONSERVE] UNDERRUN"));
        ASSERT_TRUE(vn::test::waitUntil([&] { return player->isRunning(); }, 20000))
            << "the speaker did not start again";
        ASSERT_TRUE(collectUntil(got.size() + 150));
        tone.stop();
        mixer.stopWork();
    }
    // The first second holds the start-up (silence until the line has buffered). The
    // pitch bound is the line compensator's own maximum correction: gaps are the subject.
    QTemporaryDir dir;
    const QString file = dir.filePath("recorded.mka");
    ASSERT_TRUE(writeBlocks(file, got));
    QString out;
    const int rc = runProgram("/usr/bin/python3",
                              {VN_AUDIO_CONTINUITY_SCRIPT, file, "--skip-s", "1", "--settle-s", "0", "--max-ppm",
                               "5000", "--label", "recorded"},
                              &out);
    std::printf("%s", qPrintable(out));
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("verdict: ok"));
}

// stopWork returns whatever the worker is doing: waiting for a receiver, waiting for
// data, or draining under a stream of pushes from several producers.
TEST(VnAudioMixer, StopWorkAlwaysReturns)
{
    NoAudioServer noServer;
    VnAudioMixer mixer;
    auto sender = makeSender();
    mixer.insertAudioSender(sender);
    mixer.setOutputVolume(1.0);
    for (int round = 0; round < 30; ++round) {
        mixer.startWork();
        if (round % 3 == 0) {  // no receivers
            mixer.stopWork();
            continue;
        }
        auto a = mixer.createAudioReceiver(1);
        auto b = mixer.createAudioReceiver(2, AUDIO_LINE_NETWORK);
        std::atomic<bool> go{true};
        std::vector<std::thread> pushers;
        for (int t = 0; t < 3; ++t)
            pushers.emplace_back([&, t] {
                int64_t pts = wallMs();
                while (go) {
                    if (auto s = (t % 2 ? a : b).lock())
                        s->push(constantFrame(0.1f, 480, pts += 10));
                    std::this_thread::yield();
                }
            });
        if (round % 3 == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let the worker drain
        mixer.stopWork();
        EXPECT_FALSE(mixer.isWorking());
        go = false;
        for (auto& p : pushers)
            p.join();
        mixer.deleteAudioReceiver(1);
        mixer.deleteAudioReceiver(2);
        drain(*sender);
    }
}

// A capturer holds its receiver while it pushes: the mixer going meanwhile leaves the
// stream's push notices reaching nothing (a sanitizer build reports a use after free
// otherwise).
TEST(VnAudioMixer, ProducerHoldingAReceiverOutlivesTheMixer)
{
    NoAudioServer noServer;
    auto mixer = std::make_unique<VnAudioMixer>();
    mixer->startWork();
    std::shared_ptr<vn::FrameSender> held = mixer->createAudioReceiver(1).lock();
    ASSERT_TRUE(held);
    std::atomic<int> pushes{0};
    std::atomic<bool> go{true};
    std::thread producer([&] {
        int64_t pts = wallMs();
        while (go) {
            held->push(constantFrame(0.1f, 480, pts += 10));
            ++pushes;
        }
    });
    ASSERT_TRUE(vn::test::waitUntil([&] { return pushes.load() > 100; }));
    mixer.reset();
    const int after = pushes.load();
    EXPECT_TRUE(vn::test::waitUntil([&] { return pushes.load() > after + 100; }));
    go = false;
    producer.join();
}
