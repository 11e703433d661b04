#pragma once

// The monitor player: plays the mixed output on a speaker through a QAudioSink in pull
// mode over a pull buffer, reports overruns and underruns to the mixer, rebuilds a
// sink that keeps underrunning without playing (a sink storm), and keeps consuming in
// real time from a 20 ms timer when no format works on the speaker (drain mode).

#include "AudioTypes.h"
#include "VnClock.h"
#include "VnFrame.h"

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <mutex>

class AudioPullBuffer;
class VnMacMonitorDevice;
class QTimer;

class VnAbstractStreamOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startOutput() = 0;
    virtual void stopOutput() = 0;
};

class VnAbstractAudioOutput : public VnAbstractStreamOutput {
    Q_OBJECT
public:
    using VnAbstractStreamOutput::VnAbstractStreamOutput;
    void startOutput() override {}
    void stopOutput() override {}
    virtual void setMute(bool mute) { mute_ = mute; }
    virtual bool isMute() const { return mute_; }

protected:
    bool mute_ = false;
};

// What the output needs of a sink; QAudioSink by default, scripted in tests.
class VnMonitorSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(QIODevice* device) = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual QAudio::State state() const = 0;
    virtual QAudio::Error error() const = 0;
    virtual void setBufferSize(qsizetype bytes) = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual qreal volume() const = 0;
    virtual qint64 processedUSecs() const = 0;

signals:
    void stateChanged(QAudio::State state);
};

using VnMonitorSinkFactory =
    std::function<VnMonitorSink*(const QAudioDevice& device, const QAudioFormat& format, QObject* parent)>;

class VnQaudioOutput : public VnAbstractAudioOutput {
    Q_OBJECT
public:
    explicit VnQaudioOutput(QObject* parent = nullptr, vn::Clock clock = {}, VnMonitorSinkFactory sinkFactory = {});
    ~VnQaudioOutput() override;

    void init(const QAudioDevice& device);
    int play(const vn::FramePointer& frame);

    void setMixerRequestCallback(std::function<void()> cb);
    void setSourceRequestCallback(std::function<void()> cb);
    void setXrunCallback(std::function<void(XrunType)> cb);

    void resetBuffer(unsigned frames);
    void resetBuffer();
    void resetWatermarkDepth(bool isNetwork, uint32_t totalDevices);
    void increaseWatermark();
    void reenterBuffering();
    void stopAndReset();

    bool isOutputBuffering() const;
    unsigned pullBufferFrameCount() const;
    double pullBufferDepthF() const;
    uint32_t watermarkDepth() const { return watermarkDepth_.load(); }
    size_t pullBufferCapacity() const;
    bool isRunning() const { return running_.load(); }
    bool isUnavailable() const { return unavailable_.load(); }
    bool isStorm() const { return storm_.load(); }
    int rebuildBackoffMs() const { return rebuildBackoffMs_; }
    // The candidate formats still to try.
    QList<QAudioFormat> candidateFormats() const;
    // The current sink (null when there is none).
    VnMonitorSink* sink() const { return sink_.data(); }

    void setMute(bool mute) override;
    bool isMute() const override;

    static int64_t GetAudioPts();

public slots:
    void handleStateChanged(QAudio::State state);

private:
    void startMacMonitor();
    void useNextMacFormat();
    void scheduleStormRebuild();
    void deleteSink();
    size_t depthBytes() const;
    QString deviceText() const;

    vn::Clock clock_;
    VnMonitorSinkFactory sinkFactory_;
    QAudioDevice device_;
    QList<QAudioFormat> candidates_;
    QTimer* drainTimer_ = nullptr;
    std::atomic<bool> unavailable_{false};
    mutable std::mutex outputMutex_;
    QPointer<VnMonitorSink> sink_;
    QAudioFormat mixFormat_;
    int32_t frameSize_ = 7680;
    AudioPullBuffer* pullBuffer_ = nullptr;
    VnMacMonitorDevice* monitorDevice_ = nullptr;
    std::function<void()> mixerRequest_;
    std::function<void()> sourceRequest_;
    std::function<void(XrunType)> xrun_;
    std::atomic<qint64> lastOverrunMs_{0};
    bool overrunReported_ = false;
    std::atomic<uint32_t> watermarkDepth_{3};
    std::atomic<uint32_t> capacityFrames_{7};
    std::atomic<bool> running_{false};
    std::atomic<bool> storm_{false};
    int32_t zeroConsumeCount_ = 0;
    qint64 lastZeroConsumeMs_ = 0;
    bool hadZeroConsume_ = false;
    int32_t rebuildBackoffMs_ = 1000;
    qint64 lastRebuildMs_ = 0;
    bool hadRebuild_ = false;

    static constexpr int64_t AudioPts = INT64_MAX;
};
