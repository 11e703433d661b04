// Gesture recognition and object tracking.

#include "DeviceControlManage.h"
#include "FirmwareConfig.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>

using namespace hidconfig;
using H = VnHidCmdHelper;

bool HidConfigManage::gestureAvailabilityForm(const QString& deviceKey)
{
    const auto device = registry()->findVideoDeviceByKey(deviceKey);
    if (!device || quint32(device->deviceType()) != kHidReadyModel)
        return false;
    const auto firmware = device->firmwareConfig();
    return firmware && firmware->supportsGestureAvailability();
}

void HidConfigManage::sendGetGestureRecogSta(const QString& deviceKey, const GestureType& type)
{
    sendOn(
        *this, deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "[HidConfigManage] sendGetGestureRecogSta. type:" << int(type)
                              << "| deviceKey:" << deviceKey;
        },
        &H::hidCmdSendGetGestureRecogSta, type);
}

void HidConfigManage::sendSetGestureRecogSta(const QString& deviceKey, const GestureType& type, quint8 enable)
{
    auto ctrl = getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote().nospace()
            << "[HID][Guard] SendSetGestureRecogSta skipped, HID channel unavailable, deviceKey=" << deviceKey
            << " gestureType=" << int(type) << " enable=" << enable;
        return;
    }
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetGestureRecogSta,gestureType" << int(type)
                      << "| enable:" << enable;
    if (gestureAvailabilityForm(deviceKey))
        H::hidCmdSendSetGestureRecogStaWithAvailability(ctrl.get(), type, enable, false,
                                                        getCallback(deviceKey, QString()), kSendTimeout);
    else
        H::hidCmdSendSetGestureRecogSta(ctrl.get(), type, enable, false, getCallback(deviceKey, QString()),
                                        kSendTimeout);
}

void HidConfigManage::sendSetObjectTrack(const QString& deviceKey, const ObjectTrackMode& mode, quint8 objId, float x,
                                         float y, float w, float h, float conf)
{
    auto ctrl = getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    objectTrackModes_.insert(deviceKey.isEmpty() ? registry()->controlledDeviceKey() : deviceKey, mode);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetObjectTrack,mode:" << int(mode) << "| x:" << x << "| y:" << y
                      << "| w:" << w << "| h:" << h;
    H::hidCmdSendSetObjectTrack(ctrl.get(), mode, objId, x, y, w, h, conf, false, getCallback(deviceKey, QString()),
                                kSendTimeout);
}

bool HidConfigManage::dispatchTrackingReply(const QString& deviceKey, quint32 value, const QByteArray& bytes,
                                            quint16 length, const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    const quint8* b = dataOf(bytes);
    switch (value) {
    case dispatchValue(H::CMD_SET_GESTURE_RECOG_STA): {
        GestureType type{};
        quint8 code = 0;
        const int ret = H::hidCmdParseSetGestureRecogSta(b, length, type, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_GESTURE_RECOG_STA_VAL isSucced.code:" << code << "| ret:" << ret;
        if (ret != -1)
            sendGetGestureRecogSta(deviceKey, type);
        return true;
    }
    case dispatchValue(H::CMD_GET_GESTURE_RECOG_STA): {
        GestureType type{};
        quint8 enable = 0;
        std::optional<bool> available;
        int ret = -1;
        if (gestureAvailabilityForm(deviceKey)) {
            quint8 avail = 0;
            ret = H::hidCmdParseGetGestureRecogSta(b, length, type, enable, avail);
            if (ret != -1)
                available = avail != 0;
        } else {
            ret = H::hidCmdParseGetGestureRecogSta(b, length, type, enable);
        }
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_GESTURE_RECOG_STA_VAL.gestureType:" << int(type)
                          << "| enable:" << enable << "| ret:" << ret;
        if (ret != -1)
            control()->setGestureCtrlConfig(deviceKey, type, enable, available);
        return true;
    }
    case dispatchValue(H::CMD_SET_OBJECT_TRACK): {
        quint8 code = 0;
        const int ret = H::hidCmdParseSetObjectTrack(b, length, code);
        const ObjectTrackMode requested = objectTrackModes_.value(deviceKey, ObjectTrackMode::Off);
        const bool success = ret != -1 && code == kCodeOk;
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_OBJECT_TRACK_VAL isSucced.code:" << code << "| ret:" << ret
                          << "| reqMode:" << int(requested) << "| success:" << boolText(success);
        if (ret != -1) {
            emit sigSetObjectTrackResult(deviceKey, requested, success, code);
            sendGetObjectTrack(deviceKey, ctrl);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_OBJECT_TRACK): {
        ObjectTrackMode mode{};
        quint8 objId = 0;
        float x = 0.f, y = 0.f, w = 0.f, h = 0.f, conf = 0.f;
        const int ret = H::hidCmdParseGetObjectTrack(b, length, mode, objId, x, y, w, h, conf);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_OBJECT_TRACK_VAL success.mode:" << int(mode)
                          << "| objId:" << objId << "| x:" << x << "| y:" << y << "| w:" << w << "| h:" << h
                          << "| conf:" << conf << "| ret:" << ret;
        if (ret == -1)
            return true;
        control()->setObjectTrackModeConfig(deviceKey, mode);
        const qint64 parseDoneUs = monotonicUs();
        const qint64 emitBeginUs = monotonicUs();
        emit control()->sigObjectTrackReport(deviceKey, mode, objId, x, y, w, h, conf);
        const qint64 emitDoneUs = monotonicUs();
        qInfo().noquote().nospace() << "[VizaLatency] stage=hid.object.emit wallMs="
                                    << QDateTime::currentMSecsSinceEpoch() << " parseEntryUs=" << parseEntryUs_
                                    << " parseDoneUs=" << parseDoneUs << " emitBeginUs=" << emitBeginUs
                                    << " emitDoneUs=" << emitDoneUs << " parseUs=" << (parseDoneUs - parseEntryUs_)
                                    << " signalUs=" << (emitDoneUs - emitBeginUs)
                                    << " thread=" << static_cast<void*>(QThread::currentThread())
                                    << " deviceKey=" << deviceKey << " mode=" << int(mode) << " objId=" << objId
                                    << " x=" << x << " y=" << y << " w=" << w << " h=" << h << " conf=" << conf;
        return true;
    }
    case dispatchValue(H::CMD_SET_OBJECT_TRACK_REPORT): {
        quint8 code = 0;
        const int ret = H::hidCmdParseSetObjectTrackReport(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_OBJECT_TRACK_REPORT_VAL isSucced.code:" << code
                          << "| ret:" << ret;
        if (ret != -1)
            sendGetObjectTrackReport(deviceKey, ctrl);
        return true;
    }
    case dispatchValue(H::CMD_GET_OBJECT_TRACK_REPORT): {
        quint8 on = 0;
        const int ret = H::hidCmdParseGetObjectTrackReport(b, length, on);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_OBJECT_TRACK_REPORT_VAL.enable:" << on << "| ret:" << ret;
        if (ret != -1)
            control()->setObjectTrackReportEnableConfig(deviceKey, on != 0);
        return true;
    }
    default: return false;
    }
}
