#pragma once

// The Sonix camera library: cameras with a Sonix image processor found on USB, their
// ASIC registers and serial flash reached through the chip's extension unit, and the
// firmware burn. Every entry point returns true on success and runs under one
// library-wide lock. No Qt.

#include "VnChipLib.h"

#include <cstdint>

// Descriptor values written into a firmware's parameter table; a null pointer or a zero
// length skips the value.
struct scDevDescriptor_t {
    uint8_t* idData = nullptr;  // vendor and product id, 4 bytes
    uint8_t* str2Data = nullptr;
    uint8_t* str6Data = nullptr;
    uint8_t* serialData = nullptr;  // serial number
    uint8_t* str4Data = nullptr;
    uint8_t* str3Data = nullptr;
    uint8_t idLen = 0;
    uint8_t str2Len = 0;
    uint8_t str6Len = 0;
    uint8_t serialLen = 0;
    uint8_t str4Len = 0;
    uint8_t str3Len = 0;
};

// Parameter-table values (scParamType_t of the chip-library table names the serial).
inline constexpr int kScParamId = 0;
inline constexpr int kScParamWord = 1;
inline constexpr int kScParamStr2 = 2;
inline constexpr int kScParamStr3 = 3;
inline constexpr int kScParamStr4 = 4;
inline constexpr int kScParamSerial = 5;
inline constexpr int kScParamStr6 = 6;

bool SonixCam_EnumCameras(uint32_t* count, scDevice_t* devices, uint32_t capacity);
bool SonixCam_Restart(scDevice_t* device);
bool SonixCam_AsicRegisterRead(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length);
bool SonixCam_AsicRegisterWrite(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length);
bool SonixCam_ReadFromSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length);
bool SonixCam_WriteToSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length);
bool SonixCam_GetDevDescriptor(scDevice_t* device, int type, uint8_t* out, uint8_t outLength, uint8_t* image,
                               uint32_t imageLength);
bool SonixCam_GetVersion(scDevice_t* device, uint8_t* out, uint8_t outLength, uint8_t* image);
bool SonixCam_SetSecrotInfoSF(scDevice_t* device, uint32_t sectorSize, uint8_t eraseCommand);
bool SonixCam_SetBlockInfoSF(scDevice_t* device, uint32_t blockSize, uint8_t eraseCommand);
bool SonixCam_SetStatusRegBitWP(scDevice_t* device, uint8_t wpGpioMask, uint8_t readStatusCommand);
bool SonixCam_SetWriteProtectedSF(scDevice_t* device, bool writable);
bool SonixCam_SectorEraseSF(scDevice_t* device, uint32_t address, uint8_t command);
bool SonixCam_BlockEraseSF(scDevice_t* device, uint32_t address, uint8_t command);
bool SonixCam_HalfBlockEraseSF(scDevice_t* device, uint32_t address, uint8_t command);
bool SonixCam_ChipEraseSF(scDevice_t* device, uint8_t command);
bool SonixCam_BurnerFW(scDevice_t* device, uint8_t* image, uint32_t length, scDevDescriptor_t* descriptor,
                       void (*progress)(void* context, float fraction), void* context, bool verify);

// Why an image is not a whole firmware by what it carries itself (chip id, header word,
// parameter table inside the image with its CRC, end word); null when it is.
const char* SonixCam_ImageFault(const uint8_t* image, uint32_t length);
// The vendor and product id of an image's parameter table (little-endian, as on USB),
// read from the image alone; false when it has no table.
bool SonixCam_ImageIds(const uint8_t* image, uint32_t length, uint16_t* vendorId, uint16_t* productId);
// The chip id an image names (read from the image alone); false when it names none.
bool SonixCam_ImageChipId(const uint8_t* image, uint32_t length, uint16_t* chipId);
// Size in bytes of the camera's serial flash from its JEDEC capacity byte; false when the
// flash did not identify itself with a size.
bool SonixCam_GetFlashSize(scDevice_t* device, uint32_t* size);

// Rewrites the camera's parameter table in place (from its flash, or from `image`).
bool SonixCam_SetDevDescriptor(scDevice_t* device, scDevDescriptor_t* descriptor, uint8_t* image, uint32_t imageLength);

// Fills the Sonix entries of the USB layer's chip-library table.
void sonixFillChipLibTable(VnChipLibTable& table);
