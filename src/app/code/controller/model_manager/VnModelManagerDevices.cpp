// The device half of the model manager: the list made at construction, device types,
// version texts and upgrade flags, and the remote receivers.

#include "HIDOldCmdHelper.h"
#include "VersionUtil.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnHidCmdHelper.h"
#include "VnModelManager.h"
#include "VnModelManagerServices.h"

#include <QDebug>

#include <algorithm>

namespace {

// Keeps the device records in step with what the services report, and turns raw version replies
// into the texts and upgrade flags sent out by signals. A device is known by one key built from
// product id, vendor id and serial; copies of its record can sit in the device list, the numbered
// map and the scenes, so updates look it up by key in each. HID replies enter at hidCallback, are
// parsed in getVersionByHid and end in an updateVersion overload or updateShowSn. USB changes pass
// through checkDevicesConnect, while receivers live in their own list of index and record pairs.
constexpr quint16 kThreeModuleType = 192;
constexpr quint16 kOneModuleType = 165;
constexpr DeviceType kRemoteType = toDeviceType(219);
// Stands for a module whose version has not arrived; checkUpgradeByJson compares single parts with
// it.
const QString kUnread = QStringLiteral("255.255.255");

// Joins the parts in slot order: "1.0.2", "1.1.0" and "2.0.0" give "1.0.2/1.1.0" for two modules
// and "1.0.2/1.1.0/2.0.0" for three.
QString composeVersion(const VnDeviceSetting& s, bool threeModules)
{
    QString v = s.versionParts[0] + QLatin1Char('/') + s.versionParts[1];
    if (threeModules)
        v += QLatin1Char('/') + s.versionParts[2];
    return v;
}

}  // namespace

// The product id leads the key although the vendor id leads the parameters: vid 10, pid 192 and sn
// "A1" give "192_10_A1". getDeviceType depends on that order, and records are matched by comparing
// whole keys, so a changed format would no longer match keys built earlier.
QString VnModelManager::generateUniqueSn(quint16 vid, quint16 pid, QString sn)
{
    return QString::number(pid) + QLatin1Char('_') + QString::number(vid) + QLatin1Char('_') + sn;
}

DeviceType VnModelManager::getDeviceType(QString deviceKey)
{
    bool ok = false;
    // Takes the text before the first underscore, so "192_10_A1" yields 192. An empty key or a
    // prefix that is not a number clears ok and ends as type 0.
    const qulonglong n = deviceKey.section(QLatin1Char('_'), 0, 0).toULongLong(&ok);
    if (!ok)
        return toDeviceType(0);
    return toDeviceType(static_cast<quint16>(n));
}

// Accepts just the ids listed here. The receiver type 219 is not among them, so it comes back as
// kUnknownDeviceType like other unlisted ids.
DeviceType VnModelManager::getDeviceTypeByRealPid(quint64 realPid)
{
    switch (realPid) {
    case 155:
    case 165:
    case 192:
    case 198:
    case 199:
    case 200:
    case 230: return toDeviceType(static_cast<quint32>(realPid));
    default: return kUnknownDeviceType;
    }
}

DeviceType VnModelManager::storedDeviceType(const VnDeviceSetting& setting) const
{
    // A record without a real product id falls back on its key prefix. Otherwise the real id wins:
    // key "165_10_A1" with real id 198 counts as 198.
    if (setting.realProductId == noRealProductId_)
        return getDeviceType(setting.serialNumber);
    return getDeviceTypeByRealPid(setting.realProductId);
}

// Searches the connected devices first and then the current scene, whose list can also hold
// devices that are not plugged in. The first match decides.
DeviceType VnModelManager::getDeviceTypeForChooseDevice(QString deviceKey) const
{
    for (const VnDeviceSetting& s : deviceSettingList_)
        if (s.serialNumber == deviceKey)
            return storedDeviceType(s);
    const auto scene = scenesMap_.constFind(sceneIndex_);
    if (scene != scenesMap_.cend())
        for (const VnDeviceSetting& s : scene->deviceList)
            if (s.serialNumber == deviceKey)
                return storedDeviceType(s);
    VnDeviceSetting none;
    none.serialNumber = deviceKey;
    // 0xFFFF is not an id that getDeviceTypeByRealPid knows. An unfound key is therefore typed by
    // its prefix if noRealProductId_ has this same value, and as kUnknownDeviceType if not.
    none.realProductId = 0xFFFF;
    return storedDeviceType(none);
}

QString VnModelManager::getDeviceName(DeviceType type) const
{
    switch (static_cast<quint32>(type)) {
    case 155: return quentaName_;
    case 165: return morrinName_;
    case 192: return dravikName_;
    case 199: return kessaName_;
    case 200: return kessaPlusName_;
    case 219: return remoteName_;
    case 230: return orvelName_;
    default: return {};
    }
}

QString VnModelManager::getErrorVersion(DeviceType type) const
{
    return static_cast<quint32>(type) == kThreeModuleType ? errorVersionTriple_ : errorVersionDual_;
}

void VnModelManager::generateDeviceSettingItem(const VnUsbDevice& device, int position, VnDeviceSetting& setting)
{
    setting.index = static_cast<qint32>(device.index);
    setting.manufacturer = QString::fromStdString(device.manufacturer);
    setting.product = QString::fromStdString(device.product);
    setting.productId = device.productId;
    setting.vendorId = device.vendorId;
    setting.serialNumber =
        generateUniqueSn(device.vendorId, device.productId, QString::fromStdString(device.serialNumber));
    // Callers pass a position counted from 0, while order counts from 1.
    setting.order = position + 1;
    setting.isPresent = true;
    // Parses the key assigned just above, so serialNumber has to be filled in first.
    setting.deviceType = getDeviceType(setting.serialNumber);
    setting.realProductId = device.realProductId;
}

void VnModelManager::generateRemoteDeviceSettingItem(VnRemoteDevice& device, int order, VnDeviceSetting& setting)
{
    setting.index = static_cast<qint32>(device.index);
    setting.product = QStringLiteral("Remote");
    setting.productId = device.productId;
    setting.vendorId = device.vendorId;
    // The device path takes the place of the serial in a receiver's key, so lookups by key need
    // the path too.
    setting.serialNumber = generateUniqueSn(device.vendorId, device.productId, QString::fromStdString(device.path));
    setting.order = order;
    setting.isPresent = true;
    setting.deviceType = kRemoteType;
}

// Appends without clearing, so it expects an empty list; a second call would enter the devices
// twice. Later changes are merged by checkDevicesConnect instead.
void VnModelManager::getDeviceList()
{
    const QList<VnUsbDevice> devices = services_->usbDevices();
    for (int i = 0; i < devices.size(); ++i) {
        const VnUsbDevice& d = devices.at(i);
        VnDeviceSetting s;
        generateDeviceSettingItem(d, i, s);
        deviceSettingList_.append(s);
        // Positions 0 to 3 fill map slots 1 to 4 and are announced. Further devices stay in the
        // list without a slot or a signal.
        if (i <= 3) {
            deviceSettingMap_.insert(i + 1, s);
            emit sigDeviceSettingListChanged(s.serialNumber, true, s.productId, s.vendorId,
                                             QString::fromStdString(d.serialNumber), s.product, s.realProductId);
        }
    }
    if (!devices.isEmpty())
        updateDeviceStatus();
    // Receivers that are already plugged in take the same route as later arrivals, so they are
    // numbered, counted and announced alike.
    for (const VnRemoteDevice& r : services_->remoteDevices())
        onRemoteAdded(r.vendorId, r.productId, QString::fromStdString(r.path), r.index);
}

// Builds the new list beside the old one, compares the two, and replaces the old one only if
// something changed. With A, B, C stored, B gone and D new, the result is A, C, D with orders 1,
// 2, 3.
void VnModelManager::checkDevicesConnect()
{
    const QList<VnUsbDevice> devices = services_->usbDevices();
    auto keyOf = [](const VnUsbDevice& d) {
        return generateUniqueSn(d.vendorId, d.productId, QString::fromStdString(d.serialNumber));
    };
    // Devices still connected keep their places (and what the version refresh learnt of
    // them); newcomers follow in the manager's order.
    QList<VnDeviceSetting> list;
    // Marks reports already paired with a record, so that two devices with equal keys are matched
    // one to one and the rest are left as newcomers.
    QList<bool> taken(devices.size(), false);
    for (const VnDeviceSetting& old : std::as_const(deviceSettingList_)) {
        for (int i = 0; i < devices.size(); ++i) {
            if (taken[i] || keyOf(devices[i]) != old.serialNumber)
                continue;
            taken[i] = true;
            // Starts from the old record to keep its version parts and shown serial; only the
            // index and presence are refreshed.
            VnDeviceSetting s = old;
            s.index = static_cast<qint32>(devices[i].index);
            s.isPresent = true;
            list.append(s);
            break;
        }
    }
    for (int i = 0; i < devices.size(); ++i) {
        if (taken[i])
            continue;
        VnDeviceSetting s;
        generateDeviceSettingItem(devices[i], int(list.size()), s);
        list.append(s);
        // A newcomer makes the list differ from the old one, so the announcement follows.
        emit sigDeviceSettingListChanged(s.serialNumber, true, s.productId, s.vendorId,
                                         QString::fromStdString(devices[i].serialNumber), s.product, s.realProductId);
    }
    // Survivors still carry their old order, which has gaps once a device before them has left.
    for (int p = 0; p < list.size(); ++p)
        list[p].order = p + 1;

    // The size check comes first and guards the indexing below. The index is compared as well as
    // the key, so a device that returns under a new index counts as a change.
    bool same = list.size() == deviceSettingList_.size();
    for (int p = 0; same && p < list.size(); ++p)
        same =
            list[p].serialNumber == deviceSettingList_[p].serialNumber && list[p].index == deviceSettingList_[p].index;
    if (same)
        return;

    // Departures are announced from the old records, so this has to run before deviceSettingList_
    // is overwritten.
    for (const VnDeviceSetting& old : std::as_const(deviceSettingList_)) {
        const bool stays = std::any_of(list.begin(), list.end(),
                                       [&](const VnDeviceSetting& s) { return s.serialNumber == old.serialNumber; });
        if (!stays)
            emit sigDeviceSettingListChanged(old.serialNumber, false, old.productId, old.vendorId, old.showSn,
                                             old.product, old.realProductId);
    }
    deviceSettingList_ = list;
    QStringList keys;
    // At most four keys are handed on, in list order.
    for (int p = 0; p < list.size() && p < 4; ++p)
        keys.append(list[p].serialNumber);
    qInfo() << "model manager device list:" << list.size() << "devices" << keys;
    updateDeviceStatus();
    updateDeviceSettingOrder(keys);
}

void VnModelManager::updateDeviceStatus()
{
    // Without scenes there is nothing to refresh, and no signal is sent.
    if (scenesMap_.isEmpty())
        return;
    for (auto scene = scenesMap_.begin(); scene != scenesMap_.end(); ++scene) {
        for (VnDeviceSetting& d : scene->deviceList) {
            bool matched = false;
            // The search does not stop at a match, so if two devices share a key the last one
            // reported supplies the data.
            for (const VnUsbDevice& u : services_->usbDevices()) {
                const QString key = generateUniqueSn(u.vendorId, u.productId, QString::fromStdString(u.serialNumber));
                if (key != d.serialNumber)
                    continue;
                d.index = static_cast<qint32>(u.index);
                d.manufacturer = QString::fromStdString(u.manufacturer);
                d.product = QString::fromStdString(u.product);
                d.productId = u.productId;
                d.serialNumber = key;
                d.vendorId = u.vendorId;
                d.deviceType = getDeviceType(key);
                matched = true;
            }
            // An absent device keeps its last known product data; only its presence is cleared.
            // The status signal goes out for present and absent devices alike.
            d.isPresent = matched;
            emit sigUpdateStatus(d.serialNumber, matched);
        }
        qDebug() << "deviceList added or delete for mainPage";
        emit sigSceneDeviceListChanged(scene.key(), scene->deviceList);
    }
}

bool VnModelManager::checkDeviceVersion() const
{
    // Looks for the mark inside the text, because version may join several modules and one unread
    // part is enough to answer false. An empty list answers true.
    for (const VnDeviceSetting& s : deviceSettingList_)
        if (s.version.contains(unreadVersionMark_))
            return false;
    return true;
}

// Hands out a copy, with USB devices searched before receivers. Changing the result does not
// change the stored record.
std::optional<VnDeviceSetting> VnModelManager::findDeviceByUniqueSn(const QString& deviceKey) const
{
    for (const VnDeviceSetting& s : deviceSettingList_)
        if (s.serialNumber == deviceKey)
            return s;
    for (const auto& r : remoteDevices_)
        if (r.second.serialNumber == deviceKey)
            return r.second;
    return std::nullopt;
}

quint8 VnModelManager::getRemoteDeviceNum() const
{
    return static_cast<quint8>(remoteDevices_.size());
}

void VnModelManager::checkUpgradeByJson()
{
    for (VnDeviceSetting& d : deviceSettingList_) {
        // Cleared for each device, so that one device's result does not carry over to the next.
        needUpgrade_ = false;
        const bool three = d.productId == kThreeModuleType;
        QString text = composeVersion(d, three);
        if (services_->isSupportUpgradeDevice(toDeviceType(d.productId))) {
            VnDeviceLocalInfo info;
            info.sn = d.serialNumber;
            info.version = text;
            info.displayVersion = text;
            if (services_->isNeedUpgrade(toDeviceType(d.productId), info))
                needUpgrade_ = true;
        }
        // A module still unread is not known to be broken: only read versions count.
        const int modules = three ? 3 : 2;
        // Both flags cover the whole device: with one part unread and another listed in
        // errorVersions_, broken is true but unread keeps it from raising the upgrade flag.
        bool unread = false;
        bool broken = false;
        for (int m = 0; m < modules; ++m) {
            unread = unread || d.versionParts[static_cast<size_t>(m)] == kUnread;
            broken = broken || errorVersions_.contains(d.versionParts[static_cast<size_t>(m)]);
        }
        if (broken && !unread)
            needUpgrade_ = true;
        if (services_->isUpdateRoot())
            needUpgrade_ = true;
        // Old-protocol devices get their version as one whole text, not by module, so the joined
        // parts are dropped in favour of the stored text. This stands last because it also
        // overrides an upgrade flag raised above.
        if (services_->isOldHidProtocol(toDeviceType(d.productId))) {
            text = d.version;
            needUpgrade_ = false;
        }
        d.version = text;
        d.auxFlag = needUpgrade_;
        emit sigUpdateVersion(d.serialNumber, text, needUpgrade_);
        // Scenes and map hold their own copies of the record, so the text is written to each of
        // them by key.
        for (auto scene = scenesMap_.begin(); scene != scenesMap_.end(); ++scene)
            for (VnDeviceSetting& s : scene->deviceList)
                if (s.serialNumber == d.serialNumber)
                    s.version = text;
        for (auto m = deviceSettingMap_.begin(); m != deviceSettingMap_.end(); ++m)
            if (m->serialNumber == d.serialNumber)
                m->version = text;
    }
}

QString VnModelManager::getAllVersionStr(const VnDeviceSetting& setting, DeviceType type) const
{
    // A receiver shows slot 1 and the one-module type slot 0. Type 192 joins three parts, and
    // other types join two.
    const quint32 t = static_cast<quint32>(type);
    if (t == 219)
        return setting.versionParts[1];
    if (t == kOneModuleType)
        return setting.versionParts[0];
    return composeVersion(setting, t == kThreeModuleType);
}

void VnModelManager::setDeviceVersion(const int& module, const QString& deviceKey, const QString& text,
                                      VnDeviceSetting& setting)
{
    // A foreign key or a module outside 0 to 2 is ignored without notice; the range check also
    // guards the array index below.
    if (setting.serialNumber != deviceKey || module < 0 || module > 2)
        return;
    setting.versionParts[static_cast<size_t>(module)] = text;
}

// Serves replies that carry the whole version as text. It announces no upgrade and leaves
// versionParts and auxFlag as they were.
void VnModelManager::updateVersion(QString version, QString sn, quint16 pid, quint16 vid)
{
    const QString key = generateUniqueSn(vid, pid, sn);
    emit sigUpdateVersion(key, version, false);
    for (VnDeviceSetting& s : deviceSettingList_) {
        if (s.serialNumber == key) {
            s.version = version;
            break;
        }
    }
    forEachSceneAndMapSetting([&](VnDeviceSetting& s) {
        if (s.serialNumber == key)
            s.version = version;
    });
}

// Visits scene records and then map records, by reference so that fn can edit them in place.
// deviceSettingList_ and remoteDevices_ are not covered; callers handle those themselves.
void VnModelManager::forEachSceneAndMapSetting(const std::function<void(VnDeviceSetting&)>& fn)
{
    for (auto scene = scenesMap_.begin(); scene != scenesMap_.end(); ++scene)
        for (VnDeviceSetting& s : scene->deviceList)
            fn(s);
    for (auto m = deviceSettingMap_.begin(); m != deviceSettingMap_.end(); ++m)
        fn(m.value());
}

void VnModelManager::updateVersion(int module, quint16 version, QString sn, quint16 pid, quint16 vid)
{
    if (module < 0 || module > 2)
        return;
    const QString key = generateUniqueSn(vid, pid, sn);
    const QString text = VersionUtil::convertVersion(version);
    // Checks the key itself, so the same function can be run over records of other devices without
    // touching them.
    auto store = [&](VnDeviceSetting& s) {
        if (s.serialNumber != key)
            return;
        setDeviceVersion(module, key, text, s);
        // Ids other than 192 and 165 are passed as type 0, which selects the two-part text: pid
        // 200 with "1.0.1" and "1.0.2" shows "1.0.1/1.0.2".
        s.version = getAllVersionStr(s, toDeviceType(pid == kThreeModuleType || pid == kOneModuleType ? pid : 0));
    };
    for (VnDeviceSetting& d : deviceSettingList_) {
        if (d.serialNumber != key)
            continue;
        // The new part must be stored before the upgrade check, which is given the joined text in
        // d.version.
        store(d);
        needUpgrade_ = false;
        if (services_->isSupportUpgradeDevice(toDeviceType(pid))) {
            VnDeviceLocalInfo info;
            info.sn = key;
            info.version = d.version;
            info.displayVersion = d.version;
            needUpgrade_ = services_->isNeedUpgrade(toDeviceType(pid), info);
        }
        if (services_->isUpdateRoot())
            needUpgrade_ = true;
        d.auxFlag = needUpgrade_;
        emit sigUpdateVersion(key, d.version, needUpgrade_);
    }
    forEachSceneAndMapSetting(store);
    for (auto& r : remoteDevices_)
        if (r.second.serialNumber == key) {
            setDeviceVersion(module, key, text, r.second);
            // With kRemoteType the shown text is slot 1 alone, so a reply for module 0 or 2 is
            // stored but leaves the text unchanged.
            r.second.version = getAllVersionStr(r.second, kRemoteType);
        }
}

void VnModelManager::hidCallback(RetType, const quint8* data, quint8 length, QString sn, quint16 pid, quint16 vid)
{
    // Makes a deep copy, so the parsing does not depend on the caller's buffer. Null data becomes
    // an empty array, which getVersionByHid drops as too short.
    const QByteArray bytes = data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray();
    getVersionByHid(vid, pid, sn, bytes, length);
}

void VnModelManager::getVersionByHid(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length)
{
    // Trusts neither length alone: the smaller of the stated and the held size bounds the reads.
    // Packets under 8 bytes are dropped before the header is touched.
    const size_t n = std::min<size_t>(length, size_t(data.size()));
    if (n < 8)
        return;
    const auto* b = reinterpret_cast<const quint8*>(data.constData());
    // The type byte's top bits name the module; the head compares its low five bits.
    const VnHidCmdV2Head head(b[0], quint8(b[1] & 0x1F), b[2], b[3]);
    // Clamped before narrowing, since a plain cast would turn 65536 into 0.
    const quint16 len = quint16(std::min<size_t>(n, 0xFFFF));
    if (services_->isOldHidProtocol(toDeviceType(pid))) {
        // The version sits in bytes 7 to 9.
        if (head == HIDOldCmdHelper::CMD_GET_VER_OLD && n >= 10)
            updateVersion(HIDOldCmdHelper::getVersionByParsePacket(b), sn, pid, vid);
        // Leaves even when nothing matched, so an old-protocol packet never reaches the module
        // parsers below.
        return;
    }
    LibDeviceType_e module{};
    if (head == VnHidCmdHelper::CMD_GET_SN) {
        QString showSn;
        // The parsers return 0 on success; with another result the reply is dropped and the stored
        // values stay.
        if (VnHidCmdHelper::hidCmdParseGetSn(b, len, module, showSn) == 0)
            updateShowSn(pid, vid, sn, showSn);
    } else if (head == VnHidCmdHelper::CMD_GET_VER) {
        quint16 version = 0;
        if (VnHidCmdHelper::hidCmdParseGetVer(b, len, module, version) == 0)
            updateVersion(int(module), version, sn, pid, vid);
    }
}

void VnModelManager::updateShowSn(quint16 pid, quint16 vid, QString sn, QString showSn)
{
    const QString key = generateUniqueSn(vid, pid, sn);
    auto store = [&](VnDeviceSetting& s) {
        if (s.serialNumber == key)
            s.showSn = showSn;
    };
    for (VnDeviceSetting& s : deviceSettingList_)
        store(s);
    forEachSceneAndMapSetting(store);
    for (auto& r : remoteDevices_)
        store(r.second);
    // Sent after the copies are updated, and also when no record had this key.
    emit sigUpdateShowSn(key, showSn);
}

void VnModelManager::updateVersionForHidTimeout(quint16 pid, quint16 vid, QString sn, int module)
{
    // Only modules 1 and 2 can time out here; module 0 keeps its text.
    if (module != 1 && module != 2)
        return;
    const QString key = generateUniqueSn(vid, pid, sn);
    for (VnDeviceSetting& s : deviceSettingList_) {
        if (s.serialNumber != key)
            continue;
        // This text differs from kUnread, so checkUpgradeByJson then counts the module as read.
        s.versionParts[static_cast<size_t>(module)] = QStringLiteral("0.0.0");
        s.version = composeVersion(s, static_cast<quint32>(s.deviceType) == kThreeModuleType);
    }
}

void VnModelManager::onRemoteAdded(quint16 vid, quint16 pid, QString sn, quint32 index)
{
    VnRemoteDevice device(vid, pid, sn.toStdString(), 0);
    device.index = index;
    VnDeviceSetting setting;
    // Counts before appending, so with two receivers stored the new one gets order 3.
    generateRemoteDeviceSettingItem(device, static_cast<int>(remoteDevices_.size()) + 1, setting);
    remoteDevices_.append({index, setting});
    emit sigRemoteDevicesChanged(static_cast<int>(remoteDevices_.size()));
    // Both signals follow the append, so a handler that looks up the key finds the receiver.
    emit sigRemoteDeviceAdded(setting.serialNumber, QString(), sn, QStringLiteral("Remote"), kRemoteType);
}

void VnModelManager::onRemoteRemoved(quint16 vid, quint16 pid, QString sn, quint32 index)
{
    // The index alone identifies the receiver; the other parameters are there to fit the signal.
    Q_UNUSED(vid)
    Q_UNUSED(pid)
    Q_UNUSED(sn)
    for (qsizetype i = 0; i < remoteDevices_.size(); ++i) {
        if (remoteDevices_.at(i).first == index) {
            // Announced before removal because the key comes from the stored record. The count
            // signal below follows the removal and is sent even if no index matched.
            emit sigRemoteDeviceRemoved(remoteDevices_.at(i).second.serialNumber, kRemoteType);
            remoteDevices_.removeAt(i);
            break;
        }
    }
    emit sigRemoteDevicesChanged(static_cast<int>(remoteDevices_.size()));
}

void VnModelManager::clearRemoteDevices()
{
    while (!remoteDevices_.isEmpty()) {
        // The entry leaves the list before the service is told, so if that call led back to
        // onRemoteRemoved, it would find no entry and not announce the receiver twice.
        const auto last = remoteDevices_.takeLast();
        services_->removeRemoteByIndex(last.first);
        emit sigRemoteDeviceRemoved(last.second.serialNumber, kRemoteType);
    }
    emit sigRemoteDevicesChanged(0);
}
