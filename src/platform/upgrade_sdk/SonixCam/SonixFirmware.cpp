#include "SonixCamera.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

namespace sonix {

namespace {

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The chip id an image names at offset 4 (a hexadecimal string), or -1.
int imageChipString(const uint8_t* image, uint32_t length, size_t* digits)
{
    if (!image || length < 8)
        return -1;
    size_t n = 0;
    while (n < 4 && image[4 + n] != 0)
        ++n;
    if (n == 0)
        return -1;
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        const int c = image[4 + i];
        if (!std::isxdigit(c))
            return -1;
        value = value * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    *digits = n;
    return int(value);
}

// A read-only view of one firmware: an image in memory or the camera's flash.
struct FirmwareView {
    const uint8_t* image = nullptr;
    uint32_t length = 0;
    Accessor accessor;
    uint16_t chipId = 0;
    uint32_t base = 0;
    bool hasBootLoader = false;
    bool cfuFound = false;
    uint32_t cfuAddress = 0;
    uint32_t cfuWords[2] = {};
    uint32_t tableBase = 0;

    bool read(uint32_t address, uint8_t* out, uint32_t n) const
    {
        if (image)
            return uint64_t(address) + n <= length && (std::memcpy(out, image + address, n), true);
        return accessor && accessor(SF_READ, address, out, n);
    }

    static FirmwareView ofImage(const uint8_t* image, uint32_t length)
    {
        FirmwareView v;
        v.image = image;
        v.length = image ? length : 0;
        if (!image || length < 0x10000)
            return v;
        size_t digits = 0;
        const int chip = imageChipString(image, length, &digits);
        if (chip >= 0) {
            uint32_t c = uint32_t(chip);
            if (digits == 4 && c == 0x2161)
                c = 0x16;
            else if (digits < 4 && c > 0x204)
                c -= 0x200;
            v.chipId = uint16_t(c);
        }
        if (std::memcmp(image + 0x1FF8, "BLDS", 4) == 0 && image[0x1FFC] == 'N') {
            v.base = 0x6000;
            v.hasBootLoader = true;
        }
        for (uint32_t at = 0; at + 4096 <= length; at += 4096) {
            if (std::memcmp(image + at, "CFU0", 4) == 0) {
                v.cfuFound = true;
                v.cfuAddress = at;
                v.cfuWords[0] = le32(image + at + 4);
                v.cfuWords[1] = le32(image + at + 8);
                break;
            }
        }
        return v;
    }

    static FirmwareView ofCamera(Camera& camera)
    {
        FirmwareView v;
        v.chipId = camera.chipId();
        v.accessor = [&camera](OperationType op, uint32_t address, uint8_t* data, uint32_t n) {
            return camera.regSFAccess(op, address, data, n);
        };
        uint8_t head[5] = {};
        if (v.read(0x1FF8, head, 5) && std::memcmp(head, "BLDS", 4) == 0 && head[4] == 'N') {
            v.hasBootLoader = true;
            v.base = 0x6000;
        }
        uint32_t bootOffset = 0;
        if (v.chipId != 0x86) {
            uint8_t b[4] = {};
            if (v.accessor(REG_READ, v.chipId == 0x76 ? 0x02FF : 0x0608, b, 4) && le32(b) < 0x80000)
                bootOffset = le32(b);
        }
        for (uint32_t size : {0x40000u, 0x80000u}) {
            uint8_t b[16] = {};
            const uint32_t at = size - (v.hasBootLoader ? 0 : bootOffset) - 4096;
            if (v.read(at, b, 16) && std::memcmp(b, "CFU0", 4) == 0) {
                v.cfuFound = true;
                v.cfuAddress = at;
                v.cfuWords[0] = le32(b + 4);
                v.cfuWords[1] = le32(b + 8);
                break;
            }
        }
        return v;
    }
};

bool locateTable(FirmwareView& v, uint32_t& tableAddr, uint32_t& tableLength, uint32_t& endPos, bool& isCmnP)
{
    tableAddr = tableLength = endPos = 0;
    isCmnP = false;
    const uint16_t c = v.chipId;
    const auto plainHeader = [&]() {
        uint8_t h[64];
        if (!v.read(v.base + 0x160, h, 64))
            return false;
        tableAddr = be32(h + 15);
        tableLength = be32(h + 19);
        endPos = be32(h + 39);
        return true;
    };
    if (c == 0x16) {
        tableAddr = 0x5800, tableLength = 0x0F00, endPos = 0x6700;
    } else if (c == 0x32) {
        tableAddr = 0xC000, tableLength = 0xCF00, endPos = 0xCF00;
    } else if (c == 0x67 || c == 0x72 || c == 0x73 || c == 0x75 || c == 0x76 || c == 0x83 || c == 0x85 || c == 0x92) {
        if (!plainHeader())
            return false;
    } else if (c == 0x70 || c == 0x71 || c == 0x80 || c == 0x81) {
        uint8_t h[32];
        if (!v.read(v.base + 0x160, h, 32))
            return false;
        tableAddr = uint32_t(h[8]) << 8;
        tableLength = uint32_t(h[8] + h[9]) << 8;
        endPos = uint32_t(h[14]) << 8;
    } else if (c == 0x86 || c == 0x88 || c == 0x89 || c == 0x90 || c == 0x98 || c == 0x99 || c == 0x200 || c == 0x204) {
        uint8_t h[64];
        if (!v.read(v.base + 0x160, h, 64))
            return false;
        uint32_t index = 0, entry = 0;
        if (std::memcmp(h + 43, "tExt", 4) == 0) {
            index = be32(h + 47) + v.base;
            uint8_t e[4];
            if (!v.read(index + 2 + 4 * 6, e, 4))
                return false;
            entry = le32(e);
        } else {
            index = be32(h + 31) + v.base;
            uint8_t e[2];
            if (!v.read(index + 1 + 2 * 6, e, 2))
                return false;
            entry = uint32_t(e[0] | (e[1] << 8));
        }
        const uint32_t s = index + entry;
        uint8_t sec[47] = {};
        if (!v.read(s, sec, 5))
            return false;
        if (std::memcmp(sec, "CmnP", 4) == 0) {
            const uint8_t version = sec[4];
            const uint32_t n = version == 0 ? 46 : version == 1 ? 31 : 47;
            if (!v.read(s, sec, n))
                return false;
            const uint32_t at = version == 0 ? 4 : 5;
            v.tableBase = be32(sec + at);
            tableAddr = be32(sec + at + 12);
            tableLength = be32(sec + at + 16);
            endPos = v.tableBase + tableLength - 2;
            isCmnP = true;
        } else if (!plainHeader()) {
            return false;
        }
    }
    return tableAddr <= 0x200000 && tableLength <= 0x200000 && endPos <= 0x200000;
}

uint32_t valueOffset(int type, bool cmnp)
{
    static const uint32_t plain[7] = {6, 10, 64, 320, 256, 192, 128};
    static const uint32_t common[7] = {0, 10, 4, 516, 388, 260, 132};
    return type >= 0 && type <= 6 ? (cmnp ? common : plain)[type] : 0;
}

// Writes one string value into a slot of a buffer: length, type 3, 8-bit characters.
bool patchString(uint8_t* buffer, uint32_t bufferLength, uint32_t at, const uint8_t* data, uint8_t length)
{
    if (uint64_t(at) + 66 > bufferLength)
        return false;
    const uint32_t n = std::min<uint32_t>(length, 32);
    std::memset(buffer + at, 0, 64);
    buffer[at] = uint8_t(2 + 2 * n);
    buffer[at + 1] = 0x03;
    for (uint32_t i = 0; i < n; ++i)
        buffer[at + 2 + 2 * i] = data[i];
    return true;
}

// Puts the descriptor's values into a buffer that holds flash from `origin` on; false
// when a value would fall outside the buffer.
bool patchValues(uint8_t* buffer, uint32_t bufferLength, uint32_t origin, const scDevDescriptor_t& d,
                 uint32_t tableAddr, bool cmnp)
{
    constexpr uint32_t kTableSpan = 516 + 66;
    if (tableAddr < origin || uint64_t(tableAddr - origin) + kTableSpan > bufferLength)
        return false;
    uint8_t* table = buffer + (tableAddr - origin);
    if (d.idData && d.idLen)
        std::memcpy(table + (cmnp ? 0 : 6), d.idData, std::min<uint32_t>(d.idLen, 4));
    const std::pair<int, std::pair<uint8_t*, uint8_t>> strings[] = {{kScParamStr2, {d.str2Data, d.str2Len}},
                                                                    {kScParamStr6, {d.str6Data, d.str6Len}},
                                                                    {kScParamSerial, {d.serialData, d.serialLen}},
                                                                    {kScParamStr4, {d.str4Data, d.str4Len}},
                                                                    {kScParamStr3, {d.str3Data, d.str3Len}}};
    for (const auto& [type, value] : strings)
        if (value.first && value.second)
            patchString(table, kTableSpan, valueOffset(type, cmnp), value.first, value.second);
    return true;
}

bool within(uint32_t address, uint64_t n, uint32_t origin, uint32_t length)
{
    return address >= origin && uint64_t(address - origin) + n <= length;
}

}  // namespace

uint16_t Camera::checkCRC(const uint8_t* data, uint32_t length)
{
    uint16_t crc = 0xFFFF;
    for (uint32_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

bool Camera::checkStreamOn(bool& on)
{
    // The register that carries the chip's stream bit, by the ROM family.
    const std::string family(reinterpret_cast<const char*>(romVersion_), 4);
    const auto in = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return family == n; });
    };
    uint16_t address = 0;
    if (in({"232R", "263R", "267R", "270R", "275R", "280R", "281R", "283R", "292R"}))
        address = 0x1101;
    else if (family == "287R")
        address = 0x4891;
    else if (family == "276R")
        address = 0x4A91;
    else if (in({"285R", "286R", "288R", "289R", "290R", "298R", "299R", "200R", "204R"}))
        address = 0xA302;
    else
        return true;
    uint8_t value = 0;
    if (!regRead(address, value))
        return false;
    if (value & 0x01) {
        on = true;
        return true;
    }
    if (in({"288R", "289R"})) {
        if (!regRead(0xA312, value))
            return false;
        on = (value & 0x01) != 0;
    } else if (family == "292R") {
        if (!regRead(0x1101, value))
            return false;
        on = (value & 0x10) != 0;
    } else {
        on = false;
    }
    return true;
}

bool Camera::getParamTableAddr(uint32_t& tableAddr, uint32_t& tableLength, uint32_t& endPos, bool& isCmnP,
                               const uint8_t* image, uint32_t imageLength)
{
    FirmwareView v = image || imageLength ? FirmwareView::ofImage(image, imageLength) : FirmwareView::ofCamera(*this);
    return locateTable(v, tableAddr, tableLength, endPos, isCmnP);
}

bool Camera::getDevDescriptBuf(int type, const uint8_t* image, uint32_t imageLength, uint32_t tableAddr, uint8_t* out,
                               uint8_t outLength, bool isCmnP)
{
    if (outLength == 0 || !out || type < 0 || type > 6)
        return false;
    const uint32_t at = tableAddr + valueOffset(type, isCmnP);
    const auto read = [&](uint8_t* into, uint32_t n) {
        if (image)
            return uint64_t(at) + n <= imageLength && (std::memcpy(into, image + at, n), true);
        return sfReads(at, into, n);
    };
    if (type == kScParamId || type == kScParamWord)
        return read(out, std::min<uint32_t>(outLength, type == kScParamId ? 4 : 2));
    uint8_t slot[66] = {};
    if (!read(slot, 66))
        return false;
    if (slot[0] == 0)
        return false;
    if (slot[0] < 4)
        return true;
    const uint32_t n = std::min<uint32_t>((slot[0] - 2) / 2, 32);
    if (outLength < n)
        return false;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = slot[2 + 2 * i];
    return true;
}

bool Camera::getVersionBufAddr(uint16_t c, uint32_t& address) const
{
    const uint8_t romByte = romVersion_[5];
    address = 0;
    if (c == 0x15 || c == 0x36 || c == 0x56)
        address = 0x3E00;
    else if (c == 0x20 || c == 0x25 || c == 0x30 || c == 0x50)
        address = 0x5E00;
    else if (c == 0x31) {
        if (romByte != 1 && romByte != 2)
            return false;
        address = romByte == 1 ? 0x1E00 : 0x7E00;
    } else if (c == 0x16 || (c == 0x32 && (romByte == 1 || romByte == 2)))
        address = 0x0FD0;
    else if (c == 0x70 || c == 0x71)
        address = 0x3E05;
    else if (c == 0x75 || c == 0x76 || c == 0x83 || c == 0x85 || c == 0x86 || c == 0x88 || c == 0x89 || c == 0x90 ||
             c == 0x92 || c == 0x98 || c == 0x99 || c == 0x200 || c == 0x204 || c == 0x2201)
        address = 0x2000;
    return true;
}

bool Camera::getVersion(const uint8_t* image, uint32_t imageLength, uint8_t* out, uint8_t outLength)
{
    uint16_t c = chipId_;
    if (image) {
        size_t digits = 0;
        const int chip = imageChipString(image, imageLength, &digits);
        if (chip >= 0)
            c = uint16_t(digits < 4 && chip > 0x204 ? chip - 0x200 : chip);
    }
    const uint8_t romByte = romVersion_[5];
    uint32_t a[4] = {};
    bool known = true;
    if (c == 0x15 || c == 0x36 || c == 0x56) {
        a[0] = 0x01F3, a[1] = 0x3E0A, a[2] = 0x3E00, a[3] = 0x3E14;
    } else if (c == 0x20 || c == 0x25 || c == 0x30 || c == 0x50) {
        a[0] = 0x01F3, a[1] = 0x5E0A, a[2] = 0x5E00, a[3] = 0x5E14;
    } else if (c == 0x31 && romByte == 2) {
        a[0] = 0x61F3, a[1] = 0x7E0A, a[2] = 0x7E00, a[3] = 0x7E14;
    } else if (c == 0x31 && romByte == 1) {
        a[0] = 0x0153, a[1] = 0x1E0A, a[2] = 0x1E00, a[3] = 0x1E14;
    } else if (c == 0x32 && romByte == 2) {
        a[0] = 0x0FDA, a[1] = 0x0FE2, a[2] = 0x0FD0, a[3] = 0x0FEC;
    } else if (c == 0x16 || (c == 0x32 && romByte == 1)) {
        a[0] = 0x0153, a[1] = 0x0FDA, a[2] = 0x0FD0, a[3] = 0x0FE4;
    } else if (c == 0x31 || c == 0x32) {
        return false;
    } else if (c == 0x70 || c == 0x71) {
        a[0] = 0x3E00, a[1] = 0x3E0F, a[2] = 0x3E05, a[3] = 0x3E19;
    } else if (c == 0x75 || c == 0x76 || c == 0x83 || c == 0x85 || c == 0x86 || c == 0x92) {
        if ((c == 0x75 || c == 0x76) && !image && romByte != 1)
            return false;
        a[0] = 0x200A, a[1] = 0x2012, a[2] = 0x2000, a[3] = 0x201C;
    } else if (c == 0x88 || c == 0x89 || c == 0x90 || c == 0x98 || c == 0x99 || c == 0x200 || c == 0x204 ||
               c == 0x2201) {
        a[0] = 0x200A, a[1] = 0x2012, a[2] = 0x2000, a[3] = 0x201D;
    } else {
        known = false;
    }
    uint8_t record[35] = {};
    if (known) {
        const uint32_t sizes[4] = {5, 10, 10, 10};
        uint32_t at = 0;
        for (int i = 0; i < 4; ++i) {
            const bool ok = image ? uint64_t(a[i]) + sizes[i] <= imageLength &&
                                        (std::memcpy(record + at, image + a[i], sizes[i]), true)
                                  : sfReads(a[i], record + at, sizes[i]);
            if (!ok)
                return false;
            at += sizes[i];
        }
    }
    std::memcpy(out, record, std::min<uint32_t>(outLength, 35));
    return true;
}

bool Camera::bootVariable(bool prepare, bool flashHasBootLoader)
{
    if (chipId_ == 0x75 || chipId_ == 0x86)
        return true;
    const uint16_t address = chipId_ == 0x76 ? 0x02FF : 0x0608;
    uint8_t b[4] = {};
    if (!regReads(address, b, 4))
        return false;
    static const uint8_t kWithLoader[4] = {0x06, 0, 0, 0}, kZero[4] = {0, 0, 0, 0};
    if (prepare) {
        if (flashHasBootLoader && std::memcmp(b, kWithLoader, 4) != 0) {
            const uint8_t v[4] = {0x00, 0x00, 0x60, 0x00};
            return regWrites(address, v, 4);
        }
        if (!flashHasBootLoader && std::memcmp(b, kZero, 4) != 0)
            return regWrites(address, kZero, 4);
        return true;
    }
    if (std::memcmp(b, flashHasBootLoader ? kWithLoader : kZero, 4) == 0) {
        const uint8_t v[4] = {0x00, 0x03, 0xE0, 0x00};
        return regWrites(address, v, 4);
    }
    return true;
}

bool Camera::burnerFW(scDevDescriptor_t* descriptor, const uint8_t* image, uint32_t length,
                      void (*progress)(void*, float), void* context, bool verify)
{
    if (!image || length == 0)
        return false;
    std::vector<uint8_t> copy(image, image + length);
    FirmwareView imageView = FirmwareView::ofImage(copy.data(), length);
    uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
    bool cmnp = false;
    if (!locateTable(imageView, tableAddr, tableLength, endPos, cmnp))
        return false;
    uint32_t versionAt = 0;
    if (!getVersionBufAddr(chipId_, versionAt))
        return false;
    // Every place the burn writes into its copy lies inside the image.
    const uint32_t crcAt = cmnp ? endPos : endPos + 20;
    const uint32_t crcFrom = cmnp ? imageView.tableBase : tableAddr;
    const uint32_t crcLength = cmnp ? (tableLength >= 256 ? tableLength - 256 : 0) : tableLength;
    if (length < 0x164 || (versionAt && uint64_t(versionAt) + 38 > length) || (endPos && uint64_t(endPos) + 2 > length))
        return false;
    if (descriptor && (uint64_t(tableAddr) + 516 + 66 > length || uint64_t(crcAt) + 2 > length ||
                       uint64_t(crcFrom) + crcLength > length))
        return false;

    FirmwareView flashView = FirmwareView::ofCamera(*this);
    const bool boot = imageView.cfuFound;
    const auto finish = [&](bool ok) {
        if (boot)
            bootVariable(false, flashView.hasBootLoader);
        release();
        return ok;
    };
    if (boot && !bootVariable(true, flashView.hasBootLoader))
        return finish(false);

    if (descriptor) {
        if (!patchValues(copy.data(), length, 0, *descriptor, tableAddr, cmnp))
            return finish(false);
        const uint16_t crc = checkCRC(copy.data() + crcFrom, crcLength);
        copy[crcAt] = uint8_t(crc >> 8);
        copy[crcAt + 1] = uint8_t(crc);
    }

    // The commit fields go in last, after everything else was written and read back.
    uint8_t word160[4], versionBlock[38], endWord[2];
    std::memcpy(word160, copy.data() + 0x160, 4);
    std::memset(copy.data() + 0x160, 0xFF, 4);
    if (versionAt) {
        std::memcpy(versionBlock, copy.data() + versionAt, 38);
        std::memset(copy.data() + versionAt, 0xFF, 38);
    }
    if (endPos) {
        std::memcpy(endWord, copy.data() + endPos, 2);
        std::memset(copy.data() + endPos, 0xFF, 2);
    }

    const float writeShare = verify ? 0.5f : 0.95f;
    const auto writeProgress = [&](uint32_t offset) {
        if (progress)
            progress(context, float(offset) / float(length) * writeShare);
    };
    if (!sfWrites(0, copy.data(), length, writeProgress, 2048))
        return finish(false);
    const uint32_t chunk = flashChunk();
    const auto check = [&](uint32_t offset, const uint8_t* bytes, uint32_t n) {
        if (std::memcmp(bytes, copy.data() + offset, n) != 0)
            return false;
        if (verify && progress && offset % 2048 == 0)
            progress(context, 0.5f + float(offset) / float(length) * 0.45f);
        return true;
    };
    if (!sfReads(0, nullptr, length, check, uint16_t(verify ? chunk : 2048)))
        return finish(false);

    const auto commit = [&](uint32_t address, const uint8_t* bytes, uint32_t n) {
        std::vector<uint8_t> back(n);
        return sfWrites(address, bytes, n) && sfReads(address, back.data(), n) &&
               std::memcmp(back.data(), bytes, n) == 0;
    };
    if ((endPos && !commit(endPos, endWord, 2)) || (versionAt && !commit(versionAt, versionBlock, 38)) ||
        !commit(0x160, word160, 4))
        return finish(false);
    if (progress)
        progress(context, 1.0f);
    return finish(true);
}

bool Camera::setDevDescriptor(scDevDescriptor_t* descriptor, const uint8_t* image, uint32_t imageLength)
{
    if (!descriptor)
        return false;
    FirmwareView view = image ? FirmwareView::ofImage(image, imageLength) : FirmwareView::ofCamera(*this);
    uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
    bool cmnp = false;
    if (!locateTable(view, tableAddr, tableLength, endPos, cmnp) || sectorSize_ == 0)
        return false;
    const uint32_t start = cmnp ? view.tableBase : tableAddr / sectorSize_ * sectorSize_;
    const uint32_t regionLength = cmnp ? tableLength : sectorSize_;
    const uint32_t crcAt = cmnp ? endPos : endPos + 20;
    const uint32_t crcFrom = cmnp ? view.tableBase : tableAddr;
    const uint32_t crcLength = cmnp ? (tableLength >= 256 ? tableLength - 256 : 0) : tableLength;
    if (regionLength == 0 || regionLength > 0x200000)
        return false;
    const bool crcInside = crcAt >= start && uint64_t(crcAt) + 2 <= uint64_t(start) + regionLength;
    const uint32_t crcSector = crcAt / sectorSize_ * sectorSize_;
    std::vector<uint8_t> region(regionLength);
    if (!view.read(start, region.data(), regionLength))
        return false;
    std::vector<uint8_t> crcBytes;
    if (!crcInside) {
        crcBytes.resize(sectorSize_);
        if (!view.read(crcSector, crcBytes.data(), sectorSize_))
            return false;
    }
    if (!patchValues(region.data(), regionLength, start, *descriptor, tableAddr, cmnp) ||
        !within(crcFrom, crcLength, start, regionLength))
        return false;
    const uint16_t crc = checkCRC(region.data() + (crcFrom - start), crcLength);
    uint8_t* crcPlace = crcInside ? region.data() + (crcAt - start) : crcBytes.data() + (crcAt - crcSector);
    if (!crcInside && !within(crcAt, 2, crcSector, sectorSize_))
        return false;
    crcPlace[0] = uint8_t(crc >> 8);
    crcPlace[1] = uint8_t(crc);
    if (!setWriteProtectedSF(true, 1) || !addrEraseRangeSF(start, regionLength))
        return false;
    if (!crcInside && !addrEraseSF(crcSector, sectorEraseCmd_))
        return false;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const uint32_t chunk = flashChunk();
    for (uint32_t off = 0; off < std::min(sectorSize_, regionLength); off += 256) {
        uint8_t probe[64];
        if (!sfReads(start + off, probe, chunk) ||
            !std::all_of(probe, probe + chunk, [](uint8_t b) { return b == 0xFF; }))
            return false;
    }
    const auto writeBack = [this](uint32_t address, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> back(bytes.size());
        return sfWrites(address, bytes.data(), uint32_t(bytes.size())) &&
               sfReads(address, back.data(), uint32_t(back.size())) && back == bytes;
    };
    return writeBack(start, region) && (crcInside || writeBack(crcSector, crcBytes));
}

}  // namespace sonix

const char* SonixCam_ImageFault(const uint8_t* image, uint32_t length)
{
    sonix::FirmwareView view = sonix::FirmwareView::ofImage(image, length);
    if (view.chipId == 0)
        return "no chip id";
    uint8_t word[4] = {};
    if (!view.read(view.base + 0x160, word, 4) || std::memcmp(word, "SNXW", 4) != 0)
        return "no SNXW header word";
    uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
    bool cmnp = false;
    if (!sonix::locateTable(view, tableAddr, tableLength, endPos, cmnp) || tableLength == 0 || endPos == 0)
        return "no parameter table";
    // The CRC covers the table; it stands after the end word, or is the end word itself.
    const uint32_t crcFrom = cmnp ? view.tableBase : tableAddr;
    const uint64_t crcSpan = cmnp ? uint64_t(tableLength) - 256 : tableLength;
    const uint64_t crcAt = cmnp ? endPos : uint64_t(endPos) + 20;
    if (cmnp && tableLength < 256)
        return "no parameter table";
    const uint64_t end = std::max({uint64_t(crcFrom) + crcSpan, crcAt + 2, uint64_t(endPos) + 2});
    if (end > length)
        return "shorter than its parameter table";
    const uint16_t stored = uint16_t(image[crcAt] << 8 | image[crcAt + 1]);
    if (sonix::Camera::checkCRC(image + crcFrom, uint32_t(crcSpan)) != stored)
        return "parameter table CRC wrong";
    const uint16_t endWord = uint16_t(image[endPos] << 8 | image[endPos + 1]);
    if (endWord == 0xFFFF || endWord == 0x0000)
        return "no end word";
    return nullptr;
}

bool SonixCam_ImageIds(const uint8_t* image, uint32_t length, uint16_t* vendorId, uint16_t* productId)
{
    sonix::FirmwareView view = sonix::FirmwareView::ofImage(image, length);
    uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
    bool cmnp = false;
    uint8_t id[4] = {};
    if (!vendorId || !productId || view.chipId == 0 ||
        !sonix::locateTable(view, tableAddr, tableLength, endPos, cmnp) ||
        !view.read(tableAddr + (cmnp ? 0 : 6), id, sizeof id))
        return false;
    *vendorId = uint16_t(id[0] | id[1] << 8);
    *productId = uint16_t(id[2] | id[3] << 8);
    return true;
}

bool SonixCam_ImageChipId(const uint8_t* image, uint32_t length, uint16_t* chipId)
{
    const sonix::FirmwareView view = sonix::FirmwareView::ofImage(image, length);
    if (!chipId || view.chipId == 0)
        return false;
    *chipId = view.chipId;
    return true;
}
