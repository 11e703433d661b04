#pragma once

#include "VnCapturerBase.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct AVFrame;
class AudioCaptureImpl;

// Parameters of one microphone, shared between the media controller and its capturer.
struct MicContext {
    QString path;  // the microphone's uid
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t delayMs = 0;
    double volume = 1.0;  // linear gain
};

// Media-graph source of one microphone: opens and closes its engine on a thread of its
// own per request, applies the volume and fans each frame out to its senders as a vn::Frame
// that owns a copy of the samples.
class AudioCapturer : public QObject,
                      public VnCapturerBase,
                      public VnCapturerInfo<MicContext>,
                      public VnCapturerAudioSenders {
    Q_OBJECT
    Q_INTERFACES(vn::AudioSourceInterface vn::StreamControllerInterface vn::VolumeProperty)
public:
    // Whether the audio settings dialog is shown; the default answers no.
    static void setAudioSetDialogVisibleQuery(std::function<bool()> query);

    AudioCapturer(unsigned long long index, std::shared_ptr<MicContext> context, QObject* parent = nullptr);
    ~AudioCapturer() override;

    void startWork() override;
    void stopWork() override;
    void setAudioDelay(int delayMs);

signals:
    void sigStart(bool success);
    void sigClose();

private slots:
    void onSyncOpenStream();
    void onSyncCloseStream();

private:
    void onAudioFrame(AVFrame* frame);

    const uint32_t index_;
    std::unique_ptr<AudioCaptureImpl> captureImpl_;
    std::mutex captureMutex_;
    std::atomic<bool> captureEnded_{false};
};
