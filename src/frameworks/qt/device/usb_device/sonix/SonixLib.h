#pragma once

#include "VnChipLib.h"
#include "VnScDevice.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// Static wrappers of the Sonix camera library. Each returns true when the library call
// succeeded; a failure or an exception of the library becomes false and an error line,
// so no library exception reaches the caller. Without an installed library every
// wrapper fails. Callers serialise their use of one device.
class SonixLib {
public:
    SonixLib() = delete;

    static bool init();
    static bool unInit();
    // Up to 8 cameras into devices, keyed by location id in decimal (the map is not
    // cleared first). 0 when the library listed cameras, -1 when it found none.
    static int enumDevices(std::unordered_map<std::string, VnScDevice_t>& devices);

    static bool restart(scDevice_t* device);
    static bool getDevDescriptor(scDevice_t* device, scParamType_t type, uint8_t* buffer, uint8_t length,
                                 uint8_t* table, uint32_t tableLength);
    static bool getVersion(scDevice_t* device, uint8_t* buffer, uint8_t length, uint8_t* table);
    static bool asicRegisterRead(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length);
    static bool asicRegisterWrite(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length);
    static bool readFromSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length);
    static bool writeToSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length);
    static bool setStatusRegBitWP(scDevice_t* device, uint8_t bits);
    static bool setWriteProtectedSF(scDevice_t* device, bool protect);
    static bool blockEraseSF(scDevice_t* device, uint32_t address, uint8_t command);
    static bool flashSize(scDevice_t* device, uint32_t* size);
    static bool burnerFW(scDevice_t* device, uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor,
                         ScProgressFn progress, void* context, bool flag);
};
