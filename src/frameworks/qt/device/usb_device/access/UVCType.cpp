#include "UVCType.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>
#include <type_traits>

namespace {

struct ComponentInfo {
    const char* code;
    const char* verbose;
    size_t bytes;
};

constexpr ComponentInfo kComponents[] = {
    {"", "<invalid>", 0},
    {"B", "boolean", 1},
    {"S1", "signed 8-bit integer", 1},
    {"U1", "unsigned 8-bit integer", 1},
    {"M1", "unsigned 8-bit bitmap", 1},
    {"S2", "signed 16-bit integer", 2},
    {"U2", "unsigned 16-bit integer", 2},
    {"M2", "unsigned 16-bit bitmap", 2},
    {"S4", "signed 32-bit integer", 4},
    {"U4", "unsigned 32-bit integer", 4},
    {"M4", "unsigned 32-bit bitmap", 4},
    {"S8", "signed 64-bit integer", 8},
    {"U8", "unsigned 64-bit integer", 8},
    {"M8", "unsigned 64-bit bitmap", 8},
};

using Wide = __int128;

bool validComponent(int c)
{
    return c >= 1 && c <= 13;
}

bool isSigned(int c)
{
    return c == kUVCTypeComponentSigned8 || c == kUVCTypeComponentSigned16 || c == kUVCTypeComponentSigned32 ||
           c == kUVCTypeComponentSigned64;
}

bool isBitmap(int c)
{
    return c == kUVCTypeComponentBitmap8 || c == kUVCTypeComponentBitmap16 || c == kUVCTypeComponentBitmap32 ||
           c == kUVCTypeComponentBitmap64;
}

bool isInteger(int c)
{
    return validComponent(c) && c != kUVCTypeComponentBoolean && !isBitmap(c);
}

Wide componentMin(int c)
{
    if (!isSigned(c))
        return 0;
    const size_t bits = UVCTypeComponentByteSize(c) * 8;
    return -(Wide(1) << (bits - 1));
}

Wide componentMax(int c)
{
    if (c == kUVCTypeComponentBoolean)
        return 1;
    const size_t bits = UVCTypeComponentByteSize(c) * 8;
    return isSigned(c) ? (Wide(1) << (bits - 1)) - 1 : (Wide(1) << bits) - 1;
}

// Host-order load and store of one component of U's size.
template <typename U> Wide loadAs(const uint8_t* p, bool isSignedComponent)
{
    U v;
    std::memcpy(&v, p, sizeof v);
    return isSignedComponent ? Wide(std::make_signed_t<U>(v)) : Wide(v);
}
template <typename U> void storeAs(uint8_t* p, uint64_t bits)
{
    const U v = U(bits);
    std::memcpy(p, &v, sizeof v);
}

Wide load(int c, const uint8_t* p)
{
    switch (UVCTypeComponentByteSize(c)) {
    case 1: return loadAs<uint8_t>(p, isSigned(c));
    case 2: return loadAs<uint16_t>(p, isSigned(c));
    case 4: return loadAs<uint32_t>(p, isSigned(c));
    case 8: return loadAs<uint64_t>(p, isSigned(c));
    default: return 0;
    }
}

void store(int c, uint8_t* p, Wide value)
{
    const uint64_t bits = uint64_t(value);
    switch (UVCTypeComponentByteSize(c)) {
    case 1: storeAs<uint8_t>(p, bits); break;
    case 2: storeAs<uint16_t>(p, bits); break;
    case 4: storeAs<uint32_t>(p, bits); break;
    case 8: storeAs<uint64_t>(p, bits); break;
    default: break;
    }
}

void say(unsigned flags, unsigned bit, const char* format, ...) __attribute__((format(printf, 3, 4)));
void say(unsigned flags, unsigned bit, const char* format, ...)
{
    if (!(flags & bit))
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

bool startsWithWord(const char* text, const char* word)
{
    return strncasecmp(text, word, std::strlen(word)) == 0;
}

const char* skipSpace(const char* p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Reads an integer the way the component's conversion does: signed components accept
// a base prefix, unsigned ones decimal only. The value is kept wide so that negative
// text for an unsigned field, or a number wider than the field, is clamped rather than
// wrapped or written past the field.
bool readInteger(const char* text, int c, Wide* value, size_t* consumed)
{
    const char* start = skipSpace(text);
    const char* p = start;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(p, &end, isSigned(c) || c == kUVCTypeComponentBoolean ? 0 : 10);
    if (end == p)
        return false;
    Wide v = errno == ERANGE ? Wide(~0ULL) : Wide(magnitude);
    *value = negative ? -v : v;
    *consumed = size_t(end - text);
    return true;
}

void snapToStep(Wide* value, Wide minimum, Wide maximum, Wide step)
{
    const Wide r = (*value - minimum) % step;
    if (r == 0)
        return;
    Wide snapped = r < step / 2 ? *value - r : *value + step - r;
    // The step above the maximum is not a value of the control: take the one below.
    if (snapped > maximum)
        snapped = *value - r;
    *value = snapped;
}

// A named bound a text may ask for ("default", "minimum", "maximum"), where it comes
// from and the lines written when it is there or missing.
struct Word {
    const char* word;
    const uint8_t* source;
    const char* info;
    const char* missing;
};

// One component: text, type, destination and bounds (each at the component's offset
// of its buffer, or null).
bool scanComponent(const char* text, int c, uint8_t* out, unsigned flags, const uint8_t* minimum,
                   const uint8_t* maximum, const uint8_t* step, const uint8_t* def, size_t* consumed)
{
    const size_t size = UVCTypeComponentByteSize(c);
    const Word words[] = {
        {"default", def, "INFO: Default value requested\n",
         "WARNING: Default value requested, none provided by control\n"},
        {"minimum", minimum, "INFO: Minimum value requested\n",
         "WARNING: Minimum value requested, none provided by control\n"},
        {"maximum", maximum, "INFO: Maximum value requested\n",
         "WARNING: Maximum value requested, none provided by control\n"},
    };
    for (const Word& w : words) {
        if (!startsWithWord(text, w.word))
            continue;
        if (!w.source) {
            say(flags, kUVCTypeScanFlagShowWarnings, "%s", w.missing);
            return false;
        }
        say(flags, kUVCTypeScanFlagShowInfo, "%s", w.info);
        std::memcpy(out, w.source, size);
        *consumed = 7;
        return true;
    }

    if (c == kUVCTypeComponentBoolean) {
        static const char* const yes[] = {"y", "yes", "true", "t", "1"};
        static const char* const no[] = {"n", "no", "false", "f", "0"};
        for (const char* word : yes) {
            if (startsWithWord(text, word)) {
                out[0] = 1;
                *consumed = std::strlen(word);
                return true;
            }
        }
        for (const char* word : no) {
            if (startsWithWord(text, word)) {
                out[0] = 0;
                *consumed = std::strlen(word);
                return true;
            }
        }
        say(flags, kUVCTypeScanFlagShowWarnings, "WARNING: Invalid boolean value at '%s'\n", text);
    }

    // Classify: integer or fraction.
    const char* p = skipSpace(text);
    bool sign = false, point = false, exponent = false;
    int digitsAfter = 0;
    for (;; ++p) {
        const char ch = *p;
        if (ch == '+' || ch == '-') {
            if (sign)
                return false;
            sign = true;
        } else if (ch == '.') {
            if (point)
                return false;
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            if (point)
                ++digitsAfter;
        } else if (ch == 'E' || ch == 'e') {
            exponent = true;
            break;
        } else {
            break;
        }
    }

    const Wide lo = minimum ? load(c, minimum) : 0;
    const Wide hi = maximum ? load(c, maximum) : 0;
    const Wide st = step ? load(c, step) : 0;
    Wide value = 0;
    if ((point && digitsAfter > 0) || exponent) {
        say(flags, kUVCTypeScanFlagShowInfo, "INFO: Floating-point value detected at '%s'\n", text);
        if (!minimum || !maximum) {
            say(flags, kUVCTypeScanFlagShowWarnings,
                "WARNING: No value range provided by control, floating-point input not available\n");
            return false;
        }
        char* end = nullptr;
        // The scan above took '.' as the point: the number is read as the C locale reads it.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        float fraction = strtof_l(text, &end, cLocale);
        if (end == text || std::isnan(fraction)) {
            say(flags, kUVCTypeScanFlagShowWarnings, "WARNING: Unable to scan floating-point value at '%s'\n", text);
            return false;
        }
        fraction = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
        value = Wide(std::llround(double(fraction) * double(hi - lo) + double(lo)));
        *consumed = size_t(end - text);
        if (isBitmap(c) && step)
            value &= st;
    } else {
        say(flags, kUVCTypeScanFlagShowInfo, "INFO: Defaulting to integer value at '%s'\n", text);
        if (!readInteger(text, c, &value, consumed)) {
            say(flags, kUVCTypeScanFlagShowWarnings,
                isBitmap(c) ? "WARNING: Unable to scan bitmap value at '%s'\n"
                            : "WARNING: Unable to scan integer value at '%s'\n",
                text);
            return false;
        }
        if (c == kUVCTypeComponentBoolean)
            value = value != 0;
        if (minimum && value < lo)
            value = lo;
        else if (maximum && value > hi)
            value = hi;
        if (isBitmap(c) && step)
            value &= st;
    }
    if (isInteger(c) && minimum && maximum && st > 1)
        snapToStep(&value, lo, hi, st);
    // Never store a number that the field cannot hold.
    value = value < componentMin(c) ? componentMin(c) : value > componentMax(c) ? componentMax(c) : value;
    store(c, out, value);
    return true;
}

std::string formatComponent(int c, const uint8_t* p)
{
    const Wide v = load(c, p);
    if (c == kUVCTypeComponentBoolean)
        return v ? "true" : "false";
    char buffer[32];
    if (isSigned(c))
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
    else
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(v));
    return buffer;
}

void swapField(uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(p[i], p[size - 1 - i]);
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

size_t UVCTypeComponentByteSize(int component)
{
    return validComponent(component) ? kComponents[component].bytes : 0;
}

const char* UVCTypeComponentCode(int component)
{
    return validComponent(component) ? kComponents[component].code : kComponents[0].code;
}

const char* UVCTypeComponentVerboseName(int component)
{
    return validComponent(component) ? kComponents[component].verbose : kComponents[0].verbose;
}

UVCType::UVCType(std::vector<Field> fields) : fields_(std::move(fields))
{
    bool wide = false;
    for (const Field& f : fields_) {
        offsets_.push_back(byteSize_);
        byteSize_ += UVCTypeComponentByteSize(f.type);
        wide = wide || UVCTypeComponentByteSize(f.type) > 1;
    }
    needsNoByteSwap_ = !wide || std::endian::native == std::endian::little;
}

std::shared_ptr<const UVCType> UVCType::make(std::vector<Field> fields)
{
    if (fields.empty())
        return nullptr;
    return std::shared_ptr<const UVCType>(new UVCType(std::move(fields)));
}

std::shared_ptr<const UVCType> UVCType::uvcTypeWithCString(const char* text)
{
    if (!text)
        return nullptr;
    const char* p = skipSpace(text);
    if (*p != '{') {
        warn("WARNING: No opening brace found: %s", text);
        return nullptr;
    }
    ++p;
    std::vector<Field> fields;
    while (true) {
        while (*p && !std::isalpha(static_cast<unsigned char>(*p)))
            ++p;
        int type = kUVCTypeComponentInvalid;
        const char kind = char(std::toupper(static_cast<unsigned char>(*p)));
        if (kind == 'B') {
            type = kUVCTypeComponentBoolean;
            ++p;
        } else if (kind == 'S' || kind == 'U' || kind == 'M') {
            const char digit = p[1];
            const int base = kind == 'S' ? 0 : kind == 'U' ? 1 : 2;
            const int width = digit == '1' ? 0 : digit == '2' ? 1 : digit == '4' ? 2 : digit == '8' ? 3 : -1;
            if (width >= 0) {
                type = kUVCTypeComponentSigned8 + width * 3 + base;
                p += 2;
            }
        }
        if (type == kUVCTypeComponentInvalid) {
            warn("WARNING: Invalid type string at %ld in: %s", long(p - text), text);
            return nullptr;
        }
        p = skipSpace(p);
        if (!*p) {
            warn("WARNING: Early end to type string at %ld in: %s", long(p - text), text);
            return nullptr;
        }
        const char* nameStart = p;
        while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-'))
            ++p;
        std::string name = lower(std::string_view(nameStart, size_t(p - nameStart)));
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) {
                warn("WARNING: Repeated use of type name at index %ld in '%s'\n", long(fields.size()), text);
                return nullptr;
            }
        }
        fields.push_back({std::move(name), type});
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ';'))
            ++p;
        if (*p == '}')
            break;
    }
    return make(std::move(fields));
}

std::shared_ptr<const UVCType> UVCType::uvcTypeWithFieldCount(size_t count, const char* const* names, const int* types)
{
    if (!names || !types)
        return nullptr;
    std::vector<Field> fields;
    for (size_t i = 0; i < count; ++i) {
        if (!names[i] || !validComponent(types[i]))
            return nullptr;
        fields.push_back({lower(names[i]), types[i]});
    }
    return make(std::move(fields));
}

std::shared_ptr<const UVCType>
UVCType::uvcTypeWithFieldNamesAndTypes(const std::vector<std::pair<const char*, int>>& pairs)
{
    std::vector<Field> fields;
    for (const auto& [name, type] : pairs) {
        if (!name || !validComponent(type))
            break;
        fields.push_back({lower(name), type});
    }
    return make(std::move(fields));
}

const std::string* UVCType::fieldNameAtIndex(size_t index) const
{
    return index < fields_.size() ? &fields_[index].name : nullptr;
}

int UVCType::fieldTypeAtIndex(size_t index) const
{
    return index < fields_.size() ? fields_[index].type : kUVCTypeComponentInvalid;
}

long UVCType::indexOfFieldWithName(std::string_view name) const
{
    const std::string wanted = lower(name);
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name == wanted)
            return long(i);
    }
    return -1;
}

int UVCType::typeWithName(std::string_view name) const
{
    const long i = indexOfFieldWithName(name);
    return i < 0 ? kUVCTypeComponentInvalid : fields_[size_t(i)].type;
}

long UVCType::offsetToFieldAtIndex(size_t index) const
{
    if (index > fields_.size())
        return -1;
    return index == fields_.size() ? long(byteSize_) : long(offsets_[index]);
}

long UVCType::offsetToFieldWithName(std::string_view name) const
{
    const long i = indexOfFieldWithName(name);
    return i < 0 ? -1 : long(offsets_[size_t(i)]);
}

void UVCType::byteSwapHostToUSBEndian(uint8_t* buffer) const
{
    if (needsNoByteSwap_ || !buffer)
        return;
    for (size_t i = 0; i < fields_.size(); ++i)
        swapField(buffer + offsets_[i], UVCTypeComponentByteSize(fields_[i].type));
}

void UVCType::byteSwapUSBToHostEndian(uint8_t* buffer) const
{
    byteSwapHostToUSBEndian(buffer);
}

bool UVCType::isEqual(const UVCType& other) const
{
    if (fields_.size() != other.fields_.size() || byteSize_ != other.byteSize_)
        return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].type != other.fields_[i].type)
            return false;
    }
    return true;
}

bool UVCType::scanCString(const char* text, uint8_t* buffer, unsigned flags, const uint8_t* minimum,
                          const uint8_t* maximum, const uint8_t* stepSize, const uint8_t* defaultValue) const
{
    if (!text || !buffer)
        return false;
    const auto at = [](const uint8_t* base, size_t offset) { return base ? base + offset : nullptr; };
    const char* p = skipSpace(text);
    bool ok = false;
    if (*p == '{') {
        const bool named = std::strchr(p, '=') != nullptr;
        say(flags, kUVCTypeScanFlagShowInfo, "INFO: Using %s field assignments\n", named ? "named-value" : "in-order");
        ++p;
        std::vector<bool> provided(fields_.size(), false);
        size_t next = 0;
        bool failed = false;
        while (*p && (named || next < fields_.size())) {
            say(flags, kUVCTypeScanFlagShowInfo, "INFO: Processing substring '%s'\n", p);
            size_t index = next;
            if (named) {
                p = skipSpace(p);
                const char* eq = std::strchr(p, '=');
                const std::string name = lower(eq ? std::string_view(p, size_t(eq - p)) : std::string_view(p));
                p = eq ? eq + 1 : p + std::strlen(p);
                const long found = indexOfFieldWithName(name);
                if (found < 0) {
                    say(flags, kUVCTypeScanFlagShowWarnings, "WARNING: Field name '%s' not defined for this type\n",
                        name.c_str());
                    failed = true;
                    break;
                }
                index = size_t(found);
            } else {
                ++next;
            }
            const size_t offset = offsets_[index];
            size_t consumed = 0;
            if (!scanComponent(p, fields_[index].type, buffer + offset, flags, at(minimum, offset), at(maximum, offset),
                               at(stepSize, offset), at(defaultValue, offset), &consumed)) {
                failed = true;
                break;
            }
            p += consumed;
            while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ','))
                ++p;
            provided[index] = true;
            if (*p == '}')
                break;
        }
        if (!failed) {
            size_t missing = 0;
            for (bool b : provided)
                missing += b ? 0 : 1;
            if (named && missing > 0) {
                say(flags, kUVCTypeScanFlagShowWarnings, "WARNING: %ld named field%s %s not provided\n", long(missing),
                    missing == 1 ? "" : "s", missing == 1 ? "was" : "were");
            }
            ok = missing == 0;
        }
    } else {
        const Word words[] = {
            {"default", defaultValue, "INFO: Copying default value provided by this control\n",
             "WARNING: No default value provided by this control\n"},
            {"minimum", minimum, "INFO: Copying minimum value provided by this control\n",
             "WARNING: No minimum value provided by this control\n"},
            {"maximum", maximum, "INFO: Copying maximum value provided by this control\n",
             "WARNING: No maximum value provided by this control\n"},
        };
        bool handled = false;
        for (const Word& w : words) {
            if (!startsWithWord(p, w.word))
                continue;
            handled = true;
            if (w.source) {
                say(flags, kUVCTypeScanFlagShowInfo, "%s", w.info);
                std::memcpy(buffer, w.source, byteSize_);
                ok = true;
            } else {
                say(flags, kUVCTypeScanFlagShowWarnings, "%s", w.missing);
            }
            break;
        }
        if (!handled && fields_.size() == 1) {
            size_t consumed = 0;
            ok = scanComponent(p, fields_[0].type, buffer, flags, minimum, maximum, stepSize, defaultValue, &consumed);
        }
    }
    if (ok)
        say(flags, kUVCTypeScanFlagShowInfo, "INFO: Successfully scanned all fields for this type\n");
    return ok;
}

std::string UVCType::stringFromBuffer(const uint8_t* buffer) const
{
    if (!buffer)
        return {};
    if (fields_.size() == 1)
        return formatComponent(fields_[0].type, buffer);
    std::string out = "{";
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            out += ",";
        out += fields_[i].name + "=" + formatComponent(fields_[i].type, buffer + offsets_[i]);
    }
    return out + "}";
}

std::string UVCType::typeSummaryString() const
{
    char line[256];
    if (fields_.size() == 1) {
        std::snprintf(line, sizeof line, "    single value, %s\n", UVCTypeComponentVerboseName(fields_[0].type));
        return line;
    }
    std::string out;
    for (const Field& f : fields_) {
        std::snprintf(line, sizeof line, "    %-32s %s;\n", UVCTypeComponentVerboseName(f.type), f.name.c_str());
        out += line;
    }
    return out;
}

std::string UVCType::description() const
{
    char head[160];
    std::snprintf(head, sizeof head, "UVCType@%p { field-count: %lu; byte-size: %lu; needs-byte-swap: %s; fields: {",
                  static_cast<const void*>(this), static_cast<unsigned long>(fields_.size()),
                  static_cast<unsigned long>(byteSize_), needsNoByteSwap_ ? "no" : "yes");
    std::string out = head;
    for (const Field& f : fields_)
        out += std::string(" ") + UVCTypeComponentCode(f.type) + " " + f.name + ";";
    return out + " } }";
}

UVCValue::UVCValue(std::shared_ptr<const UVCType> type) : type_(std::move(type)), bytes_(type_->byteSize(), 0) {}

std::optional<UVCValue> UVCValue::uvcValueWithType(std::shared_ptr<const UVCType> type)
{
    if (!type)
        return std::nullopt;
    return UVCValue(std::move(type));
}

void UVCValue::byteSwapHostToUSBEndian()
{
    if (swapped_)
        return;
    type_->byteSwapHostToUSBEndian(bytes_.data());
    swapped_ = true;
}

void UVCValue::byteSwapUSBToHostEndian()
{
    if (!swapped_)
        return;
    type_->byteSwapUSBToHostEndian(bytes_.data());
    swapped_ = false;
}

uint8_t* UVCValue::pointerToFieldAtIndex(size_t index)
{
    if (index >= type_->fieldCount())
        return nullptr;
    return bytes_.data() + type_->offsetToFieldAtIndex(index);
}

uint8_t* UVCValue::pointerToFieldWithName(std::string_view name)
{
    const long offset = type_->offsetToFieldWithName(name);
    return offset < 0 ? nullptr : bytes_.data() + offset;
}

bool UVCValue::scanCString(const char* text, unsigned flags, const UVCValue* minimum, const UVCValue* maximum,
                           const UVCValue* stepSize, const UVCValue* defaultValue)
{
    // A bound of another layout would be read past its end: leave it out.
    const auto bound = [this](const UVCValue* v) -> const uint8_t* {
        return v && v->type_->isEqual(*type_) ? v->valuePtr() : nullptr;
    };
    return type_->scanCString(text, bytes_.data(), flags, bound(minimum), bound(maximum), bound(stepSize),
                              bound(defaultValue));
}

std::string UVCValue::stringValue() const
{
    return type_->stringFromBuffer(bytes_.data());
}

bool UVCValue::copyValue(const UVCValue& other)
{
    if (!type_->isEqual(*other.type_))
        return false;
    bytes_ = other.bytes_;
    return true;
}

bool UVCValue::isEqual(const UVCValue& other) const
{
    return type_->isEqual(*other.type_) && bytes_ == other.bytes_;
}

std::string UVCValue::description() const
{
    char head[48];
    std::snprintf(head, sizeof head, "UVCValue@%p { type: ", static_cast<const void*>(this));
    std::string out = head + type_->description() + "; bytes: [";
    for (size_t i = 0; i < bytes_.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%s%02hhx", i ? ":" : "", bytes_[i]);
        out += byte;
    }
    return out + "] }";
}
