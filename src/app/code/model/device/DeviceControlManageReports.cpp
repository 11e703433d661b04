/*
 * Files what a camera tells about its wireless link and its memory card in the registry. A network
 * report updates the address, the Wi-Fi record and the table of known SSIDs in that order, and
 * asks for the SSID's history if the table did not have it. Card reports either replace a whole
 * record or change one field on top of the stored one, with editSdRecordInfo doing the read and
 * write for the recording data.
 */
#include "DeviceControlManage.h"
#include "TypeConversion.h"
#include "VideoDeviceManage.h"

#include <QDebug>

// Wi-Fi station and SD-card reports of the cameras.

bool DeviceControlManage::updateDeviceNetworkInfo(const QString& deviceKey, const QString& macAddress,
                                                  const QString& ssid, int signalStrength)
{
    // The result is true only if the SSID was in the table before this report. An unknown device,
    // an empty SSID and an SSID that is new to the table all give false.
    registry()->updateDeviceMacAddress(deviceKey, macAddress);
    const auto device = findDevice(deviceKey);
    if (!device) {
        qWarning().noquote() << "updateDeviceNetworkInfo: device not found, deviceKey:" << deviceKey;
        return false;
    }
    WirelessNetworkInfo wifi = device->connWifiInfo().value_or(WirelessNetworkInfo());
    wifi.setSsid(ssid);
    // A strength of 0 counts as not reported and leaves the earlier reading in place.
    if (signalStrength != 0)
        wifi.setSignalStrength(signalStrength);
    wifi.setMacAddress(macAddress);
    registry()->updateDeviceConnWifiInfo(deviceKey, wifi);
    // Tested after the writes above, so a report without an SSID still updates the address and the
    // Wi-Fi record.
    if (ssid.isEmpty())
        return false;
    // Looked up and changed in one step: an entry another thread writes meanwhile stays.
    bool known = false;
    bool encrypted = true;
    // A known SSID keeps its encryption flag and psk and is just marked again. A new one is
    // entered as encrypted with an empty psk, so the next report of that SSID takes the known
    // branch.
    registry()->modifyDeviceConfiguringNetInfo(deviceKey, [&](ConfiguringNetInfo& info) {
        SsidConfigInfo entry;
        known = info.getSsidConfig(ssid, entry);
        encrypted = known ? entry.isEncrypted : true;
        info.setSsidConfig(ssid, true, encrypted, known ? entry.psk : QString());
    });
    if (known) {
        qInfo().noquote() << "updateDeviceNetworkInfo, ssid:" << ssid << " | isSaved:"
                          << "true"
                          << " | isEncrypted:" << (encrypted ? "true" : "false");
        return true;
    }
    qInfo().noquote() << "updateDeviceNetworkInfo, ssid:" << ssid << " | not in map, querying history";
    qInfo().noquote() << "[调用追踪] DeviceControlManage::updateDeviceNetworkInfo() [SSID不在map] -> "
                         "sendGetSsidHistory, deviceKey:"
                      << deviceKey << ", ssid:" << ssid;
    // Called once the table change is finished, and only if a sender has been installed; without
    // one the new entry keeps its assumed values.
    if (ssidHistorySender_)
        ssidHistorySender_(deviceKey, ssid);
    return false;
}

void DeviceControlManage::setSdCardInfoConfig(const QString& deviceKey, const SDCardInfo& card)
{
    registry()->updateDeviceSdCardInfo(deviceKey, card);
    qDebug().noquote() << "setSdCardInfoConfig.totalSpaceStr:"
                       << TypeConversion::bytesToUnitString(card.totalSpace, TypeConversion::GB, 2)
                       << "| usedSpaceStr:" << TypeConversion::bytesToUnitString(card.usedSpace, TypeConversion::GB, 2);
}

void DeviceControlManage::updateSdCardIsLowSpeed(const QString& deviceKey, bool isLowSpeed)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    SDCardInfo card = device->sdCardInfo().value_or(SDCardInfo());
    // A card without a record is compared as a default SDCardInfo. An unchanged flag ends the
    // call, so repeated reports cause no registry writes.
    if (card.isLowSpeed == isLowSpeed)
        return;
    card.isLowSpeed = isLowSpeed;
    registry()->updateDeviceSdCardInfo(deviceKey, card);
}

void DeviceControlManage::setSdCardRecordInfoConfig(const QString& deviceKey, const SDCardRecordInfo& info)
{
    registry()->updateDeviceSdCardRecordInfo(deviceKey, info);
}

void DeviceControlManage::setSdRecordSegDurationConfig(const QString& deviceKey, const TimeType& duration)
{
    editSdRecordInfo(deviceKey, [&](SDCardRecordInfo& info) {
        // Reduced to the 16 bits of the stored field before comparing, so that both sides have the
        // same width: 300 seconds stays 300.
        const quint16 seconds = quint16(quint32(duration) & 0xFFFF);
        if (info.sdRecordSegDuration() != seconds)
            info.setSdRecordSegDuration(seconds);
    });
}

void DeviceControlManage::setSdRecordStaConfig(const QString& deviceKey, const RecordSta& sta)
{
    editSdRecordInfo(deviceKey, [&](SDCardRecordInfo& info) { info.setSdRecordSta(sta); });
}

void DeviceControlManage::setSdRecordTimeConfig(const QString& deviceKey, quint32 seconds)
{
    editSdRecordInfo(deviceKey, [&](SDCardRecordInfo& info) {
        // The same conversion to int is used for the test and the write, so a repeated value is
        // recognised.
        if (info.totalRecordTime() != int(seconds))
            info.setTotalRecordTime(int(seconds));
    });
}

void DeviceControlManage::setSdErrorConfig(const QString& deviceKey, const SdErrorType&)
{
    // Stores the record back unchanged.
    editSdRecordInfo(deviceKey, [](SDCardRecordInfo&) {});
}
