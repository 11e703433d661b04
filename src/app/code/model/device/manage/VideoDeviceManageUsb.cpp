#include "SupportDeviceConfig.h"
#include "UsbHelperManage.h"
#include "VideoDeviceManage.h"
#include "VnGlobalSignalSlot.h"
#include "VnHidCmdHelper.h"
#include "VnStageTimer.h"

#include <QDebug>

#include <vector>

namespace {

QString snOf(const VnUsbDevice& d)
{
    return QString::fromStdString(d.serialNumber);
}

}  // namespace

void VideoDeviceManage::getUsbDeviceList()
{
    if (!usb_)
        return;
    for (const auto& d : usb_->usbDevices())
        onUsbDeviceAdded(d.vendorId, d.productId, snOf(d), d.index, QString::fromStdString(d.product), d.realProductId);
}

std::optional<VnUsbDevice> VideoDeviceManage::getUsbDeviceByDeviceKey(const QString& key)
{
    if (hid_)
        return hid_->getUsbDeviceByDeviceKey(key);
    if (!usb_)
        return std::nullopt;
    for (const auto& d : usb_->usbDevices())
        if (generateUniqueSn(d.vendorId, d.productId, snOf(d), d.realProductId) == key)
            return d;
    return std::nullopt;
}

std::shared_ptr<UsbHidCtrl> VideoDeviceManage::getUsbHidCtrlByKey(const QString& key)
{
    if (!usb_)
        return nullptr;
    for (const auto& d : usb_->usbDevices())
        if (generateUniqueSn(d.vendorId, d.productId, snOf(d), d.realProductId) == key)
            return usb_->usbHidCtrl(d);
    return nullptr;
}

std::shared_ptr<UsbHidCtrl> VideoDeviceManage::getUsbHidCtrlByDeviceInfo(quint16 vid, quint16 pid, const QString& sn)
{
    return getUsbHidCtrlByKey(generateUniqueSn(vid, pid, sn, 0));
}

DeviceType VideoDeviceManage::generateDeviceType(const QString& key)
{
    return usbHelper_->generateDeviceType(key);
}

std::optional<ConnectedSta> VideoDeviceManage::generateConnStaByProductName(const QString& key, ConnectedType type)
{
    if (type == USB_CONNECTED)
        return getUsbDeviceByDeviceKey(key) ? CONNECTED_STA_CONNECTED : CONNECTED_STA_INITIAL;
    // A Wi-Fi camera's state comes from the network configuration, which answers none until installed.
    return std::nullopt;
}

void VideoDeviceManage::updateOldDeviceInfo(VideoDeviceInfo& record, quint32 index, std::optional<ConnectedType> type)
{
    record.setDeviceIndex(index);
    if (type)
        record.setConnectedType(*type);
    const ConnectedType t = record.connectedType();
    const auto sta = generateConnStaByProductName(record.deviceKey(), t);
    if (!sta)
        return;
    record.setConnectedSta(*sta);
    if (t == WIFI_CONNECTED)
        record.setIsSaved(true);
    else if (t == USB_CONNECTED)
        record.setIsUsbInserted(*sta == CONNECTED_STA_CONNECTED);
}

VideoDeviceInfo VideoDeviceManage::generateNewDeviceInfo(const QString& key, quint16 pid, quint16 realProductId,
                                                         const QString& sn, quint32 index, const QString& productName,
                                                         std::optional<ConnectedType> type)
{
    const DeviceType deviceType = generateDeviceType(key);
    VideoDeviceInfo record;
    record.setDeviceSn(sn);
    record.setDeviceKey(key);
    record.setDeviceIndex(index);
    record.setProductId(pid);
    record.setRealProductId(realProductId);
    record.setDeviceType(deviceType);
    record.setDeviceName(isWirelessDevice(deviceType) ? productName : VideoDeviceInfo::generateDeviceName(deviceType));
    record.setDeviceImgUrl(QStringLiteral("qrc") + record.generateDeviceImgUrl(deviceType));
    record.setProductName(productName);
    record.setConnectedType(type.value_or(ConnectedType(0)));
    updateOldDeviceInfo(record, index, std::nullopt);
    return record;
}

void VideoDeviceManage::refreshBaseFieldsFromUsb(VideoDeviceInfo& record)
{
    auto dev = getUsbDeviceByDeviceKey(record.deviceKey());
    if (!dev)
        return;
    const DeviceType type = generateDeviceType(record.deviceKey());
    if (SupportDeviceConfig::isUnknownDeviceType(type))
        return;
    const QString product = QString::fromStdString(dev->product);
    record.setDeviceType(type);
    record.setProductId(dev->productId);
    record.setRealProductId(dev->realProductId);
    record.setProductName(product);
    record.setDeviceName(isWirelessDevice(type) ? product : VideoDeviceInfo::generateDeviceName(type));
    record.setDeviceImgUrl(QStringLiteral("qrc") + record.generateDeviceImgUrl(type));
}

void VideoDeviceManage::onUsbDeviceAdded(quint16 vid, quint16 pid, QString sn, quint32 index, QString product,
                                         quint16 realProductId)
{
    VnStageTimer timer("VideoDeviceManage::onUsbDeviceAdded", 200, options_.clock);
    const bool upgrading = isUpgradeMode();
    qInfo() << "onUsbDeviceAdded isUpgradeMode" << upgrading;
    if (!upgrading && hidArrival_)
        hidArrival_->failedUpgradeStaDuringUpgrade();
    timer.stage("sigFailedUpgradeStaDuaringUpgrade");
    const QString key = generateUniqueSn(vid, pid, sn, realProductId);
    const auto usbDevice = getUsbDeviceByDeviceKey(key);
    timer.stage("getUsbDeviceByDeviceKey");
    if (!usbDevice) {
        qInfo() << "not getUsbDeviceByDeviceKey，deviceKey：" << key;
        return;
    }
    updateDeviceIsUsbInserted(key, true);
    timer.stage("updateDeviceIsUsbInserted");
    const DeviceType type = generateDeviceType(key);
    qInfo() << "onUsbDeviceAdded generateDeviceType:" << static_cast<quint32>(type);
    const bool wireless = isWirelessDevice(type);
    timer.stage("generateDeviceType");

    VideoDeviceInfo record;
    if (auto known = findVideoDeviceByKey(key)) {
        record = *known;
        refreshBaseFieldsFromUsb(record);
        if (!wireless) {
            updateOldDeviceInfo(record, index, USB_CONNECTED);
        } else if (record.connectedType() != 0 && record.connectedSta() != CONNECTED_STA_CONNECTED) {
            updateOldDeviceInfo(record, index, USB_CONNECTED);
        } else if (record.connectedType() == USB_CONNECTED) {
            updateOldDeviceInfo(record, index, std::nullopt);
        }
        // Otherwise a live Wi-Fi connection (or a camera never connected) stays as it is.
    } else {
        record = generateNewDeviceInfo(key, pid, realProductId, sn, index, product,
                                       wireless ? std::nullopt : std::optional<ConnectedType>(USB_CONNECTED));
    }
    timer.stage("buildDeviceInfo");
    addVideoDevice(record, false);
    timer.stage("addVideoDevice");
    if (hid_)
        hid_->getFirmwareConfigFromServers(record.deviceType(), true);
    timer.stage("getFirmwareConfigFromServers");
    if (wireless) {
        emit wirelessDeviceAdded(record);
        timer.stage("emit wirelessDeviceAdded");
        if (hidArrival_) {
            hidArrival_->sendGetBatteryLevel(key);
            timer.stage("sendGetBatteryLevel");
            hidArrival_->sendGetChargeStatus(key);
            timer.stage("sendGetChargeStatus");
        }
        if (hidQueries_)
            hidQueries_->sendGetDeviceFuncUsageSta(key);
        timer.stage("sendGetDeviceFuncUsageSta");
        const QString hostWifi = options_.hostWifiName ? options_.hostWifiName() : QString();
        if (!hostWifi.isEmpty() && hidQueries_) {
            qInfo()
                << "[调用追踪] VideoDeviceManage::onUsbDeviceAdded() [无线设备插入] -> sendGetSsidHistory, deviceKey:"
                << key << ", hostWifiName:" << hostWifi;
            hidQueries_->sendGetSsidHistory(key, hostWifi);
            timer.stage("sendGetSsidHistory");
        }
    }
    emit sigUsbDeviceAdded(key, record.connectedSta(), record.connectedType(), wireless);
    timer.stage("emit sigUsbDeviceAdded");
    if (static_cast<quint32>(type) == 0x0105) {
        if (hidArrival_)
            hidArrival_->checkIsNeedUpdatedByDeviceKey(key);
        timer.stage("checkIsNeedUpdatedByDeviceKey(P220UltraWH)");
        return;
    }
    const bool channel = usb_->hasHidChannel(*usbDevice);
    timer.stage("getUsbHidCtrl");
    if (!channel && SupportDeviceConfig::isSupportUpgradeDevice(type))
        updateDeviceIsNeedUpdateFirmware(key, true);
    if (hidArrival_)
        hidArrival_->checkIsNeedUpdatedByDeviceKey(key);
    timer.stage("checkIsNeedUpdatedByDeviceKey");
}

void VideoDeviceManage::onUsbDeviceRemoved(quint16 vid, quint16 pid, QString sn, quint32, quint16 realProductId,
                                           bool isSigWirelessRemoved)
{
    VnStageTimer timer("VideoDeviceManage::onUsbDeviceRemoved", 200, options_.clock);
    qInfo() << "onUsbDeviceRemoved,vid:" << vid << " | pid:" << pid << " | sn:" << sn;
    if (isUpgradeMode())
        qInfo() << "onUsbDeviceRemoved isUpgradeMode";
    const QString key = generateUniqueSn(vid, pid, sn, realProductId);
    const auto record = findVideoDeviceByKey(key);
    if (!record)
        return;
    updateDeviceIsUsbInserted(key, false);
    timer.stage("updateDeviceIsUsbInserted");
    if (isSigWirelessRemoved && isWirelessDevice(record->deviceType())) {
        emit wirelessDeviceRemoved(record->deviceKey());
        timer.stage("emit wirelessDeviceRemoved");
    }
    if (record->connectedType() == USB_CONNECTED) {
        updateDeviceConnectedSta(key, CONNECTED_STA_INITIAL);
        timer.stage("updateDeviceConnectedSta");
    }
}

QString VideoDeviceManage::excludedModelName(quint16 pid)
{
    static const QHash<quint16, QString> names = [] {
        const std::pair<std::vector<quint16>, const char*> rows[] = {
            {{0x002D}, "P240"},
            {{0x0034}, "P240L"},
            {{0x003C, 0x0072}, "P230"},
            {{0x004A}, "P260"},
            {{0x004E, 0x0074, 0x00C4}, "Y487"},
            {{0x006A}, "P260 Pro"},
            {{0x006D}, "P220"},
            {{0x006E, 0x00AD, 0x00D2}, "Orvel"},
            {{0x0075, 0x00BA, 0x00DA}, "P210"},
            {{0x007C, 0x008B, 0x00A3, 0x00D3}, "P220 2K"},
            {{0x008C, 0x00B3, 0x00DF, 0x1912}, "P250 Pro"},
            {{0x0093, 0x00B6}, "P220 4K"},
            {{0x009B}, "Quenta"},
            {{0x00A4}, "Morrin 2K"},
            {{0x00A5}, "Morrin 4K"},
            {{0x00A6}, "Morrin"},
            {{0x00A7}, "P220 AF"},
            {{0x00AF}, "Tessal 4K"},
            {{0x00B4}, "P210 4K"},
            {{0x00B7, 0x00DC}, "P250 Pro 4K"},
            {{0x00CF}, "Tessal"},
            {{0x00FE}, "Morrin AF"},
            {{0x0103}, "Y305"},
            {{0x0104}, "Y305 2K"},
            {{0x0112}, "Y305 4K"},
        };
        QHash<quint16, QString> h;
        for (const auto& [pids, name] : rows)
            for (quint16 p : pids)
                h.insert(p, QString::fromLatin1(name));
        return h;
    }();
    return names.value(pid, QStringLiteral("PID_0x%1").arg(pid, 4, 16, QLatin1Char('0')));
}

void VideoDeviceManage::onExcludedUsbDeviceAdded(quint16, quint16 pid, QString)
{
    const QString name = excludedModelName(pid);
    qInfo() << "Show Not Support Device Notice for excluded device, pid:" << pid << ", name:" << name;
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    if (hub->deviceName() != name)
        hub->setDeviceName(name);
    emit hub->sigShowNotSupportDeviceNotice(name);
}

void VideoDeviceManage::receiveDataSync(quint16 vid, quint16 pid, QString sn, QByteArray data, size_t length)
{
    onHidReport(VnHidReport::decode(vid, pid, std::move(sn), std::move(data), length));
}

void VideoDeviceManage::onHidReport(const VnHidReport& report)
{
    const quint16 vid = report.vid, pid = report.pid;
    const QString& sn = report.sn;
    if (report.length < 8 || report.data.isEmpty())
        return;
    // Never read past the bytes that arrived, whatever length claims.
    const auto len = quint16(std::min<size_t>(report.reply.size, 0xFFFF));
    if (len < 8)
        return;
    quint16 realProductId = 0;
    if (usb_) {
        for (const auto& d : usb_->usbDevices())
            if (d.vendorId == vid && d.productId == pid && snOf(d) == sn) {
                realProductId = d.realProductId;
                break;
            }
    }
    const QString key = generateUniqueSn(vid, pid, sn, realProductId);
    const quint8* msg = report.bytes();
    if (report.reply.is(VnHidCmdHelper::CMD_GET_WIFI_LIST)) {
        ScanWifiInfo info;
        if (VnHidCmdHelper::hidCmdParseGetWifiList(msg, len, info) != 0)
            return;
        const QString ssid = QString::fromUtf8(reinterpret_cast<const char*>(info.ssid), info.ssidLen);
        const QString bssid = formatBssid(reinterpret_cast<const char*>(info.bssid));
        qDebug() << "VnHidCmdHelper::hidCmdParseGetWifiList.bssid:" << bssid << "| ssid:" << ssid
                 << "| bdm:" << info.rssi << "| ssidLen:" << info.ssidLen;
        WirelessNetworkInfo net;
        net.setSsid(ssid);
        net.setIsEncrypted(info.encrypt != 0);
        net.setBssid(bssid);
        net.setSsidLen(info.ssidLen);
        net.setSignalStrength(info.rssi);
        emit networkAdded(net);
    } else if (report.reply.is(VnHidCmdHelper::CMD_SET_CONN_WIFI)) {
        {
            std::lock_guard lock(registryMutex_);
            if (wirelessTimedOutKeys_.count(key)) {
                qInfo() << "ignore HID wifi result after connection deadline:" << key;
                return;
            }
        }
        WifiConnType result{};
        if (VnHidCmdHelper::hidCmdParseSetConnWifi(msg, len, result) != 0)
            return;
        const int code = int(result);
        qInfo() << "CMD_SET_CONN_WIFI_VAL connType:" << code;
        if (code != 0) {
            qInfo() << "CMD_SET_CONN_WIFI_VAL failed:";
            connectedWithWirelessResult(false, key, true, 0, false, code);
            const QString hostWifi = options_.hostWifiName ? options_.hostWifiName() : QString();
            if (!hostWifi.isEmpty()) {
                qInfo() << "[调用追踪] VideoDeviceManage::CMD_SET_CONN_WIFI_VAL ERROR -> sendGetSsidHistory, deviceKey:"
                        << key << ", hostWifiName:" << hostWifi;
                if (hidQueries_)
                    hidQueries_->sendGetSsidHistory(key, hostWifi);
                else
                    qDebug() << "hid requests not installed, skip sendGetSsidHistory" << key;
            }
            return;
        }
        // The camera joined the network: learn where it is and look for it there.
        if (deviceControl_)
            deviceControl_->sendGetStaNetInfo(key, USB_CONNECTED);
        else
            qDebug() << "device control not installed, skip sendGetStaNetInfo" << key;
        if (beginScanDeviceResult() == -1) {
            // The computer has no network: a failure, with the code that says so.
            connectedWithWirelessResult(false, key, true, 0, false, 5);
        }
    }
}

bool VideoDeviceManage::sureSwitchToUsb(const QString& key)
{
    qInfo() << "sureSwitchToUsb,deviceKey:" << key;
    auto dev = getUsbDeviceByDeviceKey(key);
    if (!dev)
        return false;
    updateDeviceConnectedType(key, USB_CONNECTED, dev->index, false);
    return true;
}

void VideoDeviceManage::connectedWithUsb(const QString& key)
{
    bool matched = false;
    if (usb_) {
        for (const auto& d : usb_->usbDevices()) {
            qDebug() << "connectedWithUsb";
            if (generateUniqueSn(d.vendorId, d.productId, snOf(d), d.realProductId) != key)
                continue;
            matched = true;
            VideoDeviceInfo record;
            if (auto known = findVideoDeviceByKey(key)) {
                record = *known;
                updateOldDeviceInfo(record, d.index, USB_CONNECTED);
            } else {
                record = generateNewDeviceInfo(key, d.productId, d.realProductId, snOf(d), d.index,
                                               QString::fromStdString(d.product), USB_CONNECTED);
            }
            addVideoDevice(record, false);
        }
    }
    // Success only when a plugged-in camera took the connection.
    emit sigConnectedWifiResult(key, matched, 4);
}
