#pragma once

#include "DeviceType.h"
#include "HidDeviceParams.h"
#include "ObjectTrackRetargetGuard.h"
#include "PtzDeviceContext.h"
#include "PtzTrackMath.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// Object tracking over the preview and the camera mode it runs in: the tracking state,
// the target requests and ids, the reports mapped onto the preview and smoothed, the
// retarget guard, the first-use guide and the weak-network notice. GUI thread only.
class PtzObjectTracking : private PtzFeature {
public:
    static constexpr qint64 kWeakNetworkToastMs = 600000;

    explicit PtzObjectTracking(const PtzDeviceContext& context);

    bool vizaTrackingActive() const { return vizaTrackMode_ != ObjectTrackMode(0); }
    bool vizaTrackingLost() const { return vizaTrackMode_ == ObjectTrackMode(3); }
    bool vizaInteractionEnabled() const;
    bool vizaGuideVisible() const;
    bool isTrackingModeActive() const;
    bool isObjectTracking() const;
    bool isObjectTrackReportEnabled() const;
    bool supportsObjectTrackingTargetId() const;
    const ObjectTrackRetargetGuard& retargetGuard() const { return retargetGuard_; }

    // The controlled device's stored mode; -1 when none.
    int currentDeviceMode() const;
    int deviceModeSelectedValue() const;
    void applyDeviceModeSelection(QVariant inputSelectedValue);

    void confirmVizaTrackTarget(double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex);
    void confirmVizaTrackPoint(double uiNx, double uiNy, int itemIndex);
    void sendVizaTrackRequest(ObjectTrackMode mode, double uiNx, double uiNy, double uiNw, double uiNh, int itemIndex);
    void setVizaTrackMode(ObjectTrackMode mode);
    void centerSoftZoomCropOnTrackingActivated();
    void exitVizaTracking();
    void clearVizaTrackingLocalState();
    void dismissVizaGuide();

    void onObjectTrackReport(QString deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
                             float conf);
    void onSetObjectTrackResult(QString deviceKey, ObjectTrackMode mode, bool success, quint8 code);
    void onWirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps);
    void onAreaClipStateChanged(const QString& deviceKey, int state);
    void onRetargetRefresh(const QString& deviceKey);

    // Steps of the view model's device changes. Another device became the controlled
    // one: no guard, no exit pending, the smoother starts again.
    void restart();
    // The controlled device was found: tracking off, the guide preference read again,
    // the camera mode told, then the device asked for its tracking state.
    void followDevice(const QString& deviceKey, DeviceType type);
    // A device connected: the guide shows again on the model with target ids.
    void onDeviceConnected(const QString& deviceKey);
    // A device went away: its target ids and notice times go.
    void forgetDevice(const QString& deviceKey);
    // The controlled device went away: guard cancelled, result invalid, tracking off.
    void onControlledDeviceLost();

private:
    // Mode change without any other step.
    void changeTrackMode(ObjectTrackMode mode, bool centreCrop);
    std::optional<ptz_track::PreviewGeometry> firstPreviewGeometry() const;

    ObjectTrackMode vizaTrackMode_ = ObjectTrackMode(0);
    bool vizaExitPending_ = false;
    ptz_track::TrackSmoother vizaSmoother_;
    ObjectTrackRetargetGuard retargetGuard_;
    QHash<QString, ptz_track::TargetIdState> vizaTargetIds_;
    bool vizaGuideDismissed_ = false;
    bool vizaGuideHiddenByConfig_ = false;
    QHash<QString, qint64> weakNetworkToastTimes_;
};
