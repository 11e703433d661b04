#pragma once

#include "UsbHidCtrl.h"
#include "VnUsbDevice.h"

#include <memory>
#include <string>
#include <unordered_set>

// Finds and opens the command interface of a USB device, and lists the interfaces of
// remote-control receivers. The only maker of channels. Every operation: any thread.
class UsbHidCtrlFactory {
public:
    // The interface of vid:pid with this usage page whose serial number (bySerial) or
    // path id equals key, opened and wrapped in a channel; null when none opens. Usage
    // page 0 names no command interface and is refused.
    static std::shared_ptr<UsbHidCtrl> createOne(quint16 vid, quint16 pid, std::string key, quint16 usagePage,
                                                 std::shared_ptr<VnHidCmdRecvFsm> fsm, HidDataCallback callback,
                                                 bool bySerial);

    // Wraps an opened interface in a channel; an empty serial number is read from the
    // device.
    static std::shared_ptr<UsbHidCtrl> fromDevice(std::unique_ptr<vn::os::hid::HidDevice> device,
                                                  std::shared_ptr<VnHidCmdRecvFsm> fsm, HidDataCallback callback,
                                                  std::string serialNumber,
                                                  const UsbHidCtrlTiming& timing = UsbHidCtrl::defaultTiming());

    static std::unordered_set<VnRemoteDevice> getRemoteDevices(quint16 vid, quint16 pid, quint16 usagePage);
};
