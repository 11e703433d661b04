#pragma once

#include "VnChipLib.h"

#include <cstdint>
#include <string>

// Control of one Sonix camera. Every int status is 0 on success and -1 on failure; the
// lock setters also give -2 when the value read back differs from the value written.
// An output is written only on success. Callers serialise their calls on one object.
class SonixCameraCtrl {
public:
    virtual ~SonixCameraCtrl() = default;
    virtual int restart() = 0;
    virtual int getPcbaCode(std::string& code) = 0;
    virtual int getDeviceVer(std::string& version) = 0;
    virtual int setFactoryReset() = 0;
    virtual int setStatusRegBitWP(uint8_t bits) = 0;
    virtual int setWriteProtectedSF(bool protect) = 0;
    virtual int blockEraseSF(uint32_t address) = 0;
    virtual int getDeviceSn(std::string& sn) = 0;
    virtual int getRealVidAndPid(uint16_t& vendorId, uint16_t& productId) = 0;
    virtual int triggerDefaultPlfSave() = 0;
    virtual int getDefaultPlf(uint8_t& value) = 0;
    virtual int getWholeLock(uint8_t& value) = 0;
    virtual int setExposureLock(bool lock) = 0;
    virtual int getExposureLock(bool& locked) = 0;
    virtual int setWhiteBalanceLock(bool lock) = 0;
    virtual int getWhiteBalanceLock(bool& locked) = 0;
    virtual int setFocusLock(bool lock) = 0;
    virtual int getFocusLock(bool& locked) = 0;
    virtual int burnerFW(uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor, ScProgressFn progress,
                         void* context, bool flag) = 0;
    virtual void printErrorCode(std::string what) = 0;
    // The image chip's id and the serial flash's size; -1 when the control does not know them.
    virtual int getChipId(uint16_t& chipId)
    {
        (void)chipId;
        return -1;
    }
    virtual int getFlashSize(uint32_t& size)
    {
        (void)size;
        return -1;
    }
    // The vendor and product id the parameter table in the camera's flash gives; -1 when
    // it cannot be read or is blank.
    virtual int getTableIds(uint16_t& vendorId, uint16_t& productId)
    {
        (void)vendorId;
        (void)productId;
        return -1;
    }
};
