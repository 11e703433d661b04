#include "hex2bin.h"

#include "Fic760xUpgradeControl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLineMax = 64;

long fileLength(const char* path)
{
    FILE* f = vnUpgradeFopenUtf8(path, "rb");
    if (!f) {
        std::printf("Failed to open file: %s\n", std::strerror(errno));
        return -1;
    }
    long n = -1;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::printf("Failed to seek to end of file: %s\n", std::strerror(errno));
    } else {
        n = std::ftell(f);
        if (n < 0)
            std::printf("Failed to get file size: %s\n", std::strerror(errno));
    }
    std::fclose(f);
    return n;
}

// One hex digit; anything else, or a position past the text, counts as 0.
uint8_t digit(const char* text, long len, long pos)
{
    if (pos >= len)
        return 0;
    const char c = text[pos];
    if (c >= '0' && c <= '9')
        return uint8_t(c - '0');
    if (c >= 'A' && c <= 'F')
        return uint8_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return uint8_t(c - 'a' + 10);
    return 0;
}

uint8_t byteAt(const char* text, long len, long pos)
{
    return uint8_t(digit(text, len, pos) << 4 | digit(text, len, pos + 1));
}

bool blank(char c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// regionEnd (inclusive) set: offset 0 is regionStart and every data byte must lie in
// [regionStart, regionEnd]; otherwise the first type 02/04 record sets the base.
int convert(const char* text, long len, uint8_t* buffer, long* size, long* span, const Hex2BinRegion* region,
            const char** fault)
{
    const auto refuse = [fault](const char* why) {
        if (fault)
            *fault = why;
        return -1;
    };
    uint32_t upper = 0, base = region ? region->start : 0;
    bool baseSet = region != nullptr;
    bool ended = false;
    long total = 0;
    uint64_t highest = 0;
    uint64_t lowest = uint64_t(HEX2BIN_IMAGE_SIZE);
    // The image bytes some record has written: a second record at the same address is refused.
    std::vector<bool> written(size_t(HEX2BIN_IMAGE_SIZE), false);
    long pos = 0;
    while (pos < len) {
        const char c = text[pos];
        if (c != ':') {
            // Between records only text: a binary byte is not part of a hex file.
            if (uint8_t(c) < 0x20 && !blank(c))
                return refuse("binary bytes in the hex text");
            if (uint8_t(c) > 0x7E) {
                std::printf("binary byte 0x%02X at %ld\n", uint8_t(c), pos);
                return refuse("binary bytes in the hex text");
            }
            if (!blank(c))
                std::putchar(c);
            ++pos;
            continue;
        }
        long p = pos + 1;
        if (p + 10 > len) {
            std::printf("hex record cut short at %ld\n", pos);
            return refuse("a record cut short");
        }
        const uint8_t n = byteAt(text, len, p);
        if (n > kLineMax) {
            std::printf("当前行数据缓存不足，请增加 HEX_LINE_MAX_SIZE 的大小\r");
            return refuse("a record longer than 64 data bytes");
        }
        const uint16_t address = uint16_t(byteAt(text, len, p + 2) << 8 | byteAt(text, len, p + 4));
        const uint8_t type = byteAt(text, len, p + 6);
        uint8_t data[kLineMax];
        uint8_t sum = uint8_t(n + (address >> 8) + (address & 0xFF) + type);
        for (uint8_t i = 0; i < n; ++i) {
            data[i] = byteAt(text, len, p + 8 + 2 * i);
            sum = uint8_t(sum + data[i]);
        }
        if (p + 10 + 2 * long(n) > len) {
            std::printf("hex record cut short at %ld\n", pos);
            return refuse("a record cut short");
        }
        const uint8_t checksum = byteAt(text, len, p + 8 + 2 * n);
        if (uint8_t(sum + checksum) != 0) {
            std::printf("校验失败@ :%02X%04X%02X...%02X\r\n", n, address, type, checksum);
            return refuse("a record's checksum wrong");
        }
        pos = p + 10 + 2 * long(n);
        if (type == 0x01) {
            ended = true;
            break;
        }
        if (type == 0x00) {
            const uint32_t absolute = (upper << 16) + address;
            if (region && (absolute < region->start || uint64_t(absolute) + n - 1 > region->end) && n > 0) {
                std::printf("hex data at 0x%08X outside the region 0x%08X-0x%08X\n", absolute, region->start,
                            region->end);
                return refuse("hex data outside the flash region of the ini");
            }
            if (absolute < base) {
                std::printf("当前操作地址小于基地址，无法写入\r");
                return refuse("hex data below the base address");
            }
            const uint64_t offset = uint64_t(absolute) - base;
            // The buffer is the image: data past it is refused rather than written out of bounds.
            if (offset + n > uint64_t(HEX2BIN_IMAGE_SIZE)) {
                std::printf("hex data at 0x%08X past the image\n", absolute);
                return refuse("hex data past the image buffer");
            }
            for (uint8_t i = 0; i < n; ++i) {
                if (written[size_t(offset + i)]) {
                    std::printf("two hex records write 0x%08X\n", uint32_t(absolute + i));
                    return refuse("two hex records write the same address");
                }
                written[size_t(offset + i)] = true;
            }
            std::memcpy(buffer + offset, data, n);
            total += n;
            if (n > 0) {
                highest = std::max<uint64_t>(highest, offset + n);
                lowest = std::min<uint64_t>(lowest, offset);
            }
        } else if (type == 0x02 || type == 0x04) {
            upper = n >= 2 ? uint32_t(data[0] << 8 | data[1]) : 0;
            if (!baseSet) {
                base = (upper << 16) + address;
                baseSet = true;
            }
        }
    }
    // A file without its end-of-file record is cut short.
    if (!ended) {
        std::printf("hex end-of-file record missing\n");
        return refuse("no end-of-file record");
    }
    // After the end-of-file record nothing but line ends and blanks.
    for (long i = pos; i < len; ++i) {
        if (!blank(text[i])) {
            std::printf("data after the end-of-file record at %ld\n", i);
            return refuse("data after the end-of-file record");
        }
    }
    // The application's first byte is where the ini's region starts: the chip is started there.
    if (region && total > 0 && lowest != 0) {
        std::printf("hex data starts at 0x%08X, the region at 0x%08X\n", uint32_t(region->start + lowest),
                    region->start);
        return refuse("the hex data does not start at the ini's app_flash_start_addr");
    }
    *size = total;
    if (span)
        *span = long(highest);
    return 0;
}

}  // namespace

namespace {

int readAndConvert(const char* hexPath, uint8_t* buffer, long* size, long* span, const Hex2BinRegion* region,
                   const char** fault)
{
    if (fault)
        *fault = "the hex file cannot be read";
    if (!hexPath || !buffer || !size) {
        std::printf("hex2Bin input nullptr\n");
        return -1;
    }
    std::printf("hex_file_path: %s\n", hexPath);
    const long length = fileLength(hexPath);
    if (length <= 0) {
        std::printf("hex2Bin get_file_size failed: %ld\n", length);
        if (length == 0 && fault)
            *fault = "an empty hex file";
        return -1;
    }
    FILE* f = vnUpgradeFopenUtf8(hexPath, "rb");
    if (!f)
        return -1;
    char* text = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (!text) {
        std::fclose(f);
        std::printf("hex2Bin malloc failed\n");
        return -1;
    }
    const long n = long(std::fread(text, 1, size_t(length), f));
    text[n] = '\0';
    std::fclose(f);
    std::printf("mcu hex文件的长度：%d\n", int(n));
    *size = 0;
    const int r = convert(text, n, buffer, size, span, region, fault);
    std::free(text);
    if (r == 0) {
        if (fault)
            *fault = nullptr;
        std::printf("hex to bin file size: %d\n", int(*size));
    }
    return r;
}

}  // namespace

int hex2Bin(const char* hexPath, uint8_t* buffer, long* size)
{
    return readAndConvert(hexPath, buffer, size, nullptr, nullptr, nullptr);
}

int hex2BinInRegion(const char* hexPath, const Hex2BinRegion& region, uint8_t* buffer, long* size, long* span,
                    const char** fault)
{
    return readAndConvert(hexPath, buffer, size, span, &region, fault);
}
