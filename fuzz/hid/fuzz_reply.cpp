// Decode of a received message on arbitrary bytes: the first byte cuts the claimed length
// (more or less than the bytes given); the decode reads only the readable bytes.
#include "VnHidReply.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t claimed = data[0];
    const VnHidReply r = vnHidDecodeReply(data + 1, size - 1, claimed);
    const size_t readable = claimed < size - 1 ? claimed : size - 1;
    if (r.size != readable || (r.complete() && r.payloadOffset + r.payloadSize() != r.size))
        std::abort();
    for (size_t i = r.size; i < 4; ++i)
        if (r.head[i] != 0)
            std::abort();
    return 0;
}
