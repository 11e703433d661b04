#include "NetUvcAsyncCtrl.h"

#include "NetDeviceState.h"
#include "VnNetCmdHelper.h"
#include "VnNetDevice.h"

namespace {

// The value as the camera takes it: its low 32 bits.
int low32(qint64 value)
{
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(value)));
}

}  // namespace

NetUvcAsyncCtrl::NetUvcAsyncCtrl(std::shared_ptr<VnNetDevice> device) : netDevice_(std::move(device)) {}

bool NetUvcAsyncCtrl::verified() const
{
    return netDevice_ && netDevice_->getState() == NetDeviceState::Verified;
}

#define VN_NET_UVC_PAIR(Name, Cmd)                               \
    int NetUvcAsyncCtrl::get##Name()                             \
    {                                                            \
        if (!verified())                                         \
            return -1;                                           \
        VnNetCmdHelper::getImage##Cmd(netDevice_);               \
        return 0;                                                \
    }                                                            \
    int NetUvcAsyncCtrl::set##Name(qint64 value, bool)           \
    {                                                            \
        if (!verified())                                         \
            return -1;                                           \
        VnNetCmdHelper::setImage##Cmd(netDevice_, low32(value)); \
        return 0;                                                \
    }

VN_NET_UVC_PAIR(Brightness, Brightness)
VN_NET_UVC_PAIR(Contrast, Contrast)
VN_NET_UVC_PAIR(Hue, Hue)
VN_NET_UVC_PAIR(Saturation, Saturation)
VN_NET_UVC_PAIR(Sharpness, Sharpness)
VN_NET_UVC_PAIR(BacklightCompensation, BacklightCompensation)
VN_NET_UVC_PAIR(Gain, Gain)
VN_NET_UVC_PAIR(PowerLineFrequency, DefaultPowerLine)

#undef VN_NET_UVC_PAIR

// A control with an automatic mode: the mode and the value are read together; the value
// is written only when the mode is manual.
#define VN_NET_UVC_AUTO_PAIR(Name, Mode, Value)                        \
    int NetUvcAsyncCtrl::get##Name()                                   \
    {                                                                  \
        if (!verified())                                               \
            return -1;                                                 \
        VnNetCmdHelper::getImage##Mode(netDevice_);                    \
        VnNetCmdHelper::getImage##Value(netDevice_);                   \
        return 0;                                                      \
    }                                                                  \
    int NetUvcAsyncCtrl::set##Name(qint64 value, bool isAuto)          \
    {                                                                  \
        if (!verified())                                               \
            return -1;                                                 \
        VnNetCmdHelper::setImage##Mode(netDevice_, isAuto ? 1 : 0);    \
        if (!isAuto)                                                   \
            VnNetCmdHelper::setImage##Value(netDevice_, low32(value)); \
        return 0;                                                      \
    }

VN_NET_UVC_AUTO_PAIR(WhiteBalance, WhiteBalanceMode, WhiteBalance)
VN_NET_UVC_AUTO_PAIR(Exposure, ExposureMode, ExposureTime)

#undef VN_NET_UVC_AUTO_PAIR

int NetUvcAsyncCtrl::getRoll()
{
    return verified() ? 0 : -1;
}

int NetUvcAsyncCtrl::setRoll(qint64, bool)
{
    return verified() ? 0 : -1;
}
