#pragma once

// FIC760x firmware images ("IMAGE+" and raw), the descriptor-offset tables, the camera's
// USB-descriptor flash block and the customer memory block: checksums, checks and
// in-memory edits. Nothing here touches a device or allocates unless it says so; every
// read and write stays inside the buffer it is given.

#include <cstddef>
#include <cstdint>

// One firmware image's identity.
struct ficFirmwareInfo_t {
    uint32_t version = 0;
    uint32_t chipId = 0;
};

// The customer memory block as stored in flash.
struct _Customer_Memory_t {
    uint8_t bytes[4096];
};

// The 64-byte descriptor-offset table.
struct USB_DESC_OFFSET_S {
    uint8_t bytes[64];
};

inline constexpr uint32_t kFicUsbDescBlockSize = 8192;
inline constexpr uint32_t kFicRawImageMinSize = 0x14400;
extern const uint8_t kFicRawImageSignature[12];

// Checksums (none is a CRC).
uint8_t Fic_Xu_Fw_CrcCalc(const uint8_t* data, uint32_t length);
uint8_t Fic_CheckSum8_Calc_Back(const uint8_t* data, uint16_t count);
uint16_t Fic_CheckSum16_Calc_Back(const uint8_t* words, uint32_t count);
uint16_t Fic_CheckSum16_Calc_BigEnding(const uint8_t* words, uint16_t count);
uint16_t Fic_CheckSum16_Calc_BigEnding_Back(const uint8_t* words, uint32_t count);
uint32_t Fic_CheckSum32_Calc(const uint8_t* words, uint32_t count);
uint16_t UsbDescFlash_Crc16_Get(const uint8_t* words, uint32_t count, uint16_t version);

// Firmware images.
int Fic_Firmware_InfoGet(const uint8_t* image, uint32_t length, ficFirmwareInfo_t* info);
bool FIC760x_FW_Version_Get(const uint8_t* image, uint32_t length, uint32_t* version);
bool FIC760x_FW_ChipId_Get(const uint8_t* image, uint32_t length, uint32_t* chipId);
// Whether the buffer begins like an "IMAGE+" image (its header fits).
bool Fic_Firmware_IsImagePlus(const uint8_t* image, uint32_t length);
bool Fic_Firmware_RawCheck(const uint8_t* image, uint32_t length);
// One entry of an "IMAGE+" section table; false when the entry or its bytes lie
// outside the image.
struct FicImageSection {
    uint32_t address = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};
bool Fic_Firmware_SectionGet(const uint8_t* image, uint32_t length, uint32_t index, FicImageSection* section);
uint32_t Fic_Firmware_SectionCount(const uint8_t* image, uint32_t length);
int Fic_Firmware_Header2_Check(const uint8_t* image, uint32_t length, int mode);
void Fic_Firmware_Header2_Set(uint8_t* image, uint32_t length);
void Fic_Firmware_CheckSet(uint8_t* image, uint32_t length);
int Fic_Firmware_ToFlashUsbDesc(uint8_t* image, uint32_t length, uint8_t** block, uint32_t index);

// Descriptor-offset tables: 0 valid, -1 no mark, -2 bad count, -3 bad check byte.
int Fic_UsbDescOffset_Check(const uint8_t* table);
int Fic_Device_UsbDescOffset_Check(const uint8_t* flashHead, uint32_t length);
int Fic_Device_UsbDescOffset_Get(const uint8_t* flashHead, uint32_t length, USB_DESC_OFFSET_S* out);
int Fic_Firmware_UsbDescOffset_Check(const uint8_t* image, uint32_t length);
int Fic_Firmware_UsbDescOffset_Get(const uint8_t* image, uint32_t length, USB_DESC_OFFSET_S* out);
uint8_t Fic_UsbDescOffset_Count(const USB_DESC_OFFSET_S& table);
uint32_t Fic_UsbDescOffset_Address(const USB_DESC_OFFSET_S& table, uint32_t index);

// USB-descriptor block. The editing functions need a block that passed the check (at
// least the block's length field, and never less than 4096 + the configuration form).
int Fic_UsbDescFlash_Check(const uint8_t* block, uint32_t length);
int Fic_UsbDescFlash_CheckSet(uint8_t* block);
uint16_t Fic_UsbDescFlash_Version(const uint8_t* block);
uint16_t Fic_UsbDescFlash_Length(const uint8_t* block);
bool Fic_UsbDescFlash_GetVid(const uint8_t* block, uint16_t* vid);
bool Fic_UsbDescFlash_GetPid(const uint8_t* block, uint16_t* pid);
bool Fic_UsbDescFlash_SetVid(uint8_t* block, uint16_t vid);
bool Fic_UsbDescFlash_SetPid(uint8_t* block, uint16_t pid);
bool Fic_UsbDescFlash_GetMfgStr(const uint8_t* block, char16_t* text, uint32_t capacity);
bool Fic_UsbDescFlash_GetProductStr(const uint8_t* block, char16_t* text, uint32_t capacity);
bool Fic_UsbDescFlash_GetUsbSnStr(const uint8_t* block, char16_t* text, uint32_t capacity);
bool Fic_UsbDescFlash_SetMfgStr(uint8_t* block, const char16_t* text);
bool Fic_UsbDescFlash_SetProductStr(uint8_t* block, const char16_t* text);
bool Fic_UsbDescFlash_SetUsbSnStr(uint8_t* block, const char16_t* text);
bool Fic_UsbDescFlash_GetUsbVideoIadStr(const uint8_t* block, char16_t* text, uint32_t capacity);
bool Fic_UsbDescFlash_GetUsbAudioIadStr(const uint8_t* block, char16_t* text, uint32_t capacity);
bool Fic_UsbDescFlash_SetUsbVideoIadStr(uint8_t* block, const char16_t* text);
bool Fic_UsbDescFlash_SetUsbAudioIadStr(uint8_t* block, const char16_t* text);
int Fic_UsbDescFlash_FindIdleStringId(const uint8_t* block);
// New buffer (free with delete[]) of the configuration descriptor; null when the block's
// form does not fit it or no memory.
uint8_t* FlashUsbDescToUsbConfigureDescTotal(const uint8_t* block);
// New flash form (delete[]) of a configuration descriptor; its length, or -1.
int ConfigDescToFlashType(const uint8_t* descriptor, uint8_t** form, uint16_t version);
uint32_t char16_strlen(const char16_t* text);

// Customer memory: both checksums hold.
bool Fic_CustomerMemory_Check(const _Customer_Memory_t& memory);
