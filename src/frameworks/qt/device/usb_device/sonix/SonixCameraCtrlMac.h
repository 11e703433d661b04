#pragma once

#include "SonixCameraCtrlAbstract.h"

// The platform's Sonix control: for the model family whose version is its USB revision
// number, the version is the device's bcdDevice from the USB walk; error printing does
// nothing.
class SonixCameraCtrlMac : public SonixCameraCtrlAbstract {
public:
    SonixCameraCtrlMac(const scDevice_t& device, bool upgradeMode, bool versionFromUsbRevision);

    int getDeviceVer(std::string& version) override;
    void printErrorCode(std::string what) override;

private:
    bool versionFromUsbRevision_;
};
