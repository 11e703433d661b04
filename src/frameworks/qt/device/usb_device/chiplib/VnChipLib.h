#pragma once

// The functions of the chip libraries that the USB layer calls (Sonix camera library,
// FIC760x device search), reached through one table that the chip libraries install.
// Without a table, or with an entry left empty, a call fails as a failing library call
// does. No Qt.

#include <cstdint>
#include <functional>
#include <memory>

// The Sonix library's record of one camera, copied by value.
struct scDevice_t {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint32_t locationId = 0;
    uint16_t chipId = 0;
    char name[256] = {};           // USB product name, NUL-terminated
    void* cameraHandle = nullptr;  // the library's camera object, owned by the library
};

// Descriptor parameters the library reads from the camera's parameter table.
enum scParamType_t : int {
    SC_PARAM_ID = 0,  // vendor and product id, 4 bytes
    SC_PARAM_SERIAL_NUMBER = 5,
};

// USB descriptor values written into a firmware image; defined by the chip library and
// passed through unchanged.
struct scDevDescriptor_t;

using ScProgressFn = void (*)(void* context, float progress);

struct VnChipLibTable {
    // Sonix camera library: every entry returns true on success.
    std::function<bool(uint32_t* count, scDevice_t* devices, int maximum)> sonixEnumCameras;
    std::function<bool(scDevice_t* device)> sonixRestart;
    std::function<bool(scDevice_t* device, scParamType_t type, uint8_t* buffer, uint32_t length, uint8_t* table,
                       int tableLength)>
        sonixGetDevDescriptor;
    std::function<bool(scDevice_t* device, uint8_t* buffer, uint32_t length, uint8_t* table)> sonixGetVersion;
    std::function<bool(scDevice_t* device, uint16_t address, uint8_t* data, int length)> sonixAsicRegisterRead;
    std::function<bool(scDevice_t* device, uint16_t address, uint8_t* data, uint32_t length)> sonixAsicRegisterWrite;
    std::function<bool(scDevice_t* device, uint32_t address, uint8_t opcode)> sonixBlockEraseSF;
    std::function<bool(scDevice_t* device, uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor,
                       ScProgressFn progress, void* context, bool flag)>
        sonixBurnerFW;
    std::function<bool(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length)> sonixReadFromSF;
    std::function<bool(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length)> sonixWriteToSF;
    // The library's variadic form with the values the USB layer passes: protection bits,
    // read-status, write-status and write-enable opcodes, and a fourth value passed on.
    std::function<bool(scDevice_t* device, uint8_t bits, uint8_t readStatusOpcode, uint8_t writeStatusOpcode,
                       uint8_t writeEnableOpcode, uint8_t extra)>
        sonixSetStatusRegBitWP;
    std::function<bool(scDevice_t* device, bool protect)> sonixSetWriteProtectedSF;
    // Size in bytes of the camera's serial flash, from its JEDEC capacity byte.
    std::function<bool(scDevice_t* device, uint32_t* size)> sonixFlashSize;

    // FIC760x: the first device in its boot loader with the model's product id from its
    // flash and the library's handle of it; false (both outputs 0) when there is none.
    std::function<bool(uint16_t& realProductId, uint64_t& handle)> fic760xGetDevices;
};

// Installs the table (null removes it); any thread.
void vnSetChipLibTable(std::shared_ptr<const VnChipLibTable> table);
// The installed table, or null.
std::shared_ptr<const VnChipLibTable> vnChipLibTable();
