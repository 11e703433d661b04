#pragma once

#include <QObject>
#include <QVariantList>

class UvcConfigPeers;
class VideoDeviceManage;

// Sets the orientation of the controlled camera's HDMI output. Holds no state: the page
// shows the orientation and the connection from the device's control configuration.
class HdmiOutputVM : public QObject {
    Q_OBJECT
public:
    enum Orientation {
        Auto = 0,
        Rotate0 = 1,
        Rotate90 = 2,
        Rotate180 = 3,
        Rotate270 = 4,
    };
    Q_ENUM(Orientation)

    // Over the process's registry when registry is null.
    HdmiOutputVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent = nullptr);

    Q_INVOKABLE QVariantList orientationList() const;
    Q_INVOKABLE void setOrientation(HdmiOutputVM::Orientation orientation);

private:
    VideoDeviceManage* registry_;
    UvcConfigPeers* peers_;
};

// Switches the controlled camera's multi-spectral colour restoration and its HDR mode.
class DetailEnhancementVM : public QObject {
    Q_OBJECT
public:
    DetailEnhancementVM(VideoDeviceManage* registry, UvcConfigPeers* peers, QObject* parent = nullptr);

    Q_INVOKABLE void setMultiSpectral(bool enabled);
    Q_INVOKABLE void setHdr(bool enabled);

private:
    VideoDeviceManage* registry_;
    UvcConfigPeers* peers_;
};
