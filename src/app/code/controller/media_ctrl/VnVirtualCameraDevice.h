#pragma once

#include "VnStreamInterfaces.h"

#include <QObject>

#include <utility>

// What the media controller drives of the virtual camera: start and stop, its video
// switch and sender, and the canvas size it publishes. The object lives on the GUI
// thread and is called directly from the controller's thread.
class VnVirtualCameraDevice : public QObject, public vn::StreamControllerInterface, public vn::VideoRendererInterface {
    Q_OBJECT
    Q_INTERFACES(vn::StreamControllerInterface vn::VideoRendererInterface)
public:
    using QObject::QObject;
    // Restarts the camera at the new size when it works.
    virtual void changeResolution(std::pair<int, int> size) = 0;
    // The size the camera starts at next.
    virtual void publishCanvasResolution(std::pair<int, int> size) = 0;

signals:
    // A start completed (any thread).
    void sigStarted();
};
