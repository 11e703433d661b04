// The remote key decoder and the latency-trace head test on arbitrary bytes: neither
// reads outside the message, and the decoder gives a key in range or leaves it alone.
#include "RemoteInterpret.h"
#include "UsbDeviceManager.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = size ? reinterpret_cast<const char*>(data) : nullptr;
    RemoteInterpretVn decoder;
    KeyType key = 0xABCD;
    ValType val = 0x1234;
    const int result = decoder.interpret(bytes, unsigned(size), key, val);
    if (result == 0) {
        if (val != 1 && val != 2)
            std::abort();
        if (key != 0xABCD && (key < RemoteInterpretVn::kFirstKey || key > RemoteInterpretVn::kLastKey))
            std::abort();
    } else if (result != -1 || key != 0xABCD || val != 0x1234) {
        std::abort();
    }
    if (UsbDeviceManager::isTracedHead(bytes, size) && size < 4)
        std::abort();
    return 0;
}
