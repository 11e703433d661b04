#pragma once

// Microphones of the media controller: open and release requests, their bus lines, and
// the audio settings (input gain and delay, output volume, monitoring). Controller's thread.

#include "VnMediaController.h"
#include "VnMediaGraph.h"

#include <QMap>

#include <functional>
#include <map>
#include <memory>

class VnMediaControllerRist;

class VnMediaControllerAudio {
public:
    // Answers to the opens and releases.
    using Answer = std::function<void(bool success, uint index)>;
    VnMediaControllerAudio(VnMediaGraph& graph, const VnMediaController::Hooks& hooks, VnMediaControllerRist& net,
                           Answer started, Answer stopped);

    void create(quint32 micIndex);
    void release(quint32 micIndex);
    // A network camera's input settings go to its capturer.
    void setDelay(quint32 micIndex, double delay);
    void setInputVolumePercent(quint32 micIndex, double percent);
    void setOutputVolumePercent(double percent);
    void enableMonitoring(bool enabled);
    bool isMonitoringEnabled() const;
    double outputVolume() const { return outputVolume_; }

    bool exists(quint32 index) const { return capturers_.contains(index); }
    bool isWorking(quint32 index) const;
    std::shared_ptr<AudioCapturer> capturer(quint32 index) const;
    // Drops every capturer (after the controller's thread ended).
    void clear();

private:
    QString deviceUid(quint32 micIndex) const;
    void startCapturer(quint32 index, std::shared_ptr<AudioCapturer> capturer);
    void stopCapturer(quint32 index);
    bool startPlay(quint32 index);
    void stopPlay(quint32 index);
    void onStarted(quint64 serial, bool success);
    void onStopped(quint64 serial);

    VnCapturerTable<AudioCapturer> capturers_;
    // Microphones whose failed start is answered once their capturer closed.
    QMap<quint32, bool> failedStarts_;
    double outputVolume_ = -1.0;
    VnMediaGraph& graph_;
    const VnMediaController::Hooks& hooks_;
    VnMediaControllerRist& net_;
    Answer started_;
    Answer stopped_;
};
