// Sonix firmware images: the image view, the parameter table, descriptor values and the
// version record read from an image by a camera without an interface.
#include "SonixCamera.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 21))
        return 0;
    std::unique_ptr<uint8_t[]> image(new uint8_t[size + 1]);
    std::memcpy(image.get(), data, size);
    const uint32_t length = uint32_t(size);
    sonix::Camera camera(nullptr);
    uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
    bool cmnp = false;
    if (camera.getParamTableAddr(tableAddr, tableLength, endPos, cmnp, image.get(), length)) {
        for (int type = 0; type <= 6; ++type) {
            uint8_t out[128];
            camera.getDevDescriptBuf(type, image.get(), length, tableAddr, out, sizeof out, cmnp);
            camera.getDevDescriptBuf(type, image.get(), length, tableAddr, out, 3, cmnp);
        }
    }
    uint8_t version[35];
    camera.getVersion(image.get(), length, version, sizeof version);
    sonix::Camera::checkCRC(image.get(), length);
    return 0;
}
