#pragma once

// The device the monitor's QAudioSink pulls: the pull device plus conversion from the
// mix format (s32 stereo 48 kHz) to the format the speaker takes, the list of formats
// worth trying on a speaker, and a consume step for running without a speaker.

#include "AudioPullDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QList>

struct SwrContext;

class VnMacMonitorDevice : public AudioPullDevice {
public:
    VnMacMonitorDevice(AudioPullBuffer* buffer, QObject* parent = nullptr);
    ~VnMacMonitorDevice() override;

    // Best first, at most four: preferred, the device's preferred format, and that
    // format as float and as 16-bit integer, each when complete and supported.
    static QList<QAudioFormat> supportedFormats(const QAudioDevice& device, const QAudioFormat& preferred);
    bool configure(const QAudioFormat& input, const QAudioFormat& output);
    bool hasConverter() const { return swr_ != nullptr; }
    // Reads one 20 ms input chunk and drops it.
    void consumeWithoutSpeaker();

    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void freeConverter();

    SwrContext* swr_ = nullptr;
    QAudioFormat inputFormat_;
    QAudioFormat outputFormat_;
    QByteArray inputChunk_;
    QByteArray converted_;
    size_t readOffset_ = 0;
};
