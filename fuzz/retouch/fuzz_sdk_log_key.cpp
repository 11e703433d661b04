// The SDK-log key of any text is part of that text, and longer than 40 characters only as a
// whole bracketed token (or its part after a comma) or a "BEF::" name.
#include "retouch-sdk-log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The callback gets zero-terminated texts: cut at the first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    const std::string key = sdk_log_key(text.c_str());
    if (text.find(key) == std::string::npos)
        std::abort();
    if (key.size() > kSdkLogKeyPrefix) {
        const bool token = text.find(key + "]") != std::string::npos;
        const bool bef = key.rfind("BEF::", 0) == 0 && text.find(key + "(") != std::string::npos;
        if (!token && !bef)
            std::abort();
        if (!bef && key.find(']') != std::string::npos)
            std::abort();
    }
    return 0;
}
