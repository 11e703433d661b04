// SD-card commands: format, queries, recording parameters, start with its checks, stop,
// and the host-side recording clock.

#include "DeviceControlManage.h"
#include "VideoDeviceManage.h"

#include <QDebug>

namespace {

constexpr SdRecordErrType kSlowCard{1};
constexpr SdRecordErrType kCapacityLow{2};
constexpr SdRecordErrType kCapacityNone{3};
constexpr SdRecordErrType kNotMounted{4};
constexpr SdRecordErrType kNoCard{6};

constexpr double kCapacityLowRatio = 0.95;
constexpr double kCapacityNoneRatio = 0.98;

// The resolution value whose recordings always run at 30 frames a second.
constexpr int kResolution30FpsOnly = 1;

}  // namespace

void DeviceControlManage::formatSdCard(const QString& deviceKey)
{
    if (const auto device = findDevice(deviceKey))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetSdcardFormat(deviceKey);
}

void DeviceControlManage::sendGetSdcardInfo(const QString& deviceKey)
{
    if (auto* camera = cameraService(connectedTypeOf(deviceKey)))
        camera->sendGetSdcardInfo(deviceKey);
}

void DeviceControlManage::sendGetSdcardRecordSupportVideoParam(const QString& deviceKey)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == WIFI_CONNECTED && !findDevice(deviceKey))
        return;
    if (auto* camera = cameraService(type))
        camera->sendGetSdcardRecordSupportVideoParam(deviceKey);
}

void DeviceControlManage::sendSetSdcardRecordParam(const QString& deviceKey, const SDCardRecordInfo& info)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const int videoFormat = info.sdRecordVideoFormat() ? int(*info.sdRecordVideoFormat()) : 0;
    const int videoBitrate = info.sdRecordVideoBitrate();
    int width = 0;
    int height = 0;
    // Without a resolution the stored rate goes as it is, 0 when there is none.
    int fps = info.sdRecordFps() ? int(*info.sdRecordFps()) : 0;
    if (const auto resolution = info.sdRecordResolution()) {
        const QSize size = registry()->getResolutionSize(int(*resolution));
        width = size.width();
        height = size.height();
        if (int(*resolution) == kResolution30FpsOnly)
            fps = 30;
    }
    const int audioFormat = info.sdRecordAudioFormat() ? int(*info.sdRecordAudioFormat()) : 0;
    const int audioBitrate = info.sdRecordAudioBitrate();
    const int audioChannel = info.sdRecordAudioChannel();
    if (auto* camera = cameraService(device->connectedType()))
        camera->sendSetSdcardRecordParam(deviceKey, videoFormat, videoBitrate, width, height, fps, audioFormat,
                                         audioBitrate, audioChannel);
}

void DeviceControlManage::sendSetSdRecordSegmentDuration(const QString& deviceKey, const TimeType& duration)
{
    if (const auto device = findDevice(deviceKey))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetSdRecordSegmentDuration(deviceKey, duration);
}

bool DeviceControlManage::verifiedSdCardRecord(const QString& deviceKey, const SDCardInfo& card)
{
    if (card.isLowSpeed)
        emit sigShowSdCardRecordAbnormalInfo(deviceKey, kSlowCard);
    if (card.totalSpace == 0) {
        emit sigShowSdCardRecordAbnormalInfo(deviceKey, kNoCard);
        return false;
    }
    // A card that still reports its capacity but is not mounted cannot take a recording.
    if (!card.isMounted) {
        emit sigShowSdCardRecordAbnormalInfo(deviceKey, kNotMounted);
        return false;
    }
    const double ratio = double(card.usedSpace) / double(card.totalSpace);
    qInfo().noquote() << "usedSpaceRatio:" << ratio;
    if (ratio > kCapacityNoneRatio) {
        emit sigShowSdCardRecordAbnormalInfo(deviceKey, kCapacityNone);
        return false;
    }
    if (ratio > kCapacityLowRatio)
        emit sigShowSdCardRecordAbnormalInfo(deviceKey, kCapacityLow);
    return true;
}

void DeviceControlManage::sendSetSdcardRecordStart(const QString& deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (!device->sdCardInfo()) {
        emit sigShowSdCardRecordAbnormalInfo(deviceKey, kNoCard);
        return;
    }
    if (!verifiedSdCardRecord(deviceKey, *device->sdCardInfo()))
        return;
    sendOverLink(
        device->connectedType(),
        [&](DeviceControlHid& hid) { hid.sendSetSdcardRecordStatus(deviceKey, RecordSta::Recording); },
        [&](DeviceControlNet& net) { net.sendSetSdcardRecordStart(deviceKey); });
}

void DeviceControlManage::sendSetSdcardRecordStop(const QString& deviceKey)
{
    if (const auto device = findDevice(deviceKey))
        sendOverLink(
            device->connectedType(),
            [&](DeviceControlHid& hid) { hid.sendSetSdcardRecordStatus(deviceKey, RecordSta::NotRecording); },
            [&](DeviceControlNet& net) { net.sendSetSdcardRecordStop(deviceKey); });
}

void DeviceControlManage::toggleSdRecordSta(const QString& deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device || !device->sdCardRecordInfo())
        return;
    const RecordSta sta = device->sdCardRecordInfo()->sdRecordSta();
    if (sta == RecordSta::NotRecording)
        sendSetSdcardRecordStart(deviceKey);
    else if (sta == RecordSta::Recording)
        sendSetSdcardRecordStop(deviceKey);
}

void DeviceControlManage::updateRecordingTimes()
{
    // Only a recording device's time moves; the others are left alone, so an idle list
    // is not re-announced every second.
    for (const VideoDeviceInfo& device : registry()->getAllConfiguredDevices()) {
        const auto& record = device.sdCardRecordInfo();
        if (!record || record->sdRecordSta() != RecordSta::Recording)
            continue;
        SDCardRecordInfo copy = *record;
        copy.updateRecordingTime();
        registry()->updateDeviceSdCardRecordInfo(device.deviceKey(), copy);
    }
}
