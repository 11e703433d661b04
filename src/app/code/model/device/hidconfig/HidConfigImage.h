#pragma once

#include "FilterModel.h"
#include "HidConfigContext.h"

#include <QByteArray>
#include <QString>

#include <memory>

class UsbHidCtrl;

// Image and video-output switches of the USB cameras that are more than one command,
// the white-balance, exposure and focus locks (V1 or V2 by the device's protocol), and
// the video replies: switches, directions, zoom-parameter list, LUT, filter intensity,
// lock results and the UVC-arguments report. GUI thread only.
class HidConfigImage : private HidConfigConcern {
public:
    explicit HidConfigImage(const HidConfigContext& context) : HidConfigConcern(context) {}

    void sendGetLowLightSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetPowerLineMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetHdmiConnectStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode);
    void sendSetWbFineTune(const QString& deviceKey, int uiVal);
    void sendSetLock(const QString& deviceKey, const FilterParamKey& key, bool isLock, long value);
    void sendGetLock(const QString& deviceKey, const FilterParamKey& key);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                       const std::shared_ptr<UsbHidCtrl>& ctrl);
};
