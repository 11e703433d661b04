#pragma once

#include "UvcAsyncCtrl.h"

#include <memory>

class VnNetDevice;

// A control the camera has (in the .cpp) and one it lacks (always -1).
#define VN_NET_UVC_CONTROL(Name) \
    int get##Name() override;    \
    int set##Name(qint64 value, bool isAuto) override;
#define VN_NET_UVC_LACKING(Name)         \
    int get##Name() override             \
    {                                    \
        return -1;                       \
    }                                    \
    int set##Name(qint64, bool) override \
    {                                    \
        return -1;                       \
    }

// UvcAsyncCtrl of a network camera: each operation queues one or two image commands
// on the camera's queue. -1 and nothing queued unless the camera is verified; the
// controls a network camera lacks always answer -1 (roll: 0 when verified). Read
// answers come back as NetDeviceManager::uvcParamRecvSig. Any thread.
class NetUvcAsyncCtrl final : public UvcAsyncCtrl {
public:
    explicit NetUvcAsyncCtrl(std::shared_ptr<VnNetDevice> device);
    ~NetUvcAsyncCtrl() = default;

    VN_NET_UVC_CONTROL(Brightness)
    VN_NET_UVC_CONTROL(Contrast)
    VN_NET_UVC_CONTROL(Hue)
    VN_NET_UVC_CONTROL(Saturation)
    VN_NET_UVC_CONTROL(Sharpness)
    VN_NET_UVC_LACKING(Gamma)
    VN_NET_UVC_LACKING(ColorEnable)
    VN_NET_UVC_CONTROL(WhiteBalance)
    VN_NET_UVC_CONTROL(BacklightCompensation)
    VN_NET_UVC_CONTROL(Gain)
    VN_NET_UVC_CONTROL(PowerLineFrequency)
    VN_NET_UVC_LACKING(Pan)
    VN_NET_UVC_LACKING(Tilt)
    VN_NET_UVC_CONTROL(Roll)
    VN_NET_UVC_LACKING(Zoom)
    VN_NET_UVC_CONTROL(Exposure)
    VN_NET_UVC_LACKING(Iris)
    VN_NET_UVC_LACKING(Focus)

private:
    bool verified() const;

    std::shared_ptr<VnNetDevice> netDevice_;
};

#undef VN_NET_UVC_CONTROL
#undef VN_NET_UVC_LACKING
