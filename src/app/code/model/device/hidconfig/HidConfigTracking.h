#pragma once

#include "HidConfigContext.h"
#include "HidDeviceParams.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

class UsbHidCtrl;

// Gesture recognition and object tracking of the USB cameras, and the tracking mode each
// device was last asked for (its set reply reports it). GUI thread only.
class HidConfigTracking : private HidConfigConcern {
public:
    explicit HidConfigTracking(const HidConfigContext& context) : HidConfigConcern(context) {}

    void sendGetGestureRecogSta(const QString& deviceKey, const GestureType& type);
    void sendSetGestureRecogSta(const QString& deviceKey, const GestureType& type, quint8 enable);
    void sendSetObjectTrack(const QString& deviceKey, const ObjectTrackMode& mode, quint8 objId, float x, float y,
                            float w, float h, float conf);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                       const std::shared_ptr<UsbHidCtrl>& ctrl);
    QMap<QString, ObjectTrackMode>& requestedModes() { return objectTrackModes_; }

private:
    // The gesture command and reply carry the availability byte for this device.
    bool gestureAvailabilityForm(const QString& deviceKey);

    QMap<QString, ObjectTrackMode> objectTrackModes_;
};
