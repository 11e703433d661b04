// The fill-light record of a device: each update reads the registry's copy, changes
// its field(s) and writes the whole control configuration back.

#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "VideoDeviceManage.h"

#include <QDebug>

using namespace hidconfig;

void HidConfigManage::updateFillLight(const QString& deviceKey, const std::function<bool(FillLightConfig&)>& change)
{
    const auto device = registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig());
    FillLightConfig light = config.fillLightConfig.value_or(FillLightConfig());
    if (!change(light))
        return;
    if (!config.fillLightConfig || *config.fillLightConfig != light)
        config.fillLightConfig = light;
    registry()->updateDeviceCtrlConfig(deviceKey, config);
}

void HidConfigManage::setFillLightSwitchConfig(const QString& deviceKey, const HidLedIndicatorType& type, bool enabled)
{
    if (type != HidLedIndicatorType::FillLight && type != HidLedIndicatorType::AmbientLight)
        return;
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        if (type == HidLedIndicatorType::FillLight)
            light.enabled = enabled;
        else
            light.ambientEnabled = enabled;
        qInfo().noquote() << "setFillLightSwitchConfig - hidLedId:" << quint32(type)
                          << "| enabled:" << boolText(enabled);
        return true;
    });
}

void HidConfigManage::setFillLightBreathingConfig(const QString& deviceKey, bool enabled)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.breathingEnabled = enabled;
        qInfo().noquote() << "setFillLightBreathingConfig - breathingEnabled:" << boolText(enabled);
        return true;
    });
}

void HidConfigManage::setFillLightPowerOnEffectConfig(const QString& deviceKey, bool enabled)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.powerOnEffectEnabled = enabled;
        qInfo().noquote() << "setFillLightPowerOnEffectConfig - powerOnEffectEnabled:" << boolText(enabled);
        return true;
    });
}

namespace {

// Mode 4 is the ambient light in its own colour 9.
void applyLightMode(FillLightConfig& light, RepairLightMode mode)
{
    light.lightMode = quint8(mode);
    if (quint8(mode) == 4)
        light.ambientColor = 9;
}

}  // namespace

void HidConfigManage::setFillLightModeConfig(const QString& deviceKey, const RepairLightMode& mode)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        applyLightMode(light, mode);
        return true;
    });
}

void HidConfigManage::setFillLightModeAndBrightnessConfig(const QString& deviceKey, const RepairLightMode& mode,
                                                          quint8 brightness)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        applyLightMode(light, mode);
        light.brightness = brightness;
        return true;
    });
}

void HidConfigManage::setFillLightBrightnessConfig(const QString& deviceKey, quint8 brightness)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.brightness = brightness;
        return true;
    });
}

void HidConfigManage::setFillLightLimitBrightnessConfig(const QString& deviceKey, quint8 limitBrightness)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.limitBrightness = limitBrightness;
        return true;
    });
}
