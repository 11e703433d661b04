// Image, table and descriptor-block formats against blocks built from the layouts.
#include "Fic760xLib.h"
#include "FicFixtures.h"
#include "FicImageFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fic_fixture;

namespace {

// RFC 1071's worked example: the words 0x0001 0xF203 0xF4F5 0xF6F7.
const uint8_t kRfcBig[8] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
const uint8_t kRfcLittle[8] = {0x01, 0x00, 0x03, 0xF2, 0xF5, 0xF4, 0xF7, 0xF6};

std::u16string text(const char16_t* t)
{
    return std::u16string(t);
}

std::u16string serialOf(const Bytes& b)
{
    char16_t out[65] = {};
    EXPECT_TRUE(Fic_UsbDescFlash_GetUsbSnStr(b.data(), out, 65));
    return out;
}

}  // namespace

TEST(FicChecksumTest, TheSevenSums)
{
    EXPECT_EQ(Fic_CheckSum16_Calc_Back(kRfcLittle, 4), 0xDDF2);
    EXPECT_EQ(Fic_CheckSum16_Calc_BigEnding_Back(kRfcBig, 4), 0xDDF2);
    // Plain sum 0x2DDF0 kept to 16 bits and inverted.
    EXPECT_EQ(Fic_CheckSum16_Calc_BigEnding(kRfcBig, 4), 0x220F);
    // Bytes sum to 0x4CC: end-around 0xCC + 4; plain 0xCC ^ 0xFF.
    EXPECT_EQ(Fic_CheckSum8_Calc_Back(kRfcBig, 8), 0xD0);
    EXPECT_EQ(Fic_Xu_Fw_CrcCalc(kRfcBig, 8), 0x33);
    // 0x03F20100 + 0xF7F6F5F4 inverted.
    EXPECT_EQ(Fic_CheckSum32_Calc(kRfcBig, 2), 0x0417090Bu);
    EXPECT_EQ(UsbDescFlash_Crc16_Get(kRfcBig, 4, 0x0100), 0x220F);
    EXPECT_EQ(UsbDescFlash_Crc16_Get(kRfcBig, 4, 0x0102), 0xDDF2);
    // End-around carry folds more than once: 0xFFFF + 0xFFFF + 0x0002.
    const uint8_t carry[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02};
    EXPECT_EQ(Fic_CheckSum16_Calc_BigEnding_Back(carry, 3), 0x0002);
}

TEST(FicImageTest, ChipIdAndVersion)
{
    const Bytes a = imagePlus(0x7610, 0x321, {{0, Bytes(4096, 1)}});
    ficFirmwareInfo_t info;
    ASSERT_EQ(Fic_Firmware_InfoGet(a.data(), uint32_t(a.size()), &info), 0);
    EXPECT_EQ(info.chipId, 0x761u);
    EXPECT_EQ(info.version, 0x321u);
    const Bytes b = imagePlus(0x761, 1, {{0, Bytes(4096, 1)}});
    ASSERT_EQ(Fic_Firmware_InfoGet(b.data(), uint32_t(b.size()), &info), 0);
    EXPECT_EQ(info.chipId, 0x761u);

    // The descriptor search always shifts: 0x761 names chip 0x76, which has no fallback
    // address; 0x7600 names 0x760, whose block 0 sits at 0x20000.
    Bytes c = imagePlus(0x761, 1, {{0, firstBlock(0x10000, 1)}, {0x20000, usbDescBlock()}}, 0);
    Bytes d = imagePlus(0x7600, 1, {{0, Bytes(512, 0)}, {0x20000, usbDescBlock()}}, 0);
    // Put a section into the first 1024 bytes so the fallback addresses apply.
    le32(d, 64, 900);
    uint8_t* block = nullptr;
    EXPECT_EQ(Fic_Firmware_ToFlashUsbDesc(c.data(), uint32_t(c.size()), &block, 0), -1);
    ASSERT_EQ(Fic_Firmware_ToFlashUsbDesc(d.data(), uint32_t(d.size()), &block, 0), 0);
    EXPECT_EQ(block, d.data() + 1024 + 512);
}

TEST(FicImageTest, RawImageLimits)
{
    Bytes raw = firstBlock(0x14400, 3);
    raw[0x14000] = 0x01;
    raw[0x14001] = 0x99;
    raw[0x14002] = 0x04;
    raw[0x14003] = 0x00;
    raw[0x14004] = 0x12;
    raw[0x14005] = 0x34;
    ficFirmwareInfo_t info;
    ASSERT_EQ(Fic_Firmware_InfoGet(raw.data(), uint32_t(raw.size()), &info), 0);
    EXPECT_EQ(info.chipId, 0x761u);
    EXPECT_EQ(info.version, 0x1234u);
    EXPECT_EQ(Fic_Firmware_InfoGet(raw.data(), 0x143FF, &info), -2);
    raw[0x14001] = 0x9A;
    EXPECT_EQ(Fic_Firmware_InfoGet(raw.data(), uint32_t(raw.size()), &info), -2);
    raw[0x14001] = 0x10;
    raw[0x14002] = 0x04;
    raw[0x14003] = 0x01;  // 0x401 > 0x400
    EXPECT_EQ(Fic_Firmware_InfoGet(raw.data(), uint32_t(raw.size()), &info), -2);
}

TEST(FicImageTest, SecondHeaderAndImageChecksum)
{
    // Sections from 1024: the second header is written and checks; the image checksum
    // covers it.
    Bytes img = typicalImage(2);
    Fic_Firmware_CheckSet(img.data(), uint32_t(img.size()));
    EXPECT_EQ(std::memcmp(&img[832], "iFwH2", 5), 0);
    EXPECT_EQ(Fic_Firmware_Header2_Check(img.data(), uint32_t(img.size()), 0), 0);
    uint32_t sum = 0;
    for (size_t i = 12; i + 4 <= img.size(); i += 4)
        sum += uint32_t(img[i]) | uint32_t(img[i + 1]) << 8 | uint32_t(img[i + 2]) << 16 | uint32_t(img[i + 3]) << 24;
    const uint32_t stored =
        uint32_t(img[8]) | uint32_t(img[9]) << 8 | uint32_t(img[10]) << 16 | uint32_t(img[11]) << 24;
    EXPECT_EQ(stored, ~sum);
    img[5000] ^= 1;
    EXPECT_EQ(Fic_Firmware_Header2_Check(img.data(), uint32_t(img.size()), 0), -1);

    // The only section starts at file offset 512: no second header, only the checksum.
    Bytes low = imagePlus(0x7600, 1, {{0, Bytes(2048, 7)}}, 0);
    le32(low, 64, 512);
    Fic_Firmware_CheckSet(low.data(), uint32_t(low.size()));
    EXPECT_NE(std::memcmp(&low[832], "iFwH2", 5), 0);
    EXPECT_NE(low[8] | low[9] | low[10] | low[11], 0);
}

TEST(FicOffsetTableTest, Checks)
{
    Bytes img = typicalImage(1);
    EXPECT_EQ(Fic_Firmware_UsbDescOffset_Check(img.data(), uint32_t(img.size())), 0);
    Bytes t = img;
    t[768] = 0;
    EXPECT_EQ(Fic_Firmware_UsbDescOffset_Check(t.data(), uint32_t(t.size())), -1);
    t = img;
    t[771] = 16;
    EXPECT_EQ(Fic_Firmware_UsbDescOffset_Check(t.data(), uint32_t(t.size())), -2);
    t[771] = 0;
    EXPECT_EQ(Fic_Firmware_UsbDescOffset_Check(t.data(), uint32_t(t.size())), -2);
    t = img;
    t[770] ^= 1;
    EXPECT_EQ(Fic_Firmware_UsbDescOffset_Check(t.data(), uint32_t(t.size())), -3);
}

class FicBlockTest : public ::testing::TestWithParam<uint16_t> {};

TEST_P(FicBlockTest, StringAndAssociationRoundTrips)
{
    BlockLayout layout;
    layout.version = GetParam();
    Bytes b = usbDescBlock(layout);
    ASSERT_EQ(Fic_UsbDescFlash_Check(b.data(), uint32_t(b.size())), 0);
    EXPECT_EQ(serialOf(b), text(u"A123456789012345"));

    ASSERT_TRUE(Fic_UsbDescFlash_SetUsbSnStr(b.data(), u"B000000000000042"));
    EXPECT_EQ(serialOf(b), text(u"B000000000000042"));
    // 40 characters keep their first 30 (slot length 62).
    const std::u16string forty(40, u'x');
    ASSERT_TRUE(Fic_UsbDescFlash_SetProductStr(b.data(), forty.c_str()));
    EXPECT_EQ(b[3072 + 64 * 2], 62);
    char16_t got[65] = {};
    ASSERT_TRUE(Fic_UsbDescFlash_GetProductStr(b.data(), got, 65));
    EXPECT_EQ(std::u16string(got), forty.substr(0, 30));
    // A small buffer ends with a zero character.
    char16_t small[4] = {u'q', u'q', u'q', u'q'};
    ASSERT_TRUE(Fic_UsbDescFlash_GetProductStr(b.data(), small, 4));
    EXPECT_EQ(std::u16string(small), text(u"xxx"));

    // The slot checksum is the version sum over its descriptor words.
    const uint8_t* slot = &b[3072 + 64 * 3];
    EXPECT_EQ(rbe16(slot + 62), wordSum(slot, slot[0] / 2, layout.version));
    EXPECT_EQ(rbe16(&b[82]), wordSum(&b[64], 9, layout.version));

    // Association strings take idle slots and rebuild the configuration form.
    ASSERT_TRUE(Fic_UsbDescFlash_SetUsbVideoIadStr(b.data(), u"Video"));
    ASSERT_TRUE(Fic_UsbDescFlash_SetUsbAudioIadStr(b.data(), u"Mic"));
    ASSERT_TRUE(Fic_UsbDescFlash_GetUsbVideoIadStr(b.data(), got, 65));
    EXPECT_EQ(std::u16string(got), text(u"Video"));
    ASSERT_TRUE(Fic_UsbDescFlash_GetUsbAudioIadStr(b.data(), got, 65));
    EXPECT_EQ(std::u16string(got), text(u"Mic"));
    Fic_UsbDescFlash_CheckSet(b.data());
    ASSERT_EQ(Fic_UsbDescFlash_Check(b.data(), uint32_t(b.size())), 0);
    // The rebuilt form holds the edited descriptor.
    uint8_t* config = FlashUsbDescToUsbConfigureDescTotal(b.data());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config[16], 4);  // video association: slot 4
    EXPECT_EQ(config[33], 5);  // audio association: slot 5
    const Bytes edited = configDescriptor(4, 5);
    EXPECT_EQ(Bytes(config, config + edited.size()), edited);
    delete[] config;

    // Removing takes the index away and leaves an empty slot with its checksum.
    ASSERT_TRUE(Fic_UsbDescFlash_SetUsbVideoIadStr(b.data(), u""));
    ASSERT_TRUE(Fic_UsbDescFlash_GetUsbVideoIadStr(b.data(), got, 65));
    EXPECT_EQ(std::u16string(got), text(u""));
    EXPECT_EQ(Fic_UsbDescFlash_FindIdleStringId(b.data()), 4);
}

INSTANTIATE_TEST_SUITE_P(Versions, FicBlockTest,
                         ::testing::Values(uint16_t(0x0100), uint16_t(0x0102), uint16_t(0x0200)));

TEST(FicBlockEdgeTest, RemovingProductStringOfAVersion0100Block)
{
    BlockLayout layout;
    layout.version = 0x0100;
    Bytes b = usbDescBlock(layout);
    b[79] = 3;  // product at index 3
    ASSERT_TRUE(Fic_UsbDescFlash_SetProductStr(b.data(), u""));
    EXPECT_EQ(b[79], 0);
    const uint8_t* slot = &b[3072 + 64 * 3];
    for (int i = 0; i < 62; ++i)
        ASSERT_EQ(slot[i], 0) << i;
    EXPECT_EQ(rbe16(slot + 62), 0xFFFF);
    EXPECT_EQ(rbe16(&b[82]), wordSum(&b[64], 9, 0x0100));
}

TEST(FicBlockEdgeTest, RefusedBlocksAndFullSlots)
{
    BlockLayout layout;
    layout.version = 0x0101;
    Bytes b = usbDescBlock(layout);
    EXPECT_EQ(Fic_UsbDescFlash_Check(b.data(), 8192), -1);
    Bytes ok = usbDescBlock();
    EXPECT_EQ(Fic_UsbDescFlash_Check(ok.data(), 8191), -1);  // length field 8192 > available
    ok[100] ^= 1;                                            // block checksum broken
    EXPECT_EQ(Fic_UsbDescFlash_Check(ok.data(), 8192), -1);

    Bytes full = usbDescBlock();
    for (size_t i = 1; i <= 15; ++i)
        putString(full, i, u"s", 0x0102);
    full[80] = 0;
    EXPECT_FALSE(Fic_UsbDescFlash_SetUsbSnStr(full.data(), u"A123456789012345"));
    EXPECT_EQ(Fic_UsbDescFlash_FindIdleStringId(full.data()), -1);
}

TEST(FicBlockEdgeTest, IndexAboveFifteenNamesNoSlot)
{
    for (int index : {16, 40, 255}) {
        Bytes b = usbDescBlock();
        b[80] = uint8_t(index);
        const Bytes before = b;
        EXPECT_EQ(serialOf(b), text(u""));
        // Setting takes an idle slot; nothing past the slots changes.
        ASSERT_TRUE(Fic_UsbDescFlash_SetUsbSnStr(b.data(), u"C111111111111111"));
        EXPECT_EQ(b[80], 4);
        EXPECT_EQ(serialOf(b), text(u"C111111111111111"));
        EXPECT_TRUE(std::equal(b.begin() + 4096, b.end(), before.begin() + 4096));
    }
}

TEST(FicHostileImageTest, RefusedWithoutTouchingOutside)
{
    const Bytes good = typicalImage(1);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool blockFound;  // the block itself lies inside the image
        bool planned;
    };
    const Case cases[] = {
        {"section bytes past the end", 68 + 12, 0x7FFFFFF0, false, false},   // size of section 1
        {"section offset past the end", 64 + 12, 0xFFFFFF00, false, false},  // offset of section 1
        {"section table past the end", 20, 0x40000000, true, false},         // section count
        {"block address past every section", 772, 0x7FFFF000, false, true},  // table entry 0
        {"block straddling the section end", 772, 0x20001, false, true},     // 0x20001 + 8192 > end
    };
    for (const Case& c : cases) {
        Bytes img = good;
        le32(img, c.at, c.value);
        if (c.at == 772) {  // keep the table's check byte right
            uint32_t s = 0;
            for (size_t i = 771; i < 776; ++i) {
                s += img[i];
                s = (s & 0xFF) + (s >> 8);
            }
            img[770] = uint8_t(s);
        }
        // An exact-size heap copy, so a read or write past it trips the sanitizer.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[img.size()]);
        std::memcpy(exact.get(), img.data(), img.size());
        uint8_t* block = nullptr;
        EXPECT_EQ(Fic_Firmware_ToFlashUsbDesc(exact.get(), uint32_t(img.size()), &block, 0), c.blockFound ? 0 : -1)
            << c.what;
        if (c.blockFound) {
            EXPECT_TRUE(block >= exact.get() && block + 8192 <= exact.get() + img.size());
        }
        Fic_Firmware_CheckSet(exact.get(), uint32_t(img.size()));
        ficUpgradeInfo_t plan;
        EXPECT_EQ(FicFwReadToMenFromBuffer(&plan, exact.get(), uint32_t(img.size()), 0x760, false), c.planned)
            << c.what;
    }
    // A configuration length that runs past the block is refused.
    Bytes b = usbDescBlock();
    be16(b, 4098, 0x2000);
    EXPECT_EQ(Fic_UsbDescFlash_Check(b.data(), 8192), -1);
}

TEST(FicCustomerMemoryTest, BothChecksums)
{
    Bytes m = customerMemory("328f0123");
    _Customer_Memory_t mem;
    std::memcpy(mem.bytes, m.data(), 4096);
    EXPECT_TRUE(Fic_CustomerMemory_Check(mem));
    mem.bytes[9] ^= 1;
    EXPECT_FALSE(Fic_CustomerMemory_Check(mem));
    std::memcpy(mem.bytes, m.data(), 4096);
    mem.bytes[3] ^= 1;
    EXPECT_FALSE(Fic_CustomerMemory_Check(mem));
    std::memcpy(mem.bytes, m.data(), 4096);
    mem.bytes[6] = 0x10;  // data length past the block
    mem.bytes[0] = 0;
    mem.bytes[1] = 0;
    EXPECT_FALSE(Fic_CustomerMemory_Check(mem));
}
