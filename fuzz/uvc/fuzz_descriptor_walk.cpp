// The VideoControl descriptor walk on arbitrary device descriptors, held in a buffer of
// exactly their length: no read past it, every bitmap inside it, and the walk ends.
#include "UvcDescriptorWalk.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    const UvcVideoControlInfo info = walkVideoControlDescriptors(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    for (const auto* bitmap :
         {&info.terminalControls, &info.processingUnitControls, &info.extensionControls, &info.extensionSourceIds}) {
        if (*bitmap && (*bitmap)->size() > size)
            std::abort();
    }
    if (info.hasHeader && !info.hasInterface)
        std::abort();
    return 0;
}
