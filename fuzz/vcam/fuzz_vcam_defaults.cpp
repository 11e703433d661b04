// The shared-defaults reader.
#include "VcamGroupDefaults.h"

#include <string_view>

// Parses the input as one text with an explicit length and discards the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto v = vn::vcam::GroupDefaults::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)v;
    return 0;
}
