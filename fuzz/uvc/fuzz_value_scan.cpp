// The value scan for every component type with random bounds: the first byte picks the
// type (one field, or two fields of that component), the next one which bounds are
// given, then the bounds' bytes; the rest is the text. The value sits between guard
// bytes that must stay untouched.
#include "UVCType.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr const char* kCodes[] = {"B", "S1", "U1", "M1", "S2", "U2", "M2", "S4", "U4", "M4", "S8", "U8", "M8"};
constexpr size_t kGuard = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The scanner's warnings go to the stdio stream only; sanitizer reports still reach fd 2.
    static std::FILE* const quiet = std::fopen("/dev/null", "w");
    if (quiet)
        stderr = quiet;
    const int code = data[0] % 13;
    const bool twoFields = data[0] & 0x80;
    const unsigned present = data[1];
    data += 2;
    size -= 2;
    std::string typeText =
        std::string("{") + kCodes[code] + " a" + (twoFields ? std::string("; ") + kCodes[code] + " b}" : "}");
    const auto type = UVCType::uvcTypeWithCString(typeText.c_str());
    if (!type)
        std::abort();
    const size_t n = type->byteSize();
    std::vector<uint8_t> bounds[4];
    for (int i = 0; i < 4; ++i) {
        if (!(present & (1u << i)))
            continue;
        bounds[i].assign(n, 0);
        const size_t take = size < n ? size : n;
        std::memcpy(bounds[i].data(), data, take);
        data += take;
        size -= take;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> buffer(kGuard + n + kGuard, 0xA5);
    const auto ptr = [&](int i) { return bounds[i].empty() ? nullptr : bounds[i].data(); };
    const bool ok = type->scanCString(text.c_str(), buffer.data() + kGuard, unsigned(present >> 4) & 3, ptr(0), ptr(1),
                                      ptr(2), ptr(3));
    for (size_t i = 0; i < kGuard; ++i) {
        if (buffer[i] != 0xA5 || buffer[kGuard + n + i] != 0xA5)
            std::abort();
    }
    (void)ok;
    (void)type->stringFromBuffer(buffer.data() + kGuard);
    return 0;
}
