// LED indicators and the fill light: switches, brightness, light mode, supply status,
// the light queries of each model and the commit of a new light mode with its brightness.

#include "HidConfigLight.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

#include <initializer_list>

using namespace hidconfig;
using H = VnHidCmdHelper;
using Led = HidConfigLight::HidLedIndicatorType;

namespace {

// Compares the numeric value of the type with each entry, which lets the model lists of this file
// be plain numbers. An empty list matches nothing.
bool isOneOf(DeviceType type, std::initializer_list<quint32> types)
{
    for (quint32 t : types) {
        if (quint32(type) == t)
            return true;
    }
    return false;
}

// For these models a brightness reply is stored as the brightness of one indicator. They are the
// same models for which initLight asks indicator brightness, so a new model belongs in both
// places.
bool isLedIndicatorModel(DeviceType type)
{
    return isOneOf(type, {0x00DD, 0x0116, 0x0126});
}

// Models with a stored light mode, for which a brightness reply counts only if it fits that mode
// and a new mode waits for its brightness. initLight asks these same five for their light mode, so
// keep the two lists in step.
bool isFillLightModel(DeviceType type)
{
    return isOneOf(type, {0x00EF, 0x0125, 0x0129, 0x012D, 0x014E});
}

// The one model whose brightness limit is read from the device. It also reports its fill-light
// switch under led 0.
constexpr quint32 kLimitFollowsSupplyModel = 0x0125;

// The fill light's brightness channel of a light mode: the ambient modes share 3.
quint8 channelOf(quint8 mode)
{
    // Modes 3, 4 and 5 give 3, and other modes give themselves: 4 becomes 3, 1 stays 1. This lets
    // a report for led 3 count for a device stored in mode 4.
    return (mode == 3 || mode == 4 || mode == 5) ? 3 : mode;
}

// Stored light mode of a record: 0 without a fill-light record.
quint8 storedLightMode(const VideoDeviceInfo& device)
{
    // Both the control config and the fill-light part in it may be absent, so each is tested
    // before it is read.
    const auto& config = device.deviceCtrlConfig();
    if (!config || !config->fillLightConfig)
        return 0;
    return config->fillLightConfig->lightMode;
}

// Turns a raw number into the enum, for the mapping below and the queries of initLight.
constexpr LedIndicatorType ledType(quint32 v)
{
    return static_cast<LedIndicatorType>(v);
}

}  // namespace

// Reverse of toHidLedIndicatorType for the five known lights. Anything else becomes 256, which
// lies outside the quint8 range and maps back to Unknown, so it cannot be confused with a real
// light.
LedIndicatorType HidConfigLight::toLedIndicatorType(HidLedIndicatorType type)
{
    switch (type) {
    case Led::StatusLight: return ledType(1);
    case Led::SecondIndicator: return ledType(2);
    case Led::BatteryLight: return ledType(3);
    case Led::AmbientLight: return ledType(4);
    case Led::FillLight: return ledType(255);
    default: return ledType(256);
    }
}

// Gives the id that goes into a command. The numbers must match those of toLedIndicatorType, or a
// reply would be stored for a different light than the one that was asked about.
HidConfigLight::HidLedIndicatorType HidConfigLight::toHidLedIndicatorType(LedIndicatorType type)
{
    switch (quint32(type)) {
    case 1: return Led::StatusLight;
    case 2: return Led::SecondIndicator;
    case 3: return Led::BatteryLight;
    case 4: return Led::AmbientLight;
    case 255: return Led::FillLight;
    default: return Led::Unknown;
    }
}

// ---- query senders ----

void HidConfigLight::sendGetLedLightSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                                           const LedIndicatorType& type)
{
    // initLight passes the same controller to a row of queries, so the lookup is needed only when
    // a caller has none.
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    qInfo().noquote() << "[HidConfigManage] sendGetLedLightSwitch. type:" << quint32(type)
                      << "| deviceKey:" << deviceKey;
    H::hidCmdSendGetLightRgbSwitch(ctrl.get(), quint8(toHidLedIndicatorType(type)), false,
                                   context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

// Asks the brightness of one indicator. Its reply shares CMD_GET_LIGHT_RGB_BRIGHTNESS with the
// query by light mode below, and dispatchReply tells the two apart by the device's model.
void HidConfigLight::sendGetLedLight(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                                     const LedIndicatorType& type)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    const quint8 led = quint8(toHidLedIndicatorType(type));
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendGetLightRgbBrightness,hidLedId:" << int(led);
    H::hidCmdSendGetLightRgbBrightness(ctrl.get(), led, false, context_.hid().getCallback(deviceKey, QString()),
                                       kSendTimeout);
}

// The answer starts a chain in dispatchReply: it asks for the brightness of the reported mode, and
// in mode 3 for the colour as well.
void HidConfigLight::sendGetLightMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id)
{
    sendOn(context_.hid(), deviceKey, std::move(ctrl), noLine, &H::hidCmdSendGetLightMode, quint8(id));
}

// Sends the light mode in the field that otherwise holds a led id, since each mode has its own
// brightness on a fill light. The led in the reply is therefore compared with the stored mode.
void HidConfigLight::sendGetLightRgbBrightness(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                                               const RepairLightMode& mode)
{
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendGetLightRgbBrightness,hidLedId:" << int(mode)
                      << "| mode:" << int(mode);
    H::hidCmdSendGetLightRgbBrightness(ctrl.get(), quint8(mode), false,
                                       context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

// ---- set senders ----

void HidConfigLight::sendSetLedLightSwitch(const QString& deviceKey, const LedIndicatorType& type, bool open)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const Led hid = toHidLedIndicatorType(type);
    const quint8 on = open ? 1 : 0;
    const quint8 red = on;
    // The fill light is switched by red alone, the other lights by all three colours. Switching on
    // sends 1,0,0 for the fill light and 1,1,1 for the rest, and the switch reply is decoded by
    // the same patterns.
    const quint8 other = hid == Led::FillLight ? 0 : on;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetLightRgbSwitch,hidLedId:" << int(hid)
                      << "| open:" << boolText(open) << "| redSwitch:" << int(red) << "| greenSwitch:" << int(other)
                      << "| blueSwitch:" << int(other);
    H::hidCmdSendSetLightRgbSwitch(ctrl.get(), quint8(hid), red, other, other, false,
                                   context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigLight::sendSetLightBreathingSwitch(const QString& deviceKey, bool enabled)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // Breathing shares the switch command with the plain on/off state. The red field is always 2
    // and marks the meaning, while green and blue carry the state: 2,2,2 is on and 2,0,0 is off.
    const quint8 e = enabled ? 2 : 0;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetLightRgbSwitch(breathing),hidLedId:" << 3
                      << "| enabled:" << boolText(enabled);
    H::hidCmdSendSetLightRgbSwitch(ctrl.get(), 3, 2, e, e, false, context_.hid().getCallback(deviceKey, QString()),
                                   kSendTimeout);
}

void HidConfigLight::sendSetLightPowerOnEffectSwitch(const QString& deviceKey, bool enabled)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // Same scheme as breathing with 3 as the mark: 3,3,3 turns the power-on effect on and 3,0,0
    // turns it off. The mark has to differ from 2, because the reply tells the two settings apart
    // by red.
    const quint8 e = enabled ? 3 : 0;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetLightRgbSwitch(powerOnEffect),hidLedId:" << 3
                      << "| enabled:" << boolText(enabled);
    H::hidCmdSendSetLightRgbSwitch(ctrl.get(), 3, 3, e, e, false, context_.hid().getCallback(deviceKey, QString()),
                                   kSendTimeout);
}

// Sends the brightness of an indicator without storing it. The set reply makes dispatchReply query
// the light again, and that answer updates the config.
void HidConfigLight::sendSetLedLight(const QString& deviceKey, const LedIndicatorType& type, quint8 val)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const quint8 led = quint8(toHidLedIndicatorType(type));
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetLightRgbBrightness,hidLedId:" << int(led)
                      << "| val:" << int(val);
    H::hidCmdSendSetLightRgbBrightness(ctrl.get(), led, val, false, context_.hid().getCallback(deviceKey, QString()),
                                       kSendTimeout);
}

void HidConfigLight::sendSetLightMode(const QString& deviceKey, const LightId& id, const RepairLightMode& mode)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetLightMode, ledId:" << quint32(id)
                              << "| mode:" << int(mode);
        },
        &H::hidCmdSendSetLightMode, quint8(id), mode);
}

// The mode selects which brightness is set, as in sendGetLightRgbBrightness. The value is stored
// after the read-back, provided it belongs to the mode stored at that time.
void HidConfigLight::sendSetLightBrightness(const QString& deviceKey, const RepairLightMode& mode, quint8 brightness)
{
    sendOn(
        context_.hid(), deviceKey, nullptr,
        [&] {
            qInfo().noquote() << "sendSetLightBrightness, hidLedId:" << int(mode) << "| brightness:" << int(brightness);
        },
        &H::hidCmdSendSetLightRgbBrightness, quint8(mode), brightness);
}

// ---- light queries of a model ----

void HidConfigLight::initLight(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl)
{
    // Looked up once here so that all the queries below go through the same controller.
    if (!ctrl)
        ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    // The model decides what is asked, and a model in none of the lists gets no query. This also
    // runs after each parsed switch reply, so whatever is added here is sent again on every switch
    // change.
    const DeviceType type = context_.deviceTypeOf(deviceKey);
    const LedIndicatorType status = ledType(1), battery = ledType(3), ambient = ledType(4), fill = ledType(255);
    if (isOneOf(type, {0x00DD, 0x0126})) {
        sendGetLedLight(deviceKey, ctrl, status);
        sendGetLedLight(deviceKey, ctrl, battery);
    } else if (isOneOf(type, {0x0116})) {
        sendGetLedLight(deviceKey, ctrl, status);
    } else if (isOneOf(type, {0x00E1, 0x00FD, 0x0111, 0x0137, 0x013E, 0x013F})) {
        // These models are asked for their colour alone, with no switch, mode or supply query.
        context_.hid().sendGetLightRgbColor(deviceKey, ctrl, LightId::FillLight);
    } else if (isOneOf(type, {0x00EF, 0x014E})) {
        sendGetLedLightSwitch(deviceKey, ctrl, ambient);
        sendGetLedLightSwitch(deviceKey, ctrl, fill);
        // Brightness is not asked for here, because it depends on the mode: the mode reply sends
        // the brightness query itself.
        sendGetLightMode(deviceKey, ctrl, LightId::FillLight);
        context_.hid().sendGetLightAdjustAllowSta(deviceKey, ctrl);
    } else if (isOneOf(type, {0x0125})) {
        // Resets the limit to 100 before the queries go out, so an older, lower limit does not
        // stay. The supply reply then asks the device for the real limit if its status is not 0.
        context_.hid().setFillLightLimitBrightnessConfig(deviceKey, 100);
        sendGetLedLightSwitch(deviceKey, ctrl, fill);
        sendGetLightMode(deviceKey, ctrl, LightId::FillLight);
        context_.hid().sendGetLightAdjustAllowSta(deviceKey, ctrl);
    } else if (isOneOf(type, {0x0129, 0x012D})) {
        // The limit stays at 100 for these two models as far as the replies below go, since they
        // change it for 0x0125 alone.
        context_.hid().setFillLightLimitBrightnessConfig(deviceKey, 100);
        sendGetLedLightSwitch(deviceKey, ctrl, ambient);
        sendGetLedLightSwitch(deviceKey, ctrl, fill);
        sendGetLightMode(deviceKey, ctrl, LightId::FillLight);
        context_.hid().sendGetLightColorType(deviceKey, ctrl);
        context_.hid().sendGetLightFavoriteColors(deviceKey, ctrl);
        context_.hid().sendGetLightAdjustAllowSta(deviceKey, ctrl);
    }
}

// ---- pending light-mode commit ----

void HidConfigLight::onLightModeCommitTimeout(const QString& deviceKey)
{
    // The entry is gone when a brightness reply has already committed the mode, and then there is
    // nothing left to do.
    const auto it = pendingLightModes_.find(deviceKey);
    if (it == pendingLightModes_.end())
        return;
    // Copied out because erasing the entry invalidates the iterator, and the mode is still needed
    // for the log and the commit.
    const RepairLightMode mode = it->mode;
    // deleteLater and not delete, as this runs inside the timer's own timeout signal.
    it->timer->deleteLater();
    // The slot is freed before the config changes, so whatever that change sets off finds no
    // pending mode for this device.
    pendingLightModes_.erase(it);
    qWarning().noquote() << "[HidConfigManage] Brightness readback of new light mode timed out, commit mode only."
                         << "deviceKey:" << deviceKey << "| mode:" << int(mode);
    context_.hid().setFillLightModeConfig(deviceKey, mode);
}

// ---- replies ----

bool HidConfigLight::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                                   const VideoDeviceInfo& device, const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    const quint8* b = dataOf(bytes);
    const DeviceType type = device.deviceType();
    const bool fillLight = isFillLightModel(type);
    switch (value) {
    case dispatchValue(H::CMD_SET_LIGHT_RGB_SWITCH): {
        quint8 led = 0, code = 0;
        const int ret = H::hidCmdParseSetLightRgbSwitch(b, length, led, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_RGB_SWITCH_VAL success.code:" << int(code)
                          << "| ret:" << ret << " | ledId:" << int(led);
        // The reply carries a led and a result code but not the new switch state, so the state is
        // queried again. The null controller makes initLight look it up by key.
        if (ret != -1)
            initLight(deviceKey, nullptr);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_RGB_SWITCH): {
        quint8 led = 0, r = 0, g = 0, bl = 0;
        const int ret = H::hidCmdParseGetLightRgbSwitch(b, length, led, r, g, bl);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_RGB_SWITCH_VAL success.ledId:" << int(led)
                          << "| redSwitch:" << int(r) << "| greenSwitch:" << int(g) << "| blueSwitch:" << int(bl)
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        // The two marks must be tested before the range check, which would otherwise drop them as
        // too large. For led 3, the values 2,2,2 mean breathing on and 2,0,0 breathing off.
        if (led == 3 && r == 2) {
            context_.hid().setFillLightBreathingConfig(deviceKey, g == 2 && bl == 2);
        } else if (led == 3 && r == 3) {
            // Decodes what sendSetLightPowerOnEffectSwitch sends: 3,3,3 is on, 3,0,0 is off.
            context_.hid().setFillLightPowerOnEffectConfig(deviceKey, g == 3 && bl == 3);
        } else if (r >= 2 || g >= 2 || bl >= 2) {
            // From here on the values are plain switches, so only 0 and 1 are left for the
            // branches below. A reply of 2,0,0 for a led other than 3 ends here and changes
            // nothing.
            qWarning().noquote() << "CMD_GET_LIGHT_RGB_SWITCH_VAL: out-of-range switch value, ignore. ledId:"
                                 << int(led) << "| rgb:" << int(r) << int(g) << int(bl);
        } else if (led == 255) {
            // On means red alone, the pattern sendSetLedLightSwitch sends for the fill light.
            // Every other mix of 0 and 1, such as 1,1,1, is stored as off.
            context_.hid().setFillLightSwitchConfig(deviceKey, Led::FillLight, r == 1 && g == 0 && bl == 0);
        } else if (led == 3) {
            // The ambient light is on only with all three colours at 1, so 1,0,0 counts as off.
            context_.hid().setFillLightSwitchConfig(deviceKey, Led::AmbientLight, r == 1 && g == 1 && bl == 1);
        } else if (led == 0 && quint32(type) == kLimitFollowsSupplyModel) {
            // This model reports the fill light as led 0. The same led from another model is
            // ignored.
            context_.hid().setFillLightSwitchConfig(deviceKey, Led::FillLight, r == 1 && g == 0 && bl == 0);
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_LIGHT_RGB_BRIGHTNESS): {
        quint8 led = 0, code = 0;
        const int ret = H::hidCmdParseSetLightRgbBrightness(b, length, led, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_RGB_BRIGHTNESS_VAL success.ledId:" << int(led)
                          << "| code:" << int(code) << "| ret:" << ret;
        if (ret != -1) {
            // A fill light is read back by its stored mode, as the brightness that matters is that
            // of the current mode. Other models are read back by the led the reply names.
            const quint8 selector = fillLight ? storedLightMode(device) : led;
            H::hidCmdSendGetLightRgbBrightness(ctrl.get(), selector, false,
                                               context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_RGB_BRIGHTNESS): {
        quint8 led = 0, v = 0;
        const int ret = H::hidCmdParseGetLightRgbBrightness(b, length, led, v);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_RGB_BRIGHTNESS_VAL success.ledId:" << int(led)
                          << "| brightness:" << int(v) << "| ret:" << ret;
        if (ret == -1)
            return true;
        // The same reply head serves both kinds of device. Models in neither list have their
        // brightness logged and not stored.
        if (isLedIndicatorModel(type)) {
            context_.control()->setLedLightConfig(deviceKey, toLedIndicatorType(Led(led)), v);
        } else if (fillLight) {
            // A pending mode has been waiting for this brightness. It is handled before the
            // comparison with the stored mode, which is still the old one and would reject the
            // value.
            if (const auto it = pendingLightModes_.find(deviceKey); it != pendingLightModes_.end()) {
                const RepairLightMode mode = it->mode;
                // Stopped and removed so that the timeout cannot commit the mode a second time.
                it->timer->stop();
                it->timer->deleteLater();
                pendingLightModes_.erase(it);
                qInfo().noquote() << "[HidConfigManage] Commit light mode with brightness together. deviceKey:"
                                  << deviceKey << "| mode:" << int(mode) << "| brightness:" << int(v);
                // Mode and brightness are stored in one call, so the new mode is never shown with
                // the brightness of the old one.
                context_.hid().setFillLightModeAndBrightnessConfig(deviceKey, mode, v);
                return true;
            }
            const quint8 q = storedLightMode(device);
            // Accepts the mode's own number or its shared channel. With mode 4 stored, reports for
            // led 4 and led 3 both count. With mode 1 stored, a report for led 3 is dropped, as it
            // would overwrite the brightness of the current mode.
            if (led == q || led == channelOf(q)) {
                context_.hid().setFillLightBrightnessConfig(deviceKey, v);
            } else {
                qInfo().noquote()
                    << "[HidConfigManage] Drop brightness report of non-current light mode channel. deviceKey:"
                    << deviceKey << "| ledId:" << int(led) << "| cachedLightMode:" << int(q)
                    << "| brightness:" << int(v);
            }
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_LIGHT_MODE): {
        quint8 led = 0, code = 0;
        const int ret = H::hidCmdParseSetLightMode(b, length, led, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_MODE_VAL success.ledId:" << int(led)
                          << "| code:" << int(code) << "| ret:" << ret;
        // Asks for the mode of the same led, so the config follows what the device reports and not
        // what was requested.
        if (ret != -1)
            H::hidCmdSendGetLightMode(ctrl.get(), led, false, context_.hid().getCallback(deviceKey, QString()),
                                      kSendTimeout);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_MODE): {
        quint8 led = 0;
        RepairLightMode mode{};
        const int ret = H::hidCmdParseGetLightMode(b, length, led, mode);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_MODE_VAL success.ledId:" << int(led)
                          << "| mode:" << int(mode) << "| ret:" << ret;
        if (ret == -1)
            return true;
        const quint8 m = quint8(mode);
        const quint8 q = storedLightMode(device);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_MODE_VAL success.newLightMode:" << int(m)
                          << "| cachedLightMode:" << int(q);
        // A fill light whose mode differs from the stored one is not updated yet. With mode 1
        // stored and mode 2 reported, mode 2 waits in pendingLightModes_ until its brightness
        // arrives or the timer runs out.
        const bool deferred = fillLight && m != q;
        if (deferred) {
            // One slot per device: a second camera's new mode never replaces this one's.
            PendingLightMode& pending = pendingLightModes_[deviceKey];
            // A further change during the wait replaces the mode, so the latest one is committed.
            pending.mode = mode;
            // A slot that is already waiting keeps its timer, so there is one timer and one
            // timeout connection for each device.
            if (!pending.timer) {
                pending.timer = new vn::ClockTimer(context_.clock(), &context_.hid());
                pending.timer->setSingleShot(true);
                // The key is captured by value because the lambda runs long after this call's
                // reference has ended. With the front as context object, the connection ends when
                // the front is destroyed.
                QObject::connect(pending.timer, &vn::ClockTimer::timeout, &context_.hid(),
                                 [this, deviceKey] { onLightModeCommitTimeout(deviceKey); });
            }
            // Bounds the wait: if no brightness comes, onLightModeCommitTimeout stores the mode
            // alone, so a lost reply does not leave the old mode in place.
            pending.timer->start(HidConfigManage::kLightModeCommitMs);
        }
        // Sent in both cases. For a deferred mode the answer completes the commit, and for an
        // unchanged one it refreshes the stored brightness.
        sendGetLightRgbBrightness(deviceKey, ctrl, mode);
        // Mode 3 also has a colour to fetch. The two listed models are asked for their colour
        // type, the others for the RGB value.
        if (m == 3) {
            if (isOneOf(type, {0x0129, 0x012D}))
                context_.hid().sendGetLightColorType(deviceKey, ctrl);
            else
                context_.hid().sendGetLightRgbColor(deviceKey, ctrl, LightId::FillLight);
        }
        // An unchanged mode, or one of a model without a stored fill-light mode, has no brightness
        // to wait for and is stored at once.
        if (!deferred)
            context_.hid().setFillLightModeConfig(deviceKey, mode);
        if (quint32(type) == kLimitFollowsSupplyModel) {
            const auto& config = device.deviceCtrlConfig();
            // A stored limit of 100 means no reduction is in force, so the query is skipped. With
            // a limit of 60, the limit of the new mode is asked for, using m because the stored
            // mode may still be the old one.
            if (config && config->fillLightConfig && config->fillLightConfig->limitBrightness != 100)
                H::hidCmdSendGetLightLimitBrightness(ctrl.get(), m, false,
                                                     context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_ADJUST_ALLOW_STA): {
        quint8 sta = 0;
        const int ret = H::hidCmdParseGetLightAdjustAllowSta(b, length, sta);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_ADJUST_ALLOW_STA_VAL success.sta:" << int(sta)
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        if (quint32(type) == kLimitFollowsSupplyModel) {
            // Status 0 restores the full 100 without asking the device. Any other status asks for
            // the limit of the stored mode, which arrives as CMD_GET_LIGHT_LIMIT_BRIGHTNESS.
            if (sta == 0)
                context_.hid().setFillLightLimitBrightnessConfig(deviceKey, 100);
            else
                H::hidCmdSendGetLightLimitBrightness(ctrl.get(), storedLightMode(device), false,
                                                     context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
        }
        // Announced for every model once the reply has parsed, while the limit above concerns one
        // model only.
        context_.tell(&HidConfigManage::sigElectricSupplyStaChanged, deviceKey, sta != 0);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_LIMIT_BRIGHTNESS): {
        quint8 led = 0, limit = 0;
        const int ret = H::hidCmdParseGetLightLimitBrightness(b, length, led, limit);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_LIMIT_BRIGHTNESS_VAL success.ledId:" << int(led)
                          << "| limitBrightness:" << int(limit) << "| ret:" << ret;
        // A limit reported by another model is logged and not stored, which keeps the 100 set by
        // initLight.
        if (ret != -1 && quint32(type) == kLimitFollowsSupplyModel)
            context_.hid().setFillLightLimitBrightnessConfig(deviceKey, limit);
        return true;
    }
    // Not a light command, so the caller learns that the reply was not used here.
    default: return false;
    }
}
