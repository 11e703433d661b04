/*
 * Saves, recalls and deletes a camera's PTZ presets. Saving is spread over time: updatePresetPos
 * requests a picture, stores the current zoom at once and asks for the motor positions, which
 * updateMotorPosOfPresetPos fills in one axis at a time, while onScreenshotSaved adds the picture
 * path. requestedShots_ and pendingKeys_ link those late answers to their preset. Each change is
 * made on a device record fetched from the registry and written back by publish. An instance can
 * also exist unready, without capture connection or folder, until Instance() completes it.
 */
#include "PresetPosManage.h"

#include "DeviceControlManage.h"
#include "FileStoreManager.h"
#include "PictureFiles.h"
#include "TimeStrUtils.h"
#include "UvcFilterManage.h"
#include "VideoDeviceInfo.h"
#include "VideoDeviceManage.h"
#include "VnGlobalSignalSlot.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cassert>

namespace {

PresetPosManage* makePresetPosManage()
{
    return new PresetPosManage(PresetPosManage::processOptions());
}

constinit vn::Installed<PresetPosManage> g_installed{"PresetPosManage", &makePresetPosManage};

// The last return covers a value outside the three enumerators, which a MotorType can still hold
// after a cast.
const char* motorLabel(MotorType type)
{
    switch (type) {
    case MotorType::Yaw: return " | YawPos:";
    case MotorType::Pitch: return " | PitchPos:";
    case MotorType::Roll: return " | RollPos:";
    }
    return " | Pos:";
}

}  // namespace

PresetPosManage::Options PresetPosManage::processOptions()
{
    Options o;
    o.registry = VideoDeviceManage::Instance();
    o.configPath = FileStoreManager::getConfigPath();
    o.capture = PresetCaptureSide::installed();
    // These senders look up their service at call time, so a call made while the service is absent
    // does nothing.
    o.sendSetMotorPos = [](const QString& key, MotorType motor, float pos) {
        if (DeviceControlManage* c = DeviceControlManage::Instance())
            c->sendSetMotorPos(key, motor, pos);
    };
    o.sendGetMotorPos = [](const QString& key, const QString& presetPosKey) {
        if (DeviceControlManage* c = DeviceControlManage::Instance())
            c->sendGetMotorPos(key, presetPosKey);
    };
    o.changeUvcParam = [](const QString& key, FilterParamKey param, qint64 value, bool isAuto) {
        if (UvcFilterManage* u = UvcFilterManage::Instance())
            u->changeUvcParam(key, param, value, isAuto);
    };
    o.hasCapability = [](DeviceType type, DeviceCapability cap) {
        return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
    };
    o.newPresetKey = [] { return TimeStrUtils::instance()->getCurrentTimeWithMs(); };
    o.presetFormatChanged = [](uint index, int width, int height, float fps) {
        emit VnGlobalSignalSlot::instance()->sigPresetResolutionFpsChanged(index, width, height, fps);
    };
    return o;
}

// Completes an unready instance before handing it out, so callers get one with its folder and
// capture side attached. The assert stops debug builds when there is none; with NDEBUG the caller
// receives null.
PresetPosManage* PresetPosManage::Instance()
{
    PresetPosManage* instance = g_installed.get();
    assert(instance);
    if (instance)
        instance->ready();
    return instance;
}

vn::Installed<PresetPosManage>& PresetPosManage::installed()
{
    return g_installed;
}

// Gathers the options but touches neither the capture side nor the disk; the first Instance() call
// does that through ready().
std::unique_ptr<PresetPosManage> PresetPosManage::createUnready()
{
    return std::unique_ptr<PresetPosManage>(new PresetPosManage(processOptions(), Unready{}));
}

// Stores the side for the process, then hands it to a running instance. An instance that is not
// ready yet needs nothing here, since ready() fetches the installed side itself.
void PresetPosManage::installCaptureSide(std::shared_ptr<PresetCaptureSide> side)
{
    PresetCaptureSide::install(side);
    // Tested before get(), so that installing a side does not itself cause an instance to be made.
    if (!g_installed.installed())
        return;
    if (PresetPosManage* instance = g_installed.get(); instance && instance->ready_)
        instance->attachCaptureSide(std::move(side));
}

PresetPosManage::PresetPosManage(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    // Marks the object complete, so a later Instance() call does not run ready() and replace the
    // capture side given in the options with the process's one.
    ready_ = true;
    attachCaptureSide(options_.capture);
    initConfigDir();
}

PresetPosManage::PresetPosManage(Options options, Unready) : options_(std::move(options)) {}

PresetPosManage::~PresetPosManage()
{
    // Does nothing when no connection was ever made.
    QObject::disconnect(shotConnection_);
}

void PresetPosManage::ready()
{
    if (ready_)
        return;
    // Set before the work, so an Instance() call made during it returns at once instead of
    // starting over.
    ready_ = true;
    // The side is fetched anew, because the one copied into the options at creation may date from
    // before installCaptureSide.
    attachCaptureSide(PresetCaptureSide::installed());
    initConfigDir();
}

// The old connection goes first; otherwise the former side would keep reporting, and attaching the
// same side twice would handle each picture twice. A null side leaves the service without pictures
// while presets still work.
void PresetPosManage::attachCaptureSide(std::shared_ptr<PresetCaptureSide> side)
{
    QObject::disconnect(shotConnection_);
    options_.capture = std::move(side);
    if (options_.capture)
        shotConnection_ = options_.capture->connectScreenshotSaved(
            this, [this](quint32 index, bool success, QString path) { onScreenshotSaved(index, success, path); });
}

void PresetPosManage::initConfigDir()
{
    folder_ = options_.makeFolder(QStringLiteral("presetPosConfigImgs"));
}

std::optional<VideoDeviceInfo> PresetPosManage::findDevice(const QString& deviceKey) const
{
    return options_.findDevice(deviceKey);
}

// Falls back to the shared capability table when the options bring no function.
bool PresetPosManage::hasCapability(DeviceType type, DeviceCapability cap) const
{
    return options_.hasCapability ? options_.hasCapability(type, cap)
                                  : DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
}

// Every method that edits a preset list must end with this call to store the edit in the registry.
// The registry is not null here, because the device was found through it.
void PresetPosManage::publish(const VideoDeviceInfo& device)
{
    options_.registry->updateDevicePresetPosList(device.deviceKey(), device.getPresetPosList());
}

QString PresetPosManage::newPresetKey() const
{
    return options_.newPresetKey ? options_.newPresetKey() : TimeStrUtils::instance()->getCurrentTimeWithMs();
}

bool PresetPosManage::checkPresetPosLimit(const QString& deviceKey) const
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    // An unknown device gives false, so addPresetPos stops before making a key.
    if (!device)
        return false;
    return device->getPresetPosList().size() <= kPresetLimit;
}

// Adding is an update under a fresh key: updatePresetPos finds no preset with it and creates one.
void PresetPosManage::addPresetPos(const QString& deviceKey)
{
    // The limit is that of the device the preset goes to.
    if (!checkPresetPosLimit(deviceKey))
        return;
    updatePresetPos(deviceKey, newPresetKey());
}

// Records the request twice: by picture name, to match each picture exactly, and as the device's
// latest preset, the fallback for answers that carry no key. The preset key cannot be read back
// from the file name, since safeFileName may alter it: device "cam:1" and preset "10:30" give
// "presetPos_cam_1_10_30".
void PresetPosManage::requestScreenshot(const VideoDeviceInfo& device, const QString& presetPosKey)
{
    const QString key = device.deviceKey();
    const QString name =
        picture_files::safeFileName(QStringLiteral("presetPos_") + key + QLatin1Char('_') + presetPosKey);
    // Entered before the capture call, so the name is known even if the picture is reported during
    // it.
    requestedShots_[key].insert(name, presetPosKey);
    if (options_.capture)
        options_.capture->captureScreenshot(device.deviceIndex(), folder_, name, QString());
    pendingKeys_.insert(key, presetPosKey);
}

// Serves both new and existing presets. An existing one keeps its motor positions and icon until
// the answers replace them; only its zoom changes at once.
void PresetPosManage::updatePresetPos(const QString& deviceKey, const QString& presetPosKey)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    const QString key = device->deviceKey();
    requestScreenshot(*device, presetPosKey);

    const qint64 zoom = device->getUvcValueByKey(FilterParamKey::Zoom);
    if (device->findPresetPosConfig(presetPosKey)) {
        qInfo().noquote() << "updatePresetPos,updatePresetPosZoomByKey.presetPosKey:" << presetPosKey
                          << " | zoomVal:" << zoom;
        device->updatePresetPosZoomByKey(presetPosKey, zoom);
    } else {
        PresetPosConfig preset;
        preset.presetPosKey = presetPosKey;
        preset.zoomValue = zoom;
        qInfo().noquote() << "updatePresetPos,addPresetPos.presetPosKey:" << presetPosKey << " | zoomVal:" << zoom;
        device->addPresetPos(preset);
    }
    publish(*device);
    // Asked after publishing, so that an answer finds the preset already in the list with its
    // zoom, and updates it instead of creating a bare one.
    if (options_.sendGetMotorPos)
        options_.sendGetMotorPos(key, presetPosKey);
}

// Stores one axis per call, so a full position takes several calls, each of which reads the device
// and publishes again.
void PresetPosManage::updateMotorPosOfPresetPos(const QString& deviceKey, const QString& presetPosKey,
                                                const MotorType& motorType, float value)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    const QString key = device->deviceKey();
    // An answer without a key belongs to the preset requested last on this device. After requests
    // for A and then B, a keyless yaw value goes to B.
    const QString realKey = presetPosKey.isEmpty() ? pendingKeys_.value(key) : presetPosKey;
    if (realKey.isEmpty()) {
        qWarning().noquote() << "updateMotorPosOfPresetPos: presetPosKey is empty for deviceKey:" << key;
        return;
    }
    // A motor type outside these three changes no preset, though the list is still published.
    const bool known = motorType == MotorType::Yaw || motorType == MotorType::Pitch || motorType == MotorType::Roll;
    if (known) {
        if (device->findPresetPosConfig(realKey)) {
            const char* what = motorType == MotorType::Yaw     ? "YawByKey"
                               : motorType == MotorType::Pitch ? "PitchByKey"
                                                               : "RollByKey";
            qInfo().noquote() << QStringLiteral("updateMotorPosOfPresetPos,updatePresetPos%1.realPresetPosKey:")
                                     .arg(QLatin1String(what))
                              << realKey << motorLabel(motorType) << value;
            if (motorType == MotorType::Yaw)
                device->updatePresetPosYawByKey(realKey, value);
            else if (motorType == MotorType::Pitch)
                device->updatePresetPosPitchByKey(realKey, value);
            else
                device->updatePresetPosRollByKey(realKey, value);
        } else {
            // The remaining fields keep their defaults: a pitch of 12.5 gives pitchPos 12.5,
            // yawPos 0, zoomValue 0 and no roll.
            PresetPosConfig preset;
            preset.presetPosKey = realKey;
            if (motorType == MotorType::Yaw)
                preset.yawPos = value;
            else if (motorType == MotorType::Pitch)
                preset.pitchPos = value;
            else
                preset.rollPos = value;
            qInfo().noquote() << "updateMotorPosOfPresetPos,addPresetPos.realPresetPosKey:" << realKey
                              << motorLabel(motorType) << value;
            device->addPresetPos(preset);
        }
    }
    publish(*device);
}

void PresetPosManage::onScreenshotSaved(quint32 cameraIndex, bool success, QString filePath)
{
    qInfo().noquote() << "onScreenshotSaved,cameraIndex:" << cameraIndex
                      << " | success:" << (success ? "true" : "false") << " | filePath:" << filePath;
    // All saved pictures arrive here, also those of the power-on service; their "powerOnPos_"
    // names do not contain this prefix.
    if (!success || !filePath.contains(QStringLiteral("presetPos_")))
        return;
    // The picture belongs to the preset whose name it was asked under; a name never asked
    // for goes to the preset saved last on the device.
    QString presetPosKey;
    // completeBaseName drops the folder and the last extension, so "presetPos_cam_1_7.jpg" is
    // looked up as "presetPos_cam_1_7", the name it was requested under. An unknown device or name
    // yields an empty key.
    if (std::optional<VideoDeviceInfo> device = options_.registry->findVideoDeviceByIndex(cameraIndex))
        presetPosKey = requestedShots_.value(device->deviceKey()).value(QFileInfo(filePath).completeBaseName());
    updatePresetImgConfig(cameraIndex, presetPosKey, filePath);
}

void PresetPosManage::updatePresetImgConfig(quint32 cameraIndex, QString presetPosKey, const QString& filePath)
{
    std::optional<VideoDeviceInfo> device = options_.registry->findVideoDeviceByIndex(cameraIndex);
    if (!device)
        return;
    const QString key = device->deviceKey();
    if (presetPosKey.isEmpty())
        presetPosKey = pendingKeys_.value(key);
    if (presetPosKey.isEmpty()) {
        qWarning().noquote() << "updatePresetImgConfig: presetPosKey is empty for deviceKey:" << key;
        return;
    }
    if (std::optional<PresetPosConfig> preset = device->findPresetPosConfig(presetPosKey)) {
        const QString old = preset->icon;
        // The old file is removed only if its path differs, because a retaken picture saved under
        // the same name would otherwise be deleted right after it was written. When removeInside
        // refuses, the file stays and the icon still moves to the new path.
        if (!old.isEmpty() && old != filePath && QFile::exists(old) && picture_files::removeInside(old, folder_))
            qInfo().noquote() << "[PresetPosManage] Removed old screenshot:" << old;
        qInfo().noquote() << "updatePresetImgConfig,updatePresetPosIconByKey.presetPosKey:" << presetPosKey
                          << " | filePath:" << filePath;
        device->updatePresetPosIconByKey(presetPosKey, filePath);
    } else {
        // The picture came for a preset that is not in the list, so one is created with the
        // present zoom and default motor positions.
        PresetPosConfig created;
        created.presetPosKey = presetPosKey;
        created.zoomValue = device->getUvcValueByKey(FilterParamKey::Zoom);
        created.icon = filePath;
        qInfo().noquote() << "updatePresetImgConfig,addPresetPos.presetPosKey:" << presetPosKey
                          << " | filePath:" << filePath << " | zoomVal:" << created.zoomValue;
        device->addPresetPos(created);
    }
    publish(*device);
}

// Moves the camera to a saved preset; an unknown key sends nothing. Motor and zoom commands depend
// on separate options, so either can be missing without stopping the other.
void PresetPosManage::setMotorPos(const QString& deviceKey, const QString& presetPosKey)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    const QString key = device->deviceKey();
    const bool hasRoll = hasCapability(device->deviceType(), CAP_ROLL_AXIS);
    for (const PresetPosConfig& preset : device->getPresetPosList()) {
        if (preset.presetPosKey != presetPosKey)
            continue;
        if (options_.sendSetMotorPos) {
            options_.sendSetMotorPos(key, MotorType::Yaw, preset.yawPos);
            options_.sendSetMotorPos(key, MotorType::Pitch, preset.pitchPos);
            // Roll needs both the axis on this camera and a saved value. Without a saved value the
            // axis stays where it is, whereas yaw and pitch are sent even when they still hold
            // their default of 0.
            if (hasRoll && preset.rollPos)
                options_.sendSetMotorPos(key, MotorType::Roll, *preset.rollPos);
        }
        // A preset saved before the camera's parameters were read has no zoom to restore.
        if (preset.zoomValue != kNoZoom && options_.changeUvcParam)
            options_.changeUvcParam(key, FilterParamKey::Zoom, preset.zoomValue, false);
    }
}

void PresetPosManage::deletePresetPos(const QString& deviceKey, const QString& presetPosKey)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    // The picture goes first, while the preset that holds its path can still be looked up. For an
    // unknown key no picture is touched.
    if (std::optional<PresetPosConfig> preset = device->findPresetPosConfig(presetPosKey))
        picture_files::dropPicture(preset->icon, folder_, "[PresetPosManage]");
    device->deletePresetPos(presetPosKey);
    publish(*device);
}
