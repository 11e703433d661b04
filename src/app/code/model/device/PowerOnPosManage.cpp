/*
 * Sets and clears a camera's power-on default position and keeps the picture that marks it.
 * setPowerOnPos sends the User mode and then asks the capture side for a picture. The device key
 * waits in pending_ until onScreenshotSaved stores the file path in the registry. That stored path
 * is the whole local state: hasPowerOnPos treats a non-empty path as a set position. Clearing
 * sends the None mode, or skips the command when the camera itself reported the change, then drops
 * the picture and empties the path. Both directions end with sigPowerOnPosChanged, after the
 * registry is up to date.
 */
#include "PowerOnPosManage.h"

#include "AppConfig.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "FileStoreManager.h"
#include "PictureFiles.h"
#include "VideoDeviceInfo.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgrade.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace {

constexpr quint32 kR4720 = 0x0116;
constexpr quint32 kR4710 = 0x00DD;
constexpr quint32 kR4710New = 0x0126;

const char* word(bool b)
{
    return b ? "true" : "false";
}

PowerOnPosManage* makePowerOnPosManage()
{
    return new PowerOnPosManage(PowerOnPosManage::processOptions());
}

// constinit has the holder initialized at compile time, so code running during static
// initialization of other units can already use it.
constinit vn::Installed<PowerOnPosManage> g_installed{"PowerOnPosManage", &makePowerOnPosManage};

}  // namespace

PowerOnPosManage::Options PowerOnPosManage::processOptions()
{
    Options o;
    o.registry = VideoDeviceManage::Instance();
    o.configPath = FileStoreManager::getConfigPath();
    o.capture = PresetCaptureSide::installed();
    o.control = DeviceControlManage::Instance();
    // The instance is looked up on each call instead of being captured, so a command sent while
    // there is no device control is dropped.
    o.sendSetPowerOnDefaultPosMode = [](const QString& key, DefaultPosMode mode) {
        if (DeviceControlManage* c = DeviceControlManage::Instance())
            c->sendSetPowerOnDefaultPosMode(key, mode);
    };
    o.capabilities = [](DeviceType type) { return DeviceCapabilityConfig::Instance()->getCapabilities(type); };
    o.forceOpen = [] { return AppConfig::Instance()->isForceOpenPowerOnPos(); };
    return o;
}

PowerOnPosManage* PowerOnPosManage::Instance()
{
    return g_installed.get();
}

vn::Installed<PowerOnPosManage>& PowerOnPosManage::installed()
{
    return g_installed;
}

PowerOnPosManage::PowerOnPosManage(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    initialize();
}

PowerOnPosManage::~PowerOnPosManage() = default;

// Run by the constructor. Each connect call here adds a connection, so a second run would deliver
// every report twice.
void PowerOnPosManage::initialize()
{
    qInfo() << "[PowerOnPosManage] initialize: connecting signals";
    if (options_.capture)
        options_.capture->connectScreenshotSaved(
            this, [this](quint32 index, bool success, QString path) { onScreenshotSaved(index, success, path); });
    if (options_.control) {
        connect(options_.control, &DeviceControlManage::sigResetFactoryResult, this,
                &PowerOnPosManage::onResetFactoryResult);
        connect(options_.control, &DeviceControlManage::sigPowerOnDefaultPosModeChanged, this,
                &PowerOnPosManage::onPowerOnDefaultPosModeChanged);
    }
    initConfigDir();
    qInfo() << "[PowerOnPosManage] initialize: done";
}

void PowerOnPosManage::initConfigDir()
{
    folder_ = options_.makeFolder(QStringLiteral("powerOnPosConfigImgs"));
}

std::optional<VideoDeviceInfo> PowerOnPosManage::findDevice(const QString& deviceKey) const
{
    return options_.findDevice(deviceKey);
}

void PowerOnPosManage::sendMode(const QString& deviceKey, DefaultPosMode mode)
{
    if (options_.sendSetPowerOnDefaultPosMode)
        options_.sendSetPowerOnDefaultPosMode(deviceKey, mode);
}

// Used where an unknown key deserves a warning; the plain queries call findDevice and stay silent
// or log in their own words.
std::optional<VideoDeviceInfo> PowerOnPosManage::deviceFor(const QString& deviceKey, const char* operation) const
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        qWarning().noquote() << QStringLiteral("[PowerOnPosManage] %1: device not found:").arg(QLatin1String(operation))
                             << deviceKey;
    return device;
}

// The result tells the caller whether the device exists, not whether the camera obeyed: it is true
// even when no sender is set in the options.
bool PowerOnPosManage::sendModeFor(const QString& deviceKey, const char* operation, DefaultPosMode mode)
{
    const std::optional<VideoDeviceInfo> device = deviceFor(deviceKey, operation);
    if (!device)
        return false;
    qInfo().noquote() << QStringLiteral("[PowerOnPosManage] %1:").arg(QLatin1String(operation)) << device->deviceKey();
    sendMode(deviceKey, mode);
    return true;
}

// Decides in order: unknown device no, missing capability no, R4720 by its firmware record,
// wireless R4710 by version or the force switch, anything else yes. The order matters, because the
// force switch is read only after the capability test and so cannot enable a device without
// CAP_POWER_ON_POS.
bool PowerOnPosManage::supportsPowerOnPos(const QString& deviceKey) const
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device) {
        qInfo().noquote() << "[PowerOnPosManage] supportsPowerOnPos: device not found, deviceKey:" << deviceKey;
        return false;
    }
    const DeviceType type = device->deviceType();
    const ConnectedType connected = device->connectedType();
    const std::optional<FirmwareConfig>& firmware = device->firmwareConfig();
    const QString version = firmware ? firmware->majorVer() : QString();
    const QString aiVersion = firmware ? firmware->firmwareVersion2() : QString();
    qInfo().noquote() << "[PowerOnPosManage] supportsPowerOnPos: deviceKey:" << deviceKey
                      << "| deviceType:" << quint32(type) << "| connectedType:" << int(connected)
                      << "| version:" << version << "| aiVersion:" << aiVersion;

    // Without a capabilities function each type has the mask 0, so the answer becomes false at the
    // test below.
    auto caps = [this](DeviceType t) -> quint64 { return options_.capabilities ? options_.capabilities(t) : 0; };
    const DeviceType realType = toDeviceType(device->realProductId());
    // The real product id wins when it has a capability mask of its own; otherwise the reported
    // type decides. With a mask of 0 for the real id and a CAP_POWER_ON_POS bit for the reported
    // type, the device passes.
    const DeviceType capType = caps(realType) != 0 ? realType : type;
    if ((caps(capType) & CAP_POWER_ON_POS) == 0) {
        qInfo().noquote() << "[PowerOnPosManage] supportsPowerOnPos: no CAP_POWER_ON_POS capability, deviceKey:"
                          << deviceKey;
        return false;
    }
    if (type == toDeviceType(kR4720) || capType == toDeviceType(kR4720)) {
        // A device without a firmware record counts as unsupported.
        const bool ok = firmware && firmware->supportsPowerOnPos();
        qInfo().noquote() << "[PowerOnPosManage] supportsPowerOnPos: R4720 AI firmware >= 1.1.9:" << word(ok)
                          << ", hide power-on position:" << word(!ok) << ", deviceKey:" << deviceKey;
        return ok;
    }
    // Only the reported type is compared here, while the R4720 test above also accepts the type
    // chosen for the capabilities.
    const bool isR4710 = type == toDeviceType(kR4710New) || type == toDeviceType(kR4710);
    const bool isWireless = connected == ConnectedType(2);
    qInfo().noquote() << "[PowerOnPosManage] supportsPowerOnPos: isR4710:" << word(isR4710)
                      << "| isWireless:" << word(isWireless);
    if (isR4710 && isWireless) {
        if (options_.forceOpen && options_.forceOpen()) {
            qInfo() << "[PowerOnPosManage] supportsPowerOnPos: isForceOpenPowerOnPos=true, skip version check";
            return true;
        }
        if (!version.isEmpty()) {
            // A device may send "V2.0.7": the letter is not part of the number.
            QString number = version.trimmed();
            if (number.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
                number.remove(0, 1);
            // Results 0 and 1 pass and any other is refused. "V2.0.7" is stripped to "2.0.7",
            // equal to the minimum, and is supported.
            const int result = VnDeviceUpgrade::compareSingleVersion(number, QString::fromLatin1(kMinWirelessVersion));
            const bool ok = result == 0 || result == 1;
            qInfo().noquote() << "[PowerOnPosManage] supportsPowerOnPos: version compare result:" << result
                              << "| minVersion:" << kMinWirelessVersion << "| supported:" << word(ok);
            return ok;
        }
        qInfo() << "[PowerOnPosManage] supportsPowerOnPos: version is empty, return false";
        return false;
    }
    qInfo() << "[PowerOnPosManage] supportsPowerOnPos: other device, return true";
    return true;
}

bool PowerOnPosManage::hasPowerOnPos(const QString& deviceKey) const
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    return device && !device->powerOnPosScreenshotPath().isEmpty();
}

QString PowerOnPosManage::getScreenshotPath(const QString& deviceKey) const
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    return device ? device->powerOnPosScreenshotPath() : QString();
}

// The picture is requested only for a known device. Until it arrives, hasPowerOnPos keeps giving
// its earlier answer, since that depends on the stored path.
void PowerOnPosManage::setPowerOnPos(const QString& deviceKey)
{
    if (sendModeFor(deviceKey, "setPowerOnPos", DefaultPosMode::User))
        captureScreenshot(deviceKey);
}

void PowerOnPosManage::captureScreenshot(const QString& deviceKey)
{
    std::optional<VideoDeviceInfo> device = findDevice(deviceKey);
    if (!device)
        return;
    const QString key = device->deviceKey();
    // The name holds no time or counter, so a device gets the same base name on every capture. A
    // key "cam:1" gives "powerOnPos_cam_1".
    const QString name = picture_files::safeFileName(QStringLiteral("powerOnPos_") + key);
    // Marked before the request, so a picture delivered during the call is still recognized. A
    // second request before the first picture arrives adds no second entry.
    pending_.insert(key);
    if (options_.capture)
        options_.capture->captureScreenshot(device->deviceIndex(), folder_, name, QString());
    qInfo().noquote() << "[PowerOnPosManage] captureScreenshot triggered for:" << key;
}

void PowerOnPosManage::onScreenshotSaved(quint32 cameraIndex, bool success, QString filePath)
{
    // The capture side reports every saved picture, including those of presets, so the prefix in
    // the path picks out this service's own. A failed capture leaves the key pending.
    if (!success || !filePath.contains(QStringLiteral("powerOnPos_")))
        return;
    std::optional<VideoDeviceInfo> device =
        options_.registry ? options_.registry->findVideoDeviceByIndex(cameraIndex) : std::nullopt;
    // A picture nobody is waiting for, such as one whose position was cleared meanwhile, must not
    // set a path.
    if (!device || !pending_.contains(device->deviceKey()))
        return;
    const QString key = device->deviceKey();
    pending_.remove(key);
    qInfo().noquote() << "[PowerOnPosManage] onScreenshotSaved:" << key << "filePath:" << filePath;
    options_.registry->updateDevicePowerOnPosScreenshotPath(key, filePath);
    emit sigPowerOnPosChanged(key);
}

void PowerOnPosManage::clearPowerOnPos(const QString& deviceKey)
{
    if (sendModeFor(deviceKey, "clearPowerOnPos", DefaultPosMode::None))
        clearPowerOnPosLocal(deviceKey);
}

// Changes only what this program stores and sends nothing to the camera, which suits reports that
// the camera has already dropped its position.
void PowerOnPosManage::clearPowerOnPosLocal(const QString& deviceKey)
{
    const std::optional<VideoDeviceInfo> device = deviceFor(deviceKey, "clearPowerOnPosLocal");
    if (!device)
        return;
    const QString key = device->deviceKey();
    qInfo().noquote() << "[PowerOnPosManage] clearPowerOnPosLocal:" << key;
    // A picture still on its way must not bring the cleared position back.
    pending_.remove(key);
    picture_files::dropPicture(device->powerOnPosScreenshotPath(), folder_, "[PowerOnPosManage]");
    // The registry needs no null check here, because a device can only be found through one. The
    // path is emptied before the signal, so a listener asking hasPowerOnPos gets false.
    options_.registry->updateDevicePowerOnPosScreenshotPath(key, QString());
    emit sigPowerOnPosChanged(key);
}

void PowerOnPosManage::onResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart)
{
    qInfo().noquote() << "[PowerOnPosManage] onResetFactoryResult: deviceKey=" << deviceKey
                      << "isSuccess=" << word(isSuccess) << "isRestart=" << word(isRestart);
    // isRestart is only logged; a failed reset leaves the position and its picture alone.
    if (isSuccess)
        clearPowerOnPosLocal(deviceKey);
}

void PowerOnPosManage::onPowerOnDefaultPosModeChanged(const QString& deviceKey, DefaultPosMode mode)
{
    // The hasPowerOnPos test keeps a None report that follows clearPowerOnPos from clearing and
    // signalling again, as the path is already empty by then.
    if (mode == DefaultPosMode::None && hasPowerOnPos(deviceKey))
        clearPowerOnPosLocal(deviceKey);
}
