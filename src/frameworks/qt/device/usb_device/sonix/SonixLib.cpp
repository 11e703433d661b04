#include "SonixLib.h"

#include "UsbCommonUtils.h"

#include <exception>
#include <utility>

namespace {

constexpr int kMaxCameras = 8;

// Runs one library call: the entry of the installed table chosen by pick, called with
// args. An absent entry fails like the call.
template <class Pick, class... Args> bool callLibrary(const char* name, Pick pick, Args&&... args)
{
    bool ok = false;
    try {
        const auto table = vnChipLibTable();
        if (table) {
            const auto& fn = pick(*table);
            ok = fn && fn(std::forward<Args>(args)...);
        }
    } catch (...) {
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, std::string("Exception occurred when ") + name);
        return false;
    }
    if (!ok)
        UsbCommonUtils::printLog(LOG_LEVEL_ERROR, std::string("Error occurred when ") + name);
    return ok;
}

}  // namespace

bool SonixLib::init()
{
    return true;
}

bool SonixLib::unInit()
{
    return true;
}

int SonixLib::enumDevices(std::unordered_map<std::string, VnScDevice_t>& devices)
{
    scDevice_t found[kMaxCameras] = {};
    uint32_t count = 0;
    bool ok = false;
    try {
        const auto table = vnChipLibTable();
        ok = table && table->sonixEnumCameras && table->sonixEnumCameras(&count, found, kMaxCameras);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return -1;
    if (count > static_cast<uint32_t>(kMaxCameras))
        count = kMaxCameras;
    for (uint32_t i = 0; i < count; ++i) {
        const scDevice_t& d = found[i];
        if (!d.cameraHandle) {
            UsbCommonUtils::printLog(LOG_LEVEL_WARNING, "Camera null when enumDevices");
            continue;
        }
        VnScDevice_t& entry = devices[std::to_string(d.locationId)];
        entry.vendorId = d.vendorId;
        entry.productId = d.productId;
        entry.chipId = d.chipId;
        // The library's text ends at its NUL; one that fills the field is cut at its end.
        size_t len = 0;
        while (len < sizeof(d.name) && d.name[len] != '\0')
            ++len;
        entry.name.assign(d.name, len);
        entry.locationId = d.locationId;
        entry.handle = d.cameraHandle;
    }
    return 0;
}

bool SonixLib::restart(scDevice_t* device)
{
    return callLibrary(
        "restart", [](const VnChipLibTable& t) -> const auto& { return t.sonixRestart; }, device);
}

bool SonixLib::getDevDescriptor(scDevice_t* device, scParamType_t type, uint8_t* buffer, uint8_t length, uint8_t* table,
                                uint32_t tableLength)
{
    return callLibrary(
        "GetDevDescriptor", [](const VnChipLibTable& t) -> const auto& { return t.sonixGetDevDescriptor; }, device,
        type, buffer, static_cast<uint32_t>(length), table, static_cast<int>(tableLength));
}

bool SonixLib::getVersion(scDevice_t* device, uint8_t* buffer, uint8_t length, uint8_t* table)
{
    return callLibrary(
        "GetVersion", [](const VnChipLibTable& t) -> const auto& { return t.sonixGetVersion; }, device, buffer,
        static_cast<uint32_t>(length), table);
}

bool SonixLib::asicRegisterRead(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length)
{
    return callLibrary(
        "AsicRegisterRead", [](const VnChipLibTable& t) -> const auto& { return t.sonixAsicRegisterRead; }, device,
        address, data, static_cast<int>(length));
}

bool SonixLib::asicRegisterWrite(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length)
{
    return callLibrary(
        "AsicRegisterWrite", [](const VnChipLibTable& t) -> const auto& { return t.sonixAsicRegisterWrite; }, device,
        address, data, static_cast<uint32_t>(length));
}

bool SonixLib::readFromSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length)
{
    return callLibrary(
        "ReadFromSF", [](const VnChipLibTable& t) -> const auto& { return t.sonixReadFromSF; }, device, address, data,
        length);
}

bool SonixLib::writeToSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length)
{
    return callLibrary(
        "WriteToSF", [](const VnChipLibTable& t) -> const auto& { return t.sonixWriteToSF; }, device, address, data,
        length);
}

bool SonixLib::setStatusRegBitWP(scDevice_t* device, uint8_t bits)
{
    // Read-status 0x05, write-status 0x01, write-enable 0x06, and 3.
    return callLibrary(
        "SetStatusRegBitWP", [](const VnChipLibTable& t) -> const auto& { return t.sonixSetStatusRegBitWP; }, device,
        bits, uint8_t{5}, uint8_t{1}, uint8_t{6}, uint8_t{3});
}

bool SonixLib::setWriteProtectedSF(scDevice_t* device, bool protect)
{
    return callLibrary(
        "SetWriteProtectedSF", [](const VnChipLibTable& t) -> const auto& { return t.sonixSetWriteProtectedSF; },
        device, protect);
}

bool SonixLib::blockEraseSF(scDevice_t* device, uint32_t address, uint8_t command)
{
    return callLibrary(
        "block erase SF", [](const VnChipLibTable& t) -> const auto& { return t.sonixBlockEraseSF; }, device, address,
        command);
}

bool SonixLib::flashSize(scDevice_t* device, uint32_t* size)
{
    return callLibrary(
        "flash size", [](const VnChipLibTable& t) -> const auto& { return t.sonixFlashSize; }, device, size);
}

bool SonixLib::burnerFW(scDevice_t* device, uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor,
                        ScProgressFn progress, void* context, bool flag)
{
    return callLibrary(
        "burnerFW", [](const VnChipLibTable& t) -> const auto& { return t.sonixBurnerFW; }, device, image, size,
        descriptor, progress, context, flag);
}
