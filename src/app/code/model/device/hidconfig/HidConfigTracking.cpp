// Gesture recognition and object tracking.

#include "HidConfigTracking.h"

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

// True only if the device is registered, is of the kHidReadyModel type and has a firmware
// configuration that supports the availability byte. If one of these is missing, the plain form
// applies. The set command and the parsing of the get reply both ask here and must keep doing so,
// because the two forms need different calls.
bool HidConfigTracking::gestureAvailabilityForm(const QString& deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device || quint32(device->deviceType()) != HidConfigManage::kHidReadyModel)
        return false;
    const auto firmware = device->firmwareConfig();
    return firmware && firmware->supportsGestureAvailability();
}

// Only sends the question. The answer arrives in dispatchReply as CMD_GET_GESTURE_RECOG_STA and is
// stored there. Besides direct callers, the reply to a set command uses this to read the gesture
// back.
void HidConfigTracking::sendGetGestureRecogSta(const QString& deviceKey, const GestureType& type)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "[HidConfigManage] sendGetGestureRecogSta. type:" << int(type)
                              << "| deviceKey:" << deviceKey;
        },
        &H::hidCmdSendGetGestureRecogSta, type);
}

void HidConfigTracking::sendSetGestureRecogSta(const QString& deviceKey, const GestureType& type, quint8 enable)
{
    // The local shared pointer keeps the controller alive while its raw pointer is used in the
    // send below.
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote().nospace()
            << "[HID][Guard] SendSetGestureRecogSta skipped, HID channel unavailable, deviceKey=" << deviceKey
            << " gestureType=" << int(type) << " enable=" << enable;
        return;
    }
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetGestureRecogSta,gestureType" << int(type)
                      << "| enable:" << enable;
    // Both branches pass the same arguments and differ only in the command's form, so a change to
    // one belongs in the other too.
    if (gestureAvailabilityForm(deviceKey))
        H::hidCmdSendSetGestureRecogStaWithAvailability(ctrl.get(), type, enable, false,
                                                        context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
    else
        H::hidCmdSendSetGestureRecogSta(ctrl.get(), type, enable, false,
                                        context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

// Sends a tracking request and remembers its mode, because the device's reply carries only a
// result code. Without a controller it returns before the mode is recorded, so no mode is kept for
// a request that was never sent.
void HidConfigTracking::sendSetObjectTrack(const QString& deviceKey, const ObjectTrackMode& mode, quint8 objId, float x,
                                           float y, float w, float h, float conf)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // Recorded before the send, so that the mode is in place when the reply is handled. An empty
    // key stands for the controlled device and is replaced by its real key, since dispatchReply
    // looks the mode up by device key. One mode is kept per device, and a newer request replaces
    // it.
    objectTrackModes_.insert(deviceKey.isEmpty() ? context_.registry()->controlledDeviceKey() : deviceKey, mode);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetObjectTrack,mode:" << int(mode) << "| x:" << x << "| y:" << y
                      << "| w:" << w << "| h:" << h;
    H::hidCmdSendSetObjectTrack(ctrl.get(), mode, objId, x, y, w, h, conf, false,
                                context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

// Decodes the gesture and tracking replies. A reply to a set command leads to a read of the same
// setting, and the reply to that read updates device control. True is also returned for a known
// head whose content could not be parsed; such a reply is logged and changes nothing.
bool HidConfigTracking::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                                      const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    const quint8* b = dataOf(bytes);
    switch (value) {
    case dispatchValue(H::CMD_SET_GESTURE_RECOG_STA): {
        GestureType type{};
        quint8 code = 0;
        const int ret = H::hidCmdParseSetGestureRecogSta(b, length, type, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_GESTURE_RECOG_STA_VAL isSucced.code:" << code << "| ret:" << ret;
        // Asks for the same gesture type that the reply names. The code is not checked, so the
        // state is read back after a refusal too.
        if (ret != -1)
            sendGetGestureRecogSta(deviceKey, type);
        return true;
    }
    case dispatchValue(H::CMD_GET_GESTURE_RECOG_STA): {
        GestureType type{};
        quint8 enable = 0;
        // Stays empty if the device uses the plain form, which keeps "not reported" apart from a
        // reported false.
        std::optional<bool> available;
        int ret = -1;
        // The parser is overloaded: with the fifth argument it also reads the availability byte.
        // The form has to match what the device sends, hence the same test as for the set command.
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
            context_.control()->setGestureCtrlConfig(deviceKey, type, enable, available);
        return true;
    }
    case dispatchValue(H::CMD_SET_OBJECT_TRACK): {
        quint8 code = 0;
        const int ret = H::hidCmdParseSetObjectTrack(b, length, code);
        // The reply does not say which mode it answers, so the recorded one is reported. Off
        // stands in if no request was recorded for this device.
        const ObjectTrackMode requested = objectTrackModes_.value(deviceKey, ObjectTrackMode::Off);
        const bool success = ret != -1 && code == kCodeOk;
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_OBJECT_TRACK_VAL isSucced.code:" << code << "| ret:" << ret
                          << "| reqMode:" << int(requested) << "| success:" << boolText(success);
        // A readable refusal is told with success false and its code, and the mode is read back
        // even then. An unreadable reply is neither told nor followed by a read.
        if (ret != -1) {
            context_.tell(&HidConfigManage::sigSetObjectTrackResult, deviceKey, requested, success, code);
            context_.hid().sendGetObjectTrack(deviceKey, ctrl);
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
        // Leaves before the store and the signal, so the zeroed mode and rectangle never reach
        // listeners as a real report.
        if (ret == -1)
            return true;
        // The mode is stored before the signal is emitted, so a directly connected slot that asks
        // for it gets the new one.
        context_.control()->setObjectTrackModeConfig(deviceKey, mode);
        // These times split the latency. For example, with entry at 1000, parse done at 1400, emit
        // begun at 1401 and done at 1650, parseUs is 400 and signalUs is 249. parseUs includes
        // storing the mode above. signalUs covers the run of directly connected slots, but for
        // queued ones only the posting of the event.
        const qint64 parseDoneUs = HidConfigContext::monotonicUs();
        const qint64 emitBeginUs = HidConfigContext::monotonicUs();
        emit context_.control()->sigObjectTrackReport(deviceKey, mode, objId, x, y, w, h, conf);
        const qint64 emitDoneUs = HidConfigContext::monotonicUs();
        const qint64 parseEntryUs = context_.parseEntryUs();
        qInfo().noquote().nospace() << "[VizaLatency] stage=hid.object.emit wallMs="
                                    << QDateTime::currentMSecsSinceEpoch() << " parseEntryUs=" << parseEntryUs
                                    << " parseDoneUs=" << parseDoneUs << " emitBeginUs=" << emitBeginUs
                                    << " emitDoneUs=" << emitDoneUs << " parseUs=" << (parseDoneUs - parseEntryUs)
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
        // The read goes out on the controller handed in with this reply, and its answer arrives in
        // the case below.
        if (ret != -1)
            context_.hid().sendGetObjectTrackReport(deviceKey, ctrl);
        return true;
    }
    case dispatchValue(H::CMD_GET_OBJECT_TRACK_REPORT): {
        quint8 on = 0;
        const int ret = H::hidCmdParseGetObjectTrackReport(b, length, on);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_OBJECT_TRACK_REPORT_VAL.enable:" << on << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setObjectTrackReportEnableConfig(deviceKey, on != 0);
        return true;
    }
    default: return false;
    }
}
