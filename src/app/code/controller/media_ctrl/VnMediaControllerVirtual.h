#pragma once

// Virtual devices of the media controller: the camera fed by the canvas, the microphone fed
// by the bus, and the canvas size they are told. Controller's thread.

#include "VnMediaController.h"

struct VnMediaGraph;

class VnMediaControllerVirtual {
public:
    VnMediaControllerVirtual(VnMediaGraph& graph, const VnMediaController::Hooks& hooks);
    ~VnMediaControllerVirtual();

    // Thread start and end: the microphone the factory makes, and its end.
    void makeMicrophone();
    void deleteMicrophone();
    QObject* microphone() const { return microphone_; }

    void enable(bool enabled);
    void onCameraStarted();
    void openCamera();
    void closeCamera();
    bool isCameraOpened() const;
    void openMicrophone();
    void closeMicrophone();
    void onOutputResolutionChanged(std::pair<int, int> size);
    void onAspectRatioChanged(int newRatio);

    static void setMicrophoneFactory(std::function<QObject*()> factory);
    static void setProgramCamera(VnVirtualCameraDevice* camera);
    static void resetMicrophoneStarted();

private:
    VnVirtualCameraDevice* camera() const;

    VnMediaGraph& graph_;
    const VnMediaController::Hooks& hooks_;
    QObject* microphone_ = nullptr;  // owned
    vn::StreamControllerInterface* micControl_ = nullptr;
    vn::AudioRendererInterface* micRenderer_ = nullptr;
};
