#include "SonixCam.h"
#include "SonixCamera.h"

#include <mutex>

using sonix::Camera;
using sonix::CameraManager;

namespace {

// One lock for every entry point: an enumeration from one thread must not delete or
// re-identify a camera that another thread is burning.
std::recursive_mutex& libraryMutex()
{
    static std::recursive_mutex m;
    return m;
}

// The installed list; null once the start-up took it down.
CameraManager* cameras()
{
    return CameraManager::installed().get();
}

template <typename F> bool withCamera(scDevice_t* device, F f)
{
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    CameraManager* m = cameras();
    Camera* camera = m ? m->getCamera(device) : nullptr;
    return camera && f(*camera);
}

// An image given without its length holds at least the 64 KiB every chip id needs.
constexpr uint32_t kImageWithoutLength = 0x10000;

}  // namespace

bool SonixCam_EnumCameras(uint32_t* count, scDevice_t* devices, uint32_t capacity)
{
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    CameraManager* m = cameras();
    if (!m || !m->enumCameras())
        return false;
    return m->getCamears(count, devices, capacity);
}

void sonix::uninstallCameras(std::unique_ptr<CameraManager>& slot)
{
    std::lock_guard<std::recursive_mutex> lock(libraryMutex());
    vn::uninstallOwned(slot);
}

bool SonixCam_Restart(scDevice_t* device)
{
    return withCamera(device, [](Camera& c) { return c.restart(); });
}

bool SonixCam_AsicRegisterRead(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length)
{
    return data && withCamera(device, [&](Camera& c) { return c.regReads(address, data, length); });
}

bool SonixCam_AsicRegisterWrite(scDevice_t* device, uint16_t address, uint8_t* data, uint16_t length)
{
    return data && withCamera(device, [&](Camera& c) { return c.regWrites(address, data, length); });
}

bool SonixCam_ReadFromSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length)
{
    return data && withCamera(device, [&](Camera& c) { return c.sfReads(address, data, length); });
}

bool SonixCam_WriteToSF(scDevice_t* device, uint32_t address, uint8_t* data, uint32_t length)
{
    return data && withCamera(device, [&](Camera& c) { return c.sfWrites(address, data, length); });
}

bool SonixCam_GetDevDescriptor(scDevice_t* device, int type, uint8_t* out, uint8_t outLength, uint8_t* image,
                               uint32_t imageLength)
{
    if (!out)
        return false;
    const auto read = [&](Camera& c) {
        uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
        bool cmnp = false;
        return c.getParamTableAddr(tableAddr, tableLength, endPos, cmnp, image, imageLength) &&
               c.getDevDescriptBuf(type, image, imageLength, tableAddr, out, outLength, cmnp);
    };
    if (image) {
        std::lock_guard<std::recursive_mutex> lock(libraryMutex());
        Camera standalone(nullptr);
        return read(standalone);
    }
    return withCamera(device, read);
}

bool SonixCam_GetVersion(scDevice_t* device, uint8_t* out, uint8_t outLength, uint8_t* image)
{
    return out && withCamera(device, [&](Camera& c) {
               return c.getVersion(image, image ? kImageWithoutLength : 0, out, outLength);
           });
}

bool SonixCam_SetSecrotInfoSF(scDevice_t* device, uint32_t sectorSize, uint8_t eraseCommand)
{
    return withCamera(device, [&](Camera& c) { return c.setSectorSize(sectorSize, eraseCommand); });
}

bool SonixCam_SetBlockInfoSF(scDevice_t* device, uint32_t blockSize, uint8_t eraseCommand)
{
    return withCamera(device, [&](Camera& c) { return c.setBlockSize(blockSize, eraseCommand); });
}

bool SonixCam_SetStatusRegBitWP(scDevice_t* device, uint8_t wpGpioMask, uint8_t readStatusCommand)
{
    return withCamera(device,
                      [&](Camera& c) { return c.setStatusRegBitWP(wpGpioMask, readStatusCommand, 1, 6, 2, 3); });
}

bool SonixCam_SetWriteProtectedSF(scDevice_t* device, bool writable)
{
    return withCamera(device, [&](Camera& c) { return c.setWriteProtectedSF(writable, 1); });
}

bool SonixCam_SectorEraseSF(scDevice_t* device, uint32_t address, uint8_t command)
{
    return withCamera(device, [&](Camera& c) { return c.sectorEraseSF(address, command); });
}

bool SonixCam_BlockEraseSF(scDevice_t* device, uint32_t address, uint8_t command)
{
    return withCamera(device, [&](Camera& c) { return c.blockEraseSF(address, command); });
}

bool SonixCam_HalfBlockEraseSF(scDevice_t* device, uint32_t address, uint8_t command)
{
    return withCamera(device, [&](Camera& c) { return c.blockEraseSF(address, command); });
}

bool SonixCam_ChipEraseSF(scDevice_t* device, uint8_t command)
{
    return withCamera(device, [&](Camera& c) { return c.chipEraseSF(command); });
}

bool SonixCam_BurnerFW(scDevice_t* device, uint8_t* image, uint32_t length, scDevDescriptor_t* descriptor,
                       void (*progress)(void* context, float fraction), void* context, bool verify)
{
    return withCamera(device,
                      [&](Camera& c) { return c.burnerFW(descriptor, image, length, progress, context, verify); });
}

bool SonixCam_SetDevDescriptor(scDevice_t* device, scDevDescriptor_t* descriptor, uint8_t* image, uint32_t imageLength)
{
    return withCamera(device, [&](Camera& c) { return c.setDevDescriptor(descriptor, image, imageLength); });
}

bool SonixCam_GetFlashSize(scDevice_t* device, uint32_t* size)
{
    return size && withCamera(device, [&](Camera& c) {
               const uint8_t capacity = c.sfId()[2];
               if (capacity < 0x10 || capacity > 0x1F)
                   return false;
               *size = uint32_t(1) << capacity;
               return true;
           });
}

void sonixFillChipLibTable(VnChipLibTable& t)
{
    t.sonixEnumCameras = [](uint32_t* count, scDevice_t* devices, int maximum) {
        return maximum > 0 && SonixCam_EnumCameras(count, devices, uint32_t(maximum));
    };
    t.sonixRestart = &SonixCam_Restart;
    t.sonixGetDevDescriptor = [](scDevice_t* d, scParamType_t type, uint8_t* buffer, uint32_t length, uint8_t* table,
                                 int tableLength) {
        return SonixCam_GetDevDescriptor(d, int(type), buffer, uint8_t(std::min<uint32_t>(length, 255)), table,
                                         uint32_t(std::max(tableLength, 0)));
    };
    t.sonixGetVersion = [](scDevice_t* d, uint8_t* buffer, uint32_t length, uint8_t* table) {
        return SonixCam_GetVersion(d, buffer, uint8_t(std::min<uint32_t>(length, 255)), table);
    };
    t.sonixAsicRegisterRead = [](scDevice_t* d, uint16_t address, uint8_t* data, int length) {
        return length >= 0 && length <= 0xFFFF && SonixCam_AsicRegisterRead(d, address, data, uint16_t(length));
    };
    t.sonixAsicRegisterWrite = [](scDevice_t* d, uint16_t address, uint8_t* data, uint32_t length) {
        return length <= 0xFFFF && SonixCam_AsicRegisterWrite(d, address, data, uint16_t(length));
    };
    t.sonixBlockEraseSF = &SonixCam_BlockEraseSF;
    t.sonixBurnerFW = [](scDevice_t* d, uint8_t* image, uint32_t size, scDevDescriptor_t* descriptor,
                         ScProgressFn progress, void* context,
                         bool flag) { return SonixCam_BurnerFW(d, image, size, descriptor, progress, context, flag); };
    t.sonixReadFromSF = &SonixCam_ReadFromSF;
    t.sonixWriteToSF = &SonixCam_WriteToSF;
    t.sonixSetStatusRegBitWP = [](scDevice_t* d, uint8_t bits, uint8_t readStatus, uint8_t, uint8_t, uint8_t) {
        return SonixCam_SetStatusRegBitWP(d, bits, readStatus);
    };
    t.sonixSetWriteProtectedSF = &SonixCam_SetWriteProtectedSF;
    t.sonixFlashSize = &SonixCam_GetFlashSize;
}
