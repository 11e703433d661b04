// The sub-chip boot loaders behind the simulated camera's carrier relay, driven by the
// real flashing libraries through the HID seam: whole images written and read back,
// and the faults (NACK, silence, corruption, floods, counts above 28, power loss).
#include "VnSimAt32Loader.h"
#include "VnSimCskLoader.h"
#include "VnSimCw32Loader.h"
#include "VnSimHidCamera.h"
#include "VnTestSupport.h"
#include "at32_isp.h"
#include "crc16_x25.h"
#include "cskburn_usb.h"
#include "mcu_isp.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <random>
#include <thread>

using namespace vn::sim;

namespace {

// The same size and seed give the same bytes, so a failing run can be repeated.
Bytes image(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

// Simulated camera with two loaders behind it: chip 2 is csk, chip 3 is motor, by default an AT32.
// The tests keep sharing both loaders with the camera, so they can set faults and inspect flash
// while the flashing library talks through handle.
struct Rig {
    Rig()
    {
        camera = std::make_shared<SimHidCamera>(simModelPtzV2());
        camera->setBootLoader(2, csk);
        camera->setBootLoader(3, motor);
        device = backend.addDevice("sim-cam", 0x1D6B, 0x0002, L"S", 0xFF00);
        camera->attach(device);
        handle = backend.openPath("sim-cam");
    }
    // The initializer takes the place of motor's default, so no AT32 loader is made. The other
    // members keep their defaults, and csk is ready before the body hands it to the camera.
    explicit Rig(std::shared_ptr<SimBootLoader> m) : motor(std::move(m))
    {
        camera = std::make_shared<SimHidCamera>(simModelPtzV2());
        camera->setBootLoader(2, csk);
        camera->setBootLoader(3, motor);
        device = backend.addDevice("sim-cam", 0x1D6B, 0x0002, L"S", 0xFF00);
        camera->attach(device);
        handle = backend.openPath("sim-cam");
    }
    // The start-target command for a chip and its acknowledgement, read off the channel.
    uint8_t startTarget(uint8_t chip)
    {
        Bytes r(32, 0);
        r[0] = 9;
        // The chip goes in the top three bits and 9 in the low five: chip 3 gives 0x69, chip 2
        // gives 0x49.
        r[1] = uint8_t((chip << 5) | 9);
        r[3] = 0x01;
        handle->write(r.data(), r.size());
        Bytes in(32);
        const int n = handle->readTimeout(in.data(), in.size(), 1000);
        // Returns the status byte of a reply that echoes this request, 0x20 when the start is
        // accepted. A timeout, a short reply or one to another request gives 0, which no test
        // takes for an answer.
        return n >= 9 && in[1] == r[1] && in[3] == 0x01 ? in[8] : 0;
    }
    SimHidBackend backend;
    std::shared_ptr<SimCskLoader> csk = std::make_shared<SimCskLoader>();
    std::shared_ptr<SimBootLoader> motor = std::make_shared<SimAt32Loader>();
    std::shared_ptr<SimHidCamera> camera;
    std::shared_ptr<SimHidDevice> device;
    // Declared last and so destroyed first, while the device, camera and backend it was opened on
    // still exist.
    std::unique_ptr<vn::os::hid::HidDevice> handle;
};

// The AT32 run of the motor control: sync, version, erase, 256-byte writes, checksum, jump.
int at32Flash(const Bytes& img)
{
    if (at32_sync_baudrate() != 0)
        return -1;
    uint8_t v = 0, o1 = 0, o2 = 0;
    if (at32_get_version_cmd(&v, &o1, &o2) != 0)
        return -2;
    // Rounds up so that a partly used last sector is erased too.
    const uint16_t sectors = uint16_t((img.size() + SimAt32Loader::kSectorSize - 1) / SimAt32Loader::kSectorSize);
    if (at32_erase_sectors_cmd(0, sectors) != 0)
        return -3;
    for (size_t off = 0; off < img.size(); off += 256) {
        // The last write carries only what is left: 5000 bytes make 19 writes of 256 and one of
        // 136.
        const uint32_t n = uint32_t(std::min<size_t>(256, img.size() - off));
        if (at32_write_memory_cmd(SimAt32Loader::kFlashBase + uint32_t(off), img.data() + off, n) != 0)
            return -4;
    }
    uint32_t crc = 0;
    // Only the success of the command counts here. The tests compare the contents through
    // readFlash().
    if (at32_firmware_crc_cmd(SimAt32Loader::kFlashBase, sectors, &crc) != 0)
        return -5;
    return at32_jump_cmd(SimAt32Loader::kFlashBase) == 0 ? 0 : -6;
}

// The CW32 run: query, PPS, sector erase, base address, 48-byte writes, checksum, jump.
int cw32Flash(const Bytes& img, uint16_t* deviceCrc)
{
    uint8_t id[32];
    uint32_t idLen = sizeof(id);
    if (mcu_isp_query_cmd(id, &idLen) != 0)
        return -1;
    if (mcu_isp_pps_cmd() != 0)
        return -2;
    // This erase command takes a byte address, where the AT32 one takes a first sector and a
    // count.
    for (uint32_t a = 0; a < img.size(); a += SimCw32Loader::kSectorSize)
        if (mcu_isp_erase_flash_sector_cmd(uint16_t(a)) != 0)
            return -3;
    if (mcu_isp_set_base_addr_cmd() != 0)
        return -4;
    // 1300 bytes make 27 writes of 48 and one of 4.
    for (size_t off = 0; off < img.size(); off += 48) {
        const uint32_t n = uint32_t(std::min<size_t>(48, img.size() - off));
        if (mcu_isp_write_data_cmd(uint16_t(off), img.data() + off, n) != 0)
            return -5;
    }
    if (mcu_isp_verify_data_crc_cmd(0, uint16_t(img.size()), deviceCrc) != 0)
        return -6;
    if (mcu_isp_set_flash_read_out_level_cmd() != 0)
        return -7;
    return mcu_isp_jump_cmd(0) == 0 ? 0 : -8;
}

Bytes md5(const Bytes& b)
{
    Bytes d(16);
    unsigned n = 0;
    EVP_Digest(b.data(), b.size(), d.data(), &n, EVP_md5(), nullptr);
    return d;
}

// The CSK run of one image: begin, 4096-byte blocks, finish, the chip's MD5.
bool cskFlash(cskburn_usb_device_t* dev, uint32_t addr, const Bytes& img, Bytes* digest)
{
    // Rounds up: 4097 bytes are two blocks, the second with a single byte.
    const uint32_t blocks = uint32_t((img.size() + 4095) / 4096);
    if (!cskburn_burn_start(dev, addr, uint32_t(img.size()), blocks))
        return false;
    for (uint32_t i = 0; i < blocks; ++i) {
        const uint32_t n = uint32_t(std::min<size_t>(4096, img.size() - size_t(i) * 4096));
        if (!cskburn_usb_write_one(dev, img.data() + size_t(i) * 4096, n, i))
            return false;
    }
    if (!cskburn_usb_finish(dev))
        return false;
    // The digest needs its 16 bytes before the library writes through the pointer.
    digest->assign(16, 0);
    return cskburn_usb_verify(dev, addr, uint32_t(img.size()), digest->data());
}

}  // namespace

TEST(SimBootLoaders, StartTargetAckChoosesTheRelayedChip)
{
    Rig rig;
    EXPECT_EQ(rig.camera->relayTarget(), 0);
    EXPECT_EQ(rig.startTarget(3), 0x20);
    EXPECT_EQ(rig.camera->relayTarget(), 3);
    EXPECT_EQ(rig.startTarget(2), 0x20);
    EXPECT_EQ(rig.camera->relayTarget(), 2);

    // A refused start leaves the relay where it was.
    SimCameraState s = rig.camera->state();
    // The key is the command byte that startTarget() sends in r[3], so the next start is answered
    // with 0x21. The change takes effect through setState(), since s is a separate copy.
    s.upgradeResults[0x01] = 0x21;
    rig.camera->setState(s);
    EXPECT_EQ(rig.startTarget(3), 0x21);
    EXPECT_EQ(rig.camera->relayTarget(), 2);
}

TEST(SimBootLoaders, CarrierReportsAreIgnoredWithoutATarget)
{
    Rig rig;
    ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
    // Sending succeeds because the report itself goes out. That nobody handles it shows in the
    // failed receive and in the relay count of 0.
    EXPECT_EQ(at32_cmd_send(Bytes{0x7F}.data(), 1, 1000), 0);
    uint8_t buf[8];
    uint32_t n = sizeof(buf);
    EXPECT_NE(at32_cmd_recv(buf, &n, 300), 0);
    EXPECT_EQ(rig.camera->relayedReports(), 0u);
    at32_release_hid_dev();
}

TEST(SimBootLoaders, At32ImageWrittenReadBackAndJumped)
{
    Rig rig;
    ASSERT_EQ(rig.startTarget(3), 0x20);
    ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
    const Bytes img = image(5000, 1);  // three sectors, a short last write
    ASSERT_EQ(at32Flash(img), 0);
    at32_release_hid_dev();
    // The default Rig holds a SimAt32Loader in motor, so this downcast is valid.
    auto* at32 = static_cast<SimAt32Loader*>(rig.motor.get());
    EXPECT_EQ(at32->readFlash(SimAt32Loader::kFlashBase, uint32_t(img.size())), img);
    // The bytes behind the image still read as erased, so the short last write did not spill over.
    EXPECT_TRUE(at32->readFlash(SimAt32Loader::kFlashBase + uint32_t(img.size()), 1000) == Bytes(1000, 0xFF));
    EXPECT_EQ(at32->lastErased(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(at32->jumpedTo(), SimAt32Loader::kFlashBase);
}

TEST(SimBootLoaders, At32ReportsOtherThanTheStreamDoNotCount)
{
    struct Case {
        const char* name;
        SimRelayFaults relay;
    };
    const Case cases[] = {
        {"flood of other reports", {40, 6, 0}},
        {"counts above 28", {0, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_EQ(rig.startTarget(3), 0x20);
        ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
        // Set after the start-target exchange, which therefore runs undisturbed.
        rig.camera->setRelayFaults(c.relay);
        const Bytes img = image(700, 2);
        EXPECT_EQ(at32Flash(img), 0);
        at32_release_hid_dev();
        EXPECT_EQ(rig.motor->readFlash(SimAt32Loader::kFlashBase, uint32_t(img.size())), img);
    }
}

TEST(SimBootLoaders, At32WriteNackEndsAtOnceAndDamagedDataIsRefused)
{
    struct Case {
        const char* name;
        SimLoaderFaults faults;
    };
    const Case cases[] = {
        {"NACK of the write command", {1, 0, 0, -1, 0x31}},
        {"data damaged on its way", {0, 0, 1, -1, 0x31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_EQ(rig.startTarget(3), 0x20);
        ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
        const Bytes data = image(256, 3);
        rig.motor->setFaults(c.faults);
        // The library reports the refusal, and the write count of 0 shows that the chip stored
        // nothing.
        EXPECT_EQ(at32_write_memory_cmd(SimAt32Loader::kFlashBase, data.data(), 256), -1);
        EXPECT_EQ(rig.motor->writes(), 0);
        // The stream is usable again: the same write now goes through.
        EXPECT_EQ(at32_resync_cmd_session(), 0);
        EXPECT_EQ(at32_write_memory_cmd(SimAt32Loader::kFlashBase, data.data(), 256), 0);
        EXPECT_EQ(rig.motor->readFlash(SimAt32Loader::kFlashBase, 256), data);
        at32_release_hid_dev();
    }
}

TEST(SimBootLoaders, At32WriteOverUnerasedFlashIsRefused)
{
    Rig rig;
    ASSERT_EQ(rig.startTarget(3), 0x20);
    ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
    // Puts zeros in place without an erase. Writing 0x5A there would have to turn bits back to 1,
    // which flash allows only by erasing.
    rig.motor->programFlash(SimAt32Loader::kFlashBase, Bytes(16, 0x00));
    const Bytes data(16, 0x5A);
    EXPECT_EQ(at32_write_memory_cmd(SimAt32Loader::kFlashBase, data.data(), 16), -1);
    at32_release_hid_dev();
}

TEST(SimBootLoaders, At32PowerLossNeverSucceedsAndTheNextSessionCompletes)
{
    Rig rig;
    ASSERT_EQ(rig.startTarget(3), 0x20);
    ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
    const Bytes img = image(3000, 4);
    // The fourth value is the one that the power-loss tests set; the fault cases written out in
    // full keep it at -1.
    rig.motor->setFaults({0, 0, 0, 5, -1});
    int result = 0;
    // The flashing runs on its own thread because it goes on waiting for the dead chip, and this
    // thread has to be free to request the stop.
    std::thread run([&] { result = at32Flash(img); });
    // The dead chip answers nothing; the user's stop ends the session.
    ASSERT_TRUE(vn::test::waitUntil([&] { return !rig.motor->powered(); }, 10000));
    at32_request_stop();
    // result is a plain int, so it may be read only after the join.
    run.join();
    EXPECT_LT(result, 0);
    at32_release_hid_dev();
    EXPECT_NE(rig.motor->readFlash(SimAt32Loader::kFlashBase, uint32_t(img.size())), img);

    // A new session needs all of this again: power, the start-target command, and the handle,
    // which was released above.
    rig.motor->powerCycle();
    ASSERT_EQ(rig.startTarget(3), 0x20);
    ASSERT_EQ(at32_set_hid_dev(rig.handle.get()), 0);
    EXPECT_EQ(at32Flash(img), 0);
    at32_release_hid_dev();
    EXPECT_EQ(rig.motor->readFlash(SimAt32Loader::kFlashBase, uint32_t(img.size())), img);
}

TEST(SimBootLoaders, Cw32ImageWrittenAndItsChecksumAgrees)
{
    Rig rig(std::make_shared<SimCw32Loader>("CW32F030C8"));
    ASSERT_EQ(rig.startTarget(3), 0x20);
    ASSERT_EQ(mcu_isp_set_hid_dev(rig.handle.get()), 0);
    uint8_t id[32];
    uint32_t idLen = sizeof(id);
    ASSERT_EQ(mcu_isp_query_cmd(id, &idLen), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id), idLen), "CW32F030C8");
    const Bytes img = image(1300, 5);
    uint16_t crc = 0;
    ASSERT_EQ(cw32Flash(img, &crc), 0);
    // The host computes its own checksum over the image, so agreement covers what the chip holds
    // and not just the transfer.
    EXPECT_EQ(crc, crc16_x25(img.data(), uint32_t(img.size())));
    EXPECT_EQ(rig.motor->readFlash(0, uint32_t(img.size())), img);
    EXPECT_EQ(rig.motor->jumpedTo(), 0u);
}

TEST(SimBootLoaders, Cw32FaultsFailAnAttempt)
{
    struct Case {
        const char* name;
        SimLoaderFaults faults;
        SimRelayFaults relay;
        bool written;   // the command ends in success
        size_t writes;  // write frames the chip received
    };
    // Any report that is not of the stream fails the attempt that reads it; the stale
    // reply left in the channel then answers the next attempt.
    const Case cases[] = {
        {"failure status", {1, 0, 0, -1, 0x28}, {}, true, 2},
        {"damaged reply checksum", {0, 0, 1, -1, 0x28}, {}, true, 2},
        {"no answer", {0, 1, 0, -1, 0x28}, {}, true, 2},
        {"one other report", {}, {1, 1, 0}, true, 2},
        {"count above 28", {}, {0, 0, 1}, true, 2},
        {"flood of other reports", {}, {30, 4, 0}, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the concrete type for commands(), while the Rig holds the same object as its motor
        // loader.
        auto cw = std::make_shared<SimCw32Loader>();
        Rig rig(cw);
        ASSERT_EQ(rig.startTarget(3), 0x20);
        ASSERT_EQ(mcu_isp_set_hid_dev(rig.handle.get()), 0);
        const Bytes data = image(48, 6);
        // Erased before the faults are set, so that they meet the write alone.
        ASSERT_EQ(mcu_isp_erase_flash_sector_cmd(0x200), 0);
        rig.motor->setFaults(c.faults);
        rig.camera->setRelayFaults(c.relay);
        EXPECT_EQ(mcu_isp_write_data_cmd(0x200, data.data(), 48) == 0, c.written);
        // Holds for the flood case too: the command ends in failure there, yet the chip has stored
        // the data. A failed command does not mean untouched flash.
        EXPECT_EQ(rig.motor->readFlash(0x200, 48), data);
        const std::vector<uint8_t> cmds = cw->commands();
        // Counts the write frames, command byte 0x28. Two are the failed attempt and the one that
        // succeeds; the flood uses up ten and still fails.
        EXPECT_EQ(size_t(std::count(cmds.begin(), cmds.end(), 0x28)), c.writes);
    }
}

TEST(SimBootLoaders, Cw32PowerLossNeverSucceedsAndTheNextSessionCompletes)
{
    Rig rig(std::make_shared<SimCw32Loader>());
    ASSERT_EQ(rig.startTarget(3), 0x20);
    ASSERT_EQ(mcu_isp_set_hid_dev(rig.handle.get()), 0);
    const Bytes img = image(600, 7);
    rig.motor->setFaults({0, 0, 0, 3, -1});
    uint16_t crc = 0;
    // No second thread here, unlike the AT32 test: the CW32 commands give up by themselves when
    // the chip falls silent.
    EXPECT_LT(cw32Flash(img, &crc), 0);
    EXPECT_FALSE(rig.motor->powered());

    rig.motor->powerCycle();
    // The library still has the handle from the first session, so only the target is started
    // again.
    ASSERT_EQ(rig.startTarget(3), 0x20);
    EXPECT_EQ(cw32Flash(img, &crc), 0);
    EXPECT_EQ(rig.motor->readFlash(0, uint32_t(img.size())), img);
}

TEST(SimBootLoaders, CskImagesOfOddSizesVerifiedByTheChipsMd5)
{
    Rig rig;
    ASSERT_EQ(rig.startTarget(2), 0x20);
    cskburn_usb_device_t* dev = cskburn_usb_open(rig.handle.get(), 0);
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(cskburn_usb_change_baud(dev, 460800, 115200));
    EXPECT_EQ(rig.csk->baud(), 460800u);
    EXPECT_GE(rig.csk->syncs(), 2);
    // One erase covers all three images: the last one ends at 0x180000 + 9001 = 0x182329.
    ASSERT_TRUE(cskburn_usb_erase_region(dev, 0, 0x200000, 4));
    struct Img {
        uint32_t addr;
        Bytes data;
    };
    // AP, CP, RES: a block and a byte, several blocks less one, a 0xC0/0xDB-rich tail.
    Bytes res = image(9001, 10);
    // The order matters: the second fill overwrites the end of the first, leaving 200 bytes of
    // 0xC0 and then 100 of 0xDB. These are SLIP's frame end and escape bytes, so each of them has
    // to be escaped on the way.
    std::fill(res.end() - 300, res.end(), 0xC0);
    std::fill(res.end() - 100, res.end(), 0xDB);
    // The last blocks hold 1, 4095 and 809 bytes.
    const Img imgs[] = {{0x0, image(4097, 8)}, {0x100000, image(3 * 4096 - 1, 9)}, {0x180000, res}};
    for (const Img& i : imgs) {
        Bytes digest;
        ASSERT_TRUE(cskFlash(dev, i.addr, i.data, &digest));
        EXPECT_EQ(digest, md5(i.data));
        EXPECT_EQ(rig.csk->readFlash(i.addr, uint32_t(i.data.size())), i.data);
    }
    cskburn_usb_close(&dev);
}

TEST(SimBootLoaders, CskFaults)
{
    struct Case {
        const char* name;
        SimLoaderFaults faults;
        bool verified;  // the MD5 of the written range matches
    };
    const Case cases[] = {
        {"failure status of a block", {1, 0, 0, -1, 0x03}, true},
        {"damaged response frame", {0, 0, 1, -1, 0x03}, true},
        {"damaged digest", {0, 0, 1, -1, 0x13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_EQ(rig.startTarget(2), 0x20);
        cskburn_usb_device_t* dev = cskburn_usb_open(rig.handle.get(), 0);
        ASSERT_NE(dev, nullptr);
        const Bytes img = image(5000, 11);
        // Set after the open, so the session itself starts without a fault.
        rig.csk->setFaults(c.faults);
        Bytes digest;
        // Succeeds for the damaged digest as well, since the command was answered. Only the
        // comparison below shows the damage, and the flash is right in all three cases.
        ASSERT_TRUE(cskFlash(dev, 0x2000, img, &digest));
        EXPECT_EQ(digest == md5(img), c.verified);
        EXPECT_EQ(rig.csk->readFlash(0x2000, uint32_t(img.size())), img);
        cskburn_usb_close(&dev);
    }
}

TEST(SimBootLoaders, CskPowerLossNeverSucceedsAndTheNextSessionCompletes)
{
    Rig rig;
    ASSERT_EQ(rig.startTarget(2), 0x20);
    cskburn_usb_device_t* dev = cskburn_usb_open(rig.handle.get(), 0);
    ASSERT_NE(dev, nullptr);
    // Five blocks, the last with 17 bytes, so power is lost well before the end.
    const Bytes img = image(4 * 4096 + 17, 12);
    rig.csk->setFaults({0, 0, 0, 2, -1});
    bool ok = true;
    Bytes digest;
    std::thread run([&] { ok = cskFlash(dev, 0, img, &digest); });
    ASSERT_TRUE(vn::test::waitUntil([&] { return !rig.csk->powered(); }, 10000));
    // Ends the wait of the flashing thread. It still uses dev, so the join has to come before the
    // close.
    dev->slip->stop = 1;
    run.join();
    EXPECT_FALSE(ok);
    cskburn_usb_close(&dev);
    EXPECT_NE(rig.csk->readFlash(0, uint32_t(img.size())), img);

    rig.csk->powerCycle();
    ASSERT_EQ(rig.startTarget(2), 0x20);
    // The first device was closed, so the second session opens a new one on the same handle.
    dev = cskburn_usb_open(rig.handle.get(), 0);
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(cskFlash(dev, 0, img, &digest));
    EXPECT_EQ(digest, md5(img));
    cskburn_usb_close(&dev);
}
