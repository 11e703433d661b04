/*
 * Turns the preset, joystick and power-on position actions of the user interface into calls on
 * PtzPeers, and the resulting notices into data for QML. Actions do not touch the button rows:
 * those change when onDevicePresetPosListChanged brings the new list. The selected key is the one
 * value set from both sides, by changePresetPosKey on a local press and by
 * onRemoteAppliedPresetPos on a remote one. Notices about a device other than the controlled one
 * are dropped.
 */
#include "PtzPresets.h"

#include "DeviceCapabilityConfig.h"
#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"
#include "PtzPeers.h"

#include <QDebug>
#include <QUrl>

PtzPresets::PtzPresets(const PtzDeviceContext& context) : PtzFeature(context) {}

VN_PTZ_SETTER(PtzPresets, setPresetPosGroupData, const QVariantList&, presetPosGroupData_, presetPosListChanged)

// A screenshot's URL with a suffix that makes every rebuilt URL new, so QML reloads a
// picture overwritten under the same name.
QString PtzPresets::refreshedUrl(const QString& path) const
{
    // An empty path still gives a non-empty string, for example "?refresh=5000" at clock time
    // 5000, so whether a picture exists has to be tested on the path, as powerOnPosData does.
    const QString url = path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
    return QStringLiteral("%1?refresh=%2").arg(url).arg(context_.clock().nowMs());
}

void PtzPresets::onDevicePresetPosListChanged(QString deviceKey, QList<PresetPosConfig> presetPosList)
{
    if (!context_.isControlled(deviceKey))
        return;
    // The rows are rebuilt as a whole and numbered by position. After the second of three presets
    // is deleted, the former No.3 shows as No.2, so buttonKey and not the number identifies a
    // preset.
    QVariantList records;
    int number = 1;
    for (const PresetPosConfig& preset : presetPosList) {
        records.append(QVariantMap{{"buttonKey", preset.presetPosKey},
                                   {"bgImageSource", refreshedUrl(preset.icon)},
                                   {"bottomTagText", QString()},
                                   {"topRightTagText", QStringLiteral("No.%1").arg(number++)}});
    }
    setPresetPosGroupData(records);
}

// Motor presets win: a model with both capabilities is not treated as virtual.
bool PtzPresets::isVirtualPtz(const VideoDeviceInfo& device) const
{
    return ptz_vm::hasCapability(device.deviceType(), CAP_VIRTUAL_PTZ) &&
           !ptz_vm::hasCapability(device.deviceType(), CAP_PRESET_POS);
}

void PtzPresets::changePresetPosKey(QString deviceKey, QString presetPosKey)
{
    // The signal is sent only for a new key, but the preset is applied below in either case, so
    // pressing the selected button again brings the camera back after it was moved.
    if (presetPosKey != presetPosKey_) {
        presetPosKey_ = presetPosKey;
        context_.tell(&PtzDeviceOptVM::presetPosKeyChanged);
    }
    const auto device = context_.controlledDeviceInfo();
    if (!device)
        return;
    // The virtual flag comes from the controlled device, so deviceKey is expected to stand for
    // that same device.
    context_.peers()->applyPresetPos(deviceKey, presetPosKey, isVirtualPtz(*device));
}

void PtzPresets::addPresetPos()
{
    const auto device = context_.controlledDeviceInfo();
    if (!device)
        return;
    // The empty key addresses the controlled device.
    context_.peers()->addPresetPos(QString(), isVirtualPtz(*device));
}

void PtzPresets::updatePresetPos(QString deviceKey, QString presetPosKey)
{
    const auto device = context_.controlledDeviceInfo();
    if (!device)
        return;
    context_.peers()->updatePresetPos(deviceKey, presetPosKey, isVirtualPtz(*device));
}

// Needs no virtual flag and so no device lookup: both kinds of preset are deleted by key alone.
void PtzPresets::deletePresetPos(QString deviceKey, QString presetPosKey)
{
    context_.peers()->deletePresetPos(deviceKey, presetPosKey);
}

void PtzPresets::onRemoteAppliedPresetPos(QString deviceKey, QString presetPosKey)
{
    if (!context_.isControlled(deviceKey) || presetPosKey == presetPosKey_)
        return;
    // Only the selection follows here. Calling changePresetPosKey instead would send the preset to
    // the camera a second time.
    presetPosKey_ = presetPosKey;
    context_.tell(&PtzDeviceOptVM::presetPosKeyChanged);
}

void PtzPresets::updateJoystickPos(QString deviceKey, float yawPos, float pitchPos, float)
{
    // The joystick never moves the roll axis.
    context_.peers()->updateJoystickPos(deviceKey, yawPos, pitchPos, 0.0f);
}

void PtzPresets::updateRelativePosForPresss(QString deviceKey, int direction, bool isLongPress)
{
    qDebug() << "------------------updateRelativePosForPresss:" << isLongPress;
    // The direction is narrowed to 8 bits before the cast. A long press asks for a step of 30, a
    // short one for 1.
    context_.peers()->updateRelativePos(deviceKey, CloudPlatformDirect(quint8(direction)),
                                        isLongPress ? kLongPressStep : kShortPressStep, isLongPress);
}

void PtzPresets::setPowerOnPos()
{
    qInfo() << "[PtzDeviceOptVM] setPowerOnPos:" << context_.controlledKey();
    context_.peers()->setPowerOnPos(context_.controlledKey());
}

void PtzPresets::updatePowerOnPos()
{
    qInfo() << "[PtzDeviceOptVM] updatePowerOnPos:" << context_.controlledKey();
    // Same call as setPowerOnPos; only the log line tells the two actions apart.
    context_.peers()->setPowerOnPos(context_.controlledKey());
}

void PtzPresets::clearPowerOnPos()
{
    qInfo() << "[PtzDeviceOptVM] clearPowerOnPos:" << context_.controlledKey();
    context_.peers()->clearPowerOnPos(context_.controlledKey());
}

void PtzPresets::onPowerOnPosChanged(QString deviceKey)
{
    if (!context_.isControlled(deviceKey))
        return;
    qInfo() << "[PtzDeviceOptVM] onPowerOnPosChanged:" << deviceKey;
    // No position data is kept here: the signal makes readers call powerOnPosData again, which
    // builds a URL with a new time and so loads the new screenshot.
    context_.tell(&PtzDeviceOptVM::powerOnPosDataChanged);
}

QVariantMap PtzPresets::powerOnPosData() const
{
    // isSet follows the screenshot path and not hasPowerOnPos, so true comes with a path to show.
    const QString path = context_.peers()->powerOnScreenshotPath(context_.controlledKey());
    if (path.isEmpty())
        return {{"isSet", false}, {"screenshotPath", QString()}};
    return {{"isSet", true}, {"screenshotPath", refreshedUrl(path)}};
}

bool PtzPresets::hasPowerOnPos() const
{
    return context_.peers()->hasPowerOnPos(context_.controlledKey());
}

bool PtzPresets::supportsPowerOnPos() const
{
    return context_.peers()->supportsPowerOnPos(context_.controlledKey());
}
