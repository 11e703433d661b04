#pragma once

#include "SonixCameraCtrl.h"

// The platform-independent part of the Sonix control over SonixLib: the camera's
// register and serial-flash map. upgradeMode: the camera sits in its boot loader.
class SonixCameraCtrlAbstract : public SonixCameraCtrl {
public:
    SonixCameraCtrlAbstract(const scDevice_t& device, bool upgradeMode);

    int restart() override;
    int getPcbaCode(std::string& code) override;
    // Never fails: an unreadable or malformed version gives "0.0.0".
    int getDeviceVer(std::string& version) override;
    int setFactoryReset() override;
    int setStatusRegBitWP(uint8_t bits) override;
    int setWriteProtectedSF(bool protect) override;
    int blockEraseSF(uint32_t address) override;
    int getDeviceSn(std::string& sn) override;
    int getRealVidAndPid(uint16_t& vendorId, uint16_t& productId) override;
    int triggerDefaultPlfSave() override;
    int getDefaultPlf(uint8_t& value) override;
    int getWholeLock(uint8_t& value) override;
    int setExposureLock(bool lock) override;
    int getExposureLock(bool& locked) override;
    int setWhiteBalanceLock(bool lock) override;
    int getWhiteBalanceLock(bool& locked) override;
    int setFocusLock(bool lock) override;
    int getFocusLock(bool& locked) override;
    int burnerFW(uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor, ScProgressFn progress, void* context,
                 bool flag) override;
    void printErrorCode(std::string what) override = 0;
    int getChipId(uint16_t& chipId) override;
    int getFlashSize(uint32_t& size) override;
    int getTableIds(uint16_t& vendorId, uint16_t& productId) override;

    // A USB revision (BCD) as a version text: 0x0102 gives 1.0.2, 0x1234 gives 1.2.3.4.
    // False (out empty) above 0x9FFF or for a digit that is not 0 to 9.
    static bool formatUsbRevision(uint16_t bcd, std::string& out);

protected:
    // 0 when ok, else -1 after printErrorCode(what).
    int checked(bool ok, const std::string& what);
    // One register byte into value (untouched on failure).
    int readByte(uint16_t address, uint8_t& value, const std::string& what);
    int setLockBit(uint8_t mask, bool lock);
    int getLockBit(uint8_t mask, bool& set);
    int readRegister(uint16_t address, uint8_t* data, uint32_t length);
    int writeRegister(uint16_t address, uint8_t* data, uint32_t length);

    scDevice_t device_;
    bool upgradeMode_;
};
