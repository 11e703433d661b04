// Firmware versions of the USB cameras, the need-upgrade check and the upgrade entry points.

#include "HidConfigFirmware.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "VersionUtil.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <QDebug>

namespace {

// Reads a camera's module versions, keeps them in the registry, decides whether an upgrade is
// needed and signals the start of one. sendGetFirmwareVer asks order by order; for some device
// types a query is noted in firmwareVerQueries_ and repeated until answered() removes it or the
// attempts run out. Versions come in through setFirmwareVersionText, which stores them and then
// runs the need-upgrade check. The three upgrade methods share withUpgradeHandle, which has to
// obtain the upgrade handle before a start signal goes out. The manager's slot at the end picks up
// the work once an upgrade has finished.
constexpr int kSendTimeout = 50;

// These two types are treated apart in three places: order 0 is not queried, the device version is
// requested as well, and module 0 is left out of the version text built for an upgrade.
bool isR4710(quint32 type)
{
    return type == 0x00DD || type == 0x0126;
}

// Orders whose query is repeated when it gets no answer.
bool hasQueryTimeout(quint32 type, int order)
{
    // Type 0x00C6 repeats orders 0 and 2, and type 0x0102 repeats order 3 as well. A type not
    // listed here is asked once per order, and a lost answer is not noticed.
    switch (type) {
    case 0x00C6:
    case 0x00C7:
    case 0x00C8: return order == 0 || order == 2;
    case 0x00C0:
    case 0x0102:
    case 0x0116:
    case 0x0118: return order == 0 || order == 2 || order == 3;
    default: return false;
    }
}

QList<FirmwareModule> modules(std::initializer_list<int> list)
{
    QList<FirmwareModule> out;
    for (int m : list)
        out.append(FirmwareModule(m));
    return out;
}

// This file does not open the hidconfig namespace, which has a boolText and a kSendTimeout too. A
// using directive for it would make the unqualified names in the methods below ambiguous.
const char* boolText(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

QString HidConfigFirmware::queryKey(const QString& deviceKey, Order order)
{
    // Device key "cam" with order 2 gives "cam#2", so a device has one entry per order and a later
    // query of the same pair replaces the attempt number.
    return QStringLiteral("%1#%2").arg(deviceKey).arg(int(order));
}

void HidConfigFirmware::initFirmwareVer(const QString& deviceKey)
{
    sendGetFirmwareVer(deviceKey);
    if (isR4710(quint32(context_.deviceTypeOf(deviceKey))))
        sendGetDeviceVer(deviceKey);
}

void HidConfigFirmware::sendGetFirmwareVer(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    const quint32 type = quint32(device->deviceType());
    // Protocol version 1 has one request without an order. It is not entered in
    // firmwareVerQueries_, so it is not repeated.
    if (context_.hid().getHidProtocolVer(deviceKey) == 1) {
        qInfo().noquote() << "VnHidCmdV1Helper::hidCmdSendGetVer:" << deviceKey;
        VnHidCmdV1Helper::hidCmdSendGetVer(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                           kSendTimeout);
        return;
    }
    qInfo().noquote() << "sendGetFirmwareVer.deviceKey:" << deviceKey;
    if (!isR4710(type))
        sendGetFirmwareVerForOrder(deviceKey, Order(0), 0);
    // Order 5 is not queried. Attempt 0 starts the count afresh, even for an order that still has
    // a query waiting.
    for (int order : {1, 2, 3, 4, 6})
        sendGetFirmwareVerForOrder(deviceKey, Order(order), 0);
}

void HidConfigFirmware::sendGetFirmwareVerForOrder(const QString& deviceKey, Order order, int attempt)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    VnHidCmdHelper::hidCmdSendGetVer(ctrl.get(), LibDeviceType_e(order), false,
                                     context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // The request has already gone out here; this test just decides whether its answer is waited
    // for. Pairs that hasQueryTimeout does not list leave no entry and start no timer.
    if (!device || !hasQueryTimeout(quint32(device->deviceType()), int(order)))
        return;
    firmwareVerQueries_.insert(queryKey(deviceKey, order), attempt);
    context_.after(HidConfigManage::kFirmwareQueryTimeoutMs,
                   [this, deviceKey, order, attempt] { checkFirmwareVerTimeout(deviceKey, order, attempt); });
}

void HidConfigFirmware::answered(const QString& deviceKey, Order order)
{
    // The timer is not stopped: it still fires, finds no entry and ends. Removing a key that was
    // never entered does nothing, so this may be called for orders that are not tracked.
    firmwareVerQueries_.remove(queryKey(deviceKey, order));
}

void HidConfigFirmware::checkFirmwareVerTimeout(const QString& deviceKey, Order order, int attempt)
{
    const QString key = queryKey(deviceKey, order);
    const auto it = firmwareVerQueries_.constFind(key);
    // No entry means the answer came; another number means a different attempt has taken over.
    // Without the number, the timer of an old attempt could start a second chain of repeats.
    if (it == firmwareVerQueries_.constEnd() || it.value() != attempt)
        return;
    // Attempts count from 0. With a limit of 3, for example, attempts 0 and 1 are followed by
    // another send and attempt 2 is the last.
    if (attempt < HidConfigManage::kFirmwareQueryAttempts - 1) {
        qInfo().noquote() << "[HidConfigManage] firmware version query timeout, retry"
                          << "deviceKey:" << deviceKey << "order:" << int(order) << "attempt:" << attempt;
        sendGetFirmwareVerForOrder(deviceKey, order, attempt + 1);
        return;
    }
    // The entry goes once the attempts are used up, so pendingQueries() no longer shows the order
    // as waiting.
    firmwareVerQueries_.remove(key);
    qWarning().noquote() << "[HidConfigManage] firmware version query timeout after retries"
                         << "deviceKey:" << deviceKey << "order:" << int(order);
}

void HidConfigFirmware::setFirmwareConfig(const QString& deviceKey, const FirmwareModule& module, quint16 version)
{
    setFirmwareVersionText(deviceKey, module, VersionUtil::convertVersion(version));
}

void HidConfigFirmware::setFirmwareVersionText(const QString& deviceKey, const FirmwareModule& module,
                                               const QString& text)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    const DeviceType type = device->deviceType();
    FirmwareConfig config = device->firmwareConfig().value_or(FirmwareConfig());
    // A module number of 7 or more is not stored here, yet the combined version is still rebuilt,
    // written and checked.
    if (qint32(module) < 7)
        config.setFirmwareVer(module, text);
    // The need-upgrade check compares the combined text, so it has to be rebuilt from the modules
    // of this type whenever one of them changes.
    config.setFirmwareVersion(config.generateAllVersions(type, FirmwareConfig::combinedVersionModules(type)));
    context_.registry()->updateDeviceFirewareConfig(deviceKey, config);
    // On the handshake model a version of module 2 also clears the gesture availability, even when
    // the version text is the same as before.
    if (quint32(type) == HidConfigManage::kHidReadyModel && qint32(module) == 2)
        context_.control()->clearGestureAvailabilityConfig(deviceKey);
    // The check gets the local copy that was just written, so it sees the new version without
    // another registry lookup.
    checkIsNeedUpdated(deviceKey, type, config, device->deviceSn());
}

void HidConfigFirmware::updateDeviceFirmwareVersion(const QString& deviceKey, const QString& version)
{
    context_.control()->setDeviceMajorVerConfig(deviceKey, version);
    // This check reads the firmware configuration from the registry again, so it has to come after
    // the call that sets the major version.
    checkIsNeedUpdatedByDeviceKey(deviceKey);
}

void HidConfigFirmware::checkIsNeedUpdated(const QString& deviceKey, const DeviceType& type, FirmwareConfig config,
                                           const QString& sn)
{
    // For a type without upgrade support the stored flag is left as it is, not set to false.
    if (!SupportDeviceConfig::isSupportUpgradeDevice(type)) {
        qInfo().noquote() << "checkIsNeedUpdated skip, deviceType:" << quint32(type) << "upgrade check disabled";
        return;
    }
    const bool always = context_.isUpdateRoot();
    qInfo().noquote() << " isAllowUpdateAlways:" << boolText(always);
    bool need = true;
    // With isUpdateRoot() true no versions are compared and need stays true, so an upgrade is
    // offered whatever the device runs.
    if (!always) {
        VnDeviceLocalInfo local;
        local.sn = sn;
        local.version = config.firmwareVersion();
        local.displayVersion = config.majorVer();
        need = context_.upgrade()->isNeedUpgrade(type, local);
        qInfo().noquote() << "deviceKey:" << deviceKey << " | type:" << quint32(type) << " | localInfo.sn:" << sn
                          << " | localInfo.version:" << local.version << " | majorVer" << config.majorVer()
                          << " | localInfo.displayVersion:" << local.displayVersion
                          << " | isNeedUpgrade:" << boolText(need);
    }
    // The flag is written only while the device is in the USB list. Otherwise the result is just
    // logged, and a later check has to set it; the message names the one started from
    // onUsbDeviceAdded.
    if (context_.hid().getUsbDeviceByDeviceKey(deviceKey)) {
        context_.registry()->updateDeviceIsNeedUpdateFirmware(deviceKey, need);
        return;
    }
    qWarning().noquote() << "[checkIsNeedUpdated] usb list miss, upgrade flag NOT applied"
                         << "| deviceKey:" << deviceKey << "| needUpgrade:" << boolText(need)
                         << "| 等 USB 加入设备列表后由 onUsbDeviceAdded 触发的 re-check 兜底";
}

void HidConfigFirmware::checkIsNeedUpdatedByDeviceKey(const QString& deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    // Without a stored firmware configuration there is no version to compare, so the flag is not
    // touched.
    if (!device || !device->firmwareConfig())
        return;
    checkIsNeedUpdated(device->deviceKey(), device->deviceType(), *device->firmwareConfig(), device->deviceSn());
}

void HidConfigFirmware::checkNewestFirmware(const QString& deviceKey, const DeviceType& type, FirmwareConfig config)
{
    const QString newest = context_.upgrade()->getRemoteVer(type);
    qInfo().noquote() << "newest Firmware Version:" << newest;
    // The server's version goes into slot 8, outside the range below 7 that setFirmwareVersionText
    // stores. The caller's whole config is then written, so an outdated copy would overwrite newer
    // module versions.
    config.setFirmwareVer(FirmwareModule(8), newest);
    context_.registry()->updateDeviceFirewareConfig(deviceKey, config);
}

void HidConfigFirmware::getFirmwareConfigFromServers(const DeviceType& type, bool force)
{
    if (SupportDeviceConfig::isSupportUpgradeDevice(type))
        context_.upgrade()->queryRemoteVer(type, force);
}

void HidConfigFirmware::sendGetDeviceVer(const QString& deviceKey)
{
    hidconfig::sendOn(context_.hid(), deviceKey, nullptr, hidconfig::logLine("sendGetDeviceVer.deviceKey:", deviceKey),
                      &VnHidCmdHelper::hidCmdSendGetDeviceVer);
}

// The two results differ: false means the key is unknown and the outputs are untouched, while true
// with handleOk false means the information is filled in but the handle was not obtained.
bool HidConfigFirmware::prepareUpgrade(const QString& deviceKey, VnDeviceLocalInfo& localInfo, bool& handleOk)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return false;
    const QString sn = device->deviceSn();
    const bool bootMode = SupportDeviceConfig::isUpgradeFailedDevice(device->productId());
    // In upgrade mode the key still names the one to flash when several wait in it.
    const bool ok = context_.takeUpgradeHandle(deviceKey, bootMode);
    qInfo().noquote() << "validateUpgrade,initHandleWithID,deviceKey: " << deviceKey << ", deviceSn: " << sn
                      << " | ret:" << boolText(ok);
    handleOk = ok;
    localInfo.sn = sn;
    // Without a stored firmware configuration, version and displayVersion keep what the caller
    // passed in.
    if (const auto config = device->firmwareConfig()) {
        const DeviceType type = device->deviceType();
        // The first list matches the orders queried for these types. The other list holds 0 to 6,
        // and so includes module 5, which sendGetFirmwareVer does not query.
        localInfo.version = config->generateAllVersions(type, isR4710(quint32(type)) ? modules({1, 2, 3, 4, 6})
                                                                                     : modules({0, 1, 2, 3, 4, 5, 6}));
        localInfo.displayVersion = config->majorVer();
    }
    qInfo().noquote() << "[HidConfigManage] upgradeFirmware localInfo:"
                      << "sn:" << localInfo.sn << "version:" << localInfo.version
                      << "displayVersion:" << localInfo.displayVersion;
    return true;
}

template <class Start> bool HidConfigFirmware::withUpgradeHandle(const QString& deviceKey, Start start)
{
    VnDeviceLocalInfo localInfo;
    bool handleOk = false;
    // An unknown device and a refused handle both become false here. The template is defined in
    // this source file, so its callers have to stay in it.
    if (!prepareUpgrade(deviceKey, localInfo, handleOk) || !handleOk)
        return false;
    start(localInfo);
    return true;
}

// The start signals go out only with the upgrade handle taken: without it the session
// would start on whatever device it holds, or on none.
bool HidConfigFirmware::upgradeFirmware(const QString& deviceKey)
{
    // True says that the start was signalled, not that the upgrade succeeded; its progress comes
    // back through onUpgradeStatusChanged.
    return withUpgradeHandle(deviceKey, [&](const VnDeviceLocalInfo& info) {
        context_.tell(&HidConfigManage::sigStartUpgradeFirmware, deviceKey, info);
    });
}

bool HidConfigFirmware::upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath)
{
    return withUpgradeHandle(deviceKey, [&](const VnDeviceLocalInfo& info) {
        qInfo().noquote() << "[HidConfigManage] upgradeFirmwareOffline,deviceKey:" << deviceKey
                          << "| filePath:" << filePath;
        context_.tell(&HidConfigManage::sigStartUpgradeFirmwareOffline, deviceKey, info, filePath);
    });
}

bool HidConfigFirmware::upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath)
{
    return withUpgradeHandle(deviceKey, [&](const VnDeviceLocalInfo& info) {
        qInfo().noquote() << "[HidConfigManage] upgradeFirmwareOfflineDir,deviceKey:" << deviceKey
                          << "| dirPath:" << dirPath;
        context_.tell(&HidConfigManage::sigStartUpgradeFirmwareOfflineDir, deviceKey, info, dirPath);
    });
}

void HidConfigFirmware::cancelUpgrade(const QString& deviceKey)
{
    context_.tell(&HidConfigManage::sigCancelUpgradeFirmware, deviceKey);
    // The flag is worked out again from the stored versions, because the device may still need the
    // cancelled upgrade.
    checkIsNeedUpdatedByDeviceKey(deviceKey);
}

// The front's slot: a finished upgrade restarts the handshake model's configuration or
// reads the versions again.
void HidConfigManage::onUpgradeStatusChanged(const QString& deviceKey, HidUpgradeStatus status)
{
    const quint32 type = quint32(deviceTypeOf(deviceKey));
    // The handshake model is not queried directly after an upgrade: its controller is handed to
    // the connection, and its configuration starts through startDeferredHidConfig.
    if (status == 2 && type == kHidReadyModel) {
        if (auto ctrl = getUsbHidCtrlByKey(deviceKey))
            connection_.deferAfterUpgrade(deviceKey, ctrl);
    }
    // Read before startDeferredHidConfig, so that a change which that call makes to the deferral
    // cannot affect the test further down.
    const bool deferred = connection_.isDeferred(deviceKey);
    if (startDeferredHidConfig(deviceKey))
        return;
    // The version queries below are for other models that have finished and had nothing deferred;
    // any other status ends here.
    if (status != 2 || deferred || type == kHidReadyModel)
        return;
    firmware_.sendGetFirmwareVer(deviceKey);
    if (isR4710(type))
        firmware_.sendGetDeviceVer(deviceKey);
}
