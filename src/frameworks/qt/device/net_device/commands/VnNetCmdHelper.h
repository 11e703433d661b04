#pragma once

#include <QString>

#include <memory>

class VnNetDevice;
struct ReqStartStreamPushDto;

// Network commands to a camera. Each function queues a task on the camera's own queue;
// when it runs, the command goes out through the camera's lib_vlink instance (data type
// 5, the all-zero request packet info) only while the camera is verified (state 6),
// otherwise it is dropped with the debug line "heartbeat not verified". No result.
class VnNetCmdHelper {
public:
    using Device = std::shared_ptr<VnNetDevice>;

    static void getImageBrightness(Device device);
    static void setImageBrightness(Device device, int value);
    static void getImageContrast(Device device);
    static void setImageContrast(Device device, int value);
    static void getImageHue(Device device);
    static void setImageHue(Device device, int value);
    static void getImageSaturation(Device device);
    static void setImageSaturation(Device device, int value);
    static void getImageSharpness(Device device);
    static void setImageSharpness(Device device, int value);
    static void getImageWhiteBalanceMode(Device device);
    static void setImageWhiteBalanceMode(Device device, int value);
    static void getImageWhiteBalance(Device device);
    static void setImageWhiteBalance(Device device, int value);
    static void getImageBacklightCompensation(Device device);
    static void setImageBacklightCompensation(Device device, int value);
    static void getImageGain(Device device);
    static void setImageGain(Device device, int value);
    static void getImageDefaultPowerLine(Device device);
    static void setImageDefaultPowerLine(Device device, int value);
    static void getImageExposureMode(Device device);
    static void setImageExposureMode(Device device, int value);
    static void getImageExposureTime(Device device);
    static void setImageExposureTime(Device device, int value);

    static void setRistPushStart(Device device, const ReqStartStreamPushDto& request);
    static void setRistPushStop(Device device, int streamId);
    // The address goes out cut to 15 bytes.
    static void setNtpTimeSyncStart(Device device, const QString& ntpServerIp, int ntpServerPort);
};
