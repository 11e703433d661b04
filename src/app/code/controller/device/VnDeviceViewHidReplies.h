#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "VnClockTimer.h"
#include "VnDeviceViewContext.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <cstddef>

class VnDeviceViewHid;
struct VnHidReply;

// What the cameras report on their HID channels: which camera a report comes from, the
// dispatch by command head (old protocol and V2), the stores into the camera's HID
// settings and the report of the image parameters that changed on the camera. GUI thread.
class VnDeviceViewHidReplies : private VnDeviceViewConcern {
public:
    VnDeviceViewHidReplies(VnDeviceViewContext& view, VnDeviceViewHid& hid) : VnDeviceViewConcern(view), hid_(hid) {}

    quint32 getDeviceIndexFromHidData(quint16 vid, quint16 pid, const QString& sn);
    int getDeviceType(quint32 deviceIndex) const;
    void onHidDataRecv(quint16 vid, quint16 pid, const QByteArray& data, size_t length, const QString& sn);
    void onSetWbAdjust(quint32 deviceIndex, quint8 status);

    // ---- stores ----
    void setLockStaConfig(quint8 value, quint32 deviceIndex, const FilterParamKey& key);
    void setReverseStaConfig(const ReverseType& type, quint8 value, quint32 deviceIndex);
    void setFocusModeConfig(const FocusWay& way, const SquareInfo& area, quint32 deviceIndex);
    void setMusicModeConfig(const MusicMode& mode, quint32 deviceIndex);

    // ---- the image-parameter status report ----
    // A camera's report of which image parameters changed on it (one flag a byte).
    void onUVCArgsRefresh(const QByteArray& data, size_t length);
    void readyRefreshUI();
    bool isUvcRefreshPending() const { return !uvcRefreshTimer_.isNull(); }

private:
    bool hasHidRecord(quint32 deviceIndex) const;
    void dispatchOldProtocol(const QByteArray& data, const VnHidReply& reply, quint32 index);
    void dispatchV2(const QByteArray& data, const VnHidReply& reply, quint32 index);
    void announceRemoteFilter();

    VnDeviceViewHid& hid_;
    QPointer<vn::ClockTimer> uvcRefreshTimer_;
};
