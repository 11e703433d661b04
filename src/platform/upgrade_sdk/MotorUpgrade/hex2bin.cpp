#include "hex2bin.h"

#include "Fic760xUpgradeControl.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

int convert(const char* text, long len, uint8_t* buffer, long* size)
{
    uint32_t upper = 0, base = 0;
    bool baseSet = false;
    bool ended = false;
    long total = 0;
    long pos = 0;
    while (pos < len) {
        if (text[pos] == '\0')
            break;
        if (text[pos] != ':') {
            std::putchar(text[pos]);
            ++pos;
            continue;
        }
        long p = pos + 1;
        if (p + 10 > len) {
            std::printf("hex record cut short at %ld\n", pos);
            return -1;
        }
        const uint8_t n = byteAt(text, len, p);
        if (n > kLineMax) {
            std::printf("当前行数据缓存不足，请增加 HEX_LINE_MAX_SIZE 的大小\r");
            return -1;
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
            return -1;
        }
        const uint8_t checksum = byteAt(text, len, p + 8 + 2 * n);
        if (uint8_t(sum + checksum) != 0) {
            std::printf("校验失败@ :%02X%04X%02X...%02X\r\n", n, address, type, checksum);
            return -1;
        }
        if (type == 0x01) {
            ended = true;
            break;
        }
        if (type == 0x00) {
            const uint32_t absolute = (upper << 16) + address;
            if (absolute < base) {
                std::printf("当前操作地址小于基地址，无法写入\r");
                return -1;
            }
            const uint64_t offset = uint64_t(absolute) - base;
            // The buffer is the image: data past it is refused rather than written out of bounds.
            if (offset + n > uint64_t(HEX2BIN_IMAGE_SIZE)) {
                std::printf("hex data at 0x%08X past the image\n", absolute);
                return -1;
            }
            std::memcpy(buffer + offset, data, n);
            total += n;
        } else if (type == 0x02 || type == 0x04) {
            upper = n >= 2 ? uint32_t(data[0] << 8 | data[1]) : 0;
            if (!baseSet) {
                base = (upper << 16) + address;
                baseSet = true;
            }
        }
        pos = p + 10 + 2 * long(n);
    }
    // A file without its end-of-file record is cut short.
    if (!ended) {
        std::printf("hex end-of-file record missing\n");
        return -1;
    }
    *size = total;
    return 0;
}

}  // namespace

int hex2Bin(const char* hexPath, uint8_t* buffer, long* size)
{
    if (!hexPath || !buffer || !size) {
        std::printf("hex2Bin input nullptr\n");
        return -1;
    }
    std::printf("hex_file_path: %s\n", hexPath);
    const long length = fileLength(hexPath);
    if (length <= 0) {
        std::printf("hex2Bin get_file_size failed: %ld\n", length);
        return -1;
    }
    FILE* f = vnUpgradeFopenUtf8(hexPath, "r");
    if (!f)
        return -1;
    char* text = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (!text) {
        std::fclose(f);
        std::printf("hex2Bin malloc failed\n");
        return -1;
    }
    long n = 0;
    for (int c; n < length && (c = std::fgetc(f)) != EOF && c != 0xFF;) {
        if (c >= 0x20 && c <= 0x7F)
            text[n++] = char(c);
    }
    text[n] = '\0';
    std::fclose(f);
    std::printf("mcu hex文件的长度：%d\n", int(n));
    *size = 0;
    const int r = convert(text, n, buffer, size);
    std::free(text);
    if (r == 0)
        std::printf("hex to bin file size: %d\n", int(*size));
    return r;
}
