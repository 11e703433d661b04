#include "VnNetCmdHelper.h"

#include "NetDeviceDto.h"
#include "NetDeviceDtoUtils.h"
#include "NetDeviceHelper.h"
#include "NetDeviceState.h"
#include "VnNetDevice.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

constexpr auto kDataType = LIB_VLINK_DATA_TYPE_ENCRYPT_JSON;

// The queueing rule every command follows; `send` gets the instance and packet info.
template <class F> void queue(std::shared_ptr<VnNetDevice> device, F send)
{
    if (!device)
        return;
    VnNetDevice* target = device.get();
    target->enqueueTask([device = std::move(device), send = std::move(send)] {
        if (device->getState() != NetDeviceState::Verified) {
            qDebug() << "heartbeat not verified";
            return;
        }
        if (lib_vlink_t* inst = device->vlinkInstance())
            send(inst, NetDeviceHelper::createReqPacketInfo());
    });
}

template <class Send> void queueGet(std::shared_ptr<VnNetDevice> device, Send fn)
{
    queue(std::move(device),
          [fn](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) { fn(inst, kDataType, info); });
}

template <class Send> void queueSet(std::shared_ptr<VnNetDevice> device, Send fn, int value)
{
    queue(std::move(device), [fn, value](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) {
        const int32_t v = value;
        fn(inst, kDataType, info, &v);
    });
}

}  // namespace

#define VN_IMAGE_PAIR(Name, cmd)                                                   \
    void VnNetCmdHelper::getImage##Name(Device device)                             \
    {                                                                              \
        queueGet(std::move(device), &lib_vlink_send_image_##cmd##_get_cmd);        \
    }                                                                              \
    void VnNetCmdHelper::setImage##Name(Device device, int value)                  \
    {                                                                              \
        queueSet(std::move(device), &lib_vlink_send_image_##cmd##_set_cmd, value); \
    }

VN_IMAGE_PAIR(Brightness, brightness)
VN_IMAGE_PAIR(Contrast, contrast)
VN_IMAGE_PAIR(Hue, hue)
VN_IMAGE_PAIR(Saturation, saturation)
VN_IMAGE_PAIR(Sharpness, sharpness)
VN_IMAGE_PAIR(WhiteBalanceMode, white_balance_mode)
VN_IMAGE_PAIR(WhiteBalance, white_balance)
VN_IMAGE_PAIR(BacklightCompensation, backlight_compensation)
VN_IMAGE_PAIR(Gain, gain)
VN_IMAGE_PAIR(DefaultPowerLine, default_power_line)
VN_IMAGE_PAIR(ExposureMode, exposure_mode)
VN_IMAGE_PAIR(ExposureTime, exposure_time)

#undef VN_IMAGE_PAIR

void VnNetCmdHelper::setRistPushStart(Device device, const ReqStartStreamPushDto& request)
{
    const lib_vlink_rist_push_start_info_s req = NetDeviceDtoUtils::toStartRistPushReq(request);
    queue(std::move(device), [req](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) {
        lib_vlink_send_rist_push_start_set_cmd(inst, kDataType, info, &req);
    });
}

void VnNetCmdHelper::setRistPushStop(Device device, int streamId)
{
    queueSet(std::move(device), &lib_vlink_send_rist_push_stop_set_cmd, streamId);
}

void VnNetCmdHelper::setNtpTimeSyncStart(Device device, const QString& ntpServerIp, int ntpServerPort)
{
    lib_vlink_ntp_time_sync_info_s req{};
    const QByteArray ip = ntpServerIp.toUtf8();
    std::memcpy(req.ntp_server_ip, ip.constData(),
                std::min<size_t>(static_cast<size_t>(ip.size()), sizeof req.ntp_server_ip - 1));
    req.ntp_server_port = ntpServerPort;
    queue(std::move(device), [req](lib_vlink_t* inst, const lib_vlink_packet_info_s* info) {
        lib_vlink_send_ntp_time_sync_start_set_cmd(inst, kDataType, info, &req);
    });
}
