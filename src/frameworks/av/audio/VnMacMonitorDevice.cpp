#include "VnMacMonitorDevice.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {

int bytesPerSample(QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8: return 1;
    case QAudioFormat::Int16: return 2;
    case QAudioFormat::Int32:
    case QAudioFormat::Float: return 4;
    default: return 0;
    }
}

AVSampleFormat ffmpegFormat(QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

bool sameCandidate(const QAudioFormat& a, const QAudioFormat& b)
{
    return a.sampleRate() == b.sampleRate() && a.channelCount() == b.channelCount() &&
           a.sampleFormat() == b.sampleFormat() && a.channelConfig() == b.channelConfig();
}

bool complete(const QAudioFormat& f)
{
    return f.sampleRate() > 0 && f.channelCount() > 0 && f.sampleFormat() != QAudioFormat::Unknown;
}

// Qt's channel positions (1 = front left ...) in FFmpeg's channel numbering.
uint64_t ffmpegMask(QAudioFormat::ChannelConfig config)
{
    uint64_t mask = 0;
    for (int pos = 1; pos <= 24; ++pos) {
        if (!(quint32(config) & (1u << pos)))
            continue;
        const int ff = pos <= 18 ? pos - 1 : pos - 19 + 35;
        mask |= uint64_t(1) << ff;
    }
    return mask;
}

}  // namespace

VnMacMonitorDevice::VnMacMonitorDevice(AudioPullBuffer* buffer, QObject* parent) : AudioPullDevice(buffer, parent)
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

VnMacMonitorDevice::~VnMacMonitorDevice()
{
    freeConverter();
    converted_.clear();
    inputChunk_.clear();
}

void VnMacMonitorDevice::freeConverter()
{
    if (swr_)
        swr_free(&swr_);
}

QList<QAudioFormat> VnMacMonitorDevice::supportedFormats(const QAudioDevice& device, const QAudioFormat& preferred)
{
    QList<QAudioFormat> list;
    if (device.isNull())
        return list;
    auto offer = [&](const QAudioFormat& f) {
        if (!complete(f) || !device.isFormatSupported(f))
            return;
        for (const auto& have : list)
            if (sameCandidate(have, f))
                return;
        list.append(f);
    };
    offer(preferred);
    offer(device.preferredFormat());
    for (const auto sf : {QAudioFormat::Float, QAudioFormat::Int16}) {
        QAudioFormat f = device.preferredFormat();
        f.setSampleFormat(sf);
        offer(f);
    }
    return list;
}

bool VnMacMonitorDevice::configure(const QAudioFormat& input, const QAudioFormat& output)
{
    freeConverter();
    converted_.clear();
    readOffset_ = 0;
    inputFormat_ = input;
    outputFormat_ = output;
    inputChunk_.resize(std::max(0, int(input.bytesForDuration(20000))));

    const auto cfg = output.channelConfig();
    if (input.sampleRate() == output.sampleRate() && input.channelCount() == output.channelCount() &&
        input.sampleFormat() == output.sampleFormat() &&
        (cfg == QAudioFormat::ChannelConfigUnknown || cfg == QAudioFormat::ChannelConfigStereo))
        return true;

    AVChannelLayout outLayout{};
    if (cfg != QAudioFormat::ChannelConfigUnknown)
        av_channel_layout_from_mask(&outLayout, ffmpegMask(cfg));
    else
        av_channel_layout_default(&outLayout, output.channelCount());
    const AVSampleFormat outFmt = ffmpegFormat(output.sampleFormat());
    if (outLayout.order != AV_CHANNEL_ORDER_NATIVE || outLayout.nb_channels != output.channelCount() ||
        outFmt == AV_SAMPLE_FMT_NONE) {
        av_channel_layout_uninit(&outLayout);
        return false;
    }
    AVChannelLayout inLayout = AV_CHANNEL_LAYOUT_STEREO;
    int rc = swr_alloc_set_opts2(&swr_, &outLayout, outFmt, output.sampleRate(), &inLayout, AV_SAMPLE_FMT_S32,
                                 input.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (rc >= 0 && swr_)
        rc = swr_init(swr_);
    if (rc < 0 || !swr_) {
        freeConverter();
        return false;
    }
    return true;
}

void VnMacMonitorDevice::consumeWithoutSpeaker()
{
    if (inputChunk_.isEmpty())
        inputChunk_.resize(std::max(0, int(inputFormat_.bytesForDuration(20000))));
    if (inputChunk_.isEmpty())
        return;
    if (AudioPullDevice::readData(inputChunk_.data(), inputChunk_.size()) == 0)
        requestSourceForBytes(size_t(inputChunk_.size()));
}

qint64 VnMacMonitorDevice::bytesAvailable() const
{
    const qint64 base = AudioPullDevice::bytesAvailable();
    if (!swr_)
        return base;
    const int inFrameBytes = bytesPerSample(inputFormat_.sampleFormat()) * inputFormat_.channelCount();
    const int outFrameBytes = bytesPerSample(outputFormat_.sampleFormat()) * outputFormat_.channelCount();
    if (inFrameBytes <= 0)
        return qint64(converted_.size()) - qint64(readOffset_);
    const int64_t outFrames =
        av_rescale_rnd(base / inFrameBytes, outputFormat_.sampleRate(), inputFormat_.sampleRate(), AV_ROUND_UP);
    return (qint64(converted_.size()) - qint64(readOffset_)) + outFrames * outFrameBytes;
}

qint64 VnMacMonitorDevice::readData(char* data, qint64 maxSize)
{
    if (!swr_)
        return AudioPullDevice::readData(data, maxSize);
    if (maxSize < 1)
        return 0;
    const int inFrameBytes = bytesPerSample(inputFormat_.sampleFormat()) * inputFormat_.channelCount();
    const int outFrameBytes = bytesPerSample(outputFormat_.sampleFormat()) * outputFormat_.channelCount();
    qint64 copied = 0;
    while (copied < maxSize) {
        if (readOffset_ >= size_t(converted_.size())) {
            const qint64 got = AudioPullDevice::readData(inputChunk_.data(), inputChunk_.size());
            if (got < 1)
                return copied > 0 ? copied : got;
            const int inSamples = inFrameBytes > 0 ? int(got / inFrameBytes) : 0;
            const int capacity = swr_get_out_samples(swr_, inSamples);
            if (capacity < 0)
                return copied > 0 ? copied : -1;
            converted_.resize(capacity * outFrameBytes);
            auto* out = reinterpret_cast<uint8_t*>(converted_.data());
            const auto* in = reinterpret_cast<const uint8_t*>(inputChunk_.constData());
            const int produced = swr_convert(swr_, &out, capacity, &in, inSamples);
            if (produced < 0) {
                converted_.clear();
                readOffset_ = 0;
                return copied > 0 ? copied : -1;
            }
            converted_.resize(produced * outFrameBytes);
            readOffset_ = 0;
            if (produced == 0)
                continue;
        }
        const qint64 n = std::min<qint64>(qint64(converted_.size()) - qint64(readOffset_), maxSize - copied);
        std::memcpy(data + copied, converted_.constData() + readOffset_, size_t(n));
        readOffset_ += size_t(n);
        copied += n;
    }
    return copied;
}
