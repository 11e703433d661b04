/*
 * Holds the list of known cameras and turns each change of a record into signals. Arrivals from
 * USB, the network link and the saved file go through addVideoDevice() or
 * updateVideoDeviceByKey(); onDeviceUpdated() compares the old and new record, emits one signal
 * per changed field and asks for a save. The records, the controlled camera and the preview list
 * have a mutex each, and change signals go out after it is released. Saves and changes of the
 * controlled camera are queued to the object's thread and debounced, so neither takes effect at
 * once.
 */
#include "VideoDeviceManage.h"

#include "Debouncer.h"
#include "FileStoreManager.h"
#include "NetworkManage.h"
#include "SupportDeviceConfig.h"
#include "UsbDeviceManager.h"
#include "UsbHelperManage.h"
#include "VnHidCmdHelper.h"
#include "VnStageTimer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace {

// On owner's thread, once the queue gets there: before runs and debouncer takes action; neither
// runs when the debouncer is gone by then.
template <typename Before>
void debounceQueued(QObject* owner, const QPointer<Debouncer>& debouncer, Before before, std::function<void()> action)
{
    // The queued call keeps a reference to the QPointer, not a copy, so the argument must outlive
    // the call, as a member of owner does. Qt drops the call when owner is destroyed first. The
    // check for null happens when the call runs, not when it is queued, so a debouncer created in
    // between is still used.
    QMetaObject::invokeMethod(
        owner,
        [&debouncer, before = std::move(before), action = std::move(action)] {
            if (!debouncer)
                return;
            before();
            debouncer->emitSignal(action);
        },
        Qt::QueuedConnection);
}

// Marks the user's pick of the controlled camera on its entry of the saved list.
constexpr const char* kChosenEntryKey = "controlled";

VideoDeviceManage* makeRegistry()
{
    return VideoDeviceManage::create(UsbDeviceManager::instance(), usbManagerSource()).release();
}

// Lives until the start-up's shutdown takes it down (or, made on first use, until the process ends).
constinit vn::Installed<VideoDeviceManage> g_installed{"VideoDeviceManage", &makeRegistry};

// A camera that is there now: configured and connected.
bool connectedNow(const std::optional<VideoDeviceInfo>& record)
{
    return record && record->connectedType() != 0 && record->connectedSta() == CONNECTED_STA_CONNECTED;
}

}  // namespace

std::unique_ptr<VideoDeviceManage> VideoDeviceManage::create(UsbDeviceManager* mgr,
                                                             std::shared_ptr<RegistryUsbSource> usbSource)
{
    auto hostWifi = [] {
        NetworkManage* net = NetworkManage::Instance();
        // Evaluated on each call, so it follows the monitor's current state. The empty name stands
        // for no monitor as well as for not being on Wi-Fi.
        return net && net->isComputerUseWifi() ? net->hostWifiName() : QString();
    };
    auto reg = std::make_unique<VideoDeviceManage>(Options{QString(), {}, nullptr, std::move(usbSource), hostWifi});
    reg->installHostNetworkRefresh([] {
        if (NetworkManage* net = NetworkManage::Instance())
            net->getHostNetwork();
    });
    // Without a manager the registry still loads and serves the saved cameras, but no USB signal
    // or HID reply reaches it. Both removal signals end in the same handler and differ only in the
    // last argument: true for deviceRemovedSig, false for the manual one.
    if (mgr) {
        VideoDeviceManage* self = reg.get();
        mgr->hidReplyRouter().subscribe(self, {VnHidCmdHelper::CMD_GET_WIFI_LIST, VnHidCmdHelper::CMD_SET_CONN_WIFI},
                                        [self](const VnHidReport& report) { self->onHidReport(report); });
        QObject::connect(mgr, &UsbDeviceManager::deviceAddedSig, self, &VideoDeviceManage::onUsbDeviceAdded);
        QObject::connect(mgr, &UsbDeviceManager::deviceRemovedSig, self,
                         [self](quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realPid) {
                             self->onUsbDeviceRemoved(vid, pid, sn, index, realPid, true);
                         });
        QObject::connect(mgr, &UsbDeviceManager::deviceRemovedManuallySig, self,
                         [self](quint16 vid, quint16 pid, QString sn, quint32 index, quint16 realPid) {
                             self->onUsbDeviceRemoved(vid, pid, sn, index, realPid, false);
                         });
        QObject::connect(mgr, &UsbDeviceManager::excludedDeviceAddedSig, self,
                         &VideoDeviceManage::onExcludedUsbDeviceAdded);
    }
    return reg;
}

VideoDeviceManage* VideoDeviceManage::Instance()
{
    return g_installed.get();
}

vn::Installed<VideoDeviceManage>& VideoDeviceManage::installed()
{
    return g_installed;
}

VideoDeviceManage::VideoDeviceManage(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    // Needed for signals that carry a record to be delivered through a queued connection.
    qRegisterMetaType<VideoDeviceInfo>("VideoDeviceInfo");
    // Read in both directions: getResolutionSize() goes from number to size,
    // findResolutionBySize() from size to number. The sizes must therefore stay distinct.
    resolutionTable_ = {{0, QSize(3840, 2160)}, {1, QSize(2560, 1440)}, {2, QSize(1920, 1080)},
                        {3, QSize(1280, 720)},  {4, QSize(864, 486)},   {5, QSize(640, 360)}};
    netLink_ = options_.netLink;
    usb_ = options_.usb;
    usbHelper_ = std::make_unique<UsbHelperManage>(usb_);
    // Comes last because it already scans and loads the saved list, which use the network link and
    // the USB source set above.
    initialize();
}

VideoDeviceManage::~VideoDeviceManage()
{
    // A pending save must not run against members that are already gone.
    if (saveDebouncer_)
        saveDebouncer_->flushOnDestroy = false;
    if (controlledDebouncer_)
        controlledDebouncer_->flushOnDestroy = false;
}

// Changes the first record with this key in place and returns false when there is none. fn runs
// with registryMutex_ held, so it should do no more than edit the record; signals belong after the
// return, as in updateVideoDeviceByKey().
bool VideoDeviceManage::modifyByKey(const QString& key, const std::function<void(VideoDeviceInfo&)>& fn)
{
    std::lock_guard lock(registryMutex_);
    for (auto& d : devices_) {
        if (d.deviceKey() == key) {
            fn(d);
            return true;
        }
    }
    return false;
}

void VideoDeviceManage::initialize()
{
    beginScanDeviceResult();
    QString folder = options_.configFolder.isEmpty() ? FileStoreManager::getConfigPath() : options_.configFolder;
    QDir dir(folder);
    if (!dir.exists())
        qDebug() << (dir.mkpath(".") ? "Directory created successfully!" : "Failed to create directory!");
    savedListPath_ = QDir::cleanPath(folder + QStringLiteral("/wiressDeviceListConfig.json"));
    // Loaded before the connections below exist, so restoring a record neither asks for a save nor
    // sets the camera up through them. A controlled camera chosen during the load is still
    // applied: the request is queued and looks for its debouncer only when it runs, after the one
    // below has been created.
    loadDeviceListFromJson(savedListPath_);

    saveDebouncer_ = new Debouncer(500, this, options_.clock);
    controlledDebouncer_ = new Debouncer(500, this, options_.clock);

    connect(this, &VideoDeviceManage::sigDeviceConnectedStaChanged, this,
            &VideoDeviceManage::onDeviceConnectedStaChanged);
    // An arrival is handled as a change from a default record, so each field that differs from its
    // default emits its own signal.
    connect(this, &VideoDeviceManage::deviceAdded, this,
            [this](const VideoDeviceInfo& d) { onDeviceUpdated(d.deviceKey(), d, VideoDeviceInfo()); });
    connect(this, &VideoDeviceManage::deviceRemoved, this,
            [this](const QString& key) { requestSave("deviceRemoved", key); });
    connect(this, &VideoDeviceManage::deviceUpdated, this, &VideoDeviceManage::onDeviceUpdated);
    // Covers a camera that changes its connection, say from USB to Wi-Fi, while staying connected:
    // its state does not change then, so onDeviceConnectedStaChanged() is not reached and the
    // set-up for the new connection has to start here.
    connect(this, &VideoDeviceManage::sigDeviceConnectedTypeChanged, this,
            [this](const QString& key, ConnectedType type, ConnectedSta sta, quint32 index) {
                if (sta == CONNECTED_STA_CONNECTED)
                    setUpDevice(key, type, index);
                requestSave("sigDeviceConnectedTypeChanged", key);
            });
    connect(this, &VideoDeviceManage::sigDevicePresetPosListChanged, this,
            [this](const QString& key) { requestSave("sigDevicePresetPosListChanged", key); });
    connect(this, &VideoDeviceManage::sigDeviceCtrlConfigChanged, this,
            [this](const QString& key) { requestSave("sigDeviceCtrlConfigChanged", key); });
    connect(this, &VideoDeviceManage::sigCustomDeviceNameChanged, this,
            [this](const QString& key) { requestSave("sigCustomDeviceNameChanged", key); });
    connect(this, &VideoDeviceManage::sigConnWifiChanged, this, [this](const QString& key) {
        qInfo() << "sigConnWifiChanged,refreshIsSameNetAsComputer";
        if (netConfig_)
            netConfig_->refreshIsSameNetAsComputer(key);
        else
            qDebug() << "network config not installed, skip refreshIsSameNetAsComputer" << key;
    });
    connect(this, &VideoDeviceManage::sigDeviceIndexUpdated, this, [this](const QString& key, quint32 index) {
        // The controlled camera is stored as a key and index pair, so a new index must be carried
        // over. With the pair (K, 3) and K returning at index 5, the pair becomes (K, 5) and
        // controlledDeviceChanged is emitted although the key is the same.
        if (key == controlledDeviceKey())
            setControlledDeviceIndex(index);
        else if (!pendingControlledKey_.isEmpty() && key == pendingControlledKey_)
            setControlledDevice({key, index});  // a choice still waiting takes the camera's new index
    });
    // Placed after the connections, so that changes to the records made from here on reach the
    // handlers above.
    getUsbDeviceList();
    getNetDeviceList();
}

void VideoDeviceManage::installNetLink(std::shared_ptr<RegistryNetLink> link)
{
    // The start-up scan and replay that the construction could not make without a link.
    netLink_ = std::move(link);
    // The saved cameras are bound before the scan begins, so the link already has the bindings
    // when cameras answer.
    bindSavedNetCameras();
    beginScanDeviceResult();
    getNetDeviceList();
}

QString VideoDeviceManage::generateUniqueSn(quint16 vid, quint16 pid, QString sn, quint16 realProductId)
{
    // The key is product id, vendor id and serial in decimal, in that order, although the vendor
    // id is the first argument. With vid 1000, pid 239, an empty serial and real product id 300 it
    // is "239_1000_300"; with real product id 0 it ends in the underscore. loadDeviceInfo() takes
    // keys apart by this layout, and saved entries are found by it, so a change here would orphan
    // them.
    if (realProductId != 0 && sn.isEmpty())
        sn = QString::number(realProductId);
    return QStringLiteral("%1_%2_%3").arg(QString::number(pid), QString::number(vid), sn);
}

bool VideoDeviceManage::isWirelessDevice(const DeviceType& type)
{
    // Decides by model, not by the present connection: such a camera counts as wireless while it
    // is plugged in over USB too.
    const auto v = static_cast<quint32>(type);
    return v == 0x00DD || v == 0x0117 || v == 0x0126;
}

bool VideoDeviceManage::isMorrin4KDevice(const DeviceType& type)
{
    const auto v = static_cast<quint32>(type);
    return v == 0x00A5 || v == 0x00E5 || v == 0x00F3 || v == 0x0136;
}

bool VideoDeviceManage::isUpgradeMode()
{
    if (!upgrade_) {
        qDebug() << "upgrade manager not installed, not in upgrade mode";
        return false;
    }
    return upgrade_->isUpgradeMode();
}

void VideoDeviceManage::setUpDevice(const QString& key, ConnectedType type, quint32 index)
{
    // The two services are independent, so a missing one does not keep the other from being
    // called.
    if (deviceControl_)
        deviceControl_->initDeviceCtrlConfig(key, type, index);
    else
        qDebug() << "device control not installed, skip initDeviceCtrlConfig" << key;
    if (uvcFilter_)
        uvcFilter_->loadUvcParamsByUsbAsyncCtrl(key, type, index);
    else
        qDebug() << "uvc filter not installed, skip loadUvcParamsByUsbAsyncCtrl" << key;
}

void VideoDeviceManage::requestSave(const char* reason, const QString& key)
{
    // The reason and key serve the log only; the save writes the whole list.
    qInfo().noquote() << QStringLiteral("saveWiressDeviceListToJson triggered by %1, deviceKey:").arg(reason) << key;
    saveWiressDeviceListToJson(savedListPath_);
}

// ---- records ----

void VideoDeviceManage::addVideoDevice(const VideoDeviceInfo& given, bool)
{
    VnStageTimer timer("VideoDeviceManage::addVideoDevice", 200, options_.clock);
    const QString key = given.deviceKey();
    bool known = false;
    VideoDeviceInfo info = given;
    {
        std::lock_guard lock(registryMutex_);
        // A key that is already listed turns the call into an update instead of adding a second
        // record.
        known = std::any_of(devices_.cbegin(), devices_.cend(), [&](const auto& d) { return d.deviceKey() == key; });
        // A record that brings no presets takes those kept for its model, or stays without when
        // there are none. This happens before the split below, so an update gets them too.
        if (info.filters().isEmpty())
            info.setFilters(typeFilters_.value(info.deviceType()));
    }
    if (known) {
        updateVideoDeviceByKey(key, info);
        timer.stage("updateVideoDeviceByKey");
    } else {
        {
            std::lock_guard lock(registryMutex_);
            devices_.append(info);
        }
        // Emitted with registryMutex_ released, because the handlers lead to
        // sortDevicesByConnectionSta(), which takes it again.
        emit deviceAdded(info);
        timer.stage("emit deviceAdded");
        if (hid_)
            hid_->getFirmwareConfigFromServers(info.deviceType(), false);
        else
            qDebug() << "hid config not installed, skip getFirmwareConfigFromServers" << key;
        timer.stage("getFirmwareConfigFromServers");
        if (hidQueries_)
            hidQueries_->sendGetStaNetInfo(key);
        timer.stage("sendGetStaNetInfo");
    }
    refreshControlledUnlessUpgrading();
    timer.stage("refreshControlledVideoDevice");
}

// Replaces the whole record, so info must carry every field that is to survive, the key included.
// The old record is copied under the same lock as the replacement, which makes the comparison in
// onDeviceUpdated() one between exactly these two states. An unknown key returns false and emits
// nothing.
bool VideoDeviceManage::updateVideoDeviceByKey(const QString& key, const VideoDeviceInfo& info)
{
    VideoDeviceInfo old;
    if (!modifyByKey(key, [&](VideoDeviceInfo& d) {
            old = d;
            d = info;
        }))
        return false;
    emit deviceUpdated(key, info, old);
    return true;
}

bool VideoDeviceManage::removeVideoDeviceByKey(const QString& key)
{
    std::optional<VideoDeviceInfo> first;
    QString boundId;
    QString savedName;
    QString learntName;
    {
        std::lock_guard lock(registryMutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.deviceKey() == key; });
        if (it == devices_.end())
            return false;
        // What the link has to forget is copied before the erase invalidates the iterator. The
        // product name is taken only when the record holds a saved address or a learnt MAC, so an
        // empty string below means there is nothing to undo.
        boundId = it->netLinkId();
        savedName = it->netLinkAddress().isEmpty() ? QString() : it->productName();
        learntName = it->netWifiMac().isEmpty() ? QString() : it->productName();
        devices_.erase(it);
        if (!devices_.isEmpty())
            first = devices_.first();
    }
    // A camera no longer saved is no longer bound to its MAC.
    if (netLink_ && !boundId.isEmpty())
        netLink_->bindCamera(boundId, {}, {});
    if (netLink_ && !savedName.isEmpty())
        netLink_->setSavedAddress(savedName, {});
    if (netLink_ && !learntName.isEmpty())
        netLink_->bindCamera({}, {}, learntName);
    // Asks for a save through its handler. The controlled camera is moved afterwards, when the
    // record is already gone from the list.
    emit deviceRemoved(key);
    if (key == controlledDeviceKey()) {
        if (first) {
            qInfo() << "setControlledDevice after remove, deviceKey:" << first->deviceKey()
                    << "| deviceIndex:" << first->deviceIndex();
            // The first remaining record is taken whether it is connected or not. After a sort the
            // connected cameras stand in front, so one of them is preferred.
            setControlledDevice({first->deviceKey(), first->deviceIndex()});
        } else {
            setControlledDevice({QString(), 0});
        }
    }
    removePreviewDeviceByKey(key);
    return true;
}

// Emits no signal and asks for no save; the controlled camera and the preview list stay as they
// are.
void VideoDeviceManage::clearAllVideoDevices()
{
    std::lock_guard lock(registryMutex_);
    devices_.clear();
}

// ---- lookups ----

std::optional<VideoDeviceInfo> VideoDeviceManage::findVideoDeviceByKey(const QString& key) const
{
    // An empty key means the controlled camera, and the look-ups built on this method inherit
    // that. The key is resolved before firstWhere() locks the records, so controlledMutex_ and
    // registryMutex_ are not held together here.
    const QString k = key.isEmpty() ? controlledDeviceKey() : key;
    return firstWhere([&k](const VideoDeviceInfo& d) { return d.deviceKey() == k; });
}

std::optional<VideoDeviceInfo> VideoDeviceManage::findVideoDeviceByIndex(quint32 index) const
{
    return firstWhere([index](const VideoDeviceInfo& d) { return d.deviceIndex() == index; });
}

std::optional<VideoDeviceInfo> VideoDeviceManage::findVideoDeviceByProductName(const QString& productName) const
{
    return firstWhere([&productName](const VideoDeviceInfo& d) { return d.productName() == productName; });
}

std::optional<VideoDeviceInfo>
VideoDeviceManage::firstWhere(const std::function<bool(const VideoDeviceInfo&)>& matches) const
{
    // Returns a copy, which stays valid after the lock is released but does not follow later
    // changes; writing to it does not change the registry. matches runs under the lock and must
    // not call back into methods that take it.
    std::lock_guard lock(registryMutex_);
    for (const auto& d : devices_)
        if (matches(d))
            return d;
    return std::nullopt;
}

std::optional<ConnectedType> VideoDeviceManage::findConnectedTypeByKey(const QString& key) const
{
    auto d = findVideoDeviceByKey(key);
    // Empty means no such camera, which differs from the value 0 of a known camera that is not
    // configured.
    return d ? std::optional<ConnectedType>(d->connectedType()) : std::nullopt;
}

QString VideoDeviceManage::getDisplayDeviceName(const QString& key) const
{
    auto d = findVideoDeviceByKey(key);
    if (!d)
        return {};
    return d->customDeviceName().isEmpty() ? d->deviceName() : d->customDeviceName();
}

bool VideoDeviceManage::findDeviceIsNetConfiged(const QString& key)
{
    auto d = findVideoDeviceByKey(key);
    // The answer holds for the network the computer is on now: the same camera can give true on
    // one Wi-Fi and false on another. Without a Wi-Fi name it is false.
    const QString wifi = options_.hostWifiName ? options_.hostWifiName() : QString();
    if (!d || wifi.isEmpty())
        return false;
    SsidConfigInfo entry;
    return d->configuringNetInfo().getSsidConfig(wifi, entry) && entry.isSaved;
}

QList<VideoDeviceInfo> VideoDeviceManage::getAllVideoDevices() const
{
    std::lock_guard lock(registryMutex_);
    return devices_;
}

// Configured means a connection type other than 0. These records are the ones written to the saved
// file and the ones refreshControlledVideoDevice() chooses from.
QList<VideoDeviceInfo> VideoDeviceManage::getAllConfiguredDevices() const
{
    QList<VideoDeviceInfo> out;
    std::lock_guard lock(registryMutex_);
    for (const auto& d : devices_)
        if (d.connectedType() != 0)
            out.append(d);
    return out;
}

QList<VideoDeviceInfo> VideoDeviceManage::getInConfigWirelessDevices() const
{
    QList<VideoDeviceInfo> out;
    std::lock_guard lock(registryMutex_);
    for (const auto& d : devices_)
        if (d.isInConfigWireless())
            out.append(d);
    return out;
}

void VideoDeviceManage::setDisplayOrder(const QList<QString>& keys)
{
    std::lock_guard lock(registryMutex_);
    displayOrder_ = keys;
}

QList<VideoDeviceInfo> VideoDeviceManage::getAllConfiguredDevicesInDisplayOrder() const
{
    QList<VideoDeviceInfo> devices = getAllConfiguredDevices();
    QList<QString> order;
    {
        std::lock_guard lock(registryMutex_);
        order = displayOrder_;
    }
    if (order.isEmpty())
        return devices;
    // Connected cameras come first, the listed ones in display order, then those not listed; the
    // stable sort keeps the list order among equals. With the order [B, A] and the list A, C, D,
    // B, where D is offline and C is not listed, the result is B, A, C, D.
    std::stable_sort(devices.begin(), devices.end(), [&](const VideoDeviceInfo& a, const VideoDeviceInfo& b) {
        const bool ca = a.connectedSta() == CONNECTED_STA_CONNECTED;
        const bool cb = b.connectedSta() == CONNECTED_STA_CONNECTED;
        if (!(ca && cb))
            return ca && !cb;
        const auto ia = order.indexOf(a.deviceKey());
        const auto ib = order.indexOf(b.deviceKey());
        if (ia == -1 || ib == -1)
            return ia != -1 && ib == -1;
        return ia < ib;
    });
    return devices;
}

// A missing link gives -1, the same value the link uses for no network, so callers cannot tell the
// two apart.
int VideoDeviceManage::beginScanDeviceResult()
{
    if (!netLink_) {
        qDebug() << "network link not installed, skip beginScanNetDevice";
        return -1;
    }
    return netLink_->beginScanNetDevice();
}

void VideoDeviceManage::sortDevicesByConnectionSta()
{
    QList<VideoDeviceInfo> online, offline;
    {
        std::lock_guard lock(registryMutex_);
        if (devices_.isEmpty()) {
            qDebug() << "No devices to reorder";
            return;
        }
        qInfo() << "sort" << devices_.size() << "devices by connection status";
        // Splits the list without reordering either half: offline a, online b, offline c, online d
        // becomes b, d, a, c. A connected record without a connection type counts as offline. Code
        // that takes the first record as a fallback depends on this order.
        for (const auto& d : devices_) {
            if (d.connectedSta() == CONNECTED_STA_CONNECTED && d.connectedType() != 0)
                online.append(d);
            else
                offline.append(d);
        }
        devices_ = online + offline;
        qInfo() << "Device sort completed.Online size:" << online.size() << "| Offline size:" << offline.size();
    }
    qInfo() << "Q_EMIT sigVideoDevicesSorted";
    emit sigVideoDevicesSorted(online, offline);
}

// ---- saved list ----

void VideoDeviceManage::loadDeviceListFromJson(const QString& path)
{
    QJsonDocument doc;
    {
        std::lock_guard lock(saveMutex_);
        doc = FileStoreManager::readJsonDocumentFromFile(path);
    }
    // Also the way out when there is no file yet: the registry then starts empty.
    if (doc.isNull() || !doc.isObject()) {
        qWarning() << "Failed to load or parse JSON document.";
        return;
    }
    const QJsonObject root = doc.object();
    // QJsonObject iterates by sorted key, so the records are added in key order and not in the
    // order they were listed in when saved.
    for (auto it = root.begin(); it != root.end(); ++it) {
        VideoDeviceInfo record = loadDeviceInfo(it.value().toObject());
        const QString key = record.deviceKey();
        if (it.value().toObject().value(QLatin1String(kChosenEntryKey)).toBool() && !key.isEmpty()) {
            qInfo() << "loadDeviceListFromJson, chosen controlled device:" << key;
            std::lock_guard lock(controlledMutex_);
            // The pick is only remembered here; refreshControlledVideoDevice() applies it once the
            // camera is connected.
            chosenControlledKey_ = key;
            chosenAwaitsCamera_ = true;
        }
        refreshBaseFieldsFromUsb(record);
        if (SupportDeviceConfig::isUnknownDeviceType(record.deviceType())) {
            // Kept as read and written back, so a model this build does not know is not lost.
            qInfo() << "loadDeviceListFromJson, keep entry of unknown model, deviceKey:" << key;
            std::lock_guard lock(registryMutex_);
            unknownEntries_.insert(it.key(), it.value().toObject());
            continue;
        }
        qInfo() << "loadDeviceListFromJson, deviceKey:" << key << "| connectedType:" << int(record.connectedType());
        const bool wireless = isWirelessDevice(record.deviceType());
        if (record.connectedType() == USB_CONNECTED) {
            // The saved index is of no use in a new run, so it is replaced by the one the device
            // has now. When the camera is not plugged in, the record keeps the initial state given
            // by loadDeviceInfo().
            if (auto usbDevice = getUsbDeviceByDeviceKey(key)) {
                record.setDeviceIndex(usbDevice->index);
                record.setIsUsbInserted(true);
                record.setConnectedSta(CONNECTED_STA_CONNECTED);
            }
            if (hidQueries_)
                hidQueries_->sendGetDeviceFuncUsageSta(key);
        } else if (record.connectedType() == WIFI_CONNECTED) {
            std::optional<RegistryNetCamera> cam;
            if (netLink_) {
                // A camera matches by its announced name or by a serial ending in that name: a
                // serial "X100234" matches the name "100234". The test for an empty name is needed
                // because endsWith() is true for an empty string, which would match any record.
                for (const auto& c : netLink_->netDevices())
                    if (c.deviceId == record.productName() ||
                        (!c.deviceId.isEmpty() && record.deviceSn().endsWith(c.deviceId))) {
                        cam = c;
                        break;
                    }
            }
            if (cam) {
                record.setDeviceIndex(cam->index);
                record.setIsSaved(true);
                // A state the link does not know becomes 0 and is treated like any value other
                // than 6: the connection is requested and the record stays in its initial state
                // for now.
                if (netLink_->deviceState(cam->index).value_or(0) == 6) {
                    qInfo() << "updateConnStaByProductName Tcp Connected! To updateDeviceConnectedSta";
                    record.setConnectedSta(CONNECTED_STA_CONNECTED);
                } else {
                    qInfo() << "updateConnStaByProductName Tcp Not Connected! To Connect Tcp";
                    netLink_->connectManually(cam->index);
                }
            } else {
                qInfo() << "App Start.No network devices detected yet.to scanNetDevice";
                // The result is only logged. The record is added all the same, and
                // installNetLink() starts another scan when the link arrives later.
                const int r = beginScanDeviceResult();
                if (r == -2)
                    qInfo() << "loadDeviceListFromJson to scanNetDevice error.IsScanning";
                else if (r == -1)
                    qInfo() << "loadDeviceListFromJson to scanNetDevice error.Host None Net";
                else if (r == 0)
                    qInfo() << "loadDeviceListFromJson to scanNetDevice started";
            }
        }
        // When loadDeviceInfo() gives an entry a new key that another entry already has, the later
        // of the two becomes an update of the earlier.
        addVideoDevice(record, false);
        qInfo() << "EMIT sigDevicePresetPosListChanged,deviceKey:" << key
                << "| newPresetPosConfig.size:" << record.getPresetPosList().size();
        if (wireless)
            emit wirelessDeviceAdded(record);
        emit sigDevicePresetPosListChanged(key, record.getPresetPosList());
    }
    // Done once, after the loop, when all the records it can add are in the list.
    bindSavedNetCameras();
}

VideoDeviceInfo VideoDeviceManage::loadDeviceInfo(const QJsonObject& entry)
{
    VideoDeviceInfo record;
    record.fromJson(entry);
    if (record.deviceSn().isEmpty() && record.realProductId() != 0) {
        const QStringList parts = record.deviceKey().split(QLatin1Char('_'));
        // Brings a key without a serial to the form generateUniqueSn() gives the plugged-in
        // device, as otherwise the two would not match. "239_1000_" with real product id 300
        // splits into "239", "1000" and an empty part and becomes "239_1000_300". A key with a
        // third part is left alone, and so is one whose numbers do not fit in 16 bits, which the
        // casts would cut.
        if (parts.size() >= 2 && (parts.size() < 3 || parts.at(2).isEmpty())) {
            bool okPid = false, okVid = false;
            const uint pid = parts.at(0).toUInt(&okPid);
            const uint vid = parts.at(1).toUInt(&okVid);
            if (okPid && okVid && pid < 65536 && vid < 65536) {
                const QString newKey = generateUniqueSn(quint16(vid), quint16(pid), QString(), record.realProductId());
                qInfo() << "loadDeviceInfo: regenerate deviceKey from" << record.deviceKey() << "to" << newKey;
                record.setDeviceKey(newKey);
            }
        }
    }
    record.setDeviceName(isWirelessDevice(record.deviceType())
                             ? record.productName()
                             : VideoDeviceInfo::generateDeviceName(record.deviceType()));
    // These describe the present run, so the file's values are dropped; the loader sets them again
    // only for a camera it finds.
    record.setConnectedSta(CONNECTED_STA_INITIAL);
    record.setIsSaved(false);
    record.setIsUsbInserted(false);
    return record;
}

// May be called from any thread, since the work is queued to the object's own. The records are
// gathered when the debounced action runs, so the file gets the state of that moment and not that
// of the request.
void VideoDeviceManage::saveWiressDeviceListToJson(const QString& path)
{
    debounceQueued(
        this, saveDebouncer_, [] {}, [this, path] { onSaveWiressDeviceListToJson(path); });
}

void VideoDeviceManage::onSaveWiressDeviceListToJson(const QString& path)
{
    qInfo() << "onSaveWiressDeviceListToJson, filePath:" << path;
    QJsonObject root;
    {
        std::lock_guard lock(registryMutex_);
        // Inserted first, so that a known record with the same key replaces the raw entry.
        for (auto it = unknownEntries_.cbegin(); it != unknownEntries_.cend(); ++it)
            root.insert(it.key(), it.value());
    }
    const QString chosen = chosenControlledDeviceKey();
    // A record whose connection type has gone back to 0 is left out, and so disappears from the
    // file with this save.
    for (const auto& d : getAllConfiguredDevices()) {
        qInfo() << "onSaveWiressDeviceListToJson, deviceKey:" << d.deviceKey()
                << "| connectedType:" << int(d.connectedType());
        QJsonObject entry = d.toJsonForSaveFile();
        // Marks the user's pick and not an automatic choice, which is made afresh in the next run.
        if (!chosen.isEmpty() && d.deviceKey() == chosen)
            entry.insert(QLatin1String(kChosenEntryKey), true);
        root.insert(d.deviceKey(), entry);
    }
    // Queued under the lock so that saves from several threads keep their order; written by
    // the file store's writer, off the caller's thread.
    std::lock_guard lock(saveMutex_);
    FileStoreManager::writeJsonDocumentLater(path, QJsonDocument(root));  // a failure is logged
}

// Three steps that depend on their order: deliver the queued requests so that they reach the
// debouncer, make the debouncer act now, then wait for the writer. On another thread the first
// step is skipped, because Qt allows posted events to be sent only from the receiver's thread.
void VideoDeviceManage::flushPendingSave()
{
    qInfo() << "flushPendingSave, force save pending device list";
    // A save asked for just before the quit may still be queued to this object: at quit the
    // event loop delivers it no more, so it is taken first.
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (saveDebouncer_)
        saveDebouncer_->emitImmediately();
    // The save itself just queues the write, so without this wait the process could end before the
    // file is complete.
    FileStoreManager::waitForWrites();
}

// ---- controlled and preview devices ----

QString VideoDeviceManage::controlledDeviceKey() const
{
    std::lock_guard lock(controlledMutex_);
    return controlledDevice_.first;
}

quint32 VideoDeviceManage::controlledDeviceIndex() const
{
    std::lock_guard lock(controlledMutex_);
    return controlledDevice_.second;
}

// Returns key and index from one lock. Reading them through the two separate getters could combine
// the key of one camera with the index of the next.
VideoDeviceManage::DevicePair VideoDeviceManage::controlledDevice() const
{
    std::lock_guard lock(controlledMutex_);
    return controlledDevice_;
}

std::optional<VideoDeviceInfo> VideoDeviceManage::findControlledVideoDevice() const
{
    const QString key = controlledDeviceKey();
    return firstWhere([&key](const VideoDeviceInfo& d) { return d.deviceKey() == key; });
}

// Does not change the controlled camera at once: controlledDeviceKey() gives the old key until the
// debounced action has run. The key is noted as pending in the meantime, so that the handler of
// sigDeviceIndexUpdated can renew a waiting choice whose index has changed.
void VideoDeviceManage::setControlledDevice(const DevicePair& device)
{
    debounceQueued(
        this, controlledDebouncer_, [this, key = device.first] { pendingControlledKey_ = key; },
        [this, device] { realSetControlledDevice(device); });
}

void VideoDeviceManage::chooseControlledDevice(const DevicePair& device)
{
    {
        std::lock_guard lock(controlledMutex_);
        chosenControlledKey_ = device.first;
        // The pick is applied directly below, so it need not wait for its camera as one read from
        // the saved file does.
        chosenAwaitsCamera_ = false;
    }
    qInfo() << "chooseControlledDevice, deviceKey:" << device.first << "| deviceIndex:" << device.second;
    saveWiressDeviceListToJson(savedListPath_);
    setControlledDevice(device);
}

QString VideoDeviceManage::chosenControlledDeviceKey() const
{
    std::lock_guard lock(controlledMutex_);
    return chosenControlledKey_;
}

void VideoDeviceManage::setControlledDeviceIndex(quint32 index)
{
    setControlledDevice({controlledDeviceKey(), index});
}

void VideoDeviceManage::realSetControlledDevice(const DevicePair& device)
{
    pendingControlledKey_.clear();
    // The pick is taken only with its camera connected: the saved record alone can be the
    // placeholder choice before any camera has arrived.
    const bool connected = connectedNow(findVideoDeviceByKey(device.first));
    DevicePair old;
    {
        // Locked only after the look-up above, because findVideoDeviceByKey() takes this mutex
        // itself when the key is empty.
        std::lock_guard lock(controlledMutex_);
        if (connected && device.first == chosenControlledKey_)
            chosenAwaitsCamera_ = false;
        // Stands after the flag is cleared on purpose of order: the picked camera may already be
        // the placeholder with the same index, and its pick must count as taken even though
        // nothing changes and no signal follows.
        if (controlledDevice_ == device)
            return;
        old = controlledDevice_;
        controlledDevice_ = device;
    }
    qInfo() << "EMIT controlledDeviceChanged.controlledDeviceKey:" << device.first
            << "| controlledDeviceIndex:" << device.second << "| old controlledDeviceKey:" << old.first
            << "| old controlledDeviceIndex:" << old.second;
    // Sent after the lock is released, so listeners can read the controlled camera and already see
    // the new one.
    emit controlledDeviceChanged(device, old);
}

void VideoDeviceManage::refreshControlledUnlessUpgrading()
{
    if (isUpgradeMode()) {
        qInfo() << "refreshControlledVideoDevice skipped in upgrade mode, keep controlledDeviceKey:"
                << controlledDeviceKey();
    } else {
        qInfo() << "refreshControlledVideoDevice";
        refreshControlledVideoDevice();
    }
}

// Tries four choices in turn: the saved pick once connected, the present camera if connected, the
// first connected one in the list, and the first configured one. With A controlled but offline and
// B connected, B takes over; when A returns, B stays, unless A is the pick still being waited for.
void VideoDeviceManage::refreshControlledVideoDevice()
{
    // The pick of the last run wins over the automatic choice once its camera is connected.
    QString chosen;
    {
        std::lock_guard lock(controlledMutex_);
        if (chosenAwaitsCamera_)
            chosen = chosenControlledKey_;
    }
    if (!chosen.isEmpty()) {
        const auto record = findVideoDeviceByKey(chosen);
        // Asked again until applied, so a later arrival's automatic choice cannot replace it.
        if (connectedNow(record)) {
            qInfo() << "setControlledDevice,chosen device connected,deviceKey:" << chosen
                    << " | deviceIndex:" << record->deviceIndex();
            setControlledDevice({chosen, record->deviceIndex()});
            return;
        }
    }
    const QString key = controlledDeviceKey();
    if (!key.isEmpty()) {
        auto current = findVideoDeviceByKey(key);
        if (current && current->connectedSta() == CONNECTED_STA_CONNECTED)
            return;
    }
    const auto configured = getAllConfiguredDevices();
    for (const auto& d : configured) {
        if (d.connectedSta() == CONNECTED_STA_CONNECTED) {
            qInfo() << "setControlledDevice,FindConnectedDevice,deviceKey:" << d.deviceKey()
                    << " | deviceIndex:" << d.deviceIndex();
            setControlledDevice({d.deviceKey(), d.deviceIndex()});
            return;
        }
    }
    // Nothing is connected, so the first configured camera serves as a placeholder until one is.
    // With no configured camera the present choice is left untouched.
    if (!configured.isEmpty()) {
        const auto& d = configured.first();
        qInfo() << "setControlledDevice,not FindConnectedDevice,set firstConfiguredDevice. deviceKey:" << d.deviceKey()
                << " | deviceIndex:" << d.deviceIndex();
        setControlledDevice({d.deviceKey(), d.deviceIndex()});
    }
}

void VideoDeviceManage::addPreviewDevice(const QString& key, quint32 index)
{
    {
        // A key already in the list is left as it is: its index is not renewed and no signal is
        // sent.
        std::lock_guard lock(previewMutex_);
        for (const auto& p : previewDevices_)
            if (p.first == key)
                return;
        previewDevices_.append({key, index});
    }
    emit previewDeviceAdded({key, index});
}

bool VideoDeviceManage::removePreviewDeviceByKey(const QString& key)
{
    {
        std::lock_guard lock(previewMutex_);
        auto it =
            std::find_if(previewDevices_.begin(), previewDevices_.end(), [&](const auto& p) { return p.first == key; });
        if (it == previewDevices_.end())
            return false;
        previewDevices_.erase(it);
    }
    emit previewDeviceRemoved(key);
    return true;
}

bool VideoDeviceManage::containsPreviewDeviceByKey(const QString& key) const
{
    std::lock_guard lock(previewMutex_);
    return std::any_of(previewDevices_.cbegin(), previewDevices_.cend(), [&](const auto& p) { return p.first == key; });
}

QList<VideoDeviceManage::DevicePair> VideoDeviceManage::getAllPreviewDevices() const
{
    std::lock_guard lock(previewMutex_);
    return previewDevices_;
}

void VideoDeviceManage::clearAllPreviewDevices()
{
    // The keys are copied out so that the signals can follow after the unlock. By then the list is
    // empty, and a listener may read or change it.
    QList<QString> keys;
    {
        std::lock_guard lock(previewMutex_);
        for (const auto& p : previewDevices_)
            keys.append(p.first);
        previewDevices_.clear();
    }
    for (const auto& k : keys)
        emit previewDeviceRemoved(k);
}

// ---- reactions ----

void VideoDeviceManage::onDeviceUpdated(const QString& key, const VideoDeviceInfo& n, const VideoDeviceInfo& o)
{
    // The six fields are compared one by one in a fixed order. The index goes first, so the
    // request to renew the controlled pair is made before the type and state handlers set the
    // camera up or sort the list.
    if (n.deviceIndex() == o.deviceIndex()) {
        qInfo() << "onDeviceUpdated. DeviceIndex not changed,deviceKey:" << key
                << "| newDeviceIndex:" << n.deviceIndex();
    } else {
        qInfo() << "EMIT sigDeviceIndexUpdated,deviceKey:" << key << "| newDeviceIndex:" << n.deviceIndex();
        emit sigDeviceIndexUpdated(key, n.deviceIndex());
    }
    // Adds the common fields to a message already begun. Copies of a QDebug share one stream, so
    // the text comes out as a single line.
    auto tail = [&](QDebug d) {
        d << key << "| newConnectedType:" << int(n.connectedType()) << "| newConnectedSta:" << int(n.connectedSta())
          << "| newDeviceIndex:" << n.deviceIndex();
    };
    if (n.connectedType() == o.connectedType()) {
        tail(qInfo() << "onDeviceUpdated. ConnectedType not changed,deviceKey:");
    } else {
        tail(qInfo() << "EMIT sigDeviceConnectedTypeChanged,deviceKey:");
        emit sigDeviceConnectedTypeChanged(key, n.connectedType(), n.connectedSta(), n.deviceIndex());
    }
    if (n.connectedSta() == o.connectedSta()) {
        tail(qInfo() << "onDeviceUpdated. DeviceConnectedSta not changed,deviceKey:");
    } else {
        tail(qInfo() << "EMIT sigDeviceConnectedStaChanged,deviceKey:");
        emit sigDeviceConnectedStaChanged(key, n.connectedSta(), n.connectedType(), n.deviceIndex());
    }
    if (n.isUsbInserted() == o.isUsbInserted()) {
        qInfo() << "onDeviceUpdated. DeviceIsUsbInserted not changed,deviceKey:" << key
                << "| newIsUsbInserted:" << n.isUsbInserted();
    } else {
        qInfo() << "EMIT sigDeviceIsUsbInsertedChanged,deviceKey:" << key << "| newIsUsbInserted:" << n.isUsbInserted();
        emit sigDeviceIsUsbInsertedChanged(key, n.isUsbInserted());
    }
    if (n.isSaved() == o.isSaved()) {
        qInfo() << "onDeviceUpdated. DeviceIsSaved not changed,deviceKey:" << key << "| newIsSaved:" << n.isSaved();
    } else {
        qInfo() << "EMIT sigDeviceIsSavedChanged,deviceKey:" << key << "| newIsSaved:" << n.isSaved();
        emit sigDeviceIsSavedChanged(key, n.isSaved());
    }
    if (n.isUsed() == o.isUsed()) {
        qInfo() << "onDeviceUpdated. DeviceIsUsed not changed,deviceKey:" << key << "| newIsUsed:" << n.isUsed();
    } else {
        qInfo() << "EMIT sigDeviceIsUsedChanged,deviceKey:" << key << "| newIsUsed:" << n.isUsed();
        emit sigDeviceIsUsedChanged(key, n.isUsed());
    }
    // Asked for even when none of the six fields changed, since the update may have altered others
    // that are saved.
    requestSave("onDeviceUpdated", key);
}

void VideoDeviceManage::onDeviceConnectedStaChanged(const QString& key, const ConnectedSta& sta,
                                                    const ConnectedType& type, quint32 index)
{
    // Only the change to connected sets the camera up; any other change of state just leads to the
    // sort below.
    if (sta == CONNECTED_STA_CONNECTED) {
        qInfo() << "onConnStaChanged to initUvcConfig and initCtrlConfig!deviceIndex:" << index
                << "| connectedType:" << int(type);
        setUpDevice(key, type, index);
    }
    // During an upgrade the list keeps its order, just as refreshControlledUnlessUpgrading() keeps
    // the controlled camera.
    const bool upgrading = isUpgradeMode();
    qInfo() << "onDeviceConnectedStaChanged isUpgradeMode" << upgrading;
    if (!upgrading)
        sortDevicesByConnectionSta();
}

QSize VideoDeviceManage::getResolutionSize(int resolution) const
{
    // An unknown number gives 0 x 0, not an error, so the caller has to check the size.
    return resolutionTable_.value(resolution, QSize(0, 0));
}

std::optional<int> VideoDeviceManage::findResolutionBySize(int width, int height) const
{
    // Needs an exact match of both sides: 1920 x 1080 gives 2, while 1920 x 1088 gives an empty
    // result and is not rounded to a neighbour.
    for (auto it = resolutionTable_.cbegin(); it != resolutionTable_.cend(); ++it)
        if (it.value().width() == width && it.value().height() == height)
            return it.key();
    return std::nullopt;
}

QString VideoDeviceManage::formatBssid(const char* bytes)
{
    QStringList parts;
    // Reads exactly six bytes whatever their values, zero included, so the buffer must hold that
    // many. The cast to unsigned char matters where char is signed: the byte 0x9C would otherwise
    // widen to 0xFFFFFF9C instead of printing as "9C". The padding keeps two digits, so 0x0A gives
    // "0A".
    for (int i = 0; i < 6; ++i)
        parts.append(
            QStringLiteral("%1").arg(uint(static_cast<unsigned char>(bytes[i])), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char(':'));
}
