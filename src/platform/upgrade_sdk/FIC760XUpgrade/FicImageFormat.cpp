#include "FicImageFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

const uint8_t kFicRawImageSignature[12] = {0x08, 0x10, 0xF7, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01, 0x80, 0x41};

namespace {

constexpr uint32_t kImageHeaderSize = 60;
constexpr uint32_t kSectionEntrySize = 12;
constexpr uint32_t kSlotBase = 3072;
constexpr uint32_t kSlotSize = 64;
constexpr uint32_t kConfigBase = 4096;

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
void putLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void putLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void putBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// The sum of `count` words, `step` bytes apart, each read by `read`.
template <class Read> uint64_t wordSum(const uint8_t* words, uint32_t count, uint32_t step, Read read)
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += read(words + step * i);
    return sum;
}

uint16_t fold16(uint64_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(sum);
}

// Raw entry of the section table, whether or not its bytes lie inside the image.
bool sectionEntry(const uint8_t* image, uint32_t length, uint32_t index, FicImageSection* s)
{
    const uint64_t at = uint64_t(kImageHeaderSize) + uint64_t(index) * kSectionEntrySize;
    if (at + kSectionEntrySize > length)
        return false;
    s->address = le32(image + at);
    s->offset = le32(image + at + 4);
    s->size = le32(image + at + 8);
    return true;
}

uint32_t rawSectionCount(const uint8_t* image, uint32_t length)
{
    return length >= 24 ? le32(image + 20) : 0;
}

// The entries of the table that lie inside the image, for walks over it.
uint32_t tableEntries(const uint8_t* image, uint32_t length)
{
    const uint32_t fit = length > kImageHeaderSize ? (length - kImageHeaderSize) / kSectionEntrySize : 0;
    return std::min(rawSectionCount(image, length), fit);
}

// A string index that names a slot (1 to 15); anything else names none.
bool slotIndexValid(uint8_t index)
{
    return index >= 1 && index <= 15;
}

const uint8_t* slotAt(const uint8_t* block, uint32_t index)
{
    return block + kSlotBase + kSlotSize * index;
}

bool slotValid(const uint8_t* block, uint32_t index)
{
    const uint8_t* s = slotAt(block, index);
    return s[1] == 3 && (s[0] % 2) == 0 && s[0] >= 3 && s[0] <= 64;
}

void renewDeviceChecksum(uint8_t* block)
{
    putBe16(block + 82, UsbDescFlash_Crc16_Get(block + 64, 9, Fic_UsbDescFlash_Version(block)));
}

bool getString(const uint8_t* block, uint8_t index, char16_t* text, uint32_t capacity)
{
    if (!block || !text || capacity < 1)
        return false;
    std::fill(text, text + capacity, u'\0');
    if (!slotIndexValid(index) || !slotValid(block, index))
        return true;
    const uint8_t* s = slotAt(block, index);
    const uint32_t n = std::min<uint32_t>(capacity - 1, s[0] / 2 - 1);
    for (uint32_t i = 0; i < n; ++i)
        text[i] = char16_t(le16(s + 2 + 2 * i));
    return true;
}

void writeSlot(uint8_t* block, uint32_t index, const char16_t* text, uint32_t n)
{
    uint8_t* s = block + kSlotBase + kSlotSize * index;
    std::memset(s, 0, kSlotSize);
    const uint16_t version = Fic_UsbDescFlash_Version(block);
    if (n > 0) {
        const uint32_t chars = std::min<uint32_t>(n, 30);
        s[0] = uint8_t(2 + 2 * chars);
        s[1] = 3;
        for (uint32_t i = 0; i < chars; ++i)
            putLe16(s + 2 + 2 * i, uint16_t(text[i]));
        putBe16(s + 62, UsbDescFlash_Crc16_Get(s, s[0] / 2, version));
    } else {
        putBe16(s + 62, UsbDescFlash_Crc16_Get(s, 0, version));
    }
}

// Sets or removes the string whose index lives at `indexByte`; `renewIndex` runs after
// the index changed.
template <typename Renew> bool setString(uint8_t* block, uint8_t* indexByte, const char16_t* text, Renew renewIndex)
{
    const uint32_t n = text ? char16_strlen(text) : 0;
    uint8_t index = *indexByte;
    if (n > 0) {
        if (!slotIndexValid(index)) {
            const int idle = Fic_UsbDescFlash_FindIdleStringId(block);
            if (idle < 0)
                return false;
            *indexByte = uint8_t(idle);
            index = uint8_t(idle);
            if (!renewIndex())
                return false;
        }
        writeSlot(block, index, text, n);
        return true;
    }
    if (!slotIndexValid(index))
        return true;
    *indexByte = 0;
    if (!renewIndex())
        return false;
    writeSlot(block, index, nullptr, 0);
    return true;
}

// Where the configuration form ends and the descriptor's total length, or false when the
// form does not fit the block's length field.
bool configFormBounds(const uint8_t* block, uint32_t lengthField, uint32_t* total)
{
    const uint16_t version = Fic_UsbDescFlash_Version(block);
    if (version == 0x0100) {
        if (lengthField < 4104)
            return false;
        const uint32_t l = le16(block + 4102);
        const uint64_t end = 4100 + uint64_t((l + 63) / 64) * 66;
        if (l < 4 || end > lengthField)
            return false;
        *total = l;
        return true;
    }
    if (lengthField < 4108)
        return false;
    const uint32_t header = be16(block + 4098);
    const uint32_t own = le16(block + 4106);
    if (4104 + uint64_t(std::max(header, own)) + 1 > lengthField || own < 4)
        return false;
    *total = own;
    return true;
}

int iadIndexOffset(const uint8_t* config, uint32_t total, uint8_t functionClass)
{
    uint32_t pos = 0;
    while (pos + 2 <= total) {
        const uint8_t len = config[pos];
        if (len == 0 || pos + len > total)
            break;
        if (len == 8 && config[pos + 1] == 11 && config[pos + 4] == functionClass)
            return int(pos + 7);
        pos += len;
    }
    return -1;
}

bool getIadString(const uint8_t* block, uint8_t functionClass, char16_t* text, uint32_t capacity)
{
    if (!block || !text || capacity < 1)
        return false;
    uint8_t* config = FlashUsbDescToUsbConfigureDescTotal(block);
    if (!config) {
        std::fill(text, text + capacity, u'\0');
        return true;
    }
    const uint32_t total = le16(config + 2);
    const int at = iadIndexOffset(config, total, functionClass);
    const uint8_t index = at >= 0 ? config[at] : 0;
    delete[] config;
    return getString(block, index, text, capacity);
}

bool setIadString(uint8_t* block, uint8_t functionClass, const char16_t* text)
{
    if (!block)
        return false;
    uint8_t* config = FlashUsbDescToUsbConfigureDescTotal(block);
    if (!config)
        return false;
    const uint32_t total = le16(config + 2);
    const int at = iadIndexOffset(config, total, functionClass);
    if (at < 0) {
        delete[] config;
        return false;
    }
    const auto rebuild = [&]() {
        uint8_t* form = nullptr;
        const int formLength = ConfigDescToFlashType(config, &form, Fic_UsbDescFlash_Version(block));
        if (formLength < 0)
            return false;
        const uint32_t room = Fic_UsbDescFlash_Length(block) - kConfigBase;
        std::memcpy(block + kConfigBase, form, std::min<uint32_t>(uint32_t(formLength), room));
        delete[] form;
        return true;
    };
    const bool ok = setString(block, config + at, text, rebuild);
    delete[] config;
    return ok;
}

}  // namespace

uint8_t Fic_Xu_Fw_CrcCalc(const uint8_t* data, uint32_t length)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; ++i)
        sum = uint8_t(sum + data[i]);
    return uint8_t(sum ^ 0xFF);
}

uint8_t Fic_CheckSum8_Calc_Back(const uint8_t* data, uint16_t count)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sum += data[i];
        sum = (sum & 0xFF) + (sum >> 8);
    }
    return uint8_t(sum);
}

uint16_t Fic_CheckSum16_Calc_Back(const uint8_t* words, uint32_t count)
{
    return fold16(wordSum(words, count, 2, le16));
}

uint16_t Fic_CheckSum16_Calc_BigEnding(const uint8_t* words, uint16_t count)
{
    return uint16_t(wordSum(words, count, 2, be16) ^ 0xFFFF);
}

uint16_t Fic_CheckSum16_Calc_BigEnding_Back(const uint8_t* words, uint32_t count)
{
    return fold16(wordSum(words, count, 2, be16));
}

uint32_t Fic_CheckSum32_Calc(const uint8_t* words, uint32_t count)
{
    return ~uint32_t(wordSum(words, count, 4, le32));
}

uint16_t UsbDescFlash_Crc16_Get(const uint8_t* words, uint32_t count, uint16_t version)
{
    if (version == 0x0100)
        return Fic_CheckSum16_Calc_BigEnding(words, uint16_t(count));
    return Fic_CheckSum16_Calc_BigEnding_Back(words, count);
}

bool Fic_Firmware_IsImagePlus(const uint8_t* image, uint32_t length)
{
    return image && length >= kImageHeaderSize && std::memcmp(image, "IMAGE+", 7) == 0;
}

bool Fic_Firmware_RawCheck(const uint8_t* image, uint32_t length)
{
    if (!image || length < kFicRawImageMinSize)
        return false;
    if (std::memcmp(image, kFicRawImageSignature, sizeof kFicRawImageSignature) != 0)
        return false;
    const uint8_t* info = image + 0x14000;
    return info[0] == 0x01 && info[1] <= 0x99 && be16(info + 2) <= 0x400;
}

uint32_t Fic_Firmware_SectionCount(const uint8_t* image, uint32_t length)
{
    return Fic_Firmware_IsImagePlus(image, length) ? rawSectionCount(image, length) : 0;
}

bool Fic_Firmware_SectionGet(const uint8_t* image, uint32_t length, uint32_t index, FicImageSection* section)
{
    if (!section || !Fic_Firmware_IsImagePlus(image, length) || index >= rawSectionCount(image, length))
        return false;
    FicImageSection s;
    if (!sectionEntry(image, length, index, &s))
        return false;
    if (uint64_t(s.offset) + s.size > length)
        return false;
    *section = s;
    return true;
}

int Fic_Firmware_InfoGet(const uint8_t* image, uint32_t length, ficFirmwareInfo_t* info)
{
    if (!image || !info)
        return -2;
    if (Fic_Firmware_IsImagePlus(image, length)) {
        const uint32_t chip = le32(image + 12);
        info->chipId = chip >= 0x1000 ? chip >> 4 : chip;
        info->version = le32(image + 16);
        return 0;
    }
    if (Fic_Firmware_RawCheck(image, length)) {
        info->chipId = 0x761;
        info->version = be16(image + 0x14004);
        return 0;
    }
    return -2;
}

bool FIC760x_FW_Version_Get(const uint8_t* image, uint32_t length, uint32_t* version)
{
    ficFirmwareInfo_t info;
    if (!version || Fic_Firmware_InfoGet(image, length, &info) != 0)
        return false;
    *version = info.version;
    return true;
}

bool FIC760x_FW_ChipId_Get(const uint8_t* image, uint32_t length, uint32_t* chipId)
{
    ficFirmwareInfo_t info;
    if (!chipId || Fic_Firmware_InfoGet(image, length, &info) != 0)
        return false;
    *chipId = info.chipId;
    return true;
}

int Fic_Firmware_Header2_Check(const uint8_t* image, uint32_t length, int mode)
{
    if (!image)
        return -1;
    bool sectionInHead = false;
    const uint32_t count = tableEntries(image, length);
    FicImageSection s;
    for (uint32_t i = 0; i < count && sectionEntry(image, length, i, &s); ++i) {
        if (s.offset < 1024) {
            sectionInHead = true;
            break;
        }
    }
    if (mode == 1)
        return sectionInHead || length < 1024 ? -1 : 0;
    if (sectionInHead)
        return 0;
    if (length < 1024 || std::memcmp(image + 832, "iFwH2", 6) != 0 || le16(image + 842) != 0x0100)
        return -1;
    if (Fic_CheckSum16_Calc_Back(image + 842, 9) != le16(image + 840))
        return -1;
    const uint32_t stored = le32(image + 844);
    if (stored > length || stored < 1024)
        return -1;
    if (Fic_CheckSum16_Calc_Back(image + 1024, (stored - 1024) / 2) != le16(image + 848))
        return -1;
    return 0;
}

void Fic_Firmware_Header2_Set(uint8_t* image, uint32_t length)
{
    if (!image || length < 1024)
        return;
    const uint16_t data = Fic_CheckSum16_Calc_Back(image + 1024, (length - 1024) / 2);
    std::memset(image + 832, 0, 20);
    std::memcpy(image + 832, "iFwH2", 5);
    putLe16(image + 842, 0x0100);
    putLe32(image + 844, length);
    putLe16(image + 848, data);
    putLe16(image + 840, Fic_CheckSum16_Calc_Back(image + 842, 9));
}

void Fic_Firmware_CheckSet(uint8_t* image, uint32_t length)
{
    if (!image || length < 12)
        return;
    if (Fic_Firmware_Header2_Check(image, length, 1) == 0)
        Fic_Firmware_Header2_Set(image, length);
    putLe32(image + 8, Fic_CheckSum32_Calc(image + 12, (length - 12) / 4));
}

int Fic_UsbDescOffset_Check(const uint8_t* table)
{
    if (!table || le16(table) != 0x55AA)
        return -1;
    const uint8_t count = table[3];
    if (count == 0 || count > 15)
        return -2;
    if (Fic_CheckSum8_Calc_Back(table + 3, uint16_t(count * 4 + 1)) != table[2])
        return -3;
    return 0;
}

namespace {

// The descriptor offset table `at` bytes into a flash head or a firmware image.
int usbDescOffsetCheckAt(const uint8_t* bytes, uint32_t length, uint32_t at)
{
    if (!bytes || length < at + 64)
        return -1;
    return Fic_UsbDescOffset_Check(bytes + at);
}

int usbDescOffsetGetAt(const uint8_t* bytes, uint32_t length, uint32_t at, USB_DESC_OFFSET_S* out)
{
    if (!out || usbDescOffsetCheckAt(bytes, length, at) != 0)
        return -1;
    std::memcpy(out->bytes, bytes + at, 64);
    return 0;
}

}  // namespace

int Fic_Device_UsbDescOffset_Check(const uint8_t* flashHead, uint32_t length)
{
    return usbDescOffsetCheckAt(flashHead, length, 272);
}

int Fic_Device_UsbDescOffset_Get(const uint8_t* flashHead, uint32_t length, USB_DESC_OFFSET_S* out)
{
    return usbDescOffsetGetAt(flashHead, length, 272, out);
}

int Fic_Firmware_UsbDescOffset_Check(const uint8_t* image, uint32_t length)
{
    return usbDescOffsetCheckAt(image, length, 768);
}

int Fic_Firmware_UsbDescOffset_Get(const uint8_t* image, uint32_t length, USB_DESC_OFFSET_S* out)
{
    return usbDescOffsetGetAt(image, length, 768, out);
}

uint8_t Fic_UsbDescOffset_Count(const USB_DESC_OFFSET_S& table)
{
    return table.bytes[3];
}

uint32_t Fic_UsbDescOffset_Address(const USB_DESC_OFFSET_S& table, uint32_t index)
{
    return index < 15 ? le32(table.bytes + 4 + 4 * index) : 0;
}

int Fic_Firmware_ToFlashUsbDesc(uint8_t* image, uint32_t length, uint8_t** block, uint32_t index)
{
    if (!image || !block || length < 16)
        return -1;
    const uint32_t chip = le32(image + 12) >> 4;
    bool haveAddress = false;
    uint32_t address = 0;
    USB_DESC_OFFSET_S table;
    FicImageSection s;
    const uint32_t count = Fic_Firmware_IsImagePlus(image, length) ? tableEntries(image, length) : 0;
    if (Fic_Firmware_Header2_Check(image, length, 1) == -1) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!Fic_Firmware_SectionGet(image, length, i, &s) || s.address != 0 || s.size <= 4095)
                continue;
            if (Fic_Device_UsbDescOffset_Get(image + s.offset, s.size, &table) == 0 &&
                Fic_UsbDescOffset_Count(table) > index) {
                address = Fic_UsbDescOffset_Address(table, index);
                haveAddress = true;
            }
            break;
        }
        if (!haveAddress && index == 0) {
            if (chip == 0x760) {
                address = 0x20000;
                haveAddress = true;
            } else if (chip == 0x176 || chip == 0x762 || chip == 0xC76) {
                address = 0x22000;
                haveAddress = true;
            }
        }
    } else if (Fic_Firmware_UsbDescOffset_Get(image, length, &table) == 0 && Fic_UsbDescOffset_Count(table) > index) {
        address = Fic_UsbDescOffset_Address(table, index);
        haveAddress = true;
    }
    if (!haveAddress)
        return -1;
    for (uint32_t i = 0; i < count; ++i) {
        if (!Fic_Firmware_SectionGet(image, length, i, &s))
            continue;
        if (s.address > address || uint64_t(address) + kFicUsbDescBlockSize > uint64_t(s.address) + s.size)
            continue;
        uint8_t* at = image + s.offset + (address - s.address);
        if (Fic_UsbDescFlash_Check(at, kFicUsbDescBlockSize) != 0)
            return -1;
        *block = at;
        return 0;
    }
    return -1;
}

uint16_t Fic_UsbDescFlash_Version(const uint8_t* block)
{
    return be16(block + 2);
}
uint16_t Fic_UsbDescFlash_Length(const uint8_t* block)
{
    return be16(block + 4);
}

int Fic_UsbDescFlash_Check(const uint8_t* block, uint32_t length)
{
    if (!block || length < 6)
        return -1;
    const uint32_t lengthField = Fic_UsbDescFlash_Length(block);
    const uint16_t version = Fic_UsbDescFlash_Version(block);
    if (lengthField > length || version < 0x0100 || version > 0x0999 || version == 0x0101)
        return -1;
    uint32_t total = 0;
    if (lengthField < 84 || !configFormBounds(block, lengthField, &total))
        return -1;
    const uint32_t words = lengthField / 2 - 1;
    uint32_t configAt = 0;
    if (version == 0x0100) {
        if (Fic_CheckSum16_Calc_BigEnding(block + 2, uint16_t(words)) != be16(block))
            return -1;
        configAt = 4100;
    } else {
        if (Fic_CheckSum16_Calc_BigEnding_Back(block + 2, words) != be16(block))
            return -1;
        const uint32_t l = be16(block + 4098);
        if (be16(block + 4096) != uint16_t(0x10000 - l))
            return -1;
        if (Fic_CheckSum16_Calc_BigEnding_Back(block + 4104, (l + 1) / 2) != be16(block + 4100))
            return -1;
        configAt = 4104;
    }
    if (block[64] != 18 || block[65] != 1 || block[configAt] != 9 || block[configAt + 1] != 2)
        return -1;
    return 0;
}

int Fic_UsbDescFlash_CheckSet(uint8_t* block)
{
    if (!block)
        return -1;
    const uint32_t words = Fic_UsbDescFlash_Length(block) / 2 - 1;
    putBe16(block, UsbDescFlash_Crc16_Get(block + 2, words, Fic_UsbDescFlash_Version(block)));
    return 0;
}

bool Fic_UsbDescFlash_GetVid(const uint8_t* block, uint16_t* vid)
{
    if (!block || !vid)
        return false;
    *vid = le16(block + 72);
    return true;
}

bool Fic_UsbDescFlash_GetPid(const uint8_t* block, uint16_t* pid)
{
    if (!block || !pid)
        return false;
    *pid = le16(block + 74);
    return true;
}

bool Fic_UsbDescFlash_SetVid(uint8_t* block, uint16_t vid)
{
    if (!block)
        return false;
    putLe16(block + 72, vid);
    renewDeviceChecksum(block);
    return true;
}

bool Fic_UsbDescFlash_SetPid(uint8_t* block, uint16_t pid)
{
    if (!block)
        return false;
    putLe16(block + 74, pid);
    renewDeviceChecksum(block);
    return true;
}

bool Fic_UsbDescFlash_GetMfgStr(const uint8_t* block, char16_t* text, uint32_t capacity)
{
    return block && getString(block, block[78], text, capacity);
}

bool Fic_UsbDescFlash_GetProductStr(const uint8_t* block, char16_t* text, uint32_t capacity)
{
    return block && getString(block, block[79], text, capacity);
}

bool Fic_UsbDescFlash_GetUsbSnStr(const uint8_t* block, char16_t* text, uint32_t capacity)
{
    return block && getString(block, block[80], text, capacity);
}

static bool setDeviceString(uint8_t* block, uint32_t at, const char16_t* text)
{
    if (!block)
        return false;
    return setString(block, block + at, text, [block]() {
        renewDeviceChecksum(block);
        return true;
    });
}

bool Fic_UsbDescFlash_SetMfgStr(uint8_t* block, const char16_t* text)
{
    return setDeviceString(block, 78, text);
}
bool Fic_UsbDescFlash_SetProductStr(uint8_t* block, const char16_t* text)
{
    return setDeviceString(block, 79, text);
}
bool Fic_UsbDescFlash_SetUsbSnStr(uint8_t* block, const char16_t* text)
{
    return setDeviceString(block, 80, text);
}

bool Fic_UsbDescFlash_GetUsbVideoIadStr(const uint8_t* block, char16_t* text, uint32_t capacity)
{
    return getIadString(block, 0x0E, text, capacity);
}

bool Fic_UsbDescFlash_GetUsbAudioIadStr(const uint8_t* block, char16_t* text, uint32_t capacity)
{
    return getIadString(block, 0x01, text, capacity);
}

bool Fic_UsbDescFlash_SetUsbVideoIadStr(uint8_t* block, const char16_t* text)
{
    return setIadString(block, 0x0E, text);
}

bool Fic_UsbDescFlash_SetUsbAudioIadStr(uint8_t* block, const char16_t* text)
{
    return setIadString(block, 0x01, text);
}

int Fic_UsbDescFlash_FindIdleStringId(const uint8_t* block)
{
    if (!block)
        return -1;
    for (uint32_t i = 1; i <= 15; ++i) {
        if (!slotValid(block, i))
            return int(i);
    }
    return -1;
}

uint8_t* FlashUsbDescToUsbConfigureDescTotal(const uint8_t* block)
{
    if (!block)
        return nullptr;
    uint32_t total = 0;
    if (!configFormBounds(block, Fic_UsbDescFlash_Length(block), &total))
        return nullptr;
    uint8_t* out = new (std::nothrow) uint8_t[total + 4]();
    if (!out)
        return nullptr;
    if (Fic_UsbDescFlash_Version(block) == 0x0100) {
        for (uint32_t done = 0, chunk = 0; done < total; done += 64, ++chunk)
            std::memcpy(out + done, block + 4100 + 66 * chunk, std::min<uint32_t>(64, total - done));
    } else {
        std::memcpy(out, block + 4104, total);
    }
    return out;
}

int ConfigDescToFlashType(const uint8_t* descriptor, uint8_t** form, uint16_t version)
{
    if (!descriptor || !form)
        return -1;
    const uint32_t l = le16(descriptor + 2);
    uint32_t formLength = 0;
    if (version == 0x0100)
        formLength = (l + 63) / 64 * 66 + 4;
    else
        formLength = (l + 8 + 63) / 64 * 64;
    uint8_t* out = new (std::nothrow) uint8_t[formLength + 1]();
    if (!out)
        return -1;
    putBe16(out, uint16_t(0x10000 - l));
    putBe16(out + 2, uint16_t(l));
    if (version == 0x0100) {
        for (uint32_t done = 0, chunk = 0; done < l; done += 64, ++chunk) {
            uint8_t* c = out + 4 + 66 * chunk;
            std::memcpy(c, descriptor + done, std::min<uint32_t>(64, l - done));
            putBe16(c + 64, Fic_CheckSum16_Calc_BigEnding(c, 32));
        }
    } else {
        std::memcpy(out + 8, descriptor, l);
        putBe16(out + 4, Fic_CheckSum16_Calc_BigEnding_Back(out + 8, (l + 1) / 2));
    }
    *form = out;
    return int(formLength);
}

uint32_t char16_strlen(const char16_t* text)
{
    uint32_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

bool Fic_CustomerMemory_Check(const _Customer_Memory_t& memory)
{
    const uint8_t* m = memory.bytes;
    if (Fic_CheckSum16_Calc_BigEnding(m + 2, 3) != be16(m))
        return false;
    const uint32_t dataLength = be16(m + 6);
    if (8 + dataLength > sizeof memory.bytes)
        return false;
    return Fic_CheckSum16_Calc_BigEnding(m + 8, uint16_t(dataLength / 2)) == be16(m + 4);
}
