// Identity and power, device mode and privacy time, focus, metering and picture
// orientation. Each send looks the device's HID channel up and queues the command;
// its reply comes back through the reply cases.

#include "HidConfigCommands.h"

#include "DeviceControlManage.h"
#include "HIDOldCmdHelper.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "ImageSourceLoader.h"
#include "UsbHidCtrl.h"
#include "UsbUvcCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Carries out the camera's basic control commands and turns the focus, metering and orientation
// replies into stored settings. A setter sends its command and returns; dispatchReply then reacts
// to the set reply by querying the same setting, and the reply to that query updates the
// configuration. Two paths leave HID: models that flip through UVC have their roll mask changed
// directly, and a zoom report only triggers a fresh read of the UVC zoom value. Setters do nothing
// on the device when the key has no channel.
constexpr int kSendTimeout = 50;

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

// ---- identity and power ----

void HidConfigCommands::sendGetPackageSn(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // Protocol 1 has its own serial number command and gets a single request. The early return
    // keeps it from also receiving the three requests below.
    if (context_.hid().getHidProtocolVer(deviceKey) == 1) {
        VnHidCmdV1Helper::hidCmdSendGetSn(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                          kSendTimeout);
        return;
    }
    // Other protocol versions are asked once for each of the part numbers 0, 1 and 2, each request
    // with its own callback, so one call can bring back up to three replies.
    for (int sub : {0, 1, 2})
        VnHidCmdHelper::hidCmdSendGetSn(ctrl.get(), LibDeviceType_e(sub), false,
                                        context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::sendGetDeviceAlias(const QString& deviceKey)
{
    qInfo().noquote() << "[HidConfigManage] sendGetDeviceAlias: deviceKey=" << deviceKey;
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    // A missing channel is logged here but not announced, unlike in sendSetDeviceAlias.
    if (!ctrl) {
        qWarning().noquote() << "[HidConfigManage] sendGetDeviceAlias: hidCtrl not found";
        return;
    }
    VnHidCmdHelper::hidCmdSendGetDeviceAlias(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                             kSendTimeout);
}

void HidConfigCommands::sendSetDeviceAlias(const QString& deviceKey, const QString& alias)
{
    qInfo().noquote() << "[HidConfigManage] sendSetDeviceAlias: deviceKey=" << deviceKey << "alias=" << alias;
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HidConfigManage] sendSetDeviceAlias: hidCtrl not found";
        // A rename that cannot be sent is reported as failed at once, since no reply will ever
        // come to settle it. The other setters return without a signal in this case.
        context_.tell(&HidConfigManage::sigSetDeviceAliasResult, deviceKey, false);
        return;
    }
    VnHidCmdHelper::hidCmdSendSetDeviceAlias(ctrl.get(), alias, false, context_.hid().getCallback(deviceKey, QString()),
                                             kSendTimeout);
}

// A caller that already holds the channel passes it and saves the lookup. The pointer is taken by
// value, so it can be filled in here and keeps the channel alive until the send returns. The other
// getters with a ctrl parameter work the same way.
void HidConfigCommands::sendGetBatteryLevel(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    VnHidCmdHelper::hidCmdSendGetBatteryLevel(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                              kSendTimeout);
}

void HidConfigCommands::sendGetChargeStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    VnHidCmdHelper::hidCmdSendGetChargeSta(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                           kSendTimeout);
}

// Reads the setting that sendSetIsPowerOnWhenUsbConnect writes.
void HidConfigCommands::sendGetIsPowerOnWhenUsbConnect(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    VnHidCmdHelper::hidCmdSendGetAutoPowerOn(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                             kSendTimeout);
}

void HidConfigCommands::sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetAutoPowerOn,isOpen:" << boolText(on);
    VnHidCmdHelper::hidCmdSendSetAutoPowerOn(ctrl.get(), on ? 1 : 0, false,
                                             context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::sendGetAutoShutdownTime(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    VnHidCmdHelper::hidCmdSendGetAutoShutdown(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                              kSendTimeout);
}

void HidConfigCommands::sendSetAutoShutdownTime(const QString& deviceKey, const TimeType& time)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // The numeric value of the enum is a number of seconds, while the command takes whole minutes
    // and an enabled flag. For example 300 is sent as enabled with 5 minutes, and 0 as disabled
    // with 15. The division drops leftover seconds, and the quint8 cast leaves room for 0 to 255
    // minutes.
    const int seconds = int(time);
    const bool enabled = seconds != 0;
    // Never still carries a minutes field; the device expects 15 there.
    const quint16 minutes = enabled ? quint16(quint8(seconds / 60)) : 15;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetAutoShutdown,time:" << seconds << "| min:" << minutes
                      << "| enabled:" << boolText(enabled);
    VnHidCmdHelper::hidCmdSendSetAutoShutdown(ctrl.get(), enabled, minutes, false,
                                              context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::sendGetSingleClickOfPower(const QString& deviceKey, const SingleClickKeyType& key,
                                                  std::shared_ptr<UsbHidCtrl> ctrl)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    // Only the low byte of the key type goes into the command, the same narrowing as in
    // sendSetSingleClickOfPower, so a query and a set for one key carry the same id.
    VnHidCmdHelper::hidCmdSendGetKeyShortFunc(ctrl.get(), quint8(quint32(key)), false,
                                              context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::sendSetSingleClickOfPower(const QString& deviceKey, const SingleClickKeyType& key,
                                                  const SingleClickFunType& fun)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const quint8 keyId = quint8(quint32(key));
    const quint8 funId = quint8(quint32(fun));
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetKeyShortFunc,keyTypeId:" << keyId << "| funType:" << funId;
    VnHidCmdHelper::hidCmdSendSetKeyShortFunc(ctrl.get(), keyId, funId, false,
                                              context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::sendSetRtcTime(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // The clock comes from the context and not straight from the system, so the time sent follows
    // whatever wallNowMs returns.
    const qint64 nowMs = context_.wallNowMs();
    // The text is in the computer's local time and names no time zone, so the device receives
    // plain wall-clock time.
    const QString time =
        QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetRtcTime,time:" << time;
    VnHidCmdHelper::hidCmdSendSetRtcTime(ctrl.get(), time, false, context_.hid().getCallback(deviceKey, QString()),
                                         kSendTimeout);
}

void HidConfigCommands::sendUnionRemoteDevice(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // The callback is empty, unlike in the other sends of this class, so the outcome of the
    // pairing request is not passed on from here.
    VnHidCmdHelper::hidCmdSendSetRemotePairingSta(ctrl.get(), 1, false, {}, kSendTimeout);
}

// ---- focus, metering, picture orientation ----

void HidConfigCommands::sendGetFocusMode(const QString& deviceKey)
{
    // Serves as the read-back after a set reply too. The answer reaches setFocusModeConfig through
    // dispatchReply.
    hidconfig::sendOn(context_.hid(), deviceKey, nullptr,
                      hidconfig::logLine("[HidConfigManage] sendGetFocusMode deviceKey:", deviceKey),
                      &VnHidCmdHelper::hidCmdSendGetFocusMode);
}

// Also called by dispatchReply after a metering set reply; the answer is stored by the device
// control object, not by this class.
void HidConfigCommands::sendGetMeterMode(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    VnHidCmdHelper::hidCmdSendGetMeterMode(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                           kSendTimeout);
}

namespace {

// The chosen-area mode with no area means the whole picture.
SquareInfo areaToSend(const FocusMode& mode, const SquareInfo& square, const char* warning, const QString& key)
{
    // Only the Custom mode needs an area, so only there is an empty one replaced. Custom with a
    // default SquareInfo becomes 0, 0, 255, 255; Custom with 10, 10, 40, 40 stays as it is, and
    // other modes pass their square through even when it is empty.
    if (mode == FocusMode::Custom && square == SquareInfo{}) {
        qWarning().noquote() << warning << key;
        return SquareInfo{0, 0, 255, 255};
    }
    return square;
}

}  // namespace

void HidConfigCommands::sendSetFocusMode(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const SquareInfo area = areaToSend(
        mode, square,
        "[HidConfigManage] sendSetFocusMode: User mode with empty square, fallback to full-frame:", deviceKey);
    // Logs the area that is really sent, after any replacement by areaToSend, so the line can be
    // compared with the read-back.
    qInfo().noquote() << "[HidConfigManage] sendSetFocusMode deviceKey:" << deviceKey << "mode:" << int(mode)
                      << "| square: x=" << area.x << "y=" << area.y << "w=" << area.w << "h=" << area.h;
    VnHidCmdHelper::hidCmdSendSetFocusMode(ctrl.get(), mode, area, false,
                                           context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

// Metering shares the FocusMode type and the empty-area rule with focus, so a change to areaToSend
// affects both commands.
void HidConfigCommands::sendSetMeterMode(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const SquareInfo area = areaToSend(
        mode, square,
        "[HidConfigManage] sendSetMeterMode: User mode with empty square, fallback to full-frame:", deviceKey);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetMeterMode,mode:" << int(mode) << "| square x=" << area.x
                      << "y=" << area.y << "w=" << area.w << "h=" << area.h;
    VnHidCmdHelper::hidCmdSendSetMeterMode(ctrl.get(), mode, area, false,
                                           context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::sendGetReverseSta(const QString& deviceKey, const ReverseType& type)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // The model is derived from the channel's product id, so no registry entry is needed for this
    // query.
    const DeviceType model = toDeviceType(ctrl->getPid());
    // The UVC test comes first and wins: a model that flips through UVC is queried with the
    // current command even if it otherwise speaks the old HID protocol.
    if (ImageSourceLoader::checkFlipIsUVCControl(model) || !ImageSourceLoader::checkIsOldHIDProtocol(model)) {
        VnHidCmdHelper::hidCmdSendGetReverseSta(ctrl.get(), type, false,
                                                context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
        return;
    }
    // The old protocol has one query per direction. Horizontal selects the first, and every other
    // type takes the vertical one. No callback is passed on this route.
    HIDOldCmdHelper::hidDefaultSend(ctrl.get(),
                                    HIDOldCmdHelper::HIDCMDTYPE(type == ReverseType::Horizontal
                                                                    ? HIDOldCmdHelper::CMD_GET_HORIZONTAL_STA_OLD
                                                                    : HIDOldCmdHelper::CMD_GET_VERTICAL_STA_OLD));
}

// Changes only the bits of the wanted direction in the roll mask and then reads the mask back.
// With a current mask of 1, switching Vertical on gives 1 | 2 = 3; switching Horizontal off from
// there gives 3 & ~1 = 2. readBack is written only when the method returns true, so callers must
// check the result first.
bool HidConfigCommands::setFlipByUvc(quint32 index, const ReverseType& type, bool on, bool& readBack)
{
    auto uvc = context_.uvcCtrl(index);
    if (!uvc)
        return false;
    const UVCParameter current = uvc->getRoll();
    // Without a valid current mask the other direction's bit is unknown, and writing a guess could
    // undo a flip the user has set.
    if (current.result != 0)
        return false;
    // Keeps bits 0 and 1, the two flip directions; anything above them is not written back.
    long mask = long(current.val) & 3;
    // Bit 0 is horizontal and bit 1 vertical. Any other type addresses both bits together.
    const long bits = type == ReverseType::Horizontal ? 1 : type == ReverseType::Vertical ? 2 : 3;
    mask = on ? (mask | bits) : (mask & ~bits);
    if (uvc->setRoll(mask, false) != 0)
        return false;
    // A successful write is not taken as proof of the new state, so the mask is read again.
    const UVCParameter after = uvc->getRoll();
    if (after.result != 0)
        return false;
    // For the combined type both bits must be set: a mask of 1 against bits 3 yields false.
    readBack = (long(after.val) & bits) == bits;
    return true;
}

void HidConfigCommands::sendSetReverseSta(const QString& deviceKey, const ReverseType& type, quint8 sta)
{
    // The UVC route needs the HID channel too, because the product id that chooses the route comes
    // from it.
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    if (ImageSourceLoader::checkFlipIsUVCControl(toDeviceType(ctrl->getPid()))) {
        // The UVC control is found by device index, which only the registry entry supplies.
        const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
        if (!device)
            return;
        // The wanted state is written and the camera's own state announced.
        bool state = false;
        // Any non-zero sta switches the flip on here, while the HID route below sends the byte
        // unchanged.
        if (!setFlipByUvc(device->deviceIndex(), type, sta != 0, state)) {
            qWarning().noquote() << "[HidConfigManage] sendSetReverseSta: no UVC roll control, deviceKey:" << deviceKey;
            return;
        }
        // Announces what the camera reports after the write, which may differ from sta. No HID
        // reply follows on this route, so the signal has to be raised here.
        context_.tell(&HidConfigManage::sigGetReverseSta, type, state);
        return;
    }
    qInfo().noquote() << "VnHidCmdHelper::hidCmdSendSetReverseSta,reverseType:" << int(type) << "| sta:" << sta;
    // The reply to this command makes dispatchReply query the same direction again, and that
    // answer updates the stored state.
    VnHidCmdHelper::hidCmdSendSetReverseSta(ctrl.get(), type, sta, false,
                                            context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigCommands::setFocusModeConfig(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square)
{
    qInfo().noquote() << "[HidConfigManage] setFocusModeConfig deviceKey:" << deviceKey << "mode:" << int(mode)
                      << "| square: x=" << square.x << "y=" << square.y << "w=" << square.w << "h=" << square.h;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device) {
        qWarning().noquote() << "[HidConfigManage] setFocusModeConfig device not found:" << deviceKey;
        return;
    }
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig());
    // An empty optional differs from every mode, so the first report is always taken over.
    if (config.focusMode != mode)
        config.focusMode = mode;
    // The area is stored only for Custom, so the last chosen one outlives a change of mode. After
    // Custom with some area, a report of another mode changes focusMode and leaves focusSquare
    // alone.
    if (mode == FocusMode::Custom && config.focusSquare != square)
        config.focusSquare = square;
    context_.registry()->updateDeviceCtrlConfig(device->deviceKey(), config);
    qInfo().noquote() << "[HidConfigManage] setFocusModeConfig saved, focusMode:"
                      << int(config.focusMode.value_or(FocusMode(0))) << "focusSquare:" << square.x << square.y
                      << square.w << square.h;
}

void HidConfigCommands::onZoomStateReport(const QString& deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // An unknown device falls back to index 0; the key is still passed along with it.
    const quint32 index = device ? device->deviceIndex() : 0;
    // False means the value could not be requested yet. The delayed second read is then skipped as
    // well.
    if (!context_.loadSingleUvcParam(deviceKey, index, FilterParamKey::Zoom)) {
        qInfo().noquote() << "[HidConfigManage] zoom report, no UVC parameter service yet, deviceKey:" << deviceKey;
        return;
    }
    // A second read picks up a zoom value that changed after the first one. It uses the device
    // index found when the report arrived.
    context_.after(HidConfigManage::kZoomRereadMs,
                   [this, deviceKey, index] { context_.loadSingleUvcParam(deviceKey, index, FilterParamKey::Zoom); });
}

// ---- focus, metering and orientation replies ----

bool HidConfigCommands::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length)
{
    using H = VnHidCmdHelper;
    const quint8* b = hidconfig::dataOf(bytes);
    // Result code shared by the set replies; it is logged, while the decision to go on rests on
    // ret alone.
    quint8 code = 0;
    auto squareText = [](const SquareInfo& s) {
        return QStringLiteral("x= %1 y= %2 w= %3 h= %4").arg(s.x).arg(s.y).arg(s.w).arg(s.h);
    };
    switch (value) {
    case hidconfig::dispatchValue(H::CMD_SET_FOCUS_MODE): {
        const int ret = H::hidCmdParseSetFocusMode(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_FOCUS_MODE_VAL isSucced.code:" << code << "| ret:" << ret;
        // Any result other than -1 leads to a read-back, whatever the device's code says, so a
        // refused set also ends with the true mode in the configuration.
        if (ret != -1)
            sendGetFocusMode(deviceKey);
        return true;
    }
    case hidconfig::dispatchValue(H::CMD_GET_FOCUS_MODE): {
        FocusMode mode{};
        SquareInfo square;
        const int ret = H::hidCmdParseGetFocusMode(b, length, mode, square);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_FOCUS_MODE_VAL isSucced.mode:" << int(mode)
                          << "| deviceKey:" << deviceKey << "| square" << squareText(square) << "| ret:" << ret;
        if (ret != -1)
            setFocusModeConfig(deviceKey, mode, square);
        return true;
    }
    case hidconfig::dispatchValue(H::CMD_SET_METER_MODE): {
        const int ret = H::hidCmdParseSetMeterMode(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_METER_MODE_VAL isSucced.code:" << code
                          << "| deviceKey:" << deviceKey << "| ret:" << ret;
        if (ret != -1)
            sendGetMeterMode(deviceKey);
        return true;
    }
    case hidconfig::dispatchValue(H::CMD_GET_METER_MODE): {
        FocusMode mode{};
        SquareInfo square;
        const int ret = H::hidCmdParseGetMeterMode(b, length, mode, square);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_METER_MODE_VAL isSucced.mode:" << int(mode)
                          << "| deviceKey:" << deviceKey << "| square" << squareText(square) << "| ret:" << ret;
        // Metering is stored through the device control object, whereas the focus reply above is
        // stored by this class.
        if (ret != -1)
            context_.control()->setMeterModeConfig(deviceKey, mode, square);
        return true;
    }
    case hidconfig::dispatchValue(H::CMD_GET_REVERSE_STA): {
        ReverseType type{};
        quint8 sta = 0;
        const int ret = H::hidCmdParseGetReverseSta(b, length, type, sta);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_REVERSE_STA_VAL isSucced.reverseType:" << int(type)
                          << "| sta:" << sta << "| deviceKey:" << deviceKey << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setReverseStaConfig(deviceKey, type, sta);
        return true;
    }
    case hidconfig::dispatchValue(H::CMD_SET_REVERSE_STA): {
        ReverseType type{};
        const int ret = H::hidCmdParseSetReverseSta(b, length, type, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_REVERSE_STA_VAL isSucced.code:" << code << "| ret:" << ret;
        // The set reply names its direction, so only that one is queried again.
        if (ret != -1)
            sendGetReverseSta(deviceKey, type);
        return true;
    }
    // The report's bytes are not parsed; it serves only as a cue to read the zoom through UVC.
    case hidconfig::dispatchValue(H::CMD_REPORT_ZOOM_STATE): onZoomStateReport(deviceKey); return true;
    // Replies to the identity and power commands of this class end up here too and are left to the
    // caller.
    default: return false;
    }
}
