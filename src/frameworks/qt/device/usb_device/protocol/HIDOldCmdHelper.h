#pragma once

// Legacy fixed-report protocol: one 32-byte report per command and per reply, the
// data from byte 7 on. All operations are static; the class never logs.

#include "HidDeviceParams.h"
#include "VnHidCmdDefs.h"

#include <QString>

#include <array>
#include <memory>

class UsbUvcCtrl;

class HIDOldCmdHelper {
public:
    // One legacy report: head in bytes 0 to 3, data from byte 7.
    struct HIDCMDTYPE {
        std::array<quint8, 32> bytes{};
        HIDCMDTYPE() = default;
        explicit HIDCMDTYPE(const VnHidCmdV2Head& head) : bytes{head.protocolId, head.type, head.group, head.cmd} {}
        bool operator==(const HIDCMDTYPE&) const = default;
    };

#define VN_HID_CMD_OLD(name, group, cmd) \
    static constexpr VnHidCmdV2Head name{vn::hidwire::kProtocolIdV1, group, cmd, 0};
#include "VnHidCmds.def"

    // Writes (sync) or queues (async) the report; a synchronous send waits for the
    // report echoing bytes 0 to 2 and calls the callback exactly once. -1 on refusal,
    // else the channel's write or push result.
    static int hidCmdSend(UsbHidCtrl* ctrl, const HIDCMDTYPE& cmd, bool sync, HidCmdCallbackU8 callback,
                          quint8 timeout);
    // The command with data at byte 7 when data is set and 0 <= length <= 25.
    static HIDCMDTYPE hidSetCmdAppendData(HIDCMDTYPE cmd, const quint8* data, int length);
    // Asynchronous senders (timeout 50, no callback).
    static int hidSetSendSwitch(UsbHidCtrl* ctrl, HIDCMDTYPE cmd, bool on);
    static int hidSetSendWithData(UsbHidCtrl* ctrl, HIDCMDTYPE cmd, const quint8* data, int length);
    static int hidDefaultSend(UsbHidCtrl* ctrl, HIDCMDTYPE cmd);

    // "major.minor.patch" from bytes 7, 8 and 9 of a reply report.
    static QString getVersionByParsePacket(const quint8* packet);

    // New UVC Roll value when one flip axis is toggled (0 none, 1 and 2 one axis, 3 both).
    static long getRollValByType(ReverseType type, long current);
    static bool checkFlipState(FlipType type);

    // The flip of models flipped through the UVC Roll control, by device index (library
    // vn_hid_old_uvc). Without a UVC control the get leaves value alone and the set does
    // nothing.
    static void getFlipByUVC(int deviceIndex, long& value);
    static void setFlipByUVC(int deviceIndex, long value);
};

// The UVC controls of the device manager's device with that index; null when none.
std::shared_ptr<UsbUvcCtrl> getUVCHandle(int deviceIndex);
