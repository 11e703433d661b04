/*
 * Turns the registry's cameras into display records and passes the user's choice, order and
 * removal of cameras back to the registry. Registry signals come in through the constructor's
 * connections and go out as property notifications; a reader then calls back in and gets records
 * built afresh, since no list of cameras is stored here. The state kept is the key of the marked
 * camera and the order left by the last drag. Actions take a key and look the camera up when they
 * run, so the key may name a camera that has gone.
 */
#include "VideoDeviceVM.h"

#include "SupportDeviceConfig.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr const char* kOfflineBadge = "qrc:res2/data/image/icon/device_page/offline/line.svg";

bool isOnline(const VideoDeviceInfo& d)
{
    return d.connectedSta() == CONNECTED_STA_CONNECTED;
}

}  // namespace

VideoDeviceVM::VideoDeviceVM(VideoDeviceManage* registry, DevicePagePeers* peers, vn::Clock clock, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers)
{
    // These signals can alter which cameras are configured, so they announce both the count and
    // the list. The count may be announced unchanged, for instance after deviceUpdated.
    connect(registry_, &VideoDeviceManage::sigVideoDevicesSorted, this, &VideoDeviceVM::onDeviceListSizeChanged);
    connect(registry_, &VideoDeviceManage::deviceUpdated, this, &VideoDeviceVM::onDeviceListSizeChanged);
    connect(registry_, &VideoDeviceManage::deviceAdded, this, &VideoDeviceVM::onDeviceListSizeChanged);
    connect(registry_, &VideoDeviceManage::deviceRemoved, this, &VideoDeviceVM::onDeviceListSizeChanged);
    connect(registry_, &VideoDeviceManage::sigDeviceConnectedTypeChanged, this,
            &VideoDeviceVM::onDeviceListSizeChanged);
    connect(registry_, &VideoDeviceManage::sigDeviceConnectedStaChanged, this, &VideoDeviceVM::deviceListChanged);
    connect(registry_, &VideoDeviceManage::sigCustomDeviceNameChanged, this, &VideoDeviceVM::deviceListChanged);
    connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this,
            [this](std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice) {
                onControlledDeviceChanged(std::move(device), std::move(oldDevice));
            });
    connect(registry_, &VideoDeviceManage::sigIsNeedUpdateFirewareChanged, this,
            &VideoDeviceVM::onIsNeedUpdateFirewareChanged);
    // Has to be connected before the emit at the end of this constructor, which is how the peers
    // learn the initial count.
    connect(this, &VideoDeviceVM::deviceCountChanged, this, [this] { peers_->announceDeviceCount(deviceCount()); });
    connect(registry_, &VideoDeviceManage::sigUsbDeviceAdded, this, &VideoDeviceVM::onUsbDeviceAdded);
    connect(peers_, &DevicePagePeers::videoLessDevicesChanged, this, &VideoDeviceVM::videoLessDevicesChanged);

    guardTimer_ = new vn::ClockTimer(clock, this);
    guardTimer_->setSingleShot(true);
    connect(guardTimer_, &vn::ClockTimer::timeout, this, &VideoDeviceVM::onRefreshGuardTimeout);

    emit deviceCountChanged();
    emit deviceListChanged();
    // Takes over the camera the registry already controls, because no change signal will arrive
    // for a choice made before this object existed.
    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
}

QStringList VideoDeviceVM::videoLessDevices() const
{
    return peers_->videoLessDevices();
}

VideoDeviceVM::~VideoDeviceVM() = default;

int VideoDeviceVM::deviceCount() const
{
    return int(registry_->getAllConfiguredDevices().size());
}

void VideoDeviceVM::onDeviceListSizeChanged()
{
    emit deviceCountChanged();
    emit deviceListChanged();
}

// Follows a choice made in the registry. An unknown key, or the camera already marked, leaves the
// marked key as it was and emits nothing.
void VideoDeviceVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice, std::pair<QString, quint32>)
{
    const auto device = registry_->findVideoDeviceByKey(controlledDevice.first);
    // An empty key would resolve to the registry's own controlled device: it names none here.
    if (controlledDevice.first.isEmpty() || !device || device->deviceKey() == controlledDeviceKey_)
        return;
    controlledDeviceKey_ = device->deviceKey();
    emit deviceKeyChanged();
}

void VideoDeviceVM::onIsNeedUpdateFirewareChanged(QString, bool)
{
    emit deviceListChanged();
}

void VideoDeviceVM::changeControlledDeviceKey(const QString& key)
{
    if (key == controlledDeviceKey_)
        return;
    // Only a camera the registry holds is marked: the page and the other view models
    // must follow the same camera.
    const auto device = key.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(key);
    if (!device) {
        qWarning() << "[VideoDeviceVM] changeControlledDeviceKey: device not in the registry, key:" << key;
        return;
    }
    // The key is stored before the registry is told. If the registry answers with
    // controlledDeviceChanged for this camera, onControlledDeviceChanged finds the key equal and
    // does not emit a second time.
    controlledDeviceKey_ = key;
    emit deviceKeyChanged();
    qInfo() << "[VideoDeviceVM] changeControlledDeviceKey:" << key;
    registry_->chooseControlledDevice({key, device->deviceIndex()});
}

// Puts online cameras first, in the dragged order, and the others after them in the order they
// came. With displayOrder_ C, A and the input A, B, D, C, where D is offline, the result is C, A,
// B, D.
QList<VideoDeviceInfo> VideoDeviceVM::inDisplayOrder(const QList<VideoDeviceInfo>& devices) const
{
    QList<VideoDeviceInfo> online;
    QList<VideoDeviceInfo> rest;
    for (const auto& d : devices)
        (isOnline(d) ? online : rest).append(d);
    const auto place = [this](const VideoDeviceInfo& d) {
        const qsizetype i = displayOrder_.indexOf(d.deviceKey());
        // A camera that was never part of a drag ranks after all dragged ones. Several of them
        // share this rank, and the stable sort keeps their incoming order.
        return i < 0 ? displayOrder_.size() : i;
    };
    std::stable_sort(online.begin(), online.end(),
                     [&](const VideoDeviceInfo& a, const VideoDeviceInfo& b) { return place(a) < place(b); });
    return online + rest;
}

bool VideoDeviceVM::isUpgradeModeDevice(const VideoDeviceInfo& device)
{
    return SupportDeviceConfig::isUpgradeFailedDevice(device.productId());
}

// Falls back to the low 16 bits of the device type when no name can be generated from the whole
// value: 0x12345678 would be looked up as 0x5678.
QString VideoDeviceVM::upgradeModeModelName(const VideoDeviceInfo& device)
{
    const QString name = VideoDeviceInfo::generateDeviceName(device.deviceType());
    return name.isEmpty() ? VideoDeviceManage::excludedModelName(quint16(quint32(device.deviceType()) & 0xFFFF)) : name;
}

QJsonObject VideoDeviceVM::displayRecord(const VideoDeviceInfo& d, const QString& name)
{
    const bool offline = !isOnline(d);
    const bool upgradeMode = isUpgradeModeDevice(d);
    QJsonObject badge;
    if (offline) {
        badge = {{"isShow", true}, {"badgeIcon", QString::fromLatin1(kOfflineBadge)}, {"width", 16}, {"height", 16}};
    } else {
        // An online camera shows its badge only while a firmware update is needed, and the record
        // then carries no badgeIcon. An offline camera shows the offline icon even if an update is
        // also needed.
        badge = {{"isShow", d.isNeedUpdateFireware()}, {"width", 10}, {"height", 10}};
    }
    return {{"buttonKey", d.deviceKey()},
            {"bgImageSource", d.deviceImgUrl()},
            {"bottomTagText", upgradeMode && name.isEmpty() ? upgradeModeModelName(d) : name},
            {"topRightTagText", QString()},
            {"isOffline", offline},
            {"isShowEnabled", offline},
            {"badgeConfig", badge},
            {"isUpgradeMode", upgradeMode}};
}

QList<QJsonObject> VideoDeviceVM::getDeviceGroupData() const
{
    QList<QJsonObject> out;
    for (const auto& d : inDisplayOrder(registry_->getAllConfiguredDevices()))
        out.append(displayRecord(d, registry_->getDisplayDeviceName(d.deviceKey())));
    return out;
}

// Reorders online cameras only; an offline or unknown movingKey changes nothing. From A, B, C,
// moving C before A gives C, A, B. An empty referenceKey, or one that is not online, means the
// end: moving A then gives B, C, A.
void VideoDeviceVM::moveDeviceBefore(const QString& movingKey, const QString& referenceKey)
{
    if (movingKey.isEmpty() || movingKey == referenceKey)
        return;
    QStringList keys;
    for (const auto& d : inDisplayOrder(registry_->getAllConfiguredDevices()))
        if (isOnline(d))
            keys.append(d.deviceKey());
    if (!keys.contains(movingKey))
        return;
    // Taken out before the reference is looked up, so the index found is valid for the shortened
    // list into which the key is inserted.
    keys.removeAll(movingKey);
    const qsizetype at = referenceKey.isEmpty() ? -1 : keys.indexOf(referenceKey);
    keys.insert(at < 0 ? keys.size() : at, movingKey);
    displayOrder_ = keys;
    qInfo() << "[VideoDeviceVM] display order:" << keys.join(QLatin1Char(','));
    registry_->setDisplayOrder(keys);
    emit deviceListChanged();
}

// An empty key stands for the marked camera. The connection is closed first, while the registry
// still holds the type that disConnect switches on; resetting the type earlier would make it skip
// the USB or Wi-Fi branch.
void VideoDeviceVM::removeDevice(const QString& key)
{
    const QString target = key.isEmpty() ? controlledDeviceKey_ : key;
    qInfo() << "[VideoDeviceVM] removed:" << target;
    disConnect(target);
    registry_->updateDeviceConnectedType(target, ConnectedType(0), 0, false);
    if (target != registry_->controlledDeviceKey())
        return;
    // Read after the type was reset, so the replacement is chosen from the updated registry. It is
    // the first camera in the registry's order, not in the display order.
    const auto configured = registry_->getAllConfiguredDevices();
    if (configured.isEmpty())
        registry_->setControlledDevice({QString(), 0});
    else
        registry_->setControlledDevice({configured.first().deviceKey(), configured.first().deviceIndex()});
}

void VideoDeviceVM::disConnect(const QString& deviceKey)
{
    const auto device = deviceKey.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    switch (device->connectedType()) {
    case USB_CONNECTED: peers_->removeUsbDeviceByIndex(device->deviceIndex()); break;
    case WIFI_CONNECTED:
        // The registry hears of the user's disconnect before the network link is closed, so the
        // type is already updated when disconnectNetDev runs.
        registry_->updateDeviceConnectedType(deviceKey, USER_DISCONNECTED, 0, false);
        peers_->disconnectNetDev(device->productName(), device->deviceSn(), deviceKey);
        break;
    default: break;
    }
}

bool VideoDeviceVM::findDeviceIsNetConfiged(const QString& deviceKey)
{
    return registry_->findDeviceIsNetConfiged(deviceKey);
}

bool VideoDeviceVM::findIsComputerUseWifi()
{
    return peers_->isComputerUseWifi();
}
