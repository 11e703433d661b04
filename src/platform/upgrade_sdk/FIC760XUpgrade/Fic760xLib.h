#pragma once

// The FIC760x upgrade library: extension-unit commands of the camera's main chip, chip
// identification, boot-mode start, firmware plans and their load and read-back passes,
// flash access, the stored USB-descriptor and customer-memory blocks, device lists and
// the progress float. Every call is synchronous on the caller's thread. No Qt.

#include "FicDeviceHandle.h"
#include "FicImageFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kFicMaxSections = 16;

struct FicSection {
    uint32_t addr = 0;
    uint32_t size = 0;
    std::vector<uint8_t> data;  // owned; size bytes
    uint32_t kind = 0;          // 1 RAM, 2 flash
    bool verify = false;
};

struct ficUpgradeInfo_t {
    bool verifyAfterLoad = false;
    bool runAfterLoad = false;
    int sectionCount = 0;
    FicSection sections[kFicMaxSections];
};

struct FicDeviceInfo_t {
    uint64_t index = 0;
    FicDeviceHandle handle = 0;
    std::string deviceName;
    std::string serialNumber;
    uint32_t locationId = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// FicUpdateCode results.
enum FicUpdateResult : int {
    kFicUpdateOk = 0,
    kFicUpdateNoChipId = 1,
    kFicUpdateNoPath = 2,
    kFicUpdateBadFile = 3,
    kFicUpdateWrongChip = 4,
    kFicUpdateNoPlan = 5,
    kFicUpdateFirstBlock = 6,
    kFicUpdateVerFailed = 7,
    kFicUpdateLoadFailed = 8,
    kFicUpdateInitFailed = 9,
    kFicUpdateNoHandle = 11,
    kFicUpdateDisconnected = 12,
};

// Extension-unit primitives.
bool FicExtenCmdSet(FicDeviceHandle handle, const char* text, uint32_t length, uint8_t* data);
bool FicExtenCmdGet(FicDeviceHandle handle, const char* text, uint32_t length, uint8_t* buffer);
bool FicExtenCmdGetLen(FicDeviceHandle handle, const char* text, uint8_t* buffer2);

bool Fic_XuFunStart(FicDeviceHandle handle);
bool Fic_XuDeviceCheck(FicDeviceHandle handle);
bool Fic_XuVerGet(FicDeviceHandle handle, uint16_t* state);
bool Fic_Xu_Fw_GetVer(FicDeviceHandle handle, uint8_t* answer2);
bool Fic_XuInit(FicDeviceHandle handle);
uint16_t Fic_Xu_Fw_GetPacketUnit(FicDeviceHandle handle);
bool Fic_Xu_Fw_StartTransmitFw(FicDeviceHandle handle);
bool Fic_Xu_Fw_SetFlashInfo(FicDeviceHandle handle, uint8_t mode, uint32_t address, uint32_t size);
bool Fic_Xu_Fw_SetFlashInfo1(FicDeviceHandle handle, uint8_t mode, uint32_t address, uint32_t size);
bool FIC_Upgrade_UsbBoot_GetFlashId(FicDeviceHandle handle, uint16_t packetUnit, uint8_t* id3);
bool Fic_ChipParams_GetU32(FicDeviceHandle handle, uint8_t parameter, uint32_t* value);
bool Fic_ChipParams_GetU16(FicDeviceHandle handle, uint8_t parameter, uint16_t* value);

// Chip and device.
bool CheckChipId(FicDeviceHandle handle, int* chipId);
bool Fic_ChipId_Check(uint32_t chipId);
bool FIC760_Device_Check(FicDeviceHandle handle);
bool FicUsbCam_BootDeviceInit(FicDeviceHandle handle, uint32_t chipId);
bool FIC760x_Device_Version_Get(FicDeviceHandle handle, uint32_t* version);
uint32_t FIC760x_UpgradeDll_Version_Get();

// Boot loaders: read at run time from a folder, each by name with its exact size.
struct FicBootLoaderInfo {
    const char* name;  // file name in the folder
    uint32_t size;
};
extern const FicBootLoaderInfo kFicBootLoaders[6];
void FicSetBootLoaderFolder(const std::string& folder);
std::string FicBootLoaderFolder();
// The loader FicUsbCam_BootDeviceInit uses (forInit) or the one FicUpdateCode prepends;
// null when the chip has none.
const FicBootLoaderInfo* FicBootLoaderFor(uint32_t chipId, bool forInit);

// Pauses of the library (erase wait, flash write); tests install a recorder.
void FicSetSleepFunction(std::function<void(unsigned milliseconds)> sleep);

// Firmware update.
int FicUpdateCode(FicDeviceHandle handle, const char* path, float* progress, bool verifyAfterLoad, bool runAfterLoad);
float FicUpgradeProgressGet(const float* progress);
void FicUpgradeProgressSet(float* progress, float value);
bool Fic_Firmware_Info_Get(const char* path, uint32_t* version, uint32_t* chipId);
bool FicFwReadToMen(ficUpgradeInfo_t* plan, const char* path, uint32_t chipId, bool bootMode);
bool FicFwReadToMenFromBuffer(ficUpgradeInfo_t* plan, const uint8_t* file, uint32_t length, uint32_t chipId,
                              bool bootMode);
bool FicFwModify(ficUpgradeInfo_t* plan);
bool setUpgradeInfoAndLoadFirmware(ficUpgradeInfo_t* plan, FicDeviceHandle handle, float* progress);
bool Fic_Upgrade_LoadThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, float* progress);
bool Fic_Upgrade_UploadThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, float* progress);
bool Fic_Upgrade_DownLoadDatSectionThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, int index, int* error,
                                          float* progress);
bool Fic_Upgrade_UploadDatSectionThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, int index, float* progress);
int FicUsbBootCfgFileToSection(ficUpgradeInfo_t* plan, uint32_t chipId);
void FicFwMemRelease(ficUpgradeInfo_t* plan);
bool openCurrentFile(const char* path, uint8_t** buffer, uint32_t* length);
void Fic_Memory_Release(uint8_t** buffer);

// Flash and stored blocks.
bool FIC_FlashCtrl_Read(FicDeviceHandle handle, uint8_t* destination, uint32_t address, uint32_t length);
bool FIC_FlashCtrl_Write(FicDeviceHandle handle, const uint8_t* data, uint32_t address, uint32_t length);
bool Fic760x_CustomerMemory_Get(FicDeviceHandle handle, _Customer_Memory_t* memory, uint32_t address);
bool Fic_UsbDescFlash_Get(FicDeviceHandle handle, uint8_t** block, int* length, uint32_t* address, uint32_t index);
bool Fic_UsbDescFlash_Save(FicDeviceHandle handle, uint32_t address, uint8_t* block, uint32_t length);

// Device lists.
bool FicFoundDeviceEx(FicDeviceInfo_t** list, uint64_t* count);
void FicFreeDeviceEx(FicDeviceInfo_t** list, uint64_t* count);
bool FicFoundDevice(char*** names, uint64_t* count);
void FicFreeDevice(char*** names, uint64_t* count);
