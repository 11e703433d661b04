// Arbitrary reply records: the first byte picks a command of the table, the rest is the
// decoded record its parse function would hand over. Covers the discovery answer's
// conversion into a camera and every Dto conversion of the reply handler.

#include "NetDeviceHelper.h"
#include "NetDeviceRespHandler.h"
#include "VnNetDevice.h"

#include <QJsonDocument>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const lib_vlink_cmd_desc_s* cmd = &lib_vlink_cmd_table()[data[0] % LIB_VLINK_CMD_COUNT];
    // A record of the largest reply type, filled from the input and padded with zeros.
    std::vector<uint8_t> record(sizeof(lib_vlink_sdcard_record_video_list_info_s) + 64, 0);
    std::memcpy(record.data(), data + 1, std::min(size - 1, record.size()));

    lib_vlink_device_discovery_probe_resp_info_s probe;
    std::memcpy(&probe, record.data(), sizeof probe);
    if (auto device = NetDeviceHelper::getNetDeviceFromResInfo(&probe)) {
        if (device->deviceId().size() > 64 || device->deviceName().size() > 128 || device->ipTo().size() > 16 ||
            device->wifiSsid().size() > 63 || device->port() != 2023)
            std::abort();
    }
    if (cmd->special == LIB_VLINK_SP_RAW || cmd->special == LIB_VLINK_SP_HEARTBEAT)
        return 0;
    if (auto converted = NetDeviceRespHandler::convert(cmd, record.data())) {
        if (static_cast<int>(converted->first) != cmd->resp_code)
            std::abort();
        if (!QJsonDocument::fromJson(converted->second).isObject())
            std::abort();
    }
    return 0;
}
