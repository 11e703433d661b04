// The monitor device: conversion checked against libswresample run separately, and the
// format candidates of a real speaker (the null sink of a private PulseAudio daemon).
#include "PrivatePulse.h"
#include "VnMacMonitorDevice.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#if defined(__SANITIZE_THREAD__)
// libpulse is not built for the thread checker: its internal locking is invisible to it.
extern "C" const char* __tsan_default_suppressions()
{
    // The thread checker's runtime calls this hook at startup and reads one suppression per line.
    // A race pattern is matched against names in the reported stacks, library names included, so
    // the first entry covers only a libpulsecommon with this version in its file name.
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

namespace {
// One chunk in bytes: 960 stereo frames of 32-bit samples, 960 * 2 * 4 = 7680, which is 20 ms at
// 48 kHz.
constexpr size_t kFrame = 7680;

QAudioFormat mixFormat()
{
    QAudioFormat f;
    f.setSampleRate(48000);
    f.setChannelCount(2);
    f.setSampleFormat(QAudioFormat::Int32);
    return f;
}

QAudioFormat format(int rate, QAudioFormat::SampleFormat sf, int channels = 2)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sf);
    return f;
}

// Interleaved stereo with the same sample on both channels. The peak is half of full scale, so the
// cast to int32_t cannot overflow.
std::vector<int32_t> tone(size_t frames, double hz)
{
    std::vector<int32_t> v(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = int32_t(0.5 * 2147483647.0 * std::sin(2 * M_PI * hz * double(i) / 48000.0));
    return v;
}

// Calls readData directly, so the byte counts checked below are the device's own and not shaped by
// the buffering in QIODevice::read.
struct Probe : VnMacMonitorDevice {
    using VnMacMonitorDevice::VnMacMonitorDevice;
    qint64 pull(char* d, qint64 n) { return readData(d, n); }
};
}  // namespace

TEST(VnMacMonitorDevice, PassThroughOnlyForTheSameStereoFormat)
{
    AudioPullBuffer buffer(kFrame * 4 + 1);
    Probe dev(&buffer);
    EXPECT_TRUE(dev.isOpen());
    EXPECT_TRUE(dev.configure(mixFormat(), mixFormat()));
    EXPECT_FALSE(dev.hasConverter());
    auto stereo = mixFormat();
    // Rate, channel count and sample type stay the same. Naming the layout explicitly must not
    // bring in a converter.
    stereo.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    EXPECT_TRUE(dev.configure(mixFormat(), stereo));
    EXPECT_FALSE(dev.hasConverter());
    auto surround = format(48000, QAudioFormat::Int32, 6);
    surround.setChannelConfig(QAudioFormat::ChannelConfigSurround5Dot1);
    EXPECT_TRUE(dev.configure(mixFormat(), surround));
    EXPECT_TRUE(dev.hasConverter());
    // An unknown sample type gives nothing to convert to, so configure has to answer false instead
    // of accepting it.
    EXPECT_FALSE(dev.configure(mixFormat(), format(48000, QAudioFormat::Unknown)));
}

TEST(VnMacMonitorDevice, ConvertsToFloat441LikeLibswresample)
{
    AudioPullBuffer buffer(kFrame * 4 + 1);
    Probe dev(&buffer);
    dev.setFrameSize(kFrame);
    const auto out = format(44100, QAudioFormat::Float);
    ASSERT_TRUE(dev.configure(mixFormat(), out));
    ASSERT_TRUE(dev.hasConverter());
    const auto in = tone(960 * 2, 1000);
    ASSERT_EQ(buffer.write(in.data(), kFrame * 2), kFrame * 2);

    // Oracle: a converter of our own over the same two chunks.
    SwrContext* swr = nullptr;
    // Both sides use this layout, so the oracle changes only the rate and the sample type.
    AVChannelLayout st = AV_CHANNEL_LAYOUT_STEREO;
    ASSERT_GE(swr_alloc_set_opts2(&swr, &st, AV_SAMPLE_FMT_FLT, 44100, &st, AV_SAMPLE_FMT_S32, 48000, 0, nullptr), 0);
    ASSERT_GE(swr_init(swr), 0);
    std::vector<float> expect;
    for (int c = 0; c < 2; ++c) {
        // Room for 2000 stereo frames, well above the 960 * 44100 / 48000 = 882 expected per
        // chunk, so no output is held back for lack of space.
        std::vector<float> chunk(2 * 2000);
        auto* o = reinterpret_cast<uint8_t*>(chunk.data());
        const auto* i = reinterpret_cast<const uint8_t*>(in.data() + c * 1920);
        const int n = swr_convert(swr, &o, 2000, &i, 960);
        ASSERT_GT(n, 0);
        if (c == 0) {
            // About 882 frames (7056 bytes) from the first 7680-byte chunk.
            EXPECT_NEAR(n * 8, 7056, 8 * 20);
        }
        // Keeps only the n frames written, two floats each. The converter is not flushed after the
        // second chunk, so the samples it still holds are not expected from the device either.
        expect.insert(expect.end(), chunk.begin(), chunk.begin() + 2 * n);
    }
    swr_free(&swr);

    // 4096 bytes, then the rest of the first conversion before the next chunk.
    std::vector<float> got(expect.size());
    auto* bytes = reinterpret_cast<char*>(got.data());
    // 4096 bytes are 512 float stereo frames, fewer than the first conversion yields, so the
    // device must keep the remainder for the next pull.
    ASSERT_EQ(dev.pull(bytes, 4096), 4096);
    const qint64 rest = qint64(expect.size() * 4) - 4096;
    ASSERT_EQ(dev.pull(bytes + 4096, rest), rest);
    for (size_t k = 0; k < expect.size(); ++k)
        ASSERT_FLOAT_EQ(got[k], expect[k]) << k;
}

TEST(VnMacMonitorDevice, ConsumeWithoutSpeakerDrainsOneChunk)
{
    AudioPullBuffer buffer(kFrame * 4 + 1);
    VnMacMonitorDevice dev(&buffer);
    int requests = 0, source = 0;
    dev.setFrameSize(kFrame);
    dev.setRequestCallback([&] { ++requests; });
    dev.setSourceRequestCallback([&] { ++source; });
    ASSERT_TRUE(dev.configure(mixFormat(), mixFormat()));
    const auto in = tone(960 * 2, 440);
    buffer.write(in.data(), kFrame * 2);
    dev.consumeWithoutSpeaker();
    // Two chunks were stored, 15360 bytes; one call takes exactly 7680 of them.
    EXPECT_EQ(buffer.available(), kFrame);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(source, 1);
    dev.consumeWithoutSpeaker();
    dev.consumeWithoutSpeaker();  // empty: the source is still asked
    EXPECT_EQ(buffer.available(), 0u);
    EXPECT_EQ(source, 3);
}

TEST(VnMacMonitorDevice, CandidatesOfTheNullSink)
{
    // A null device gives an empty list, not the mix format as a fallback.
    EXPECT_TRUE(VnMacMonitorDevice::supportedFormats(QAudioDevice(), mixFormat()).isEmpty());
    // Comes before the default output is looked up, so that Qt finds the null sink of this daemon.
    PrivatePulse& pulse = privatePulseForQtMultimedia();
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    ASSERT_FALSE(speaker.isNull());
    const auto list = VnMacMonitorDevice::supportedFormats(speaker, mixFormat());
    ASSERT_GE(list.size(), 1);
    EXPECT_LE(list.size(), 4);
    EXPECT_EQ(list[0], mixFormat());
    const QAudioFormat preferred = speaker.preferredFormat();
    // Qt prefers 16-bit on the null sink: the 16-bit variant is that format again.
    ASSERT_EQ(preferred.sampleFormat(), QAudioFormat::Int16);
    // The mix format, the preferred format and its float variant. The 16-bit variant equals the
    // preferred format and must not be listed twice.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1], preferred);
    auto flt = preferred;
    flt.setSampleFormat(QAudioFormat::Float);
    EXPECT_EQ(list[2], flt);
}
