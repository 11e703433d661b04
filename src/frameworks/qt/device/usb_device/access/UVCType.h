#pragma once

// Byte layout of one UVC control value (a list of named fixed-width fields) made from a
// type string such as "{S4 pan; S4 tilt}", and a value buffer of one layout. Values are
// kept in host order and exchanged as text: the scan clamps to the control's range,
// snaps to its resolution or masks with its bitmap; the format gives text back.
// Diagnostics go to standard error only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum UVCTypeComponent : int {
    kUVCTypeComponentInvalid = 0,
    kUVCTypeComponentBoolean = 1,
    kUVCTypeComponentSigned8 = 2,
    kUVCTypeComponentUnsigned8 = 3,
    kUVCTypeComponentBitmap8 = 4,
    kUVCTypeComponentSigned16 = 5,
    kUVCTypeComponentUnsigned16 = 6,
    kUVCTypeComponentBitmap16 = 7,
    kUVCTypeComponentSigned32 = 8,
    kUVCTypeComponentUnsigned32 = 9,
    kUVCTypeComponentBitmap32 = 10,
    kUVCTypeComponentSigned64 = 11,
    kUVCTypeComponentUnsigned64 = 12,
    kUVCTypeComponentBitmap64 = 13,
};

// Scan flags: bit 0 prints warnings, bit 1 information lines (standard error).
enum : unsigned {
    kUVCTypeScanFlagShowWarnings = 1,
    kUVCTypeScanFlagShowInfo = 2,
};

// Byte count of a component number (0 above 13), its code ("S4") and verbose name.
size_t UVCTypeComponentByteSize(int component);
const char* UVCTypeComponentCode(int component);
const char* UVCTypeComponentVerboseName(int component);

class UVCType {
public:
    struct Field {
        std::string name;  // lower case
        int type = kUVCTypeComponentInvalid;
    };

    // None (null) when the string does not parse; warnings are printed.
    static std::shared_ptr<const UVCType> uvcTypeWithCString(const char* text);
    // None when a name is missing or a type number is 0 or above 13.
    static std::shared_ptr<const UVCType> uvcTypeWithFieldCount(size_t count, const char* const* names,
                                                                const int* types);
    // Pairs ended by a missing name or a type number 0 or above 13.
    static std::shared_ptr<const UVCType>
    uvcTypeWithFieldNamesAndTypes(const std::vector<std::pair<const char*, int>>& pairs);

    size_t fieldCount() const { return fields_.size(); }
    bool needsNoByteSwap() const { return needsNoByteSwap_; }
    const std::string* fieldNameAtIndex(size_t index) const;
    int fieldTypeAtIndex(size_t index) const;
    long indexOfFieldWithName(std::string_view name) const;
    int typeWithName(std::string_view name) const;
    size_t byteSize() const { return byteSize_; }
    long offsetToFieldAtIndex(size_t index) const;
    long offsetToFieldWithName(std::string_view name) const;

    void byteSwapHostToUSBEndian(uint8_t* buffer) const;
    void byteSwapUSBToHostEndian(uint8_t* buffer) const;
    bool isEqual(const UVCType& other) const;

    // Scans text into buffer (byteSize bytes); each bound is a buffer of this type or null.
    bool scanCString(const char* text, uint8_t* buffer, unsigned flags, const uint8_t* minimum = nullptr,
                     const uint8_t* maximum = nullptr, const uint8_t* stepSize = nullptr,
                     const uint8_t* defaultValue = nullptr) const;
    std::string stringFromBuffer(const uint8_t* buffer) const;
    std::string typeSummaryString() const;
    std::string description() const;

private:
    explicit UVCType(std::vector<Field> fields);
    static std::shared_ptr<const UVCType> make(std::vector<Field> fields);

    std::vector<Field> fields_;
    std::vector<size_t> offsets_;
    size_t byteSize_ = 0;
    bool needsNoByteSwap_ = true;
};

class UVCValue {
public:
    // A zero-filled value of the type; none without a type.
    static std::optional<UVCValue> uvcValueWithType(std::shared_ptr<const UVCType> type);

    const std::shared_ptr<const UVCType>& valueType() const { return type_; }
    size_t byteSize() const { return bytes_.size(); }
    uint8_t* valuePtr() { return bytes_.data(); }
    const uint8_t* valuePtr() const { return bytes_.data(); }
    bool isSwappedToUSBEndian() const { return swapped_; }
    void byteSwapHostToUSBEndian();
    void byteSwapUSBToHostEndian();
    uint8_t* pointerToFieldAtIndex(size_t index);
    uint8_t* pointerToFieldWithName(std::string_view name);

    bool scanCString(const char* text, unsigned flags, const UVCValue* minimum = nullptr,
                     const UVCValue* maximum = nullptr, const UVCValue* stepSize = nullptr,
                     const UVCValue* defaultValue = nullptr);
    std::string stringValue() const;
    // Copies the other value's bytes when the two types are equal.
    bool copyValue(const UVCValue& other);
    bool isEqual(const UVCValue& other) const;
    std::string description() const;

private:
    explicit UVCValue(std::shared_ptr<const UVCType> type);

    std::shared_ptr<const UVCType> type_;
    std::vector<uint8_t> bytes_;
    bool swapped_ = false;
};
