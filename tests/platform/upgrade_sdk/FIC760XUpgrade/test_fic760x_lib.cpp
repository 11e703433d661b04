// The FIC760x library against the simulated chip, through the UVC controllers and the
// UVC layer's simulated backend.
#include "Fic760xLib.h"
#include "FicFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

using namespace fic_fixture;
using vn::sim::SimFicConfig;
using vn::sim::SimUvcRequest;

namespace {

// Control selectors as the request log records them. They match the numbers that DirectController
// maps from the names "ver", "data_addr_info", "dat_data" and "check".
constexpr uint8_t kVer = 3, kAddrInfo = 5, kDatData = 6, kCheck = 2;

std::string tempDir(const std::string& tag)
{
    // The process id keeps test processes running at the same time out of each other's folders.
    // Within one process the tag has to do that.
    const std::string dir = std::filesystem::temp_directory_path() / ("fic-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string writeFile(const std::string& tag, const Bytes& bytes)
{
    // Opening with "wb" truncates, so a second call with the same tag replaces the earlier file.
    // Files needed at the same time must have different tags.
    const std::string path = tempDir("img") + "/" + tag + ".bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// One address announcement sent to the chip. In the expected lists below mode 2 announces a flash
// write and 0x82 the read-back of the same range. The defaulted comparison lets whole vectors be
// compared at once.
struct Record {
    uint8_t mode;
    uint32_t address, size;
    bool operator==(const Record&) const = default;
};

// Pulls the address announcements out of a request log in the order they were sent, skipping reads
// and other selectors. Address and size are big-endian after the mode byte, and the tenth byte is
// ignored: 02 00 02 00 00 00 00 20 00 xx gives {2, 0x20000, 8192}.
std::vector<Record> records(const std::vector<SimUvcRequest>& log)
{
    std::vector<Record> out;
    for (const SimUvcRequest& r : log) {
        if (r.selector != kAddrInfo || r.request != 0x01 || r.data.size() != 10)
            continue;
        const auto be = [&](int at) {
            return uint32_t(r.data[at]) << 24 | uint32_t(r.data[at + 1]) << 16 | uint32_t(r.data[at + 2]) << 8 |
                   r.data[at + 3];
        };
        out.push_back({r.data[0], be(1), be(5)});
    }
    return out;
}

// Counts requests by selector and direction, where request 0x01 is a UVC SET_CUR and 0x81 a
// GET_CUR. The comparison adds as 0 or 1.
size_t count(const std::vector<SimUvcRequest>& log, uint8_t selector, uint8_t request)
{
    size_t n = 0;
    for (const SimUvcRequest& r : log)
        n += r.selector == selector && r.request == request;
    return n;
}

// Sleeps of the library, recorded instead of slept.
struct SleepRecorder {
    std::vector<unsigned> sleeps;
    SleepRecorder()
    {
        // The installed function captures this object, so the destructor has to remove it before
        // the vector goes away. It returns at once, which also keeps tests with long pauses quick.
        FicSetSleepFunction([this](unsigned ms) { sleeps.push_back(ms); });
    }
    ~SleepRecorder() { FicSetSleepFunction({}); }
};

// Supplies boot loader files for as long as it lives. Declare it before the call that must start a
// chip in boot mode. The destructor clears the folder setting so that later tests do not find
// these files.
struct BootLoaders {
    std::string folder = tempDir("boot");
    BootLoaders()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(vn::sim::simFicWriteBootLoaders(folder));
        FicSetBootLoaderFolder(folder);
    }
    ~BootLoaders() { FicSetBootLoaderFolder(""); }
};

// The flash image a firmware file leaves: each section at its address.
void expectFlashHolds(const vn::sim::SimFic760xChip& chip, const Bytes& image)
{
    // Byte 20 of the file is the section count, the same byte that ChipBench::flashImage reads. A
    // failed ASSERT leaves only this helper, so the calling test carries on after it.
    for (uint32_t i = 0; i < image[20]; ++i) {
        FicImageSection s;
        ASSERT_TRUE(Fic_Firmware_SectionGet(image.data(), uint32_t(image.size()), i, &s));
        // The offset is a position in the file and the address a position in flash; the two
        // differ, so each side uses its own.
        const Bytes want(image.begin() + s.offset, image.begin() + s.offset + s.size);
        ASSERT_EQ(chip.readFlash(s.address, s.size), want) << "section " << i;
    }
}

}  // namespace

TEST(Fic760xIdentifyTest, ChipIdsRunningAndInBootMode)
{
    // Each case says which chip id must come out and whether CheckChipId had to ask the chip's
    // register for it, seen as a SET of {1, 0} on the version selector.
    struct Case {
        const char* what;
        SimFicConfig config;
        bool bootMode;
        int chip;
        bool asksRegister;
    };
    std::vector<Case> cases;
    cases.push_back({"running 0x760", {}, false, 0x760, true});
    SimFicConfig boot;
    // The default boot ids alone identify the chip, so no register question is expected. The next
    // case changes both ids, which forces the question.
    cases.push_back({"boot ids 1D6B/7609", boot, true, 0x760, false});
    SimFicConfig other;
    other.chipId = 0x763;
    other.bootVendorId = 0x1234;
    other.bootProductId = 0x5678;
    cases.push_back({"boot, other ids", other, true, 0x763, true});
    SimFicConfig same;
    // 256 is also the state value of a running chip, so this answer cannot be told from the state.
    // The id then has to come from parameter 12: 0xCFE must give 0x761, and 0x7620 in the next
    // case 0x762.
    same.chipRegister = 256;
    same.parameter12 = 0xCFE;
    cases.push_back({"register equals state, parameter 0xCFE", same, false, 0x761, true});
    SimFicConfig p12;
    p12.chipRegister = 256;
    p12.parameter12 = 0x7620;
    cases.push_back({"register equals state", p12, false, 0x762, true});
    for (const Case& c : cases) {
        ChipBench bench(c.config);
        if (c.bootMode) {
            // The bench constructor has already marked the boot block valid and powered the chip
            // on, so the change needs a second power-on to bring it up in boot mode.
            bench.chip->setBootBlockValid(false);
            bench.chip->powerOn();
        }
        const FicDeviceHandle h = bench.firstHandle();
        ASSERT_NE(h, 0u) << c.what;
        auto cam = bench.chip->camera();
        // Drops the requests made while the device was being opened, so the log holds only what
        // CheckChipId sends.
        cam->clearRequests();
        int chip = -1;
        ASSERT_TRUE(CheckChipId(h, &chip)) << c.what;
        EXPECT_EQ(chip, c.chip) << c.what;
        bool asked = false;
        for (const SimUvcRequest& r : cam->requests())
            asked |= r.selector == kVer && r.request == 0x01 && r.data == Bytes{1, 0};
        EXPECT_EQ(asked, c.asksRegister) << c.what;
        EXPECT_TRUE(Fic_ChipId_Check(uint32_t(chip)));
        FicCloseDevice(h);
    }
    // One above 0x763, the highest id used in the cases.
    EXPECT_FALSE(Fic_ChipId_Check(0x764));
}

TEST(Fic760xIdentifyTest, HandshakeShortCutAndDeviceCheckStartsABootChip)
{
    BootLoaders loaders;
    ChipBench bench;
    bench.chip->setBootBlockValid(false);
    bench.chip->powerOn();
    const FicDeviceHandle h = bench.firstHandle();
    auto cam = bench.chip->camera();
    // The chip is in boot mode here, so this call has to load and start the boot loader from the
    // folder that BootLoaders set up.
    ASSERT_TRUE(FIC760_Device_Check(h));
    EXPECT_EQ(bench.chip->state(), 18);  // the boot loader runs
    // Starts at a nonzero value so that the expected 0 proves the call wrote it.
    uint32_t version = 1;
    ASSERT_TRUE(FIC760x_Device_Version_Get(h, &version));
    EXPECT_EQ(version, 0u);
    // Once unlocked, the check answers 0x99 and the handshake is one GET.
    cam->clearRequests();
    ASSERT_TRUE(Fic_XuDeviceCheck(h));
    EXPECT_EQ(count(cam->requests(), kCheck, 0x81), 1u);
    EXPECT_EQ(count(cam->requests(), kCheck, 0x01), 0u);
    FicCloseDevice(h);
}

TEST(Fic760xPlanTest, FirstBlockRule)
{
    ficUpgradeInfo_t plan;
    plan.sectionCount = 1;
    plan.sections[0] = {0, 0x30000, Bytes(0x30000, 0x11), 2, true};
    // Marks the first byte after the 64 KiB first block. It must turn up as byte 0 of the middle
    // section, which shows the cut is neither early nor late.
    plan.sections[0].data[0x10000] = 0x22;
    ASSERT_TRUE(FicFwModify(&plan));
    // One section of 0x30000 bytes becomes three: a blank first block, the remaining 0x20000
    // bytes, then the real first block. Writing the real one last means an interrupted update
    // leaves a chip that starts in boot mode, not one running half-new firmware.
    ASSERT_EQ(plan.sectionCount, 3);
    EXPECT_EQ(plan.sections[0].addr, 0u);
    EXPECT_EQ(plan.sections[0].data, Bytes(0x10000, 0xFF));
    // The blank block is overwritten before the read-back phase, so comparing it with flash then
    // would fail.
    EXPECT_FALSE(plan.sections[0].verify);
    EXPECT_EQ(plan.sections[1].addr, 0x10000u);
    EXPECT_EQ(plan.sections[1].size, 0x20000u);
    EXPECT_EQ(plan.sections[1].data[0], 0x22);
    EXPECT_TRUE(plan.sections[1].verify);
    EXPECT_EQ(plan.sections[2].addr, 0u);
    EXPECT_EQ(plan.sections[2].data, Bytes(0x10000, 0x11));

    // A raw image on a chip in boot mode: loader in RAM, blank, rest, first block.
    BootLoaders loaders;
    // 0x14400 bytes leave 0x4400 for the rest section once the 0x10000 first block is cut off. The
    // buffer is raw, so the chip id and boot mode are passed in as arguments.
    Bytes raw = firstBlock(0x14400, 5);
    ficUpgradeInfo_t boot;
    ASSERT_TRUE(FicFwReadToMenFromBuffer(&boot, raw.data(), uint32_t(raw.size()), 0x760, true));
    ASSERT_TRUE(FicFwModify(&boot));
    ASSERT_EQ(boot.sectionCount, 4);
    // Kind 1 marks the loader for RAM, while the flash sections in these plans use kind 2. It must
    // come first, since the later sections need the loader running.
    EXPECT_EQ(boot.sections[0].kind, 1u);
    EXPECT_EQ(boot.sections[0].size, 10240u);  // 9335 rounded up to 1 KiB
    EXPECT_EQ(boot.sections[1].data, Bytes(0x10000, 0xFF));
    EXPECT_EQ(boot.sections[2].addr, 0x10000u);
    EXPECT_EQ(boot.sections[2].data, Bytes(raw.begin() + 0x10000, raw.end()));
    EXPECT_EQ(boot.sections[3].data, Bytes(raw.begin(), raw.begin() + 0x10000));

    // Flash sections before the first block move up behind the blank one.
    ficUpgradeInfo_t mixed;
    mixed.sectionCount = 3;
    mixed.sections[0] = {0x40000, 16, Bytes(16, 1), 2, false};
    mixed.sections[1] = {0x50000, 16, Bytes(16, 2), 2, false};
    // The section at address 0 comes last and is shorter than 0x10000, so no rest section is split
    // off and the plan grows only from three to four. The blank block still covers the full 64
    // KiB.
    mixed.sections[2] = {0, 0x100, Bytes(0x100, 3), 2, false};
    ASSERT_TRUE(FicFwModify(&mixed));
    ASSERT_EQ(mixed.sectionCount, 4);
    EXPECT_EQ(mixed.sections[0].data, Bytes(0x10000, 0xFF));
    EXPECT_EQ(mixed.sections[1].addr, 0x40000u);
    EXPECT_EQ(mixed.sections[2].addr, 0x50000u);
    EXPECT_EQ(mixed.sections[3].data, Bytes(0x100, 3));

    // No room for the added sections: refused, plan unchanged.
    ficUpgradeInfo_t full;
    // Section 0 lies at address 0, so the plan would need at least one more entry for the blank
    // block.
    full.sectionCount = kFicMaxSections;
    for (int i = 0; i < kFicMaxSections; ++i)
        full.sections[i] = {uint32_t(i) * 0x1000, 16, Bytes(16, uint8_t(i)), 2, false};
    EXPECT_FALSE(FicFwModify(&full));
    EXPECT_EQ(full.sectionCount, kFicMaxSections);
    EXPECT_EQ(full.sections[0].data, Bytes(16, 0));
}

TEST(Fic760xUpdateTest, WritesBlankFirstThenTheRealFirstBlockAndRuns)
{
    ChipBench bench;
    // The serial number differs from the one already on the chip, so reading it after the update
    // shows which descriptor is active.
    const BlockLayout newBlock{0x0102, 0x328F, 0x0123, u"A999999999999999"};
    const Bytes image = typicalImage(2, newBlock);
    const std::string path = writeFile("new", image);
    const FicDeviceHandle h = bench.firstHandle();
    auto cam = bench.chip->camera();
    cam->clearRequests();
    float progress = 0;
    // The fourth argument turns on the read-back, which is where the 0x82 records below come from.
    ASSERT_EQ(FicUpdateCode(h, path.c_str(), &progress, true, true), kFicUpdateOk);
    EXPECT_FLOAT_EQ(FicUpgradeProgressGet(&progress), 1.0f);
    const std::vector<SimUvcRequest> log = cam->requests();
    // The image has 0x18000 bytes at 0 and a descriptor block at 0x20000. The part above the first
    // block, 0x18000 - 0x10000 = 0x8000, goes behind the descriptor block, and the real first
    // block goes last. The read-back repeats that order without the blank block.
    const std::vector<Record> expected = {{2, 0, 0x10000},   {2, 0x20000, 8192},    {2, 0x10000, 0x8000},
                                          {2, 0, 0x10000},   {0x82, 0x20000, 8192}, {0x82, 0x10000, 0x8000},
                                          {0x82, 0, 0x10000}};
    EXPECT_EQ(records(log), expected);
    // One SET per packet, one GET per packet read back.
    const size_t packets = (0x10000 + 8192 + 0x8000 + 0x10000) / 512;
    // The sizes add up to 172032 bytes, or 336 packets of 512 with no partial one. The read-back
    // skips the blank block and needs 208.
    EXPECT_EQ(count(log, kDatData, 0x01), packets);
    EXPECT_EQ(count(log, kDatData, 0x81), (8192 + 0x8000 + 0x10000) / 512u);
    expectFlashHolds(*bench.chip, image);
    // The run command restarts it under the new descriptor.
    EXPECT_EQ(bench.chip->state(), 256);
    EXPECT_EQ(bench.chip->serialNumber(), "A999999999999999");
    // The restart drops the device from the bus, so the old handle reports a disconnect but still
    // has to be closed.
    EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusDisconnected);
    FicCloseDevice(h);
}

TEST(Fic760xUpdateTest, PacketsPadWithZerosOnLoadAndOnesOnFlashWrite)
{
    ChipBench bench;
    const FicDeviceHandle h = bench.firstHandle();
    // The section and flash calls below are used directly, without FicUpdateCode, so the test
    // performs the handshake itself.
    ASSERT_TRUE(Fic_XuInit(h));
    auto cam = bench.chip->camera();
    ficUpgradeInfo_t plan;
    plan.sectionCount = 1;
    // 1000 bytes make one full packet and one of 488 bytes. The announced size is rounded up to
    // whole packets, 1024, and the last 24 bytes are padding.
    plan.sections[0] = {0x30000, 1000, Bytes(1000, 0x5A), 2, false};
    cam->clearRequests();
    ASSERT_TRUE(Fic_Upgrade_DownLoadDatSectionThread(h, &plan, 0, nullptr, nullptr));
    std::vector<Bytes> sets;
    for (const SimUvcRequest& r : cam->requests())
        if (r.selector == kDatData && r.request == 0x01)
            sets.push_back(r.data);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(records(cam->requests()).back(), (Record{2, 0x30000, 1024}));
    Bytes second(512, 0);
    std::fill(second.begin(), second.begin() + 488, 0x5A);
    EXPECT_EQ(sets[1], second);

    cam->clearRequests();
    const Bytes data(1000, 0x33);
    SleepRecorder sleeps;
    ASSERT_TRUE(FIC_FlashCtrl_Write(h, data.data(), 0x40000, 1000));
    sets.clear();
    for (const SimUvcRequest& r : cam->requests())
        if (r.selector == kDatData && r.request == 0x01)
            sets.push_back(r.data);
    ASSERT_EQ(sets.size(), 2u);
    // Same split as above, but this path must fill the 24 spare bytes with 0xFF, the value of
    // erased flash, so the padding leaves those bytes blank.
    std::fill(second.begin(), second.end(), 0xFF);
    std::fill(second.begin(), second.begin() + 488, 0x33);
    EXPECT_EQ(sets[1], second);
    EXPECT_TRUE(sleeps.sleeps.empty());  // less than 4096 bytes: no pause
    Bytes back(1000);
    ASSERT_TRUE(FIC_FlashCtrl_Read(h, back.data(), 0x40000, 1000));
    EXPECT_EQ(back, data);
    FicCloseDevice(h);
}

// A controller straight on the chip, to see which buffers the library hands out.
class DirectController final : public FicController {
public:
    explicit DirectController(std::shared_ptr<vn::sim::SimFic760xChip> chip) : chip_(std::move(chip)) {}
    // Addresses kept only for comparison and not read through. They mean something only while the
    // plan's buffer is alive and has not been reallocated.
    std::vector<const uint8_t*> packets;
    std::string deviceName() const override { return "direct"; }
    std::string serialNumber() const override { return {}; }
    uint32_t locationId() const override { return 1; }
    uint16_t vendorId() const override { return chip_->vendorId(); }
    uint16_t productId() const override { return chip_->productId(); }
    bool isConnected() const override { return chip_->present(); }
    int32_t transferExtensionControl(const std::string& name, uint8_t request, uint8_t* data, uint16_t length) override
    {
        static const std::map<std::string, uint8_t> selectors = {
            {"start", 1},    {"check", 2},   {"ver", 3},      {"data_start", 4}, {"data_addr_info", 5},
            {"dat_data", 6}, {"dat_crc", 7}, {"dat_stop", 8}, {"packet_unit", 9}};
        // An unknown control name throws std::out_of_range, so a misspelt or new name shows up as
        // a test failure.
        const uint8_t selector = selectors.at(name);
        // Only writes are recorded; reads on the same selector pass the library's receive buffer.
        if (selector == kDatData && request == 0x01)
            packets.push_back(data);
        uint32_t transferred = 0;
        return chip_->handle(chip_->generation(), selector, request, data, length, &transferred);
    }

private:
    std::shared_ptr<vn::sim::SimFic760xChip> chip_;
};

TEST(Fic760xUpdateTest, SectionDataIsPassedInPlace)
{
    auto chip = std::make_shared<vn::sim::SimFic760xChip>();
    chip->setBootBlockValid(true);
    chip->powerOn();
    auto direct = std::make_shared<DirectController>(chip);
    const FicDeviceHandle h = FicCreateDeviceHandle(direct);
    ASSERT_TRUE(Fic_XuInit(h));
    ficUpgradeInfo_t plan;
    plan.sectionCount = 1;
    // 1636 bytes are three full packets and one of 100. The full ones must point into the plan's
    // own data without a copy. The last needs padding, so its address is not checked.
    plan.sections[0] = {0x30000, 512 * 3 + 100, Bytes(512 * 3 + 100, 7), 2, false};
    ASSERT_TRUE(Fic_Upgrade_DownLoadDatSectionThread(h, &plan, 0, nullptr, nullptr));
    ASSERT_EQ(direct->packets.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(direct->packets[i], plan.sections[0].data.data() + 512 * i);
    FicCloseDevice(h);
}

TEST(Fic760xUpdateTest, EraseWaitTriesOncePerStartedBlock)
{
    ChipBench bench;
    const FicDeviceHandle h = bench.firstHandle();
    ASSERT_TRUE(Fic_XuInit(h));
    SleepRecorder sleeps;
    // Five busy answers outlast the three tries that 0x50000 bytes allow, so the download gives up
    // after three pauses of 300 ms.
    bench.chip->setEraseBusyReads(5);
    ficUpgradeInfo_t plan;
    plan.sectionCount = 1;
    plan.sections[0] = {0x30000, 0x50000, Bytes(0x50000, 1), 2, false};
    EXPECT_FALSE(Fic_Upgrade_DownLoadDatSectionThread(h, &plan, 0, nullptr, nullptr));
    EXPECT_EQ(sleeps.sleeps, (std::vector<unsigned>{300, 300, 300}));
    // Two busy reads: the third try answers.
    sleeps.sleeps.clear();
    bench.chip->setEraseBusyReads(2);
    // The failed download broke off midway, so the handshake is repeated before the same plan is
    // tried again.
    ASSERT_TRUE(Fic_XuInit(h));
    EXPECT_TRUE(Fic_Upgrade_DownLoadDatSectionThread(h, &plan, 0, nullptr, nullptr));
    EXPECT_EQ(sleeps.sleeps, (std::vector<unsigned>{300, 300}));
    FicCloseDevice(h);
}

TEST(Fic760xUpdateTest, EveryResultCodeByInjection)
{
    const std::string good = writeFile("good", typicalImage(3));
    Bytes hostile = typicalImage(3);
    // The section table starts at byte 60 with 12-byte entries of address, offset and size, so 68
    // is the size field of section 0.
    le32(hostile, 68, 0x7FFFFFF0);  // section 0 runs past the end
    const std::string bad = writeFile("hostile", hostile);
    const std::string wrongChip = writeFile("wrongchip", typicalImage(3, {}, 0x7620));
    const std::string junk = writeFile("junk", Bytes(100, 0x42));
    // Sixteen sections, the first at address 0, so making room for the blank block has to fail.
    std::vector<Section> many;
    for (uint32_t i = 0; i < 16; ++i)
        many.push_back({i * 0x1000, Bytes(64, uint8_t(i))});
    many[0].bytes = firstBlock(0x100, 1);
    const std::string crowded = writeFile("crowded", imagePlus(0x7600, 1, many, 0));

    using Setup = std::function<void(vn::sim::SimFic760xChip&)>;
    struct Case {
        int code;
        Setup setup;
        const std::string* path;
        bool bogusHandle;
    };
    const Setup none = [](vn::sim::SimFic760xChip&) {};
    // The two failing reads on selector 3 differ only in their third number: 2 hits the chip id
    // step and 4 the version step. Power loss at flash byte 70000 falls after the 65536 blank
    // bytes, inside the descriptor block that is written next.
    const std::vector<Case> cases = {
        {kFicUpdateOk, none, &good, false},
        {kFicUpdateNoChipId, [](auto& c) { c.failRequest(3, 0x81, 2, int32_t(0xE00002ED)); }, &good, false},
        {kFicUpdateNoPath, none, nullptr, false},
        {kFicUpdateBadFile, none, &junk, false},
        {kFicUpdateWrongChip, none, &wrongChip, false},
        {kFicUpdateNoPlan, none, &bad, false},
        {kFicUpdateFirstBlock, none, &crowded, false},
        {kFicUpdateVerFailed, [](auto& c) { c.failRequest(3, 0x81, 4, int32_t(0xE00002ED)); }, &good, false},
        {kFicUpdateLoadFailed, [](auto& c) { c.corruptNextDataPacket(); }, &good, false},
        {kFicUpdateLoadFailed, [](auto& c) { c.corruptNextRecordCheck(); }, &good, false},
        {kFicUpdateInitFailed, [](auto& c) { c.failRequest(2, 0x81, 1, int32_t(0xE00002ED)); }, &good, false},
        {kFicUpdateNoHandle, none, &good, true},
        {kFicUpdateDisconnected, [](auto& c) { c.powerOff(); }, &good, false},
        {kFicUpdateDisconnected, [](auto& c) { c.powerLossAtFlashByte(70000); }, &good, false},
    };
    for (const Case& c : cases) {
        // A new bench for each case, because injected faults and flash contents would carry over
        // to the next one.
        ChipBench bench;
        const FicDeviceHandle h = bench.firstHandle();
        // Faults are armed after the handle is open, so opening cannot trip them and powerOff hits
        // a device already in use.
        c.setup(*bench.chip);
        const int result =
            FicUpdateCode(c.bogusHandle ? 999999 : h, c.path ? c.path->c_str() : nullptr, nullptr, false, true);
        EXPECT_EQ(result, c.code) << (c.path ? *c.path : "no path");
        // These failures are decided from the file and the plan, so the chip must still hold its
        // old firmware untouched. The bench's own writeFlash calls do not show in this counter.
        if (c.code == kFicUpdateNoPlan || c.code == kFicUpdateFirstBlock || c.code == kFicUpdateWrongChip) {
            EXPECT_EQ(bench.chip->flashBytesWritten(), 0u);
        }
        FicCloseDevice(h);
    }
}

TEST(Fic760xUpdateTest, ReadBackDifferenceFails)
{
    ChipBench bench;
    const std::string path = writeFile("readback", typicalImage(4));
    const FicDeviceHandle h = bench.firstHandle();
    // The address lies 16 bytes into the descriptor block. The flash itself is right and only the
    // read-back differs, so the update fails only because verification is on.
    bench.chip->corruptReadBackByte(0x20010);
    EXPECT_EQ(FicUpdateCode(h, path.c_str(), nullptr, true, true), kFicUpdateLoadFailed);
    FicCloseDevice(h);
}

TEST(Fic760xUpdateTest, BootModeWithoutBootLoadersFailsWithCode5)
{
    ChipBench bench;
    bench.chip->setBootBlockValid(false);
    bench.chip->powerOn();
    // The folder exists but holds no loader, so the plan for a chip in boot mode cannot be built.
    FicSetBootLoaderFolder(tempDir("empty-boot"));
    const std::string path = writeFile("bootless", typicalImage(5));
    const FicDeviceHandle h = bench.firstHandle();
    testing::internal::CaptureStdout();
    EXPECT_EQ(FicUpdateCode(h, path.c_str(), nullptr, false, true), kFicUpdateNoPlan);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("boot loader au8Fic760xBoot.bin (9335 bytes) not found"), std::string::npos) << out;
    EXPECT_EQ(bench.chip->flashBytesWritten(), 0u);
    FicCloseDevice(h);
    FicSetBootLoaderFolder("");

    // A loader of the wrong size counts as missing.
    BootLoaders loaders;
    // One byte short of the 9335 that the message above names.
    std::filesystem::resize_file(loaders.folder + "/au8Fic760xBoot.bin", 9334);
    const FicDeviceHandle h2 = bench.firstHandle();
    testing::internal::CaptureStdout();
    EXPECT_EQ(FicUpdateCode(h2, path.c_str(), nullptr, false, true), kFicUpdateNoPlan);
    testing::internal::GetCapturedStdout();
    FicCloseDevice(h2);
}

TEST(Fic760xUpdateTest, Chip762InBootModeStartsButDoesNotUpdate)
{
    BootLoaders loaders;
    SimFicConfig config;
    config.chipId = 0x762;
    config.bootProductId = 0x7629;
    config.chipRegister = 0x7620;
    ChipBench bench(config);
    bench.chip->setBootBlockValid(false);
    bench.chip->powerOn();
    // The image carries the matching chip field, so the failure expected below cannot come from
    // the wrong-chip check.
    const std::string path = writeFile("762", typicalImage(6, {}, 0x7620));
    const FicDeviceHandle h = bench.firstHandle();
    testing::internal::CaptureStdout();
    EXPECT_EQ(FicUpdateCode(h, path.c_str(), nullptr, false, true), kFicUpdateNoPlan);
    testing::internal::GetCapturedStdout();
    // The loader files are present and can start this chip, so the refusal above concerns only the
    // update plan.
    EXPECT_TRUE(FIC760_Device_Check(h));
    EXPECT_EQ(bench.chip->state(), 18);
    FicCloseDevice(h);
}

// Power leaves at every request of an update in turn, and at bytes inside packets: the
// update never succeeds, the chip comes back with its old firmware or in boot mode, and
// a second update restores it.
TEST(Fic760xPowerLossTest, AnyStep)
{
    BootLoaders loaders;
    SimFicConfig config;
    // Larger packets keep the loop affordable, since each fault costs two updates: 0x2A000 bytes
    // take 42 data packets of 4096 instead of 336 of 512.
    config.packetUnit = 4096;
    const Bytes oldImage = typicalImage(1);
    const Bytes newImage = typicalImage(9, {0x0102, 0x328F, 0x0123, u"A555555555555555"});
    const std::string path = writeFile("powerloss", newImage);
    uint64_t total = 0;
    {
        ChipBench clean(config, oldImage);
        const FicDeviceHandle h = clean.firstHandle();
        // Counting from here leaves out the requests made while opening, so request k of the clean
        // run is request k of a faulty one.
        const uint64_t before = clean.chip->requestCount();
        ASSERT_EQ(FicUpdateCode(h, path.c_str(), nullptr, false, true), kFicUpdateOk);
        total = clean.chip->requestCount() - before;
        FicCloseDevice(h);
    }
    ASSERT_GT(total, 40u);
    std::vector<std::pair<bool, uint64_t>> faults;  // (at request, n)
    for (uint64_t k = 1; k <= total; ++k)
        faults.push_back({true, k});
    // The writes total 0x2A000 bytes. 0x10000 ends the blank block, 0x12000 the descriptor block
    // and 0x1A000 the rest, with 0x10001 just past the first border. 0x29FFF is one byte before
    // the end, so even the latest fault interrupts the real first block.
    for (uint64_t b : {1ull, 100ull, 0x10000ull, 0x10001ull, 0x12000ull, 0x1A000ull, 0x29000ull, 0x29FFFull})
        faults.push_back({false, b});
    int blanked = 0;
    for (const auto& [atRequest, n] : faults) {
        ChipBench bench(config, oldImage);
        const FicDeviceHandle h = bench.firstHandle();
        if (atRequest)
            bench.chip->powerLossAtRequest(n);
        else
            bench.chip->powerLossAtFlashByte(n);
        float progress = 0;
        const int result = FicUpdateCode(h, path.c_str(), &progress, false, true);
        FicCloseDevice(h);
        if (atRequest && n == total) {
            // The run command itself was lost: the update had finished.
            EXPECT_EQ(result, kFicUpdateOk);
        } else {
            EXPECT_NE(result, kFicUpdateOk) << (atRequest ? "request " : "byte ") << n;
        }
        bench.chip->powerOn();
        // State 256 means the chip runs firmware. After a failed update that must be the old one,
        // because the new first block is written last; its data starts at byte 1024 of the image
        // file.
        if (bench.chip->state() == 256) {
            if (result != kFicUpdateOk) {
                EXPECT_EQ(bench.chip->serialNumber(), "A123456789012345") << n;
                EXPECT_EQ(bench.chip->readFlash(0, 0x100),
                          Bytes(oldImage.begin() + 1024, oldImage.begin() + 1024 + 0x100));
            }
        } else {
            ++blanked;
            EXPECT_EQ(bench.chip->vendorId(), 0x1D6B);
            EXPECT_EQ(bench.chip->productId(), 0x7609);
        }
        // The first handle was closed and the chip has restarted, so the second update looks the
        // device up again, under its boot ids if it was blanked.
        const FicDeviceHandle again = bench.firstHandle();
        ASSERT_EQ(FicUpdateCode(again, path.c_str(), nullptr, false, true), kFicUpdateOk) << n;
        FicCloseDevice(again);
        EXPECT_EQ(bench.chip->state(), 256);
        EXPECT_EQ(bench.chip->serialNumber(), "A555555555555555");
        expectFlashHolds(*bench.chip, newImage);
    }
    // Makes sure enough faults hit the span where the first block is blank; otherwise the recovery
    // from boot mode would hardly be tested.
    EXPECT_GT(blanked, 10);
}
