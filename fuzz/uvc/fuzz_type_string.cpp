// Type strings: parsing any text, and a value of any type formatted and scanned back.
#include "UVCType.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The scanner's warnings go to the stdio stream only; sanitizer reports still reach fd 2.
    static std::FILE* const quiet = std::fopen("/dev/null", "w");
    if (quiet)
        stderr = quiet;
    const auto type = UVCType::uvcTypeWithCString(text.c_str());
    if (!type)
        return 0;
    size_t sum = 0;
    for (size_t i = 0; i < type->fieldCount(); ++i)
        sum += UVCTypeComponentByteSize(type->fieldTypeAtIndex(i));
    if (sum != type->byteSize() || type->offsetToFieldAtIndex(type->fieldCount()) != long(sum))
        std::abort();
    auto value = UVCValue::uvcValueWithType(type);
    const std::string formatted = value->stringValue();
    auto back = UVCValue::uvcValueWithType(type);
    if (!back->scanCString(formatted.c_str(), 0) || !back->isEqual(*value))
        std::abort();
    (void)type->description();
    (void)type->typeSummaryString();
    return 0;
}
