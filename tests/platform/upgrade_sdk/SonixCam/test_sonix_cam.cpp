// The Sonix camera library against simulated webcams through the USB and UVC layers'
// simulated backends.
#include "SonixFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace sonix_fixture;
using vn::sim::SimSonixConfig;
using vn::sim::SimUvcRequest;

namespace {

// Keeps the payloads of SET_CUR requests (0x01) to one selector, in the order they were sent, so a
// test can compare them byte by byte. Reads on the same selector are dropped.
std::vector<Bytes> sets(const std::vector<SimUvcRequest>& log, uint8_t selector)
{
    std::vector<Bytes> out;
    for (const SimUvcRequest& r : log)
        if (r.selector == selector && r.request == 0x01)
            out.push_back(r.data);
    return out;
}

// Location and serial stay at their defaults here, so the tests set a location before they add the
// camera.
SimSonixConfig xu6Config()
{
    SimSonixConfig c;
    c.romString = "276R0";  // row 30: 64-byte window, whole blocks
    return c;
}

SimSonixConfig aiConfig()
{
    SimSonixConfig c;
    c.reg80F0 = 0x00;
    c.reg80F1 = 0x02;
    c.reg80F3 = 0x24;  // chip 0x200, no ROM string: row 38
    c.romString.clear();
    return c;
}

// Four block erases, at 0, 0x10000, 0x20000 and 0x30000, cover a default image. A failed ASSERT
// leaves this helper only; the calling test records the failure and runs on.
void eraseFirst256K(scDevice_t& d)
{
    for (uint32_t a = 0; a < 0x40000; a += 0x10000)
        ASSERT_TRUE(SonixCam_BlockEraseSF(&d, a, 0xD8));
}

}  // namespace

// Three cameras are on the bus, but the one whose foreign unit comes first must not be listed. The
// other two come back in order of location.
TEST(SonixEnumTest, ListedByDescriptor)
{
    SonixBench bench;
    auto sonix = bench.add(config85(0x03200000));
    auto foreign = bench.add(config85(0x03300000));
    foreign->setForeignUnitFirst(true);
    // add has already powered this camera, so it is powered on again after the change to its
    // descriptors.
    foreign->powerOn();
    auto second = bench.add(config85(0x03400000));
    const std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].locationId, 0x03200000u);
    EXPECT_EQ(all[1].locationId, 0x03400000u);
    EXPECT_EQ(all[0].chipId, 0x85);
    EXPECT_STREQ(all[0].name, "Sonix Webcam");
    // Capacity 1 copies one record.
    uint32_t n = 0;
    scDevice_t one[1];
    // Two cameras could be listed here, so n = 1 shows that the count is the number of records
    // copied, not the number present.
    ASSERT_TRUE(SonixCam_EnumCameras(&n, one, 1));
    EXPECT_EQ(n, 1u);

    // A record stays good across enumerations while its camera stays on its port.
    scDevice_t kept = all[0];
    // The result is dropped on purpose: the enumeration itself must not invalidate the record
    // copied before it.
    bench.enumerate();
    uint8_t v = 0;
    EXPECT_TRUE(SonixCam_AsicRegisterRead(&kept, 0x1234, &v, 1));
    // Gone from the bus: the record is stale.
    sonix->powerOff();
    // This enumeration lets the library notice that the camera has gone; the old record must fail
    // after it.
    bench.enumerate();
    EXPECT_FALSE(SonixCam_AsicRegisterRead(&kept, 0x1234, &v, 1));
    second->powerOff();
    EXPECT_TRUE(bench.enumerate().empty());
}

// The chip id comes from registers and the ROM name from a string in the chip, and for some names
// the straps decide the last digit. The cases pin the table row and the final name for each
// combination, and show that a camera without a match is not listed.
TEST(SonixEnumTest, ChipRomRowAndVariants)
{
    struct Case {
        const char* what;
        SimSonixConfig config;
        std::vector<std::pair<uint16_t, uint8_t>> registers;
        // When this is false the loop stops after the count check, so the three fields below are
        // placeholders.
        bool listed;
        uint16_t chip;
        int romIndex;
        std::string name;
    };
    std::vector<Case> cases;
    cases.push_back({"0x85, 272R0", config85(), {}, true, 0x85, 24, "272R0"});
    cases.push_back({"0x200 without ROM string", aiConfig(), {}, true, 0x200, 38, "200R0"});
    SimSonixConfig c70;
    c70.reg101F = 0x70;
    c70.arch8000 = false;
    c70.romAddress = 0xBFF8;
    c70.romString = "271R0";
    // GPIO 3 is bit 3 of 0x1005, hence 0x08. The ROM string says 271R0, yet the reported name
    // becomes 270R1 with that bit set and 270R2 with it clear.
    cases.push_back({"271R strapped as 270R, GPIO 3 high", c70, {{0x1005, 0x08}}, true, 0x70, 18, "270R1"});
    cases.push_back({"271R strapped as 270R, GPIO 3 and 4 low", c70, {}, true, 0x70, 18, "270R2"});
    SimSonixConfig c89;
    c89.reg80F0 = 0x89;
    c89.romString = "288R0";
    // GPIO 5 is bit 5, hence 0x20, and turns 288R0 into 288R1.
    cases.push_back({"288R, GPIO 5 high", c89, {{0x1005, 0x20}}, true, 0x89, 33, "288R1"});
    SimSonixConfig unknown;
    unknown.reg101F = 0x42;
    cases.push_back({"unknown chip", unknown, {}, false, 0, 0, ""});
    SimSonixConfig noRom;
    noRom.romString.clear();
    cases.push_back({"0x85 without ROM string", noRom, {}, false, 0, 0, ""});
    uint32_t port = 0;
    for (Case& c : cases) {
        SonixBench bench;
        c.config.locationId = 0x04000000 + (++port << 20);  // a new port: a new camera object
        c.config.serial = "P" + std::to_string(port);
        auto cam = bench.add(c.config);
        // The straps are set after power-on and before enumeration, because enumeration is where
        // the name is worked out.
        for (const auto& [address, value] : c.registers)
            cam->setReg(address, value);
        const std::vector<scDevice_t> all = bench.enumerate();
        ASSERT_EQ(all.size(), c.listed ? 1u : 0u) << c.what;
        if (!c.listed)
            continue;
        EXPECT_EQ(all[0].chipId, c.chip) << c.what;
        sonix::Camera* camera = SonixBench::camera(all[0]);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->romIndex(), c.romIndex) << c.what;
        // Five bytes are taken by count, so the check does not depend on a terminator after the
        // name.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(camera->romVersion()), 5), c.name) << c.what;
    }
}

// Identification tries several flash commands until an id matches a table row. Each case silences
// or spoils the earlier commands, so that a certain later one has to supply the answer.
TEST(SonixFlashTest, FlashIdFallbacks)
{
    struct Case {
        const char* what;
        SimSonixConfig config;
        // Row 0 with family 0 is the result for a flash that matches nothing.
        uint16_t row;
        uint32_t family;
    };
    std::vector<Case> cases;
    cases.push_back({"JEDEC", config85(), 51, 7});
    SimSonixConfig cont;
    cont.jedecContinuation = true;
    cont.jedec[0] = 0xC8, cont.jedec[1] = 0x40, cont.jedec[2] = 0x13;
    cases.push_back({"continuation byte first", cont, 31, 13});
    SimSonixConfig by15;
    // The JEDEC command still answers here, but with an id that matches no row. An unknown answer
    // must lead on to the next command just as silence does.
    by15.jedec[0] = 0xAA;
    by15.id15 = {0x9D, 0x10};
    cases.push_back({"0x15", by15, 56, 8});
    SimSonixConfig by90;
    by90.answersJedec = false;
    by90.id90 = {0xBF, 0x48};
    cases.push_back({"0x90", by90, 59, 3});
    SimSonixConfig byAB;
    byAB.answersJedec = false;
    byAB.idAB = {0x9D, 0x7B};
    cases.push_back({"0xAB", byAB, 58, 8});
    SimSonixConfig none;
    none.answersJedec = false;
    cases.push_back({"nothing known", none, 0, 0});
    // A 2-byte id matches only rows whose capacity is open: 0xEF 0x30 names no such row.
    SimSonixConfig twoByte;
    twoByte.answersJedec = false;
    twoByte.id90 = {0xEF, 0x30};
    cases.push_back({"2-byte id of a sized row", twoByte, 0, 0});
    uint32_t port = 0;
    for (Case& c : cases) {
        SonixBench bench;
        c.config.locationId = 0x05000000 + (++port << 20);
        c.config.serial = "F" + std::to_string(port);
        auto cam = bench.add(c.config);
        const std::vector<scDevice_t> all = bench.enumerate();
        // A camera with an unidentified flash is still listed, so the two cases that expect row 0
        // pass this check too.
        ASSERT_EQ(all.size(), 1u) << c.what;
        sonix::Camera* camera = SonixBench::camera(all[0]);
        EXPECT_EQ(camera->flashTypeIndex(), c.row) << c.what;
        EXPECT_EQ(camera->flashFamily(), c.family) << c.what;
    }
}

// Compares the requests on the wire with the expected bytes, first for the 8-byte window on
// selector 3 and then for the 64-byte one on selector 6. The flash contents are checked as well,
// since a request could look right and still land elsewhere.
TEST(SonixFlashTest, WindowRequestsByteExact)
{
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    {
        SonixBench bench;
        auto cam = bench.add(config85(), Bytes(0x40000, 0xFF));
        std::vector<scDevice_t> all = bench.enumerate();
        cam->camera()->clearRequests();
        // The call takes a non-const pointer, but data is a const object, so the library may only
        // read through it. The address lies 8 bytes below 0x30000, which makes the 20 bytes cross
        // from bank 2 into bank 3.
        ASSERT_TRUE(SonixCam_WriteToSF(&all[0], 0x2FFF8, const_cast<uint8_t*>(data.data()), 20));
        const std::vector<Bytes> xu3 = sets(cam->camera()->requests(), 3);
        ASSERT_EQ(xu3.size(), 3u);
        // Two address bytes, low byte first, then a control byte: bank in bits 4 and 5, length in
        // the low bits. 0x28 is bank 2 with 8 bytes.
        EXPECT_EQ(xu3[0], (Bytes{0xF8, 0xFF, 0x28, 1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(xu3[1], (Bytes{0x00, 0x00, 0x38, 9, 10, 11, 12, 13, 14, 15, 16}));
        // The last 4 bytes go out as 0x34, bank 3 with length 4. The request keeps its full size,
        // and the unused places are zero.
        EXPECT_EQ(xu3[2], (Bytes{0x08, 0x00, 0x34, 17, 18, 19, 20, 0, 0, 0, 0}));
        EXPECT_EQ(cam->readFlash(0x2FFF8, 20), data);
        // Erased bytes are not sent.
        cam->camera()->clearRequests();
        Bytes blank(8, 0xFF);
        ASSERT_TRUE(SonixCam_WriteToSF(&all[0], 0x100, blank.data(), 8));
        EXPECT_TRUE(sets(cam->camera()->requests(), 3).empty());
        // Reads at 0x3F000 use bank 3; the window reaches no further, so a read at 0x45000
        // goes through the flash's own read command and gets the bytes stored there.
        cam->camera()->clearRequests();
        uint8_t out[8];
        ASSERT_TRUE(SonixCam_ReadFromSF(&all[0], 0x3F000, out, 8));
        // 0xB8 is the read bit 0x80, bank 3 as 0x30 and length 8. The address 0x3F000 leaves
        // 0xF000 for the two address bytes.
        EXPECT_EQ(sets(cam->camera()->requests(), 3).at(0), (Bytes{0x00, 0xF0, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0}));
        cam->writeFlash(0x45000, data);
        cam->camera()->clearRequests();
        ASSERT_TRUE(SonixCam_ReadFromSF(&all[0], 0x45000, out, 8));
        // With two bank bits the window ends at 0x3FFFF, so no window request may appear for
        // 0x45000. A truncated address would read 0x05000 instead and fail the data check below.
        EXPECT_TRUE(sets(cam->camera()->requests(), 3).empty());
        EXPECT_EQ(Bytes(out, out + 8), Bytes(data.begin(), data.begin() + 8));
    }
    // The first pass uses the camera that takes whole 64-byte blocks, the second the one that
    // takes a block of the exact length.
    for (bool exact : {false, true}) {
        SonixBench bench;
        SimSonixConfig c = exact ? aiConfig() : xu6Config();
        c.locationId = exact ? 0x06100000 : 0x06200000;  // a camera object of its own
        auto cam = bench.add(c, Bytes(0x40000, 0xFF));
        std::vector<scDevice_t> all = bench.enumerate();
        ASSERT_EQ(all.size(), 1u);
        cam->camera()->clearRequests();
        ASSERT_TRUE(SonixCam_WriteToSF(&all[0], 0x1000, const_cast<uint8_t*>(data.data()), 20));
        const std::vector<SimUvcRequest> log = cam->camera()->requests();
        const std::vector<Bytes> xu6 = sets(log, 6);
        // One set-up block and one data block are enough, as 20 bytes fit in one window.
        ASSERT_EQ(xu6.size(), 2u) << exact;
        Bytes setup(64, 0);
        setup[1] = 0x10;                   // start 0x1000
        setup[4] = 0x00;                   // write
        setup[5] = 20;                     // chunk
        // The end address is exclusive: 0x1000 + 20 = 0x1014, low byte first like the start.
        setup[6] = 0x14, setup[7] = 0x10;  // end 0x1014
        setup[10] = 0x0B, setup[11] = 0x01;
        EXPECT_EQ(xu6[0], setup) << exact;
        Bytes block(data);
        // Whole-block cameras get the 20 bytes padded with zeros to 64. The chunk length in the
        // set-up still says 20.
        if (!exact)
            block.resize(64, 0);
        EXPECT_EQ(xu6[1], block) << exact;
        // Without whole-length blocks the set-up is preceded by clearing 0x337-0x33E and 0x335.
        bool cleared = false;
        // The bytes are register 0x0335 with its low byte first, the value 0, and a final 0 that
        // marks a write.
        for (const Bytes& s : sets(log, 1))
            cleared |= s == Bytes{0x35, 0x03, 0x00, 0x00};
        EXPECT_EQ(cleared, !exact);
        EXPECT_EQ(cam->readFlash(0x1000, 20), data);
    }
}

// Lifting protection needs the WP# pin raised first when the status register is locked. The first
// camera has the pin where the library is told to look, the second does not, and the same calls
// must then fail.
TEST(SonixFlashTest, ProtectionLiftedAndSet)
{
    SonixBench bench;
    SimSonixConfig c = config85();
    auto cam = bench.add(c);
    // 0x8C is the lock in bit 7 plus protection bits 3 and 2.
    cam->setStatusRegister(0x8C);  // protected, status register locked while WP# is low
    std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_TRUE(SonixCam_SetStatusRegBitWP(&all[0], 0x04, 0x05));
    ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
    // The mask 0x1C covers protection bits 2 to 4, and all three must be clear.
    EXPECT_EQ(cam->statusRegister() & 0x1C, 0);
    EXPECT_TRUE(cam->wpPinHigh());
    ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], false));
    // The mask 0x9C adds the lock bit. Setting protection again gives back 0x8C, with bit 4 left
    // clear.
    EXPECT_EQ(cam->statusRegister() & 0x9C, 0x8C);
    EXPECT_FALSE(cam->wpPinHigh());
    // Protected: erase and writes change nothing.
    const Bytes before = cam->readFlash(0, 0x100);
    // The erase reports success although the flash ignores it. Callers must lift protection first,
    // as the return value does not tell them that nothing was erased.
    ASSERT_TRUE(SonixCam_BlockEraseSF(&all[0], 0, 0xD8));
    EXPECT_EQ(cam->readFlash(0, 0x100), before);

    // WP# wired to another pin: the status register stays locked and lifting fails.
    SimSonixConfig other = config85(0x03500000);
    other.wpGpioMask = 0x08;
    auto locked = bench.add(other);
    locked->setStatusRegister(0x8C);
    all = bench.enumerate();
    ASSERT_EQ(all.size(), 2u);
    // Enumeration lists by location, so the second camera at 0x03500000 is record 1.
    ASSERT_TRUE(SonixCam_SetStatusRegBitWP(&all[1], 0x04, 0x05));
    EXPECT_FALSE(SonixCam_SetWriteProtectedSF(&all[1], true));
    // The protection bits of 0x8C are still there: 0x8C & 0x1C = 0x0C.
    EXPECT_EQ(locked->statusRegister() & 0x1C, 0x0C);
}

// Checks how a byte range is turned into sector erases. The start is rounded down to a sector, and
// a sector touched by a single byte is erased whole.
TEST(SonixFlashTest, EraseRanges)
{
    SonixBench bench;
    auto cam = bench.add(config85());
    std::vector<scDevice_t> all = bench.enumerate();
    sonix::Camera* camera = SonixBench::camera(all[0]);
    // The range ends at 0x2001, one byte into the next sector, so sectors 0x1000 and 0x2000 are
    // both erased.
    ASSERT_TRUE(camera->addrEraseRangeSF(0x1000, 0x1001));
    // The start rounds down to 0x11000, and the end is exactly 0x12000, so the following sector
    // stays.
    ASSERT_TRUE(camera->addrEraseRangeSF(0x11800, 0x800));
    // Zero length succeeds and adds no erase to the list.
    ASSERT_TRUE(camera->addrEraseRangeSF(0x5000, 0));
    const std::vector<std::pair<uint8_t, uint32_t>> expected = {{0x20, 0x1000}, {0x20, 0x2000}, {0x20, 0x11000}};
    EXPECT_EQ(cam->erases(), expected);
    EXPECT_EQ(cam->readFlash(0x1000, 0x2000), Bytes(0x2000, 0xFF));
    // The sector after the range must still hold image data, which shows the erase did not run one
    // sector too far.
    EXPECT_NE(cam->readFlash(0x3000, 16), Bytes(16, 0xFF));
    // 0xFFFFF000 + 0x2000 does not fit in 32 bits and would come out as 0x1000, an end below the
    // start.
    EXPECT_FALSE(camera->addrEraseRangeSF(0xFFFFF000, 0x2000));  // wraps
    // A refused setting must leave the old one in force. The next erase shows this, with command
    // 0x20 at 0x8000 as before.
    EXPECT_FALSE(SonixCam_SetSecrotInfoSF(&all[0], 6000, 0x20));
    ASSERT_TRUE(camera->addrEraseRangeSF(0x8000, 1));
    EXPECT_EQ(cam->erases().back(), (std::pair<uint8_t, uint32_t>{0x20, 0x8000}));

    // Half-block and block erase send the same requests.
    cam->camera()->clearRequests();
    ASSERT_TRUE(SonixCam_BlockEraseSF(&all[0], 0x20000, 0xD8));
    const std::vector<Bytes> block = sets(cam->camera()->requests(), 1);
    cam->camera()->clearRequests();
    ASSERT_TRUE(SonixCam_HalfBlockEraseSF(&all[0], 0x20000, 0xD8));
    // Comparing the requests instead of the flash contents shows that the two calls are the same
    // on the wire, not merely in effect.
    EXPECT_EQ(sets(cam->camera()->requests(), 1), block);
    EXPECT_EQ(cam->erases().back(), (std::pair<uint8_t, uint32_t>{0xD8, 0x20000}));
}

// This row reaches the flash by another route than the direct SPI mode. The test follows
// identification, unprotecting, erase and protecting along that route, and the chip registers it
// borrows on the way.
TEST(SonixFlashTest, Row38TakesTheAiSpiPath)
{
    SonixBench bench;
    SimSonixConfig c = aiConfig();
    c.locationId = 0x09100000;
    c.jedec[0] = 0xC8, c.jedec[1] = 0x60, c.jedec[2] = 0x15;  // row 34, status layout 2
    c.wpGpioMask = 0x02;
    auto cam = bench.add(c);
    // Both registers get recognisable values before the library first touches the chip, so that
    // saving and restoring them can be seen later.
    cam->setReg(0x8001, 0xFF);
    cam->setReg(0x1200, 0x33);
    std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_EQ(all.size(), 1u);
    sonix::Camera* camera = SonixBench::camera(all[0]);
    EXPECT_EQ(camera->flashTypeIndex(), 34);
    // No direct SPI was used for identification: the direct-mode register stayed 0.
    for (const Bytes& s : sets(cam->camera()->requests(), 1))
        EXPECT_FALSE(s[0] == 0x00 && s[1] == 0x8E && s[2] == 0x01 && s[3] == 0x00);

    // 0x9C is the lock bit plus protection bits 4, 3 and 2.
    cam->setStatusRegister(0x9C);
    ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
    EXPECT_EQ(cam->statusRegister() & 0x1C, 0);
    ASSERT_TRUE(SonixCam_SectorEraseSF(&all[0], 0x3000, 0x20));
    EXPECT_EQ(cam->erases(), (std::vector<std::pair<uint8_t, uint32_t>>{{0x20, 0x3000}}));
    EXPECT_EQ(cam->readFlash(0x3000, 0x1000), Bytes(0x1000, 0xFF));
    // The erase saved and changed 0x1200 and 0x8001 bit 6 until the camera is released.
    EXPECT_EQ(cam->reg(0x1200), 0x00);
    // 0xFF with bit 6 cleared is 0xBF; the other bits must not change.
    EXPECT_EQ(cam->reg(0x8001), 0xBF);
    // The borrowed registers get their old values back here, not at the end of each flash call.
    camera->release();
    EXPECT_EQ(cam->reg(0x1200), 0x33);
    EXPECT_EQ(cam->reg(0x8001), 0xFF);
    // The camera must stay usable after release, so protection is set through the same record.
    ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], false));
    // This flash gets all three protection bits, where the one in ProtectionLiftedAndSet got just
    // bits 2 and 3.
    EXPECT_EQ(cam->statusRegister() & 0x1C, 0x1C);
    EXPECT_FALSE(cam->wpPinHigh());
}

namespace {

// The callback is a plain function, so the log travels through the context pointer and has to
// outlive the burn.
struct ProgressLog {
    std::vector<float> values;
    static void record(void* context, float value) { static_cast<ProgressLog*>(context)->values.push_back(value); }
};

}  // namespace

// Runs the whole upgrade on both window types: unprotect, erase, burn with read-back, then
// restart. It also fixes the order of the last writes, because the word at 0x160 decides whether
// the camera starts the new firmware.
TEST(SonixBurnTest, VerifiedBurnReportsThreePhasesAndCommitsLast)
{
    for (bool xu6 : {false, true}) {
        SonixBench bench;
        SimSonixConfig c = xu6 ? xu6Config() : config85();
        c.locationId = xu6 ? 0x07100000 : 0x07200000;
        auto cam = bench.add(c);
        std::vector<scDevice_t> all = bench.enumerate();
        // Protection goes first, since a protected flash ignores the erase without an error. The
        // erase must precede the burn, because programming flash can only turn 1 bits into 0 bits.
        ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
        eraseFirst256K(all[0]);
        Bytes image = image85(7, "SN20259999");
        cam->camera()->clearRequests();
        ProgressLog progress;
        ASSERT_TRUE(SonixCam_BurnerFW(&all[0], image.data(), uint32_t(image.size()), nullptr, &ProgressLog::record,
                                      &progress, true));
        EXPECT_EQ(cam->readFlash(0, uint32_t(image.size())), image);
        ASSERT_GT(progress.values.size(), 10u);
        EXPECT_EQ(progress.values.back(), 1.0f);
        // Equal neighbours are allowed here; a step back is not.
        EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
        // Values below 0.5 belong to writing, and read-back starts at 0.5. The value just before
        // must lie between 0.45 and 0.5, so the first phase has to run nearly to its end in small
        // steps.
        const auto firstVerify =
            std::find_if(progress.values.begin(), progress.values.end(), [](float v) { return v >= 0.5f; });
        ASSERT_NE(firstVerify, progress.values.end());
        EXPECT_LT(*(firstVerify - 1), 0.5f);
        EXPECT_GT(*(firstVerify - 1), 0.45f);
        // The last value but one lies between 0.9 and 0.95. The jump to 1.0 comes after it, when
        // the burn is complete.
        EXPECT_LT(*(progress.values.end() - 2), 0.95f);
        EXPECT_GT(*(progress.values.end() - 2), 0.9f);
        // The last flash writes are the end word, the version block, then the word at 0x160.
        if (!xu6) {
            const std::vector<Bytes> xu3 = sets(cam->camera()->requests(), 3);
            std::vector<uint32_t> writes;
            for (const Bytes& s : xu3)
                if (!(s[2] & 0x80))
                    writes.push_back(uint32_t(s[0] | (s[1] << 8)) | (uint32_t((s[2] >> 4) & 3) << 16));
            ASSERT_GE(writes.size(), 7u);
            EXPECT_EQ(writes.back(), 0x160u);
            const std::vector<uint32_t> tail(writes.end() - 7, writes.end() - 1);
            // The version block is 0x28 bytes, sent as five windows of 8 between the end word and
            // the word at 0x160.
            EXPECT_EQ(tail, (std::vector<uint32_t>{kEndPos, 0x2000, 0x2008, 0x2010, 0x2018, 0x2020}));
        }
        uint8_t serial[128] = {};
        // With no image given, the serial number is read from the camera's flash.
        ASSERT_TRUE(SonixCam_GetDevDescriptor(&all[0], SC_PARAM_SERIAL_NUMBER, serial, 128, nullptr, 0));
        EXPECT_STREQ(reinterpret_cast<char*>(serial), "SN20259999");
        ASSERT_TRUE(SonixCam_Restart(&all[0]));
        // The new id appears after the restart. It is the pair 0x6B, 0x63 of the image's table,
        // low byte first.
        EXPECT_EQ(cam->productId(), 0x636B);
    }
}

// The flash holds the right data here and only the read-back is falsified. The burn cannot tell
// the difference and has to treat it as a failure.
TEST(SonixBurnTest, OneReadBackByteWrongFailsWithoutTheCommitWord)
{
    SonixBench bench;
    auto cam = bench.add(config85());
    std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
    eraseFirst256K(all[0]);
    Bytes image = image85(8);
    cam->corruptReadBackByte(0x3001);
    EXPECT_FALSE(SonixCam_BurnerFW(&all[0], image.data(), uint32_t(image.size()), nullptr, nullptr, nullptr, true));
    // The word at 0x160 is still erased, so the check of the rest must have come before it was
    // written.
    EXPECT_EQ(cam->readFlash(0x160, 4), Bytes(4, 0xFF));
    cam->powerOn();
    // With that word absent the camera starts under the id 0x6377 of its upgrade mode instead of
    // 0x636B.
    EXPECT_EQ(cam->productId(), 0x6377);
}

// Cuts the power at the first byte, after 64 KB and close to the end. In each case the camera must
// come back in upgrade mode and accept a full burn.
TEST(SonixBurnTest, InterruptedBurnNeverSucceedsAndTheCameraReturnsInUpgradeMode)
{
    uint32_t port = 0;
    // 0x3FFF0 is 16 bytes short of the 0x40000-byte image, so nearly everything has been written
    // but the commit has not gone through.
    for (uint64_t at : {1ull, 0x10000ull, 0x3FFF0ull}) {
        SonixBench bench;
        auto cam = bench.add(config85(0x08000000 + (++port << 20)));
        std::vector<scDevice_t> all = bench.enumerate();
        ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
        eraseFirst256K(all[0]);
        Bytes image = image85(9);
        cam->powerLossAtFlashByte(at);
        ProgressLog progress;
        EXPECT_FALSE(SonixCam_BurnerFW(&all[0], image.data(), uint32_t(image.size()), nullptr, &ProgressLog::record,
                                       &progress, true))
            << at;
        // A loss at the first byte may come before any progress is reported, so an empty log is
        // accepted.
        EXPECT_TRUE(progress.values.empty() || progress.values.back() < 1.0f);
        cam->powerOn();
        EXPECT_EQ(cam->productId(), 0x6377) << at;
        // Listed again in upgrade mode; a second burn restores it.
        all = bench.enumerate();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].productId, 0x6377);
        // The second attempt repeats every step, as the sectors are partly programmed and must be
        // erased before they can take the image.
        ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
        eraseFirst256K(all[0]);
        ASSERT_TRUE(SonixCam_BurnerFW(&all[0], image.data(), uint32_t(image.size()), nullptr, nullptr, nullptr, true));
        ASSERT_TRUE(SonixCam_Restart(&all[0]));
        EXPECT_EQ(cam->productId(), 0x636B);
    }
}

// Address fields come from the image itself, so they must be checked against its size before the
// flash is touched. Each case breaks one image in a different way.
TEST(SonixBurnTest, ImagesWhoseFieldsLieOutsideAreRefusedBeforeAnyWrite)
{
    SonixBench bench;
    auto cam = bench.add(config85());
    std::vector<scDevice_t> all = bench.enumerate();
    eraseFirst256K(all[0]);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        uint32_t size;
    } cases[] = {{"end word past the image", 0x160 + 39, 0x3FFFF, 0x40000},
                 {"table past the limit", 0x160 + 15, 0x300000, 0x40000},
                 {"too short for the version block", 0x160 + 39, 0x100, 0x2010}};
    for (const Case& c : cases) {
        Bytes image = image85(3, "SN1", 0x40000);
        be32(image, c.at, c.value);
        // The field is patched while the image has its full size. Its offset 0x160 + 39 = 0x187 is
        // also inside the shortened one.
        image.resize(c.size);
        const uint64_t before = cam->flashBytesProgrammed();
        EXPECT_FALSE(SonixCam_BurnerFW(&all[0], image.data(), uint32_t(image.size()), nullptr, nullptr, nullptr, true))
            << c.what;
        // The counter is compared with its value before the call, so even one programmed byte
        // shows.
        EXPECT_EQ(cam->flashBytesProgrammed(), before) << c.what;
    }
}

// The same two getters work on an image in memory and on the flash of a camera. The test feeds
// both the same image and expects the same answers.
TEST(SonixImageTest, DescriptorAndVersionFromImageAndFlash)
{
    Bytes image = image85(4, "ABCDEFGHIJKL");
    // An empty record is enough as long as an image is passed, since no camera is asked.
    scDevice_t nobody{};
    uint8_t out[128] = {};
    ASSERT_TRUE(
        SonixCam_GetDevDescriptor(&nobody, SC_PARAM_SERIAL_NUMBER, out, 128, image.data(), uint32_t(image.size())));
    EXPECT_STREQ(reinterpret_cast<char*>(out), "ABCDEFGHIJKL");
    uint8_t small[5] = {};
    EXPECT_FALSE(
        SonixCam_GetDevDescriptor(&nobody, SC_PARAM_SERIAL_NUMBER, small, 5, image.data(), uint32_t(image.size())));
    uint8_t id[4] = {};
    ASSERT_TRUE(SonixCam_GetDevDescriptor(&nobody, scParamType_t(0), id, 4, image.data(), uint32_t(image.size())));
    // Parameter 0 returns the four id bytes as stored: 0x0C45 and 0x636B, low byte first.
    EXPECT_EQ(Bytes(id, id + 4), (Bytes{0x45, 0x0C, 0x6B, 0x63}));
    // A short image has no chip id: the table is taken at address 0, where no string is.
    Bytes shortImage(0x8000, 0);
    EXPECT_FALSE(SonixCam_GetDevDescriptor(&nobody, SC_PARAM_SERIAL_NUMBER, out, 128, shortImage.data(),
                                           uint32_t(shortImage.size())));

    SonixBench bench;
    auto cam = bench.add(config85(), image);
    std::vector<scDevice_t> all = bench.enumerate();
    // Cleared so that the serial number left from the image cannot stand in for the one read from
    // flash.
    std::memset(out, 0, sizeof out);
    ASSERT_TRUE(SonixCam_GetDevDescriptor(&all[0], SC_PARAM_SERIAL_NUMBER, out, 128, nullptr, 0));
    EXPECT_STREQ(reinterpret_cast<char*>(out), "ABCDEFGHIJKL");
    uint8_t version[128] = {};
    ASSERT_TRUE(SonixCam_GetVersion(&all[0], version, 128, nullptr));
    // 5 bytes at 0x200A, 10 at 0x2012, 10 at 0x2000, 10 at 0x201C.
    Bytes expected;
    // The pieces are joined in this order, not by address: 5 + 10 + 10 + 10 = 35 bytes. The last
    // piece ends at 0x2025, where the image keeps its seed.
    for (auto [at, n] : {std::pair<uint32_t, uint32_t>{0x200A, 5}, {0x2012, 10}, {0x2000, 10}, {0x201C, 10}})
        expected.insert(expected.end(), image.begin() + at, image.begin() + at + n);
    EXPECT_EQ(Bytes(version, version + 35), expected);
    uint8_t fromImage[35] = {};
    // No size goes with the image, so the caller's buffer must reach at least to 0x2025.
    ASSERT_TRUE(SonixCam_GetVersion(&all[0], fromImage, 35, image.data()));
    EXPECT_EQ(Bytes(fromImage, fromImage + 35), expected);
}

// Two fixed values catch a wrong polynomial or start value at once. The random buffers are then
// compared with an independent implementation, which needs python3 with crcmod on the machine.
TEST(SonixCrcTest, ModbusAsCrcmodComputesIt)
{
    EXPECT_EQ(sonix::Camera::checkCRC(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x4B37);
    EXPECT_EQ(sonix::Camera::checkCRC(reinterpret_cast<const uint8_t*>("abc"), 3), 0x5749);
    // Random buffers, checked by crcmod's predefined MODBUS function.
    std::mt19937 rng(1234);
    // The process id keeps test runs at the same time out of each other's files.
    const std::string dir = std::filesystem::temp_directory_path() / ("sonix-crc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = dir + "/buffers.txt";
    std::vector<uint16_t> mine;
    {
        // The inner block closes the file, so its whole content is on disk before the script reads
        // it.
        std::ofstream f(input);
        for (int i = 0; i < 64; ++i) {
            // Lengths run from 0 to 2999. An empty buffer becomes an empty line, which the script
            // turns back into zero bytes.
            Bytes b(rng() % 3000);
            for (uint8_t& x : b)
                x = uint8_t(rng());
            for (uint8_t x : b)
                f << std::hex << (x >> 4) << (x & 15);
            f << "\n";
            mine.push_back(sonix::Camera::checkCRC(b.data(), uint32_t(b.size())));
        }
    }
    const std::string script = "import sys, crcmod.predefined as p\n"
                               "f = p.mkPredefinedCrcFun('modbus')\n"
                               "for line in open(sys.argv[1]):\n"
                               "    print(f(bytes.fromhex(line.strip())))\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes the script
    // before popen starts it.
    std::ofstream(dir + "/crc.py") << script;
    FILE* p = popen(("/usr/bin/python3 " + dir + "/crc.py " + input).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<uint16_t> theirs;
    unsigned value = 0;
    while (std::fscanf(p, "%u", &value) == 1)
        theirs.push_back(uint16_t(value));
    // A script that failed early would just give a shorter list, so its exit status is checked
    // before the values.
    ASSERT_EQ(pclose(p), 0) << "python3-crcmod missing?";
    EXPECT_EQ(theirs, mine);
}

// A second thread lists cameras and reads a register for as long as the burn runs. Neither side
// may fail, and the flash must end up exactly as the image.
TEST(SonixLockTest, EnumerationDuringABurnWaitsForIt)
{
    SonixBench bench;
    auto cam = bench.add(config85());
    std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_TRUE(SonixCam_SetWriteProtectedSF(&all[0], true));
    eraseFirst256K(all[0]);
    Bytes image = image85(5);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, calls{0};
    std::thread other([&]() {
        scDevice_t list[8];
        // The body runs at least once even if the burn has already finished, so the check on calls
        // holds.
        do {
            uint32_t n = 0;
            uint8_t v = 0;
            scDevice_t d = all[0];
            if (!SonixCam_EnumCameras(&n, list, 8) || !SonixCam_AsicRegisterRead(&d, 0x1234, &v, 1))
                failures.fetch_add(1);
            calls.fetch_add(1);
        } while (!done.load());
    });
    // The result is kept and checked after the join. An ASSERT that returned here would destroy a
    // running thread object, which ends the process.
    const bool burned =
        SonixCam_BurnerFW(&all[0], image.data(), uint32_t(image.size()), nullptr, nullptr, nullptr, true);
    done = true;
    other.join();
    EXPECT_TRUE(burned);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(calls.load(), 0);
    EXPECT_EQ(cam->readFlash(0, uint32_t(image.size())), image);
}

// A serial number can be changed in the flash of a camera or given along with a burn. In both
// cases the slot and the CRC must change together and the rest of the image must stay as it was.
TEST(SonixImageTest, DescriptorValuesWrittenInPlaceAndByTheBurn)
{
    SonixBench bench;
    const Bytes image = image85(6);
    auto cam = bench.add(config85(0x0A100000), image);
    std::vector<scDevice_t> all = bench.enumerate();
    std::string serial = "NEW0000000001";
    scDevDescriptor_t d;
    // The structure points into the string, so the string must stay alive and keep its buffer
    // until the call is done.
    d.serialData = reinterpret_cast<uint8_t*>(serial.data());
    d.serialLen = uint8_t(serial.size());
    ASSERT_TRUE(SonixCam_SetDevDescriptor(&all[0], &d, nullptr, 0));
    // The table's sector holds the new slot and a CRC over the table; nothing else moved.
    Bytes expected = image;
    // The whole 64-byte slot is cleared first, because putSlot leaves the bytes between the
    // characters alone.
    std::fill(expected.begin() + kTableAddr + 192, expected.begin() + kTableAddr + 256, 0);
    // Thirteen characters give a length byte of 2 + 2 * 13 = 28.
    putSlot(expected, kTableAddr + 192, serial);
    const uint16_t crc = modbus(&expected[kTableAddr], kTableLength);
    expected[kEndPos + 20] = uint8_t(crc >> 8);
    expected[kEndPos + 21] = uint8_t(crc);
    // The whole image range is compared, so data in the same sector that was lost in the rewrite
    // would show too.
    EXPECT_EQ(cam->readFlash(0, uint32_t(image.size())), expected);
    uint8_t out[128] = {};
    ASSERT_TRUE(SonixCam_GetDevDescriptor(&all[0], SC_PARAM_SERIAL_NUMBER, out, 128, nullptr, 0));
    EXPECT_STREQ(reinterpret_cast<char*>(out), serial.c_str());

    // The burn puts the values into its copy before writing.
    std::string other = "BURNED000002";
    // The same structure is reused, and both pointer and length have to follow the new string.
    d.serialData = reinterpret_cast<uint8_t*>(other.data());
    d.serialLen = uint8_t(other.size());
    eraseFirst256K(all[0]);
    Bytes fresh = image85(7);
    ASSERT_TRUE(SonixCam_BurnerFW(&all[0], fresh.data(), uint32_t(fresh.size()), &d, nullptr, nullptr, true));
    std::fill(fresh.begin() + kTableAddr + 192, fresh.begin() + kTableAddr + 256, 0);
    putSlot(fresh, kTableAddr + 192, other);
    const uint16_t crc2 = modbus(&fresh[kTableAddr], kTableLength);
    fresh[kEndPos + 20] = uint8_t(crc2 >> 8);
    fresh[kEndPos + 21] = uint8_t(crc2);
    EXPECT_EQ(cam->readFlash(0, uint32_t(fresh.size())), fresh);
}

// Each ROM family keeps its stream flag in its own register and bit. The cases pair set bits with
// families that use them and with families that must ignore them.
TEST(SonixStreamTest, StreamBitByRomFamily)
{
    struct Case {
        const char* rom;
        uint8_t chip;
        std::vector<std::pair<uint16_t, uint8_t>> registers;
        bool on;
        uint16_t romAddress = 0xAFF8;
    };
    // Only the last field has a default, so cases without an address use 0xAFF8. On 292R, 0x10 in
    // 0x1101 counts as on and 0x20 as off; on 287R a set 0x1101 without 0x4891 counts as off.
    const std::vector<Case> cases = {
        {"292R0", 0x85, {{0x1101, 0x10}}, true, 0x9FF8},  // bit 4 of 0x1101 on 292R
        {"292R0", 0x85, {{0x1101, 0x20}}, false, 0x9FF8},
        {"283R0", 0x85, {{0x1101, 0x01}}, true},
        {"267R0", 0x85, {{0x1101, 0x10}}, false},  // bit 4 counts on 292R only
        {"287R0", 0x85, {{0x4891, 0x01}, {0x1101, 0x01}}, true},
        {"287R0", 0x85, {{0x1101, 0x01}}, false},
        {"276R0", 0x85, {{0x4A91, 0x03}}, true},
        {"288R0", 0x89, {{0xA312, 0x01}}, true},  // the second register of 288R and 289R
        {"290R0", 0x89, {{0xA312, 0x01}}, false},
        {"285R0", 0x85, {{0xA302, 0x01}}, true},
    };
    uint32_t port = 0;
    for (const Case& c : cases) {
        SonixBench bench;
        SimSonixConfig config = config85(0x05000000 + (++port << 20));
        config.serial = "S" + std::to_string(port);
        config.romString = c.rom;
        config.romAddress = c.romAddress;
        config.reg80F0 = c.chip;
        auto cam = bench.add(config);
        const std::vector<scDevice_t> all = bench.enumerate();
        ASSERT_EQ(all.size(), 1u) << c.rom;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(SonixBench::camera(all[0])->romVersion()), 5), c.rom);
        for (const auto& [address, value] : c.registers)
            cam->setReg(address, value);
        sonix::Camera* camera = SonixBench::camera(all[0]);
        ASSERT_NE(camera, nullptr);
        // Starting from the opposite value makes a call that returns true without writing the flag
        // fail the test.
        bool on = !c.on;
        EXPECT_TRUE(camera->checkStreamOn(on)) << c.rom;
        EXPECT_EQ(on, c.on) << c.rom;
        // A chip that gives no answer fails the check.
        cam->setAnswering(false);
        EXPECT_FALSE(camera->checkStreamOn(on)) << c.rom;
    }
    // A family without a stream register answers true and leaves the flag alone.
    SonixBench bench;
    auto cam = bench.add(config85(0x06000000));
    const std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_EQ(all.size(), 1u);
    // The bit is set in a register other families use, so the flag staying false shows it was not
    // consulted for this one.
    cam->setReg(0x1101, 0x01);
    bool on = false;
    EXPECT_TRUE(SonixBench::camera(all[0])->checkStreamOn(on));
    EXPECT_FALSE(on);
}

namespace {

// The selector-1 writes of a request log as (register, value).
std::vector<std::pair<uint16_t, uint8_t>> regWritesIn(const std::vector<SimUvcRequest>& log)
{
    // The payload is the address low byte first, the value, then 0 for a write. 09 86 01 00
    // becomes (0x8609, 1), and blocks with another last byte are left out.
    std::vector<std::pair<uint16_t, uint8_t>> out;
    for (const Bytes& b : sets(log, 1))
        if (b.size() == 4 && b[3] == 0x00)
            out.push_back({uint16_t(b[0] | (b[1] << 8)), b[2]});
    return out;
}

}  // namespace

// Covers the 8-byte and the 64-byte sensor transfers in both directions, then silence from the
// sensor, empty requests and a camera object without an interface.
TEST(SonixSensorTest, SensorWindowsCarryTheDocumentedBlocksToTheSensor)
{
    SonixBench bench;
    SimSonixConfig config = config85(0x07700000);
    config.xu5Status = 0x5A;
    auto cam = bench.add(config);
    cam->addI2cDevice(0, 0x6C, 2);  // 16-bit register addresses
    cam->addI2cDevice(0, 0x20, 4);  // 32-bit register addresses
    const std::vector<scDevice_t> all = bench.enumerate();
    ASSERT_EQ(all.size(), 1u);
    sonix::Camera* c = SonixBench::camera(all[0]);
    ASSERT_NE(c, nullptr);

    cam->camera()->clearRequests();
    const uint8_t two[2] = {0xAB, 0xCD};
    ASSERT_TRUE(c->sensorWrite(0x6C, 0x3012, 2, two, 2));
    // In 0x24 the high digit is the 2 address bytes and the low digit the total of 4, address plus
    // data. The address goes high byte first, and the last byte is 0x00 for a write.
    EXPECT_EQ(sets(cam->camera()->requests(), 2), (std::vector<Bytes>{{0x6C, 0x24, 0x30, 0x12, 0xAB, 0xCD, 0, 0x00}}));
    EXPECT_EQ(cam->i2cRegister(0, 0x6C, 0x3012), 0xAB);
    EXPECT_EQ(cam->i2cRegister(0, 0x6C, 0x3013), 0xCD);

    cam->setI2cRegister(0, 0x6C, 0x0100, 0x5A);
    cam->setI2cRegister(0, 0x6C, 0x0101, 0x3C);
    cam->camera()->clearRequests();
    uint8_t out[4] = {};
    ASSERT_TRUE(c->sensorRead(0x6C, 0x0100, 2, out, 2));
    EXPECT_EQ(Bytes(out, out + 2), (Bytes{0x5A, 0x3C}));
    // A read uses the same layout with 0xFF at the end and zeros where the data would be.
    EXPECT_EQ(sets(cam->camera()->requests(), 2), (std::vector<Bytes>{{0x6C, 0x24, 0x01, 0x00, 0, 0, 0, 0xFF}}));

    // A 4-byte address leaves room for one data byte.
    cam->setI2cRegister(0, 0x20, 0x12345678, 0x77);
    cam->setI2cRegister(0, 0x20, 0x12345679, 0x88);
    // The filler shows which bytes the call really writes.
    uint8_t wide[3] = {0xEE, 0xEE, 0xEE};
    cam->camera()->clearRequests();
    // Three bytes are asked for and one arrives, yet the call succeeds. Callers using 4-byte
    // addresses must read byte by byte, since nothing reports the shortfall.
    ASSERT_TRUE(c->sensorRead(0x20, 0x12345678, 4, wide, 3));
    EXPECT_EQ(Bytes(wide, wide + 3), (Bytes{0x77, 0xEE, 0xEE}));
    // 0x45 means 4 address bytes and 5 in total.
    EXPECT_EQ(sets(cam->camera()->requests(), 2).at(0), (Bytes{0x20, 0x45, 0x12, 0x34, 0x56, 0x78, 0, 0xFF}));

    // The 64-byte form: data last byte first on the wire, in order in the sensor.
    Bytes ten(10);
    for (uint8_t i = 0; i < 10; ++i)
        ten[i] = uint8_t(0x10 + i);
    cam->camera()->clearRequests();
    ASSERT_TRUE(c->writeI2C64(0x6C, 0x4000, 2, ten.data(), 10));
    Bytes block(64, 0);
    // Here the address length and the total have a byte each: 2, and 2 + 10 = 12. The data starts
    // at byte 5, after the two address bytes.
    block[0] = 0x6C, block[1] = 2, block[2] = 12, block[3] = 0x40, block[4] = 0x00;
    for (int j = 0; j < 10; ++j)
        block[5 + j] = ten[9 - j];
    EXPECT_EQ(sets(cam->camera()->requests(), 2), std::vector<Bytes>{block});
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(cam->i2cRegister(0, 0x6C, 0x4000 + i), ten[i]) << i;
    uint8_t back[10] = {};
    ASSERT_TRUE(c->readI2C64(0x6C, 0x4000, 2, back, 10));
    EXPECT_EQ(Bytes(back, back + 10), ten);

    // A sensor that does not answer fails both forms; the status block's byte 3.
    EXPECT_FALSE(c->sensorRead(0x42, 0x0100, 2, out, 1));
    EXPECT_FALSE(c->readI2C64(0x42, 0x0100, 2, out, 1));
    EXPECT_FALSE(c->sensorWrite(0x42, 0x0100, 2, two, 1));
    uint8_t status = 0;
    ASSERT_TRUE(c->xu5Read(status));
    EXPECT_EQ(status, 0x5A);

    // No requests for zero registers; a camera without an interface reaches nothing.
    cam->camera()->clearRequests();
    EXPECT_TRUE(c->regReads(0x1000, out, 0));
    EXPECT_TRUE(cam->camera()->requests().empty());
    // A null interface must give false from each call, not a crash.
    sonix::Camera standalone(nullptr);
    uint8_t b4[4] = {};
    EXPECT_FALSE(standalone.xuRead(3, 1, b4, 4));
    EXPECT_FALSE(standalone.sensorRead(0x6C, 0x0100, 2, out, 1));
    EXPECT_FALSE(standalone.i2cRead(0x50, out, 1));
}

// Runs the same write, read and failure steps on three kinds of master. They differ in registers
// and in how many bytes one transfer can carry.
TEST(SonixI2cTest, EachMasterReachesTheDeviceAndFailsOnSilence)
{
    struct Case {
        const char* what;
        SimSonixConfig config;
        uint8_t room;  // bytes of one transfer
    };
    SimSonixConfig classic1 = config85(0x07100000);
    SimSonixConfig classic0 = config85(0x07200000);
    classic0.reg101F = 0x70;
    classic0.arch8000 = false;
    classic0.romAddress = 0xBFF8;
    classic0.romString = "270R0";
    SimSonixConfig burst = config85(0x07300000);
    burst.reg80F0 = 0x86;
    const std::vector<Case> cases = {
        {"0x85 classic, 0x86xx", classic1, 5}, {"0x70 classic, 0x10Dx", classic0, 5}, {"0x86 burst", burst, 8}};
    for (const Case& k : cases) {
        SonixBench bench;
        auto cam = bench.add(k.config);
        cam->addI2cDevice(0, 0x50, 1);
        const std::vector<scDevice_t> all = bench.enumerate();
        ASSERT_EQ(all.size(), 1u) << k.what;
        sonix::Camera* c = SonixBench::camera(all[0]);
        // The room of 8 marks the burst master in the case table.
        ASSERT_EQ(c->i2cBurst(), k.room == 8) << k.what;

        // Register address then data; what does not fit the master's registers is cut.
        const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_TRUE(c->i2cWrite(0x50, 0x10, 1, data.data(), 8)) << k.what;
        // The register address takes one byte of the room. With room 5 the first four data bytes
        // arrive, with room 8 the first seven; the write reports success although the rest is cut.
        for (uint8_t i = 0; i < 8; ++i)
            EXPECT_EQ(cam->i2cRegister(0, 0x50, 0x10 + i), i + 1 < k.room ? data[i] : 0) << k.what << " " << int(i);
        uint8_t out[4] = {};
        ASSERT_TRUE(c->i2cRead(0x50, 0x11, 1, out, 2)) << k.what;
        EXPECT_EQ(Bytes(out, out + 2), (Bytes{2, 3})) << k.what;
        // A plain read continues where the last one stopped, with nothing written before it.
        ASSERT_TRUE(c->i2cRead(0x50, out, 1)) << k.what;
        EXPECT_EQ(out[0], 4) << k.what;
        const auto log = cam->i2cTransfers();
        ASSERT_GE(log.size(), 2u);
        // Two reads in a row in the log mean that no address write came between them.
        EXPECT_TRUE(log.back().read && log[log.size() - 2].read) << k.what;
        // A slave that does not answer.
        EXPECT_FALSE(c->i2cWrite(0x51, data.data(), 2)) << k.what;
        EXPECT_FALSE(c->i2cRead(0x51, out, 2)) << k.what;
    }
}

// Pins the exact register writes of two masters, including the control bits kept from the old
// value, and the limit on waiting for a transfer to finish.
TEST(SonixI2cTest, RegisterSequencesAndPolling)
{
    // The classic master of a 0x85 chip: set-up, control, slave, five data registers, start.
    {
        SonixBench bench;
        auto cam = bench.add(config85(0x07600000));
        cam->addI2cDevice(0, 0x50, 1);
        cam->setReg(0x8600, 0x84);  // bit 7 and an old done bit
        const std::vector<scDevice_t> all = bench.enumerate();
        sonix::Camera* c = SonixBench::camera(all[0]);
        cam->camera()->clearRequests();
        const uint8_t two[2] = {0x10, 0x99};
        ASSERT_TRUE(c->i2cWrite(0x50, two, 2));
        // The control value is (2 << 4) | 0x04 | 0x80 = 0xA4, with 0x04 carried over from the old
        // 0x84. Unused data registers are written as 0, and the start at 0x8607 must come last.
        const std::vector<std::pair<uint16_t, uint8_t>> want = {
            {0x8609, 1},    {0x8608, 1},    {0x8600, 0xA4}, {0x8601, 0x50}, {0x8602, 0x10},
            {0x8603, 0x99}, {0x8604, 0x00}, {0x8605, 0x00}, {0x8606, 0x00}, {0x8607, 0x10}};
        EXPECT_EQ(regWritesIn(cam->camera()->requests()), want);
        // The write to 0x10 left the device at 0x11, so that is the register a plain read returns.
        cam->setI2cRegister(0, 0x50, 0x11, 0x5E);
        cam->camera()->clearRequests();
        uint8_t one = 0;
        ASSERT_TRUE(c->i2cRead(0x50, &one, 1));
        EXPECT_EQ(one, 0x5E);
        EXPECT_EQ(cam->i2cRegister(0, 0x50, 0x10), 0x99);
        // Control (1 << 4) | (old & 0x0D) | 0x82 after a write left done set: 0x96.
        EXPECT_EQ(regWritesIn(cam->camera()->requests()).at(2), (std::pair<uint16_t, uint8_t>{0x8600, 0x96}));
    }
    // The burst master: start (n << 5) - 15 for a write, 0x19 | (n - 1) << 5 for a read.
    {
        SonixBench bench;
        SimSonixConfig b = config85(0x07500000);  // a camera object of its own
        b.reg80F0 = 0x89;
        auto cam = bench.add(b);
        cam->addI2cDevice(0, 0x30, 1);
        const std::vector<scDevice_t> all = bench.enumerate();
        sonix::Camera* c = SonixBench::camera(all[0]);
        cam->camera()->clearRequests();
        const uint8_t three[3] = {0x00, 0xA1, 0xA2};
        ASSERT_TRUE(c->i2cWrite(0x30, three, 3));
        const auto w = regWritesIn(cam->camera()->requests());
        // The slave address, three data bytes, the control register and the start make six writes.
        ASSERT_EQ(w.size(), 6u);
        EXPECT_EQ(w[0], (std::pair<uint16_t, uint8_t>{0x8601, 0x30}));
        EXPECT_EQ(w[4].first, 0x8600);
        EXPECT_EQ(w[4].second & 0x19, 0x09);
        // (3 << 5) - 15 = 81, which is 0x51.
        EXPECT_EQ(w[5], (std::pair<uint16_t, uint8_t>{0x860A, 0x51}));
        cam->camera()->clearRequests();
        uint8_t a[2] = {};
        ASSERT_TRUE(c->i2cRead(0x30, 0x00, 1, a, 2));
        EXPECT_EQ(Bytes(a, a + 2), (Bytes{0xA1, 0xA2}));
        const auto r = regWritesIn(cam->camera()->requests());
        // 0x19 | (2 - 1) << 5 = 0x39.
        EXPECT_EQ(r.back(), (std::pair<uint16_t, uint8_t>{0x860A, 0x39}));
        // Zero bytes cannot be started on this master.
        cam->camera()->clearRequests();
        // With n = 0 the start formula would be negative, so the call is refused before any
        // request goes out.
        EXPECT_FALSE(c->i2cWrite(0x30, three, 0));
        EXPECT_TRUE(cam->camera()->requests().empty());
    }
    // Ten control reads: done on the tenth succeeds, still running after it fails.
    for (int busy : {9, 10}) {
        SonixBench bench;
        SimSonixConfig k = config85(0x07400000 + uint32_t(busy << 20));
        // With 9 busy polls the tenth control read sees the transfer done; with 10 it still sees
        // it running and the write fails.
        k.i2cBusyPolls = busy;
        auto cam = bench.add(k);
        cam->addI2cDevice(0, 0x50, 1);
        const std::vector<scDevice_t> all = bench.enumerate();
        const uint8_t two[2] = {0x01, 0x02};
        EXPECT_EQ(SonixBench::camera(all[0])->i2cWrite(0x50, two, 2), busy < 10) << busy;
    }
}

// The second master sits at different registers depending on the chip, and chip 0x88 has none. The
// write must reach the device on bus 1 and not its twin on bus 0.
TEST(SonixI2cTest, SecondMasterByChip)
{
    struct Case {
        uint8_t chip;
        bool has;
        uint16_t start;  // register that starts the transfer
    };
    const std::vector<Case> cases = {
        {0x85, true, 0x8621}, {0x86, true, 0x862A}, {0x89, true, 0x864A},
        {0x90, true, 0x864A}, {0x98, true, 0x868A}, {0x88, false, 0},
    };
    uint32_t port = 0;
    for (const Case& k : cases) {
        SonixBench bench;
        SimSonixConfig config = config85(0x08000000 + (++port << 20));
        config.reg80F0 = k.chip;
        auto cam = bench.add(config);
        cam->addI2cDevice(1, 0x48, 1);
        cam->addI2cDevice(0, 0x48, 1);  // the same address on the first bus stays untouched
        const std::vector<scDevice_t> all = bench.enumerate();
        ASSERT_EQ(all.size(), 1u);
        sonix::Camera* c = SonixBench::camera(all[0]);
        cam->camera()->clearRequests();
        const uint8_t data[3] = {0x07, 0x61, 0x62};
        EXPECT_EQ(c->i2c2Write(0x48, data, 3), k.has) << int(k.chip);
        if (!k.has) {
            // A missing master is found from the chip id alone, without a request to the camera.
            EXPECT_TRUE(cam->camera()->requests().empty());
            continue;
        }
        const auto w = regWritesIn(cam->camera()->requests());
        ASSERT_FALSE(w.empty());
        // The start register has to be the last write, as it sends off what the others have set
        // up.
        EXPECT_EQ(w.back().first, k.start) << int(k.chip);
        EXPECT_EQ(cam->i2cRegister(1, 0x48, 0x07), 0x61) << int(k.chip);
        EXPECT_EQ(cam->i2cRegister(1, 0x48, 0x08), 0x62) << int(k.chip);
        EXPECT_EQ(cam->i2cRegister(0, 0x48, 0x07), 0x00) << int(k.chip);
        const uint8_t at = 0x07;
        // One byte sets the device's register address and stores nothing, so the read that follows
        // begins at 0x07.
        ASSERT_TRUE(c->i2c2Write(0x48, &at, 1));
        uint8_t out[2] = {};
        ASSERT_TRUE(c->i2c2Read(0x48, out, 2)) << int(k.chip);
        EXPECT_EQ(Bytes(out, out + 2), (Bytes{0x61, 0x62})) << int(k.chip);
    }
}
