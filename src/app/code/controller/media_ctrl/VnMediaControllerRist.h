#pragma once

// Network cameras over RIST in the media controller: admission of the requested stream,
// the camera's push, the capturer with its video link into the camera's effect stage and
// its audio line on the bus, the recycling of a capturer whose open failed, the release,
// the audio-only open with a later attach and detach of the video, and the wireless
// routing between these cameras and the vntp ones. Controller's thread.

#include "VnMediaController.h"
#include "VnMediaGraph.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class VnMediaControllerVntp;

class VnMediaControllerRist {
public:
    struct Events {
        // Through the camera slots, and through the network-camera slots.
        VnCaptureAnswers camera;
        VnCaptureAnswers media;
        std::function<void(uint index, bool success, QString path)> screenshotSaved;
    };
    VnMediaControllerRist(VnMediaGraph& graph, const VnMediaController::Hooks& hooks, VnMediaControllerVntp& vntp,
                          Events events);

    // Through the camera slots: the vntp input or the RIST graph, answered as a camera.
    void openCamera(quint32 index, const QString& uuid, std::pair<int, int> size, int fps);
    void releaseCamera(quint32 index, const QString& uuid);

    void create(quint32 index, const QString& ristUrl, const QString& uuid);
    void release(quint32 index);
    void createAudioOnly(quint32 index, const QString& uuid);
    void attachVideo(quint32 index, const QString& uuid, int width, int height);
    void detachVideo(quint32 index);
    void setAudioMuted(quint32 index, bool muted);
    void setWirelessMuted(quint32 index, bool muted);
    void createWirelessAudioOnly(quint32 index, const QString& uuid);
    void attachWirelessVideo(quint32 index, const QString& uuid, int width, int height);
    void detachWirelessVideo(quint32 index);

    std::shared_ptr<MediaCapturer> capturer(quint32 index) const;
    bool isWorking(quint32 index) const;
    size_t dyingCount() const { return dying_.size(); }
    // Drops the capturers, the dying ones after the held ones (after the thread ended).
    void clear();

private:
    // True for a network camera that no RIST capturer serves and whose model streams over vntp.
    bool shouldOpenVntp(quint32 index) const;
    QString netUrl(quint32 index) const;
    int startPush(quint32 index, int fps, std::pair<int, int> size, int bitrate);
    int stopPush(quint32 index);
    std::shared_ptr<MediaCaptureInfo> makeInfo(quint32 index, const QString& url, const QString& uuid);
    void startGraph(quint32 index, std::shared_ptr<MediaCaptureInfo> info);
    void stopGraph(quint32 index);
    void startCapturer(quint32 index, std::shared_ptr<MediaCaptureInfo> info);
    void stopCapturer(quint32 index);
    bool connectGraph(quint32 index);
    bool disconnectGraph(quint32 index);
    void recycleFailed(quint32 index);
    void removeAudioLine(quint32 index, MediaCapturer& capturer);
    void onStarted(quint64 serial, bool success);
    void onStopped(quint64 serial);
    // Whether a capturer may be made at the index; else the start is answered as failed
    // (with "MediaCapturer deviceIndex <index> <takenText>" when one is there).
    bool slotFree(quint32 index, const char* takenText);
    void erase(quint32 index);

    VnMediaGraph& graph_;
    const VnMediaController::Hooks& hooks_;
    VnMediaControllerVntp& vntp_;
    Events events_;
    VnCapturerTable<MediaCapturer> capturers_;
    std::vector<std::shared_ptr<MediaCapturer>> dying_;
    // Cameras whose start was answered, and those whose close was asked for: a close
    // nobody asked for is the capturer restarting its input.
    std::set<quint32> startAnswered_;
    std::set<quint32> closeRequested_;
};
