/*
 * Decides per camera index whether vntp is used: usesVntp looks up the device and its stored type,
 * and matchesVntpDevice judges type, model and id without further lookups.
 */
#include "WirelessTransport.h"

#include "NetDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnNetDevice.h"

namespace {
constexpr quint32 kNoRecord = 0xFFFF;
}

const QString& WirelessTransport::testR4710Id()
{
    static const QString id = QString::fromLocal8Bit(qgetenv("VNS_VNTP_TEST_R4710_ID"));
    return id;
}

bool WirelessTransport::matchesVntpDevice(DeviceType type, QStringView model, QStringView deviceId)
{
    const QString& testId = testR4710Id();
    // Without the isEmpty check, an unset variable would match a device whose id is empty.
    const bool testMatch = !testId.isEmpty() && deviceId == testId;
    switch (quint32(type)) {
    // An empty model passes on type alone, but a contradicting one fails: 0x0117 with R4710 gives
    // false even for the test device.
    case 0x0117: return model.isEmpty() || model == u"R4721";
    case 0x00DD:
    case 0x0126: return testMatch && (model.isEmpty() || model == u"R4710");
    // With no stored type, an empty model gives false.
    case kNoRecord:
        if (model == u"R4721")
            return true;
        if (model == u"R4710")
            return testMatch;
        return false;
    default: return false;
    }
}

bool WirelessTransport::usesVntp(quint32 index)
{
    if (!NetDeviceManager::isNetDevice(index))
        return false;
    const std::shared_ptr<VnNetDevice> device = NetDeviceManager::instance()->getNetDevice(index);
    if (!device)
        return false;
    const std::optional<VideoDeviceInfo> record = VideoDeviceManage::Instance()->findVideoDeviceByIndex(index);
    const DeviceType type = record ? record->deviceType() : toDeviceType(kNoRecord);
    return matchesVntpDevice(type, device->deviceModel(), device->deviceId());
}
