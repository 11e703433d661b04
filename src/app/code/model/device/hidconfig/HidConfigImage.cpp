// Image and video-output switches, the zoom-parameter list, the UVC-arguments report,
// and the white-balance, exposure and focus locks.

#include "HidConfigImage.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <QDebug>

#include <algorithm>

using namespace hidconfig;
using H = VnHidCmdHelper;

namespace {

// Looks the controller up when the caller passed none.
std::shared_ptr<UsbHidCtrl>& ensure(HidConfigManage& hid, const QString& deviceKey, std::shared_ptr<UsbHidCtrl>& ctrl)
{
    // Writes the found controller back into the caller's own variable through the reference, so a
    // sender can test and use its ctrl after this call. A controller the caller passed in is kept
    // and not looked up again.
    if (!ctrl)
        ctrl = hid.getUsbHidCtrlByKey(deviceKey);
    // Still empty when the lookup found no controller for the key, so callers must test the result
    // or their ctrl before sending.
    return ctrl;
}

}  // namespace

// ---- getters ----
// (the one-command requests are rows of HidConfigRequests.def)

void HidConfigImage::sendGetLowLightSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    // The returned reference is ignored here because the call has already filled ctrl itself,
    // which is tested below, after the log line.
    ensure(context_.hid(), deviceKey, ctrl);
    qInfo().noquote() << "[HidConfigManage] sendGetLowLightSwitch. deviceKey:" << deviceKey;
    if (!ctrl)
        return;
    // The status is not returned here. It arrives later as a CMD_GET_LOW_LIGHT_STA reply, and
    // dispatchReply stores it in the low-light config.
    H::hidCmdSendGetLowLightSta(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

// Runs on request and again as the read-back of kReadBacks once the device has answered
// CMD_SET_POWER_LINE_MODE. Logging both the key and the controlled device's key shows when a query
// goes to a camera other than the controlled one.
void HidConfigImage::sendGetPowerLineMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    qInfo().noquote() << "[HidConfigManage] sendGetPowerLineMode, deviceKey:" << deviceKey
                      << "| controlledDeviceKey:" << context_.registry()->controlledDeviceKey()
                      << "| hasProvidedHidCtrl:" << boolText(ctrl != nullptr);
    if (!ensure(context_.hid(), deviceKey, ctrl)) {
        qWarning().noquote() << "[HidConfigManage] sendGetPowerLineMode skipped, HID controller not found, deviceKey:"
                             << deviceKey;
        return;
    }
    // ret is only logged. The mode itself comes in with the CMD_GET_POWER_LINE_MODE reply.
    const int ret = H::hidCmdSendGetPowerLineMode(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                                  kSendTimeout);
    qInfo().noquote() << "[HidConfigManage] sendGetPowerLineMode returned, deviceKey:" << deviceKey << "| ret:" << ret;
}

// The reply reaches dispatchReply as CMD_GET_HDMI_CONNECT_STATUS, where the value 1 alone counts
// as connected.
void HidConfigImage::sendGetHdmiConnectStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    if (!ensure(context_.hid(), deviceKey, ctrl)) {
        qWarning().noquote() << "[HidConfigManage] sendGetHdmiConnectStatus: no hid ctrl for" << deviceKey;
        return;
    }
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendGetHdmiConnectStatus, device:" << deviceKey;
    H::hidCmdSendGetHdmiConnectStatus(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                      kSendTimeout);
}

// ---- setters ----

void HidConfigImage::sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // On the wire 0 is automatic and 1 is not. The reply branch decodes the same way with v == 0,
    // so both places must change together.
    const quint8 mode = isAutoMode ? 0 : 1;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetPowerLineMode, isAutoMode:" << boolText(isAutoMode)
                      << ", mode:" << mode;
    H::hidCmdSendSetPowerLineMode(ctrl.get(), mode, false, context_.hid().getCallback(deviceKey, QString()),
                                  kSendTimeout);
}

// Takes the fine tune on the signed scale of the UI and sends it on the unsigned scale of the
// protocol. The stored config is not touched here: it changes when the set reply has triggered a
// read-back and that answer is parsed.
void HidConfigImage::sendSetWbFineTune(const QString& deviceKey, int uiVal)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // Shifts -50..50 to 0..100: -50 becomes 0, 0 becomes 50, and 80 is clamped to 50 and becomes
    // 100. The clamp has to come before the cast, since -60 would otherwise give -10 and wrap to
    // 246. The CMD_GET_WB_FINE_TUNE reply subtracts the same 50.
    const quint8 protoVal = quint8(std::clamp(uiVal, -50, 50) + 50);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetWbFineTune, uiVal:" << uiVal << "protoVal:" << protoVal;
    H::hidCmdSendSetWbFineTune(ctrl.get(), protoVal, false, context_.hid().getCallback(deviceKey, QString()),
                               kSendTimeout);
}

// ---- locks ----

void HidConfigImage::sendSetLock(const QString& deviceKey, const FilterParamKey& key, bool isLock, long value)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "sendSetLock.deviceKey:" << deviceKey << "| key:" << int(key)
                      << "| isLock:" << boolText(isLock);
    // Both protocol versions take the lock as a number, 1 to lock and 0 to release.
    const quint8 lock = isLock ? 1 : 0;
    const auto cb = context_.hid().getCallback(deviceKey, QString());
    // Version 1 has its own command helper, and every other version number takes the second
    // switch. The return at the end of this block keeps a lock from being sent twice.
    if (context_.hid().getHidProtocolVer(deviceKey) == 1) {
        using V1 = VnHidCmdV1Helper;
        // The V1 calls have no parameter for value, so an exposure lock sent this way carries only
        // the lock state.
        switch (key) {
        case FilterParamKey::EV: V1::hidCmdSendSetEvLockSta(ctrl.get(), lock, false, cb, kSendTimeout); break;
        case FilterParamKey::WhiteBalance: V1::hidCmdSendSetWbLockSta(ctrl.get(), lock, false, cb, kSendTimeout); break;
        case FilterParamKey::Focus: V1::hidCmdSendSetFocusLockSta(ctrl.get(), lock, false, cb, kSendTimeout); break;
        default: qWarning().noquote() << "sendSetLock V1 unsupported key:" << int(key); break;
        }
        return;
    }
    switch (key) {
    case FilterParamKey::EV:
        // Exposure is the one lock that also sends a value. The cast to quint32 is modular, so a
        // negative value travels as its 32-bit wrap: -1 becomes 4294967295.
        H::hidCmdSendSetEvLockSta(ctrl.get(), lock, quint32(value), false, cb, kSendTimeout);
        break;
    case FilterParamKey::Focus: H::hidCmdSendSetFocusLockSta(ctrl.get(), lock, false, cb, kSendTimeout); break;
    case FilterParamKey::WhiteBalance: H::hidCmdSendSetWbLockSta(ctrl.get(), lock, false, cb, kSendTimeout); break;
    default: qWarning().noquote() << "sendSetLock V2 unsupported key:" << int(key); break;
    }
}

// Asks for the state of one lock, choosing the helper by protocol version just as sendSetLock
// does. A key other than exposure, white balance or focus is logged and nothing is sent.
void HidConfigImage::sendGetLock(const QString& deviceKey, const FilterParamKey& key)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "sendGetLock.deviceKey:" << deviceKey << "| key:" << int(key);
    const auto cb = context_.hid().getCallback(deviceKey, QString());
    if (context_.hid().getHidProtocolVer(deviceKey) == 1) {
        using V1 = VnHidCmdV1Helper;
        // Checking the key first lets the last else below stand for focus. A new key added here
        // needs its own branch there, or it would ask for the focus lock.
        const bool known =
            key == FilterParamKey::EV || key == FilterParamKey::WhiteBalance || key == FilterParamKey::Focus;
        if (!known) {
            qWarning().noquote() << "sendGetLock V1 unsupported key:" << int(key);
            return;
        }
        qInfo().noquote() << "handleHidResponse send";
        if (key == FilterParamKey::EV)
            V1::hidCmdSendGetEvLockSta(ctrl.get(), false, cb, kSendTimeout);
        else if (key == FilterParamKey::WhiteBalance)
            V1::hidCmdSendGetWbLockSta(ctrl.get(), false, cb, kSendTimeout);
        else
            V1::hidCmdSendGetFocusLockSta(ctrl.get(), false, cb, kSendTimeout);
        return;
    }
    switch (key) {
    case FilterParamKey::EV: H::hidCmdSendGetEvLockSta(ctrl.get(), false, cb, kSendTimeout); break;
    case FilterParamKey::Focus: H::hidCmdSendGetFocusLockSta(ctrl.get(), false, cb, kSendTimeout); break;
    case FilterParamKey::WhiteBalance: H::hidCmdSendGetWbLockSta(ctrl.get(), false, cb, kSendTimeout); break;
    default: qWarning().noquote() << "sendGetLock V2 unsupported key:" << int(key); break;
    }
}

// ---- replies ----

bool HidConfigImage::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                                   const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    const quint8* b = dataOf(bytes);
    // The lambdas below capture v by reference. In a call such as got(text, parse(b, length, v))
    // the parser runs while the arguments are evaluated, so the lambda's body already sees the
    // parsed value.
    quint8 v = 0;
    // Set replies that name an outcome.
    auto outcome = [&](const char* prefix, int ret) {
        // The word is for the log alone. A reply that parsed but carries a code other than kCodeOk
        // is logged as fail and still returns true, so the caller goes on to read back what the
        // device really holds.
        const char* word = ret != 0 ? "parse fail" : (v == kCodeOk ? "success" : "fail");
        qInfo().noquote() << prefix << word << "code:" << v << "| ret:" << ret;
        return ret != -1;
    };
    // The value shown is a parameter here, so callers store the parser's result in ret first. With
    // the parse call among the arguments, the value could be read before the parser had written
    // it.
    auto line = [&](const char* text, int shown, int ret) {
        qInfo().noquote() << text << shown << "| ret:" << ret;
        return ret != -1;
    };
    // The line of a reply parsed into v.
    auto got = [&](const char* text, int ret) { return line(text, v, ret); };
    // Lock results are only logged: nothing is stored or read back, and the reply counts as
    // handled even when parsing failed.
    auto lockLine = [&](const char* text, int ret) {
        qInfo().noquote() << text << deviceKey << "| code:" << v << "| ret:" << ret;
        return true;
    };
    // Set replies that, on success, read the value back; their line names an outcome or
    // shows the value the reply carries.
    struct ReadBack {
        VnHidCmdV2Head head;
        // Chooses the log form: true for outcome, which adds success or fail after the text, false
        // for got, which prints the number.
        bool named;
        const char* text;
        // Writes the carried value through the last parameter. A return of -1 means that it
        // failed, and no read-back follows.
        int (*parse)(const quint8*, quint16, quint8&);
        // Getter of the front, called through a member pointer. It takes the controller the reply
        // came with.
        void (HidConfigManage::*get)(const QString&, std::shared_ptr<UsbHidCtrl>);
    };
    // Static, so the table is built once and not for each reply. A new setting with a plain set,
    // parse and get cycle needs just a row here, plus a case in the switch below for the reply to
    // its getter.
    static const ReadBack kReadBacks[] = {
        {H::CMD_SET_HDR_STA, false, "VnHidCmdHelper::CMD_SET_HDR_STA_VAL success.sta:", &H::hidCmdParseSetHdrSta,
         &HidConfigManage::sendGetImageHdrSwitch},
        {H::CMD_SET_POWER_LINE_MODE, false, "VnHidCmdHelper::CMD_SET_POWER_LINE_MODE_VAL success. code:",
         &H::hidCmdParseSetPowerLineMode, &HidConfigManage::sendGetPowerLineMode},
        {H::CMD_SET_LOW_LIGHT_STA, false, "VnHidCmdHelper::CMD_SET_LOW_LIGHT_STA_VAL success.sta:",
         &H::hidCmdParseSetLowLightSta, &HidConfigManage::sendGetLowLightSwitch},
        {H::CMD_SET_MULTI_SPECTRAL_FUNC, true, "VnHidCmdHelper::CMD_SET_MULTI_SPECTRAL_FUNC_VAL",
         &H::hidCmdParseSetMultiSpectralFunc, &HidConfigManage::sendGetMultiSpectral},
        {H::CMD_SET_UVC_VIDEO_DIR, true, "VnHidCmdHelper::CMD_SET_UVC_VIDEO_DIR_VAL", &H::hidCmdParseSetUvcVideoDir,
         &HidConfigManage::sendGetUvcVideoDir},
        {H::CMD_SET_HDMI_VIDEO_DIR, true, "VnHidCmdHelper::CMD_SET_HDMI_VIDEO_DIR_VAL", &H::hidCmdParseSetHdmiVideoDir,
         &HidConfigManage::sendGetHdmiVideoDir},
        {H::CMD_SET_WB_FINE_TUNE, true, "VnHidCmdHelper::CMD_SET_WB_FINE_TUNE_VAL", &H::hidCmdParseSetWbFineTune,
         &HidConfigManage::sendGetWbFineTune},
    };
    // Runs before the switch, so a head listed in the table must be handled here in full. Setting
    // the fine tune, for example, matches the last row, sends the get, and the config changes when
    // that second reply arrives.
    for (const ReadBack& r : kReadBacks) {
        if (value != dispatchValue(r.head))
            continue;
        // Parsing comes first because both log forms print v. Both return ret != -1, so the choice
        // of form never affects whether the read-back is sent.
        const int ret = r.parse(b, length, v);
        if (r.named ? outcome(r.text, ret) : got(r.text, ret))
            (context_.hid().*r.get)(deviceKey, ctrl);
        // Also reached when parsing failed: the head was known, and the caller must not take the
        // reply for an unhandled one.
        return true;
    }
    // The labels call dispatchValue at compile time, so two cases with the same head value would
    // not compile.
    switch (value) {
    case dispatchValue(H::CMD_GET_UVCARGS_STATUS):
        qInfo().noquote() << "[UvcLoadTrace] HID uvc-args-changed report, deviceKey:" << deviceKey;
        // left() cuts off whatever follows the reported length. If the array is shorter than that,
        // it is passed on whole.
        context_.refreshUvcArgs(deviceKey, bytes.left(length), length);
        return true;
    case dispatchValue(H::CMD_GET_HDR_STA):
        if (got("VnHidCmdHelper::CMD_GET_HDR_STA_VAL success.sta:", H::hidCmdParseGetHdrSta(b, length, v)))
            context_.control()->setHdrConfig(deviceKey, v);
        return true;
    // The preview form of the multi-spectral setting is only logged, for set and get alike. The
    // _FUNC form is the one read back and stored.
    case dispatchValue(H::CMD_SET_MULTI_SPECTRAL):
        outcome("VnHidCmdHelper::CMD_SET_MULTI_SPECTRAL_VAL(preview)", H::hidCmdParseSetMultiSpectral(b, length, v));
        return true;
    case dispatchValue(H::CMD_GET_MULTI_SPECTRAL): {
        const int ret = H::hidCmdParseGetMultiSpectral(b, length, v);
        line("VnHidCmdHelper::CMD_GET_MULTI_SPECTRAL_VAL(preview) enable:", v, ret);
        return true;
    }
    case dispatchValue(H::CMD_GET_MULTI_SPECTRAL_FUNC):
        if (got("VnHidCmdHelper::CMD_GET_MULTI_SPECTRAL_FUNC_VAL enable:",
                H::hidCmdParseGetMultiSpectralFunc(b, length, v)))
            context_.control()->setMultiSpectralConfig(deviceKey, v == 1);
        return true;
    case dispatchValue(H::CMD_GET_UVC_VIDEO_DIR): {
        const int ret = H::hidCmdParseGetUvcVideoDir(b, length, v);
        if (!line("VnHidCmdHelper::CMD_GET_UVC_VIDEO_DIR_VAL dir:", v, ret))
            return true;
        // Only 0 and 1 are accepted as directions. Another number, say 7, is logged and the stored
        // direction stays as it was, so no unnamed value is cast to the enum.
        if (v < 2)
            context_.control()->setUvcVideoDirConfig(deviceKey, UvcVideoDir(v));
        else
            qWarning().noquote() << "CMD_GET_UVC_VIDEO_DIR_VAL invalid, keep UI disabled. dir:" << v << "ret:" << ret;
        return true;
    }
    case dispatchValue(H::CMD_GET_POWER_LINE_MODE):
        if (got("VnHidCmdHelper::CMD_GET_POWER_LINE_MODE_VAL success. mode:",
                H::hidCmdParseGetPowerLineMode(b, length, v)))
            context_.control()->setPowerLineModeConfig(deviceKey, v == 0);
        return true;
    case dispatchValue(H::CMD_SET_LUT3D_MODE):
        // The result signal is sent whatever the parser returned, while the reply to the get below
        // is announced only after it parsed.
        outcome("VnHidCmdHelper::CMD_SET_LUT3D_MODE_VAL", H::hidCmdParseSetLut3dMode(b, length, v));
        context_.tell(&HidConfigManage::sigLut3dModeSetResult, deviceKey, v);
        return true;
    case dispatchValue(H::CMD_GET_LUT3D_MODE):
        if (got("VnHidCmdHelper::CMD_GET_LUT3D_MODE_VAL mode:", H::hidCmdParseGetLut3dMode(b, length, v)))
            context_.tell(&HidConfigManage::sigLut3dModeRecv, deviceKey, v);
        return true;
    case dispatchValue(H::CMD_GET_UVC_SUPPORT_ZOOM_PARAM): {
        quint8 count = 0;
        QList<SupportZoomParam> list;
        // A separate statement because list.size() in the log line must be read after the parser
        // has filled the list.
        const int ret = H::hidCmdParseGetUvcSupportZoomParam(b, length, count, list);
        if (line("VnHidCmdHelper::CMD_GET_UVC_SUPPORT_ZOOM_PARAM_VAL size:", int(list.size()), ret))
            context_.tell(&HidConfigManage::sigUvcSupportZoomParamChanged, deviceKey, list);
        return true;
    }
    case dispatchValue(H::CMD_GET_HDMI_VIDEO_DIR):
        if (got("VnHidCmdHelper::CMD_GET_HDMI_VIDEO_DIR_VAL dir:", H::hidCmdParseGetHdmiVideoDir(b, length, v)))
            context_.control()->setHdmiVideoDirConfig(deviceKey, HdmiVideoDir(v));
        return true;
    case dispatchValue(H::CMD_GET_HDMI_CONNECT_STATUS):
        if (got("VnHidCmdHelper::CMD_GET_HDMI_CONNECT_STATUS_VAL status:",
                H::hidCmdParseGetHdmiConnectStatus(b, length, v)))
            context_.control()->setHdmiConnectedConfig(deviceKey, v == 1);
        return true;
    case dispatchValue(H::CMD_GET_WB_FINE_TUNE):
        // Undoes the shift of sendSetWbFineTune: 0 gives -50, 50 gives 0 and 100 gives 50. The
        // subtraction is done on int, as the result can be negative.
        if (got("VnHidCmdHelper::CMD_GET_WB_FINE_TUNE_VAL protoVal:", H::hidCmdParseGetWbFineTune(b, length, v)))
            context_.control()->setWbFineTuneConfig(deviceKey, int(v) - 50);
        return true;
    case dispatchValue(H::CMD_SET_VIDEO_FILTER_INTENSITY):
        outcome("VnHidCmdHelper::CMD_SET_VIDEO_FILTER_INTENSITY_VAL",
                H::hidCmdParseSetVideoFilterIntensity(b, length, v));
        return true;
    case dispatchValue(H::CMD_GET_VIDEO_FILTER_INTENSITY):
        if (got("VnHidCmdHelper::CMD_GET_VIDEO_FILTER_INTENSITY_VAL val:",
                H::hidCmdParseGetVideoFilterIntensity(b, length, v)))
            context_.tell(&HidConfigManage::sigVideoFilterIntensityRecv, deviceKey, v);
        return true;
    case dispatchValue(H::CMD_GET_LOW_LIGHT_STA):
        if (got("VnHidCmdHelper::CMD_GET_LOW_LIGHT_STA_VAL success.sta:", H::hidCmdParseGetLowLightSta(b, length, v)))
            context_.control()->setLowLightConfig(deviceKey, v);
        return true;
    case dispatchValue(H::CMD_SET_WB_LOCK_STA):
        return lockLine("VnHidCmdHelper::CMD_SET_WB_LOCK_STA_VAL deviceKey:", H::hidCmdParseSetWbLockSta(b, length, v));
    case dispatchValue(H::CMD_SET_EV_LOCK_STA):
        return lockLine("VnHidCmdHelper::CMD_SET_EV_LOCK_STA_VAL deviceKey:", H::hidCmdParseSetEvLockSta(b, length, v));
    case dispatchValue(H::CMD_SET_FOCUS_LOCK_STA):
        return lockLine("VnHidCmdHelper::CMD_SET_FOCUS_LOCK_STA_VAL deviceKey:",
                        H::hidCmdParseSetFocusLockSta(b, length, v));
    // The head matches neither the table nor a case, so the caller learns that the reply was not
    // used here.
    default: return false;
    }
}
