/*
 * Sends alias changes to the camera through the peers and keeps one error text for the user. A
 * request clears the old error, and the camera's answer, arriving later in
 * onSetDeviceAliasResult(), either clears it again or sets it.
 */
#include "PtzDeviceName.h"

#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"
#include "PtzPeers.h"

#include <QDebug>

using ptz_vm::text;

namespace {

// The alias travels over HID with a one-byte length.
constexpr int kMaxAliasBytes = 255;

}  // namespace

PtzDeviceName::PtzDeviceName(const PtzDeviceContext& context) : PtzFeature(context) {}

VN_PTZ_SETTER(PtzDeviceName, setDeviceNameError, const QString&, deviceNameError_, deviceNameErrorChanged)

void PtzDeviceName::changeCustomDeviceName(QString deviceKey, QString name)
{
    const QString key = deviceKey.isEmpty() ? context_.controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] changeCustomDeviceName: no device key";
        return;
    }
    const QString trimmed = name.trimmed();
    // A name of spaces alone counts as empty and clears the alias, so it never reaches the camera
    // as a name.
    if (trimmed.isEmpty()) {
        qInfo() << "[PtzDeviceOptVM] changeCustomDeviceName: empty name, resetting to factory name";
        resetToFactoryName(key);
        return;
    }
    setDeviceNameError(QString());
    qInfo() << "[PtzDeviceOptVM] changeCustomDeviceName:" << key << "name:" << name;
    // The camera never answers a name it cannot take; say so now.
    if (trimmed.toUtf8().size() > kMaxAliasBytes) {
        // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make
        // 300 and are refused here, with nothing sent.
        qWarning() << "[PtzDeviceOptVM] changeCustomDeviceName: name longer than" << kMaxAliasBytes << "bytes";
        setDeviceNameError(text("DeviceNameSaveFailed"));
        return;
    }
    context_.peers()->sendSetDeviceAlias(key, trimmed);
}

void PtzDeviceName::resetToFactoryName(QString deviceKey)
{
    const QString key = deviceKey.isEmpty() ? context_.controlledKey() : deviceKey;
    if (key.isEmpty()) {
        qWarning() << "[PtzDeviceOptVM] resetToFactoryName: no device key";
        return;
    }
    setDeviceNameError(QString());
    qInfo() << "[PtzDeviceOptVM] resetToFactoryName:" << key << "(clearing alias)";
    // An empty alias stands for the factory name, so going back uses the same command as renaming.
    context_.peers()->sendSetDeviceAlias(key, QString());
}

void PtzDeviceName::onSetDeviceAliasResult(QString deviceKey, bool success)
{
    qInfo() << "[PtzDeviceOptVM] onSetDeviceAliasResult: deviceKey=" << deviceKey
            << "success=" << (success ? "true" : "false");
    // The error text belongs to the controlled device; a late answer from a camera the user has
    // since left must not change it.
    if (!context_.isControlled(deviceKey)) {
        qInfo() << "[PtzDeviceOptVM] onSetDeviceAliasResult: ignored, controlledKey=" << context_.controlledKey();
        return;
    }
    if (success) {
        qInfo() << "[PtzDeviceOptVM] onSetDeviceAliasResult: success";
        setDeviceNameError(QString());
    } else {
        qWarning() << "[PtzDeviceOptVM] onSetDeviceAliasResult: failed";
        setDeviceNameError(text("DeviceNameSaveFailed"));
    }
}
