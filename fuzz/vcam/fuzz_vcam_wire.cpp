// The frame-relay message decoder, as both the extension and its clients run it.
#include "VcamWire.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto m = vn::vcam::wire::decode(data, size);
    if (m) {
        // What decodes encodes to the same bytes.
        const auto again = vn::vcam::wire::encode(*m);
        auto m2 = vn::vcam::wire::decode(again.data(), again.size());
        if (!m2 || vn::vcam::wire::encode(*m2) != again)
            std::abort();
    }
    return 0;
}
