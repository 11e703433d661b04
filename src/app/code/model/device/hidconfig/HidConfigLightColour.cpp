// Fill-light and LED colours: preset colours through the two preset tables, raw RGB,
// the palette colour, the colour type and the favourites the device keeps.

#include "HidConfigLightColour.h"

#include "AppConfig.h"
#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QColor>
#include <QDebug>

#include <algorithm>

using namespace hidconfig;
using H = VnHidCmdHelper;

namespace {

// Sends one colour in HSL form, logged as text then its three parts.
template <class Send>
void sendColour(HidConfigManage& hid, const QString& deviceKey, const char* text, Send send, quint16 hue,
                quint8 saturation, quint8 lightness)
{
    // The log text and the HidHslColor are built from the same three arguments, so the line shows
    // exactly the values handed to the send. Palette, favourite save and favourite delete share
    // this path and differ only in their text and send function.
    sendOn(
        hid, deviceKey, nullptr,
        [&] { qInfo().noquote() << text << hue << "| S:" << int(saturation) << "| L:" << int(lightness); }, send,
        HidHslColor{hue, saturation, lightness});
}

// Gates the preset table choice in sendSetLightRgbColor. Both models are also in
// isColourFillLightModel, so their RGB reports are stored as fill-light colour.
bool hasColourTypes(DeviceType type)
{
    return quint32(type) == 0x0129 || quint32(type) == 0x012D;
}

// Models whose RGB report is stored as the LED indicator colour. The list has no model in common
// with isColourFillLightModel, so the order of the two tests in dispatchReply does not matter; a
// model added to both would be treated as an LED model only.
bool isColourLedModel(DeviceType type)
{
    switch (quint32(type)) {
    case 0x00E1:
    case 0x00FD:
    case 0x0111:
    case 0x0137:
    case 0x013E:
    case 0x013F: return true;
    default: return false;
    }
}

// Models whose RGB report is stored as the fill-light colour, and only when it carries led 0. A
// model in neither list has its report logged and then dropped.
bool isColourFillLightModel(DeviceType type)
{
    switch (quint32(type)) {
    case 0x00EF:
    case 0x0129:
    case 0x012D:
    case 0x014E: return true;
    default: return false;
    }
}

}  // namespace

const LightColorRgbMap& HidConfigLightColour::getPresetLightColorRgbMap(bool useCurrent)
{
    return useCurrent ? getLightColorRgbMap() : getLightColorLegacyRgbMap();
}

// Turns hue in degrees and saturation and lightness in percent into "#rrggbb" text. For example
// 120, 100, 50 becomes 0.333, 1.0, 0.5 and gives "#00ff00".
QString HidConfigLightColour::paletteRgbText(quint16 hue, quint8 saturation, quint8 lightness)
{
    // QColor::fromHslF takes parts from 0 to 1 only, so each value is capped before the division.
    // A hue of 400 becomes 360, then 1.0, which is the same red as hue 0.
    const float h = float(std::min<quint16>(hue, 360)) / 360.f;
    const float s = float(std::min<quint8>(saturation, 100)) / 100.f;
    const float l = float(std::min<quint8>(lightness, 100)) / 100.f;
    return QColor::fromHslF(h, s, l, 1.f).name();
}

// The source is called anew at each preset send for a model with colour types, so whatever it
// captures must live as long as this object keeps it. Passing an empty function returns the choice
// to AppConfig.
void HidConfigLightColour::setUseNewPresetRgbSource(std::function<bool()> source)
{
    useNewPresetRgb_ = std::move(source);
}

// ---- reads ----

void HidConfigLightColour::sendGetLightRgbColor(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                                                const LightId& id)
{
    sendOn(context_.hid(), deviceKey, std::move(ctrl), noLine, &H::hidCmdSendGetLightRgbColor, quint8(id));
}

// ---- sets ----

void HidConfigLightColour::sendSetLightRgbColor(const QString& deviceKey, const LightId& id, const LightColor& color)
{
    // Without a control for the key nothing is sent and the caller is not told. The local shared
    // pointer keeps the control alive while its raw pointer is in use below.
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    // An empty key stands for the controlled device. The resolved key serves only the model
    // lookup; the control lookup and the callback get the key as it was passed in.
    const QString modelKey = deviceKey.isEmpty() ? context_.registry()->controlledDeviceKey() : deviceKey;
    // The flag is asked only for models with colour types. Model 0x00EF, for instance, makes the
    // first test false, so it gets the legacy table whatever the flag says.
    const bool current = hasColourTypes(context_.deviceTypeOf(modelKey)) &&
                         (useNewPresetRgb_ ? useNewPresetRgb_() : AppConfig::Instance()->orvellxUseNewPresetRgb());
    // A colour the chosen table lacks does not stop the send: a default LightRgb goes out in its
    // place.
    const LightRgb rgb = getPresetLightColorRgbMap(current).value(color, LightRgb{});
    const quint8 led = quint8(id);
    qInfo().noquote() << "sendSetLightRgbColor, ledId:" << int(led) << "| color:" << int(color)
                      << "| RGB:" << int(rgb.red) << int(rgb.green) << int(rgb.blue);
    H::hidCmdSendSetLightRgbColor(ctrl.get(), led, rgb.red, rgb.green, rgb.blue, false,
                                  context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigLightColour::sendSetLightRgbColorRaw(const QString& deviceKey, const LightId& id, quint8 red,
                                                   quint8 green, quint8 blue)
{
    // The three bytes go out unchanged, with no table lookup and no model check, so the preset
    // flag has no influence here.
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const quint8 led = quint8(id);
    qInfo().noquote() << "sendSetLightRgbColorRaw, ledId:" << int(led) << "| RGB:" << int(red) << int(green)
                      << int(blue);
    H::hidCmdSendSetLightRgbColor(ctrl.get(), led, red, green, blue, false,
                                  context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigLightColour::sendSetLightPaletteColor(const QString& deviceKey, quint16 hue, quint8 saturation,
                                                    quint8 lightness)
{
    // The parts are passed on as given; the caps in paletteRgbText apply only to the text form.
    sendColour(context_.hid(), deviceKey, "sendSetLightPaletteColor, H:", &H::hidCmdSendSetLightPaletteColor, hue,
               saturation, lightness);
}

// Sends the colour type only when it differs from the one in the device's stored configuration;
// the device itself is not asked first. With 0 stored, type 1 is sent; with 1 stored, nothing is.
void HidConfigLightColour::ensureLightColorType(const QString& deviceKey, const LightColorType& type)
{
    const QString key = deviceKey.isEmpty() ? context_.registry()->controlledDeviceKey() : deviceKey;
    const auto device = context_.registry()->findVideoDeviceByKey(key);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    // 255 stands for "not known yet". With no configuration or no fill-light part, a request for
    // type 1 compares 255 with 1 and is sent.
    const quint8 stored = (config && config->fillLightConfig) ? config->fillLightConfig->colorType : 255;
    if (stored != quint8(type))
        context_.hid().sendSetLightColorType(key, type);
}

void HidConfigLightColour::sendSaveLightFavoriteColor(const QString& deviceKey, quint16 hue, quint8 saturation,
                                                      quint8 lightness)
{
    // Nothing is changed locally here. The favourites are read again once the device answers, in
    // dispatchReply.
    sendColour(context_.hid(), deviceKey, "sendSaveLightFavoriteColor, H:", &H::hidCmdSendSetLightFavoriteColorSave,
               hue, saturation, lightness);
}

void HidConfigLightColour::sendDeleteLightFavoriteColor(const QString& deviceKey, quint16 hue, quint8 saturation,
                                                        quint8 lightness)
{
    sendColour(context_.hid(), deviceKey, "sendDeleteLightFavoriteColor, H:", &H::hidCmdSendSetLightFavoriteColorDel,
               hue, saturation, lightness);
}

// ---- replies ----

bool HidConfigLightColour::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes,
                                         quint16 length, DeviceType type, const std::shared_ptr<UsbHidCtrl>& ctrl)
{
    const quint8* b = dataOf(bytes);
    quint8 code = 0;
    // The case labels need dispatchValue to be a compile-time constant, and two commands yielding
    // the same value would not compile.
    switch (value) {
    case dispatchValue(H::CMD_SET_LIGHT_RGB_COLOR): {
        quint8 led = 0;
        const int ret = H::hidCmdParseSetLightRgbColor(b, length, led, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_RGB_COLOR_VAL success.ledId:" << int(led)
                          << "| code:" << int(code) << "| ret:" << ret;
        // The read-back uses the led from the reply, so it asks about the light that was just set.
        // The device's code is only logged and does not hold the read-back up.
        if (ret != -1)
            H::hidCmdSendGetLightRgbColor(ctrl.get(), led, false, context_.hid().getCallback(deviceKey, QString()),
                                          kSendTimeout);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_RGB_COLOR): {
        quint8 led = 0, r = 0, g = 0, bl = 0;
        const int ret = H::hidCmdParseGetLightRgbColor(b, length, led, r, g, bl);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_RGB_COLOR_VAL success.ledId:" << int(led)
                          << "| redVal:" << int(r) << "| greenVal:" << int(g) << "| blueVal:" << int(bl)
                          << "| ret:" << ret;
        // A reply that fails to parse still counts as handled, because the return value tells only
        // whether the head was known. Stored colours stay as they were.
        if (ret == -1)
            return true;
        if (isColourLedModel(type)) {
            context_.control()->setLedIndicatorColorFromRgb(deviceKey, r, g, bl);
        } else if (isColourFillLightModel(type)) {
            // Fill-light models can report other leds too. Only led 0, the value of
            // LightId::FillLight, may replace the configured colour; the LED models above are not
            // filtered this way.
            if (led != 0)
                qInfo().noquote() << "CMD_GET_LIGHT_RGB_COLOR_VAL: live-output report, ignore. ledId:" << int(led);
            else
                context_.hid().setFillLightRgbColorConfig(deviceKey, r, g, bl);
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_LIGHT_PALETTE_COLOR): {
        const int ret = H::hidCmdParseSetLightPaletteColor(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_PALETTE_COLOR_VAL success.code:" << int(code)
                          << "| ret:" << ret;
        // The set reply carries no colour, so the value to store comes from this read and its own
        // reply below.
        if (ret != -1)
            context_.hid().sendGetLightPaletteColor(deviceKey, ctrl);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_PALETTE_COLOR): {
        HidHslColor c;
        const int ret = H::hidCmdParseGetLightPaletteColor(b, length, c);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_PALETTE_COLOR_VAL success.H:" << c.h << "| S:" << int(c.s)
                          << "| L:" << int(c.l) << "| ret:" << ret;
        if (ret != -1)
            context_.hid().setFillLightPaletteColorConfig(deviceKey, c.h, c.s, c.l);
        return true;
    }
    case dispatchValue(H::CMD_SET_LIGHT_COLOR_TYPE): {
        const int ret = H::hidCmdParseSetLightColorType(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_COLOR_TYPE_VAL success.code:" << int(code)
                          << "| ret:" << ret;
        if (ret != -1)
            context_.hid().sendGetLightColorType(deviceKey, ctrl);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_COLOR_TYPE): {
        LightColorType colorType{};
        const int ret = H::hidCmdParseGetLightColorType(b, length, colorType);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_COLOR_TYPE_VAL success.colorType:" << int(colorType)
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        // The type is stored before its colour is requested. Setting a type thus runs as a chain:
        // set reply, type read, type reply, colour read, colour reply.
        context_.hid().setFillLightColorTypeConfig(deviceKey, colorType);
        // Type 1 takes its colour from the palette; every other value falls back to the RGB colour
        // of the fill light.
        if (quint8(colorType) == 1)
            context_.hid().sendGetLightPaletteColor(deviceKey, ctrl);
        else
            sendGetLightRgbColor(deviceKey, ctrl, LightId::FillLight);
        return true;
    }
    case dispatchValue(H::CMD_GET_LIGHT_FAVORITE_COLOR): {
        QList<HidHslColor> colors;
        const int ret = H::hidCmdParseGetLightFavoriteColor(b, length, colors);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_LIGHT_FAVORITE_COLOR_VAL success.count:" << colors.size()
                          << "| ret:" << ret;
        // The whole list is handed over, also when it parsed as empty, so removing the last
        // favourite reaches the configuration as well.
        if (ret != -1)
            context_.hid().setFillLightFavoriteColorsConfig(deviceKey, colors);
        return true;
    }
    case dispatchValue(H::CMD_SET_LIGHT_FAVORITE_COLOR_SAVE): {
        const int ret = H::hidCmdParseSetLightFavoriteColorSave(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_FAVORITE_COLOR_SAVE_VAL success.code:" << int(code)
                          << "| ret:" << ret;
        // Save and delete both read the full list again, so the configuration follows what the
        // device reports and no entry is added or removed by hand.
        if (ret != -1)
            context_.hid().sendGetLightFavoriteColors(deviceKey, ctrl);
        return true;
    }
    case dispatchValue(H::CMD_SET_LIGHT_FAVORITE_COLOR_DEL): {
        const int ret = H::hidCmdParseSetLightFavoriteColorDel(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_LIGHT_FAVORITE_COLOR_DEL_VAL success.code:" << int(code)
                          << "| ret:" << ret;
        if (ret != -1)
            context_.hid().sendGetLightFavoriteColors(deviceKey, ctrl);
        return true;
    }
    // The head belongs to none of the colour commands; nothing has been parsed, logged or sent at
    // this point.
    default: return false;
    }
}
