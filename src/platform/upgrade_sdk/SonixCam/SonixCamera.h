#pragma once

// The Sonix library's camera object: chip identification, the extension-unit transport
// (unit 3), registers, ROM, flash windows, serial-flash access and the firmware burn.

#include "SonixCam.h"
#include "VnInstalled.h"
#include "VnUvcPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sonix {

// The chip's extension unit.
inline constexpr uint16_t kXuUnit = 3;

enum AsicArch : int {
    kArchNone = -1,
    kArch1000 = 0,
    kArch8000 = 1
};
enum OperationType : int {
    REG_READ = 0,
    REG_WRITE = 1,
    SF_READ = 2,
    SF_WRITE = 3
};

// Register roles of the ASIC register map.
enum Reg : int {
    kRegChipId = 0,
    kRegRestart = 1,
    kRegGpioIn = 2,
    kRegGpioOut = 3,
    kRegGpioOe = 4,
    kRegSpiStatus = 5,
    kRegSpiDirect = 6,
    kRegSpiCs = 7,
    kRegSpiTx = 8,
    kRegSpiRx = 9,
    kRegSpiStart = 10,
    kRegSpiCmd = 11,
    kRegSpiAddr = 12,
    kRegI2cControl = 13,
    kRegI2cSetupA = 14,
    kRegI2cStart = 15,
    kRegI2cSetupB = 16,
    kRegI2cSlave = 17,
    kRegI2cData = 18,
};

struct RomRow {
    uint16_t address;
    char name[6];
    uint8_t minVersion;
};
extern const uint16_t kRomStringAddr[6];
extern const RomRow kRomInfos[41];
extern const uint16_t kAsicArchInfo[2][21];
struct SfRow {
    uint8_t manufacturer, type, capacity, family, cmdSet, layout;
};
extern const SfRow kSfLibId[65];
extern const uint8_t kSfLibCmd[8][10];
extern const uint8_t kSonixGuid[16];

using Accessor = std::function<bool(OperationType, uint32_t, uint8_t*, uint32_t)>;

class Camera {
public:
    explicit Camera(std::shared_ptr<vn::os::uvc::UvcCameraLink> link);
    ~Camera();
    // The same camera seen again by an enumeration: its interface now.
    void relink(std::shared_ptr<vn::os::uvc::UvcCameraLink> link);

    // Identification and the camera's record.
    bool setAsicArchInfo();
    void setInfo(const std::string& name, uint16_t vendorId, uint16_t productId, uint32_t locationId);
    bool getChipID(uint16_t& chipId);
    static AsicArch getChipArchType(uint16_t chipId);
    bool getRomVersion();
    bool getChipRomVersion();
    bool restart();
    void release();
    bool isConnect();

    // Transport and registers.
    // The timeout is not used: the platform's request has its own.
    bool controlTransfer(uint8_t requestType, uint8_t request, uint16_t selector, uint16_t unit, uint8_t* data,
                         uint16_t length, uint32_t timeout = 0);
    // A raw GET_CUR / SET_CUR on any unit and selector.
    bool xuRead(uint16_t unit, uint16_t selector, uint8_t* data, uint16_t length);
    bool xuWrite(uint16_t unit, uint16_t selector, uint8_t* data, uint16_t length);
    bool regRead(uint16_t address, uint8_t& value);
    bool regWrite(uint16_t address, uint8_t value);
    bool regReads(uint16_t address, uint8_t* data, uint32_t count);
    bool regWrites(uint16_t address, const uint8_t* data, uint32_t count);
    bool regWriteMask(uint16_t address, uint8_t mask, uint8_t value);
    bool enableAsicRegBit(uint16_t address, uint8_t bit);
    bool disableAsicRegBit(uint16_t address, uint8_t bit);
    bool romRead(uint16_t address, uint8_t* out, uint32_t length);
    bool xu3Read(uint32_t address, uint8_t* data, uint32_t count);
    bool xu3Write(uint32_t address, const uint8_t* data, uint32_t count);
    bool xu6Read(uint32_t address, uint8_t* data, uint32_t count);
    bool xu6Write(uint32_t address, const uint8_t* data, uint32_t count);
    bool setReadXU6(uint32_t start, uint32_t length, uint32_t chunk, bool a = false, bool b = false);
    bool setWriteXU6(uint32_t start, uint32_t length, uint32_t chunk, bool a = false, bool b = false);
    bool clearResForXu6();
    // Byte 3 of the read-only status block (selector 5).
    bool xu5Read(uint8_t& out);

    // Image sensor through the firmware (selector 2): the 8-byte form carries at most five
    // address and data bytes, the 64-byte form up to 60 data bytes.
    bool sensorRead(uint8_t sensorId, uint32_t address, uint8_t addressLength, uint8_t* data, uint8_t length);
    bool sensorWrite(uint8_t sensorId, uint32_t address, uint8_t addressLength, const uint8_t* data, uint8_t length);
    bool readI2C64(uint8_t sensorId, uint32_t address, uint8_t addressLength, uint8_t* data, uint8_t length);
    bool writeI2C64(uint8_t sensorId, uint32_t address, uint8_t addressLength, const uint8_t* data, uint8_t length);

    // The chip's I2C masters, driven register by register: the burst master (8 data
    // registers) or the classic one (5), and the second master of some arch-1 chips.
    bool i2cRead(uint8_t slave, uint8_t* data, uint8_t length);
    bool i2cWrite(uint8_t slave, const uint8_t* data, uint8_t length);
    bool i2cRead(uint8_t slave, uint32_t address, uint8_t addressLength, uint8_t* data, uint8_t length);
    bool i2cWrite(uint8_t slave, uint32_t address, uint8_t addressLength, const uint8_t* data, uint8_t length);
    bool i2c2Read(uint8_t slave, uint8_t* data, uint8_t length);
    bool i2c2Write(uint8_t slave, const uint8_t* data, uint8_t length);
    bool i2cBurst() const { return i2cBurst_; }

    // Serial flash.
    uint32_t getSerialFlashType();
    bool readSFID(uint8_t command, uint8_t dummyBytes, uint8_t idLength);
    bool setControlSCK_SF();
    bool sfReads(uint32_t address, uint8_t* data, uint32_t length);
    bool sfWrites(uint32_t address, const uint8_t* data, uint32_t length);
    bool sfReads(uint32_t address, uint8_t* data, uint32_t length,
                 const std::function<bool(uint32_t, const uint8_t*, uint32_t)>& check, uint16_t step);
    bool sfWrites(uint32_t address, const uint8_t* data, uint32_t length, const std::function<void(uint32_t)>& progress,
                  uint16_t step);
    bool regSFAccess(OperationType op, uint32_t address, uint8_t* data, uint32_t length);
    // The flash through the direct SPI registers (read 0x03, page program), past the windows.
    bool customReadSF(uint32_t address, uint8_t* data, uint32_t length);
    bool customWriteSF(uint32_t address, const uint8_t* data, uint32_t length);
    bool regWriteToSF(uint8_t value);
    bool regReadFromSF(uint8_t& value);
    bool waitReadySF();
    bool waitWriteFinishWIP();
    bool readStatusRegsSF(uint8_t* out, uint32_t count);
    bool writeStatusRegsSF(bool unprotect, uint32_t count);
    bool setStatusRegBitWP(uint8_t wpGpioMask, uint8_t rdsr, uint8_t wrsr, uint8_t wren, uint8_t program,
                           uint8_t spare);
    bool setWriteProtectedSF(bool writable, uint32_t statusCount);
    bool byPassFirstFrame();
    bool setSectorSize(uint32_t size, uint8_t command);
    bool setBlockSize(uint32_t size, uint8_t command);
    bool addrEraseSF(uint32_t address, uint8_t command);
    bool addrEraseRangeSF(uint32_t address, uint32_t length);
    bool sectorEraseSF(uint32_t address, uint8_t command) { return addrEraseSF(address, command); }
    bool blockEraseSF(uint32_t address, uint8_t command) { return addrEraseSF(address, command); }
    bool chipEraseSF(uint8_t command);

    // AI SPI controller (ROM row 38).
    bool isSupportAIFlow() const { return romIndex_ == 38; }
    bool tryLockSFC();
    bool lockSFC();
    bool unlockSFC();
    bool aiSpiDirectAccess(bool on);
    bool aiSpiIndirCtrl(uint8_t mode, uint8_t command, uint32_t address, uint8_t addressLength, uint8_t* data,
                        uint32_t length);
    bool aiSpiReceive(uint8_t* data, uint32_t length);
    bool aiSpiGetStatus();
    bool aiSpiWrEnWidthChkWEL();
    bool aiSpiSetWriteEnable();
    bool aiSpiSetWriteProtect(bool writable);
    bool sfChipEraseByAIByFlash(uint8_t command);

    // Firmware image, parameter table, version and burn.
    bool getParamTableAddr(uint32_t& tableAddr, uint32_t& tableLength, uint32_t& endPos, bool& isCmnP,
                           const uint8_t* image, uint32_t imageLength);
    bool getDevDescriptBuf(int type, const uint8_t* image, uint32_t imageLength, uint32_t tableAddr, uint8_t* out,
                           uint8_t outLength, bool isCmnP);
    bool getVersion(const uint8_t* image, uint32_t imageLength, uint8_t* out, uint8_t outLength);
    bool getVersionBufAddr(uint16_t chipId, uint32_t& address) const;
    static uint16_t checkCRC(const uint8_t* data, uint32_t length);
    // Whether the chip streams video; false when a register read fails.
    bool checkStreamOn(bool& on);
    bool burnerFW(scDevDescriptor_t* descriptor, const uint8_t* image, uint32_t length, void (*progress)(void*, float),
                  void* context, bool verify);
    bool setDevDescriptor(scDevDescriptor_t* descriptor, const uint8_t* image, uint32_t imageLength);

    scDevice_t& device() { return device_; }
    uint16_t chipId() const { return chipId_; }
    int romIndex() const { return romIndex_; }
    const uint8_t* romVersion() const { return romVersion_; }
    const uint8_t* sfId() const { return sfId_; }
    uint32_t flashFamily() const { return flashFamily_; }
    uint16_t flashTypeIndex() const { return flashTypeIndex_; }
    bool xu6Flash() const { return xu6Flash_; }
    bool xu6ExactLength() const { return xu6ExactLength_; }
    uint16_t reg(Reg role) const { return regs_[role]; }

private:
    bool spiBegin();
    bool spiEnd();
    bool spiSelect(bool selected);
    bool spiCommand(std::initializer_list<uint8_t> bytes);
    bool gpioWpHigh();
    bool gpioWpLow();
    uint32_t flashChunk() const { return xu6Flash_ || xu6ExactLength_ ? 64 : 8; }
    // How far the flash window reaches: the 8-byte window's bank field stops at 0x30000.
    uint32_t windowReach() const { return flashChunk() == 64 ? 0xFFFFFFFFu : 0x40000u; }
    bool windowRead(uint32_t address, uint8_t* data, uint32_t count);
    bool windowWrite(uint32_t address, const uint8_t* data, uint32_t count);
    bool aiRdsr(uint8_t& status);
    bool burstTransfer(uint16_t base, uint8_t slave, uint8_t* data, uint8_t length, bool read);
    bool classicTransfer(uint8_t slave, uint8_t* data, uint8_t length, bool read);
    bool i2c2Transfer(uint8_t slave, uint8_t* data, uint8_t length, bool read);
    bool bootVariable(bool prepare, bool flashHasBootLoader);

    std::shared_ptr<vn::os::uvc::UvcCameraLink> link_;
    bool open_ = false;
    scDevice_t device_{};
    uint16_t chipId_ = 0;
    int romIndex_ = 0;
    uint8_t sfId_[3] = {};
    uint16_t regs_[21] = {};
    uint8_t romVersion_[8] = {};
    bool i2cBurst_ = false;
    bool xu6Flash_ = false;
    bool xu6ExactLength_ = false;
    uint32_t sectorSize_ = 0x1000;
    uint32_t blockSize_ = 0x10000;
    uint8_t sectorEraseCmd_ = 0x20;
    uint8_t blockEraseCmd_ = 0xD8;
    bool reg8001Saved_ = false;
    uint8_t reg8001Value_ = 0;
    bool reg1200Saved_ = false;
    uint8_t reg1200Value_ = 0;
    uint16_t flashTypeIndex_ = 0;
    uint8_t flashCmdSet_ = 0;
    uint32_t flashFamily_ = 0;
    uint8_t wpGpioMask_ = 0xFF;
    uint8_t rdsrCmd_ = 0x05;
    uint8_t wrsrCmd_ = 0x01;
    uint8_t wrenCmd_ = 0x06;
    uint8_t programCmd_ = 0x02;
};

// The cameras of the last enumeration.
class CameraManager {
public:
    // The library's list: the one the start-up installed (made on the first call when
    // make-on-first-use is on).
    static CameraManager& getInstance();
    // Where the start-up installs the one it owns.
    static vn::Installed<CameraManager>& installed();
    bool enumCameras();
    bool getCamears(uint32_t* count, scDevice_t* out, uint32_t capacity) const;
    Camera* getCamera(const scDevice_t* device) const;

private:
    std::vector<std::unique_ptr<Camera>> cameras_;
};

// Uninstalls and destroys the start-up's list under the library lock: no entry point is
// inside it then, and later ones find no camera.
void uninstallCameras(std::unique_ptr<CameraManager>& slot);

// Whether a device's descriptors name a Sonix camera (composite device; the first
// extension unit, when there is one, carries the Sonix GUID).
bool sonixDescriptorsMatch(const std::vector<uint8_t>& descriptors);

}  // namespace sonix
