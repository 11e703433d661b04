/*
 * Keeps a list of wireless cameras for QML, as copies of registry records, and tracks the state of
 * the connect and disconnect dialogs. Registry signals patch, append or remove rows by device key;
 * calls from QML are passed on to the registry or the peers. A connect attempt begins in
 * beginWaiting, which notes the key, starts the wait timer and raises the loading flag. It ends in
 * onConnectedWifiResult or cancelConnectWireless, which act on the dialog only if their key is the
 * noted one.
 */
#include "WirelessDeviceModel.h"

#include "VideoDeviceManage.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QLoggingCategory>

// Passwords travel on this path (the retry dialog is filled with them); no log line
// here carries one.

WirelessDeviceModel::WirelessDeviceModel(VideoDeviceManage* registry, WirelessPeers* peers, vn::Clock clock,
                                         QObject* parent)
    : QAbstractListModel(parent), registry_(registry), peers_(peers)
{
    // Runs on the clock handed to the constructor, and is owned by this object through the parent
    // argument.
    connectWait_ = new vn::ClockTimer(clock, this);
    connectWait_->setSingleShot(true);
    connect(connectWait_, &vn::ClockTimer::timeout, this, [this] {
        if (!connLoading_)
            return;
        // Without a key there is no camera to report a timeout for, so closing the dialog is all
        // that remains to do.
        if (connKey_.isEmpty()) {
            setIsWirelessConnDlgLoading(false);
            return;
        }
        // The loading flag stays up here. It drops when an outcome or a cancel for this key comes
        // through onConnectedWifiResult or cancelConnectWireless.
        qWarning().noquote() << "[WirelessDeviceModel] connect wait expired, deviceKey:" << connKey_;
        if (registry_)
            registry_->handleWirelessConnectionTimeout(connKey_);
    });
    // The timer follows the flag, so any path that lowers the flag also stops the wait, without
    // having to know about the timer.
    connect(this, &WirelessDeviceModel::isWirelessConnDlgLoadingChanged, this, [this](bool loading) {
        if (loading)
            connectWait_->start(kConnectWaitMs);
        else
            connectWait_->stop();
    });
    // Switching to another camera while the dialog is up starts the wait again, so the second
    // camera is not left with the remainder of the first one's limit. The empty key set at the end
    // of an attempt starts nothing.
    connect(this, &WirelessDeviceModel::currentConnectingDeviceKeyChanged, this, [this](const QString& key) {
        if (!key.isEmpty() && connLoading_)
            connectWait_->start(kConnectWaitMs);
    });

    if (registry_) {
        connect(registry_, &VideoDeviceManage::sigDeviceBatteryLevelChanged, this,
                [this](const QString& key, quint8 val) { onDeviceBatteryLevelChanged(key, val); });
        connect(registry_, &VideoDeviceManage::sigDeviceIsChargingChanged, this,
                &WirelessDeviceModel::onDeviceIsChargingChanged);
        connect(registry_, &VideoDeviceManage::sigDeviceIsUsedChanged, this,
                &WirelessDeviceModel::onDeviceIsUsedChanged);
        connect(registry_, &VideoDeviceManage::wirelessDeviceAdded, this, &WirelessDeviceModel::onWirelessDeviceAdded);
        connect(registry_, &VideoDeviceManage::wirelessDeviceRemoved, this,
                &WirelessDeviceModel::onWirelessDeviceRemoved);
        connect(registry_, &VideoDeviceManage::sigDeviceConfiguringNetInfoChanged, this,
                &WirelessDeviceModel::onDeviceConfiguringNetInfoChanged);
        connect(registry_, &VideoDeviceManage::sigDeviceConfiguringNetInfoReseted, this,
                &WirelessDeviceModel::onDeviceConfiguringNetInfoReseted);
        connect(registry_, &VideoDeviceManage::sigConnectedWifiResult, this,
                &WirelessDeviceModel::onConnectedWifiResult);
        connect(registry_, &VideoDeviceManage::sigDeviceIsSameNetAsComputerChanged, this,
                [this](const QString& key, bool same) {
                    updateFirst(key, [same](VideoDeviceInfo& d) { d.setIsSameNetAsComputer(same); });
                });
        // A record made or dropped changes which found cameras still need one.
        connect(registry_, &VideoDeviceManage::sigFoundNetDevicesChanged, this,
                &WirelessDeviceModel::foundNetDevicesChanged);
        connect(registry_, &VideoDeviceManage::deviceAdded, this, &WirelessDeviceModel::foundNetDevicesChanged);
        connect(registry_, &VideoDeviceManage::deviceRemoved, this, &WirelessDeviceModel::foundNetDevicesChanged);
        connect(registry_, &VideoDeviceManage::sigFoundNetDeviceAddResult, this,
                &WirelessDeviceModel::sigFoundNetDeviceAdded);
    }
    if (peers_) {
        connect(peers_, &WirelessPeers::wifiNameReady, this, &WirelessDeviceModel::onComputerWifiChanged);
        // The key is stored before the flag goes up, so a handler of the flag change can already
        // read which camera is meant.
        connect(peers_, &WirelessPeers::startDisconnecting, this, [this](const QString& key) {
            setCurrentDisconnectingDeviceKey(key);
            setIsWirelessDisconnDlgLoading(true);
        });
        connect(peers_, &WirelessPeers::finishDisconnecting, this, [this](const QString& key) {
            // A finish for a camera other than the current one is ignored: if A completes while
            // the dialog is showing B, B's dialog stays open.
            if (key != disconnKey_)
                return;
            setIsWirelessDisconnDlgLoading(false);
            setCurrentDisconnectingDeviceKey(QString());
        });
    }
    // Fills the list from records that existed before the signals were connected; later ones
    // arrive through wirelessDeviceAdded. The configured devices include other kinds, hence the
    // type filter, which loadFromManage does not apply to its own source.
    if (registry_)
        for (const VideoDeviceInfo& d : registry_->getAllConfiguredDevices())
            if (VideoDeviceManage::isWirelessDevice(d.deviceType())) {
                appendRow(d);
                emit deviceCountChanged();
                emit deviceListChanged();
            }
}

// The list is flat, so a valid parent, meaning one of the rows, has no children. Returning the
// size there would make tree-aware views descend without end.
int WirelessDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant WirelessDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    const VideoDeviceInfo& d = rows_.at(index.row());
    switch (role) {
    case KeyRole: return d.deviceKey();
    // Cast from the enum so that QML receives a plain number it can compare.
    case TypeRole: return int(d.deviceType());
    case NameRole: return d.deviceName();
    case VersionRole: return d.deviceVersion();
    case ImgUrlRole: return d.deviceImgUrl();
    case BatteryLevelRole: return uint(d.batteryLevel());
    case IsSavedRole: return d.isSaved();
    default: return {};
    }
}

QHash<int, QByteArray> WirelessDeviceModel::roleNames() const
{
    // QML delegates bind to these strings, so renaming one breaks them at run time without a
    // compile error.
    return {{KeyRole, "key"},         {TypeRole, "type"},     {NameRole, "name"},
            {VersionRole, "version"}, {ImgUrlRole, "imgUrl"}, {BatteryLevelRole, "batteryLevel"},
            {IsSavedRole, "isSaved"}};
}

// The constructor hangs the wait timer on the change signals of connLoading_ and connKey_.
// Assigning those members directly, past their setters, would leave the timer out of step with the
// dialog.
VN_VM_SETTER(WirelessDeviceModel, setHostWifiName, const QString&, hostWifiName_, hostWifiNameChanged)
VN_VM_SETTER(WirelessDeviceModel, setIsWirelessConnDlgLoading, bool, connLoading_, isWirelessConnDlgLoadingChanged)
VN_VM_SETTER(WirelessDeviceModel, setCurrentConnectingDeviceKey, const QString&, connKey_,
             currentConnectingDeviceKeyChanged)
VN_VM_SETTER(WirelessDeviceModel, setIsWirelessDisconnDlgLoading, bool, disconnLoading_,
             isWirelessDisconnDlgLoadingChanged)
VN_VM_SETTER(WirelessDeviceModel, setCurrentDisconnectingDeviceKey, const QString&, disconnKey_,
             currentDisconnectingDeviceKeyChanged)

bool WirelessDeviceModel::isConnectWaitRunning() const
{
    return connectWait_->isActive();
}

// Emits neither the count nor the list signal; both callers do that after the row is in place. Nor
// does it look for a row with the same key.
void WirelessDeviceModel::appendRow(const VideoDeviceInfo& device)
{
    // Announced, so bound views stay in step with the rows.
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    // With three rows held, the first and last index announced are both 3, the place the new row
    // takes. The append must stay between the begin and end calls.
    rows_.append(device);
    endInsertRows();
}

// Applies the change to the first row with this key and then announces it. An unknown key changes
// nothing and emits nothing, so reports about cameras not in the list are harmless to it.
template <typename F> void WirelessDeviceModel::updateFirst(const QString& key, F&& change)
{
    for (VideoDeviceInfo& d : rows_)
        if (d.deviceKey() == key) {
            change(d);
            emit deviceListChanged();
            return;
        }
}

void WirelessDeviceModel::onDeviceBatteryLevelChanged(const QString& deviceKey, uchar val)
{
    updateFirst(deviceKey, [val](VideoDeviceInfo& d) { d.setBatteryLevel(val); });
}

void WirelessDeviceModel::onDeviceIsChargingChanged(const QString& deviceKey, bool isCharging)
{
    updateFirst(deviceKey, [isCharging](VideoDeviceInfo& d) { d.setIsCharging(isCharging); });
}

void WirelessDeviceModel::onDeviceIsUsedChanged(const QString& deviceKey, bool isUsed)
{
    updateFirst(deviceKey, [isUsed](VideoDeviceInfo& d) { d.setIsUsed(isUsed); });
}

void WirelessDeviceModel::onDeviceConfiguringNetInfoChanged(const QString& deviceKey, const ConfiguringNetInfo& info)
{
    // Capturing by reference is fine because updateFirst runs the lambda before it returns and
    // does not keep it.
    updateFirst(deviceKey, [&info](VideoDeviceInfo& d) { d.setConfiguringNetInfo(info); });
}

void WirelessDeviceModel::onDeviceConfiguringNetInfoReseted()
{
    // The signal names no camera and the rows are left as they are; QML is only told to read the
    // list again.
    emit deviceListChanged();
}

void WirelessDeviceModel::onWirelessDeviceAdded(const VideoDeviceInfo& device)
{
    appendRow(device);
    emit deviceCountChanged();
    emit deviceListChanged();
}

void WirelessDeviceModel::onWirelessDeviceRemoved(const QString& deviceKey)
{
    removeDevice(deviceKey);
}

void WirelessDeviceModel::removeDevice(const QString& key)
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).deviceKey() != key)
            continue;
        // Views must hear of the removal while the row still exists. For the second of three rows
        // the announced range is 1 to 1. The return below ends the loop, so the shifted indexes
        // are never used.
        beginRemoveRows({}, i, i);
        rows_.removeAt(i);
        endRemoveRows();
        emit deviceCountChanged();
        emit deviceListChanged();
        return;
    }
}

// Hands out a copy, so changes made to it do not reach the row. An unknown key gives an invalid
// variant, which QML sees as undefined.
QVariant WirelessDeviceModel::getDevice(const QString& key) const
{
    for (const VideoDeviceInfo& d : rows_)
        if (d.deviceKey() == key)
            return QVariant::fromValue(d);
    return {};
}

// Empties this list only; the registry is not told and keeps its records.
void WirelessDeviceModel::clearAllDevices()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit deviceCountChanged();
    emit deviceListChanged();
}

void WirelessDeviceModel::loadFromManage()
{
    beginResetModel();
    // Without a registry the list ends up empty. The reset around this line invalidates every
    // index that views hold, since the new rows need not match the old ones.
    rows_ = registry_ ? registry_->getAllWirelessDevices() : QList<VideoDeviceInfo>();
    endResetModel();
}

void WirelessDeviceModel::scanWifi(const QString& key)
{
    if (registry_)
        registry_->scanWifiList(key);
}

void WirelessDeviceModel::beginWaiting(const QString& key)
{
    // Clears a timeout mark left from an earlier attempt, so that it does not count against this
    // one.
    if (registry_)
        registry_->setWirelessConnectionTimedOut(key, false);
    setCurrentConnectingDeviceKey(key);
    // Started directly as well as through the signal handlers. A retry for the same camera with
    // the dialog already up changes neither the key nor the flag, so there may be no change signal
    // to restart the wait.
    connectWait_->start(kConnectWaitMs);
    setIsWirelessConnDlgLoading(true);
}

void WirelessDeviceModel::connectedNetwork(const QString& key, const QString& ssid, const QString& bssid,
                                           const QString& psk, bool isEncrypted, bool isSaved)
{
    // Has to come before the call to the peers: an outcome delivered during that call is matched
    // against connKey_, and would not close the dialog if the key were set later.
    beginWaiting(key);
    qInfo().noquote() << "[WirelessDeviceModel] connectedNetwork, deviceKey:" << key << "ssid:" << ssid
                      << "encrypted:" << isEncrypted << "saved:" << isSaved;
    const bool started = peers_ && peers_->connectedWithWireless(key, ssid, bssid, psk, isEncrypted, isSaved);
    // If an outcome was already handled inside the call, connKey_ is empty by now, and this test
    // keeps the failure from being reported twice.
    if (!started && connKey_ == key) {
        // The cancel closes the dialog and also clears the registry's configuring mark, which
        // onConnectedWifiResult does not do. Type 4 then matches no special case there, so the
        // page gets sigConnectedResult with false.
        cancelConnectWireless(key);
        onConnectedWifiResult(key, false, 4);
    }
}

void WirelessDeviceModel::connectedNetworkWithoutPwd(const QString& deviceKey)
{
    const WirelessPeers::Validation v =
        peers_ ? peers_->canConnectWirelessWithoutPwd(deviceKey) : WirelessPeers::Validation{};
    if (!v.ok) {
        // Answered at once: the page's waiting dialog must not hang for the whole limit.
        qInfo().noquote() << "[WirelessDeviceModel] connect without password not possible, deviceKey:" << deviceKey
                          << "type:" << v.type;
        // The validation's type goes through the same switch as a real outcome. With type 8, for
        // example, the Wi-Fi configuration dialog is requested and no sigConnectedResult follows.
        onConnectedWifiResult(deviceKey, false, v.type);
        return;
    }
    beginWaiting(deviceKey);
    const bool started = peers_->connectedWirelessWithoutPwd(deviceKey);
    // Same guard as in connectedNetwork: only an attempt that is still pending is cancelled and
    // reported as failed.
    if (!started && connKey_ == deviceKey) {
        cancelConnectWireless(deviceKey);
        onConnectedWifiResult(deviceKey, false, 4);
    }
}

void WirelessDeviceModel::connectedWithUsb(const QString& key)
{
    if (registry_)
        registry_->connectedWithUsb(key);
}

// Switches a camera to USB use when its provisioning is left, provided that its record has
// connected type 0 and it is still among the plugged-in devices. In every other case the call has
// no effect.
void WirelessDeviceModel::leaveProvisioning(const QString& key)
{
    if (!registry_ || !peers_ || key.isEmpty())
        return;
    const auto d = registry_->findVideoDeviceByKey(key);
    if (!d || d->connectedType() != ConnectedType(0))
        return;
    bool onUsb = false;
    // USB entries carry no device key, so one is generated from their identifiers and compared.
    // After a match the || skips generating further keys, although the loop runs on.
    for (const VnUsbDevice& usb : peers_->usbDevices())
        onUsb = onUsb ||
                VideoDeviceManage::generateUniqueSn(usb.vendorId, usb.productId,
                                                    QString::fromStdString(usb.serialNumber), usb.realProductId) == key;
    if (!onUsb)
        return;
    qInfo().noquote() << "[WirelessDeviceModel] provisioning left, camera used over USB, deviceKey:" << key;
    registry_->connectedWithUsb(key);
}

void WirelessDeviceModel::scanNetDevice()
{
    if (registry_)
        registry_->beginScanDeviceResult();
}

// A snapshot built on each call. The "adding" state is queried at that moment, so QML has to read
// again on foundNetDevicesChanged to see it move. "index" is the value addFoundNetDevice expects.
QVariantList WirelessDeviceModel::foundNetDevices() const
{
    QVariantList out;
    if (!registry_)
        return out;
    for (const auto& c : registry_->getFoundNetDevices())
        out.append(QVariantMap{{"index", c.index},
                               {"name", c.deviceId},
                               {"model", c.deviceModel},
                               {"adding", registry_->isFoundNetDeviceAdding(c.index)}});
    return out;
}

// The return value covers only the request, and is false without a registry; the result of adding
// arrives through sigFoundNetDeviceAdded.
bool WirelessDeviceModel::addFoundNetDevice(quint32 index)
{
    return registry_ && registry_->addFoundNetDevice(index);
}

// Joins the plugged-in USB devices with their registry records, independently of the rows of this
// model. A wireless camera that is not on USB therefore does not appear here, even if it has a
// row.
QVariantList WirelessDeviceModel::getDeviceGroupData() const
{
    QVariantList out;
    if (!registry_ || !peers_)
        return out;
    // Read once before the loop, so every entry is judged against the same network name.
    const QString hostWifi = peers_->hostWifiName();
    for (const VnUsbDevice& usb : peers_->usbDevices()) {
        const QString key = VideoDeviceManage::generateUniqueSn(
            usb.vendorId, usb.productId, QString::fromStdString(usb.serialNumber), usb.realProductId);
        const auto d = registry_->findVideoDeviceByKey(key);
        // A USB device the registry does not hold (yet) is skipped; the walk goes on.
        if (!d || !VideoDeviceManage::isWirelessDevice(d->deviceType()))
            continue;
        SsidConfigInfo entry;
        // True only if the computer's network is known, the camera has an entry for it and that
        // entry is saved. An entry with isSaved false gives false. The order matters, because
        // entry is filled by getSsidConfig before isSaved is read.
        const bool configured =
            !hostWifi.isEmpty() && d->configuringNetInfo().getSsidConfig(hostWifi, entry) && entry.isSaved;
        out.append(QVariantMap{{"key", d->deviceKey()},
                               {"type", int(d->deviceType())},
                               {"name", d->deviceName()},
                               {"version", d->deviceVersion()},
                               {"imgUrl", d->deviceImgUrl()},
                               {"batteryLevel", uint(d->batteryLevel())},
                               {"isCharging", d->isCharging()},
                               {"isSaved", d->isSaved()},
                               {"isSameNetAsComputer", d->isSameNetAsComputer()},
                               {"productName", d->productName()},
                               {"computerWiFiIsConfigured", configured}});
    }
    return out;
}

void WirelessDeviceModel::checkConnStaByProductName(const QString& productName)
{
    if (peers_)
        peers_->updateConnStaByProductName(productName);
}

// Without peers the answer is false, the same as for a camera on another network.
bool WirelessDeviceModel::generateIsSameNetAsComputer(const QString& deviceKey) const
{
    return peers_ && peers_->generateIsSameNetAsComputer(deviceKey);
}

void WirelessDeviceModel::updateDeviceIsSameNetAsComputer(const QString& deviceKey, bool isSaved)
{
    if (registry_)
        registry_->updateDeviceIsSameNetAsComputer(deviceKey, isSaved);
}

void WirelessDeviceModel::refreshIsSameNetAsComputer(const QString& deviceKey)
{
    if (peers_)
        peers_->refreshIsSameNetAsComputer(deviceKey);
}

void WirelessDeviceModel::cancelConnectWireless(const QString& deviceKey)
{
    // Only the current attempt's dialog is closed. Cancelling A while B is connecting leaves B's
    // dialog and timer alone, yet A's configuring mark in the registry is still cleared below.
    if (deviceKey == connKey_) {
        // Lowering the flag first stops the timer, and its handlers can still read which camera
        // the attempt was for.
        setIsWirelessConnDlgLoading(false);
        setCurrentConnectingDeviceKey(QString());
    }
    if (registry_)
        registry_->updateDeviceIsInConfigWireless(deviceKey, false);
}

void WirelessDeviceModel::cancelDisconnect(const QString& deviceKey)
{
    // The dialog state is not touched here; it is cleared when the peers signal
    // finishDisconnecting for the same key.
    if (peers_)
        peers_->cancelDisconnect(deviceKey);
}

void WirelessDeviceModel::toShowConfigWifiDlg(const QString& deviceKey, const QString& deviceName,
                                              const QString& deviceImgUrl)
{
    emit sigShowConfigWifiDlg(deviceKey, deviceName, deviceImgUrl);
}

void WirelessDeviceModel::onComputerWifiChanged(const QString& wifiName)
{
    // A repeated report of the same network stops here, so the cameras are not queried again for
    // nothing.
    if (wifiName == hostWifiName_)
        return;
    setHostWifiName(wifiName);
    // The loop walks a copy because the calls to the peers may lead back into slots that add or
    // remove rows. Implicit sharing means the copy costs little unless that happens.
    const QList<VideoDeviceInfo> rows = rows_;
    for (const VideoDeviceInfo& d : rows) {
        if (!peers_)
            break;
        peers_->refreshIsSameNetAsComputer(d.deviceKey());
        peers_->sendGetSsidHistory(d.deviceKey(), wifiName);
    }
}

void WirelessDeviceModel::onConnectedWifiResult(const QString& deviceKey, bool isConnected, int type)
{
    qInfo().noquote() << "[WirelessDeviceModel] connect outcome, deviceKey:" << deviceKey << "connected:" << isConnected
                      << "type:" << type;
    // An outcome for some other camera leaves the current wait running, but is still passed on
    // below.
    if (deviceKey == connKey_) {
        setIsWirelessConnDlgLoading(false);
        setCurrentConnectingDeviceKey(QString());
    }
    // Empty when there is no registry or it does not know the key; the code below then falls back
    // to blank names and the computer's own network.
    const auto device = registry_ ? registry_->findVideoDeviceByKey(deviceKey) : std::nullopt;
    // Type 6 ends here silently, type 10 shows only a toast and type 8 only asks for the
    // configuration dialog. Any other type continues to sigConnectedResult, for successes as well
    // as failures.
    switch (type) {
    case 6: return;
    case 10: emit sigShowWirelessReconnectFailedToast(); return;
    case 8:
        emit sigShowConfigWifiDlg(deviceKey, device ? device->deviceName() : QString(),
                                  device ? device->deviceImgUrl() : QString());
        return;
    default: break;
    }
    const QString hostWifi = peers_ ? peers_->hostWifiName() : QString();
    QString ssid = hostWifi;
    QString psk;
    // Stays true when no entry is found, so an unknown network is presented as one that needs a
    // password.
    bool encrypted = true;
    if (device) {
        const ConfiguringNetInfo& info = device->configuringNetInfo();
        // The network in the camera's record takes precedence over the computer's. With the
        // computer on "Office" and currentSsid "Lab", the lookup below and the emitted name both
        // use "Lab".
        if (!info.currentSsid.isEmpty())
            ssid = info.currentSsid;
        SsidConfigInfo entry;
        // The password and encryption flag are taken only from an entry for exactly this network;
        // otherwise the password stays empty.
        if (info.getSsidConfig(ssid, entry)) {
            psk = entry.psk;
            encrypted = entry.isEncrypted;
        }
    }
    emit sigConnectedResult(deviceKey, isConnected, ssid, psk, encrypted, type);
}
