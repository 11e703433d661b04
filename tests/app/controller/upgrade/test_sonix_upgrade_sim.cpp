// The Sonix controller against the simulated Sonix webcam, through the camera control
// and the chip library: protection lifted, the image's blocks erased, burnt and read back.
#include "PostDeviceClientSevice.h"
#include "SonixCameraCtrlMac.h"
#include "SonixFixtures.h"
#include "SonixUpgradeController.h"
#include "SupportDeviceConfig.h"
#include "VnChipLib.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace sonix_fixture;

namespace {

// One simulated camera with all a controller needs to burn it. The chip library table and the
// firmware folder provider are global, so two of these must not be alive at once: the second would
// take over both, and the first one's end would clear them. The camera and its flash outlive a
// single run(), so successive runs see what the earlier ones left. The model gets the address of
// remote, which is declared before it and so is destroyed after it.
struct SimRun {
    SonixBench bench;
    std::shared_ptr<vn::sim::SimSonixCamera> cam;
    QTemporaryDir dir;
    PostDeviceRemoteInfo remote;
    std::shared_ptr<VnUpgradeInfoModel> model = std::make_shared<VnUpgradeInfoModel>(DeviceType(0x636B), 1);
    std::shared_ptr<SonixCameraCtrl> control;

    SimRun()
    {
        auto table = std::make_shared<VnChipLibTable>();
        sonixFillChipLibTable(*table);
        vnSetChipLibTable(table);
        cam = bench.add(config85(), image85(1));
        const auto devices = bench.enumerate();
        // Fatal gtest assertions cannot be used in a constructor, so any count other than one
        // leaves control null, and each test checks that before its first run.
        if (devices.size() == 1)
            control = std::make_shared<SonixCameraCtrlMac>(devices[0], false, false);
        // The slash at the end matters: run() appends the file name directly to this string.
        const QString folder = dir.path() + "/";
        VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
        remote.version = "2.0.0";
        // The URL ends in sonix.bin, the name run() writes into the folder. Names under .invalid
        // never resolve, so the image has to come from that local file.
        remote.firmwares.append(PostFirmwareGroup{1, "2.0.0", {{"fw", "https://fw.vantrel.invalid/sonix.bin", ""}}});
        model->configRemoteInfo(&remote);
    }
    // Runs before the members are destroyed, so the provider is gone by the time dir deletes the
    // folder it names.
    ~SimRun()
    {
        VnUpgradeModule::setFirmwareFolderProvider({});
        vnSetChipLibTable(nullptr);
    }
    // Writes the image as the firmware file and takes a new controller through one upgrade.
    // Returns the last state signalled, -1 when none came within 60 s, or -2 when the model was
    // not accepted; neither negative value can pass for an UpgradeState the tests compare with.
    int run(const Bytes& image, QStringList* refused = nullptr)
    {
        QFile f(VnUpgradeModule::firmwareFolder() + "sonix.bin");
        // WriteOnly truncates, so a one-byte image fully replaces the 256 KiB one of an earlier
        // run.
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
        f.close();
        SonixUpgradeController c(nullptr, true, control);
        // The controller's pauses become no-ops, so a run takes only as long as its transfers.
        c.setPauseFunc([](qint64) {});
        int state = -1;
        QObject::connect(&c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged,
                         [&state](UpgradeState s) { state = int(s); });
        // The reason is kept apart from the state, so a caller can tell a refused image from a
        // burn that failed. Callers that don't ask for reasons pass null.
        QObject::connect(&c, &BaseDeviceUpgradeController::sigImageRefused, [refused](const QString& why) {
            if (refused)
                refused->append(why);
        });
        if (!c.initUpgradeModel(model.get()))
            return -2;
        c.startUpgradeDevice();
        // Any signalled state ends the wait, since they all replace the initial -1.
        vn::test::waitUntil([&] { return state >= 0; }, 60000);
        return state;
    }
};

}  // namespace

TEST(SonixUpgradeSim, BurnsTheImageIntoTheSimulatedCamera)
{
    SimRun r;
    ASSERT_NE(r.control, nullptr);
    const Bytes image = image85(7, "SN20240001", 0x40000);
    ASSERT_EQ(r.run(image), UpgradeSucceeded);
    std::vector<uint32_t> blocks;
    // Other erase opcodes are left out; the addresses stay in the order the camera received them,
    // so a repeated or misplaced block fails the comparison.
    for (const auto& [opcode, address] : r.cam->erases())
        if (opcode == 0xD8)
            blocks.push_back(address);
    // 0x40000 bytes in steps of 0x10000 make four blocks, the last starting at 0x30000.
    EXPECT_EQ(blocks, std::vector<uint32_t>({0x00000, 0x10000, 0x20000, 0x30000}));
    // The version block and the image's tail are in the flash as the image holds them.
    EXPECT_EQ(r.cam->readFlash(kVersionAt, 38), Bytes(image.begin() + kVersionAt, image.begin() + kVersionAt + 38));
    // 0x3FF00 is 0x40000 - 0x100: the last 256 bytes of the image.
    EXPECT_EQ(r.cam->readFlash(0x3FF00, 0x100), Bytes(image.end() - 0x100, image.end()));
}

TEST(SonixUpgradeSim, ImagesThatAreNotFirmwareForTheCameraEraseNothing)
{
    const Bytes good = image85(4);
    const auto with = [&good](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    const auto head = [&good](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    Bytes noise(0x40000);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(131);
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    Bytes tail = good;
    for (int i = 0; i < 0x10000; ++i)
        tail.push_back(uint8_t(rng()));
    // The chip is written as ASCII digits from offset 4; "0076" is what the refusal reports as
    // 0x76.
    Bytes otherChip = good;
    const std::string chip76 = "0076";
    std::copy(chip76.begin(), chip76.end(), otherChip.begin() + 4);
    const uint8_t crcHigh = good[kEndPos + 20];
    // A whole image whose parameter table names other ids, its CRC made anew.
    const auto withIds = [&good](uint16_t vendor, uint16_t product) {
        Bytes b = good;
        // The ids are stored low byte first: 0x0C45 becomes 45 0C.
        b[kTableAddr + 6] = uint8_t(vendor);
        b[kTableAddr + 7] = uint8_t(vendor >> 8);
        b[kTableAddr + 8] = uint8_t(product);
        b[kTableAddr + 9] = uint8_t(product >> 8);
        // Computed after the ids are in place. With the old CRC the image would be refused for its
        // table, and the id check would not be reached.
        const uint16_t crc = modbus(&b[kTableAddr], kTableLength);
        // High byte first, unlike the ids: a CRC of 0x1234 is stored as 12 34.
        b[kEndPos + 20] = uint8_t(crc >> 8);
        b[kEndPos + 21] = uint8_t(crc);
        return b;
    };
    const QString goodMd5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(good.data()), qsizetype(good.size())),
                                 QCryptographicHash::Md5)
            .toHex());
    struct Case {
        const char* name;
        Bytes image;
        bool withRecord;  // the firmware record gives the good image's MD5
        // Part of the expected reason, enough to show that the intended check refused the image
        // and not another one.
        const char* why;
    };
    const std::vector<Case> cases{
        {"256 KiB of random bytes", noise, false, "not a firmware image:"},
        {"256 KiB of zeros", Bytes(0x40000, 0x00), false, "not a firmware image:"},
        {"256 KiB of 0xFF", Bytes(0x40000, 0xFF), false, "not a firmware image:"},
        {"table CRC wrong", with(kEndPos + 20, {uint8_t(crcHigh ^ 0x01)}), false, "parameter table CRC wrong"},
        {"without its header word", with(0x160, {0xFF, 0xFF, 0xFF, 0xFF}), false, "no SNXW header word"},
        {"without its end word", with(kEndPos, {0xFF, 0xFF}), false, "no end word"},
        {"end word zeroed", with(kEndPos, {0x00, 0x00}), false, "no end word"},
        {"first 28 KiB", head(28 * 1024), false, "not a firmware image:"},
        {"first 4 KiB", head(4 * 1024), false, "not a firmware image:"},
        {"one byte", head(1), false, "not a firmware image:"},
        {"seven bytes", head(7), false, "not a firmware image:"},
        {"for another chip", otherChip, false, "the image is for chip 0x76, the camera's chip is 0x85"},
        {"another product of the same chip", withIds(0x0C45, 0x6366), false,
         "the image is for device 0c45:6366, the camera is 0c45:636b"},
        {"another vendor's product of the same chip", withIds(0x1234, 0x636B), false,
         "the image is for device 1234:636b, the camera is 0c45:636b"},
        {"larger than the serial flash", image85(3, "SN20240001", 0x90000), false,
         "larger than the camera's serial flash"},
        {"cut at half, against the record", head(0x20000), true, "is not the file of the firmware record"},
        {"64 KiB of garbage after it, against the record", tail, true, "is not the file of the firmware record"},
        {"one byte changed, against the record", with(0x30000, {uint8_t(good[0x30000] ^ 0x01)}), true,
         "is not the file of the firmware record"},
    };
    // One camera serves all the cases, so its erase list and flash add up over them: an erase in
    // any case also fails the ones after it.
    SimRun r;
    ASSERT_NE(r.control, nullptr);
    const Bytes before = r.cam->readFlash(0, 0x40000);
    for (const auto& [name, image, withRecord, why] : cases) {
        SCOPED_TRACE(name);
        // The model reads remote through the pointer it was given, so this change counts for the
        // next run.
        r.remote.firmwares[0].files[0].md5 = withRecord ? goodMd5 : QString();
        vn::test::LogCapture log;
        QStringList refused;
        EXPECT_EQ(r.run(image, &refused), UpgradeFailed);
        EXPECT_EQ(refused.size(), 1);
        // EXPECT_EQ above does not stop the case, so the list may be empty here and is checked
        // before it is indexed.
        EXPECT_TRUE(!refused.isEmpty() && refused[0].contains(QString::fromUtf8(why)))
            << refused.join('|').toStdString();
        // Checked from both sides: the program logged no block erase, and the camera received
        // none.
        EXPECT_FALSE(log.contains("blockEraseSF begin:"));
        EXPECT_EQ(r.cam->erases().size(), 0u);
    }
    EXPECT_EQ(r.cam->readFlash(0, 0x40000), before);
    // The same camera still takes the good image, also against its record.
    r.remote.firmwares[0].files[0].md5 = goodMd5;
    // Comes last because it erases and burns, which would spoil the checks above. It also shows
    // that the refusals left the camera able to upgrade.
    EXPECT_EQ(r.run(good), UpgradeSucceeded);
    EXPECT_EQ(r.cam->readFlash(0, 0x40000), good);
}

TEST(SonixUpgradeSim, ImagePastTheWindowsReachIsBurntAndReadBack)
{
    // The 8-byte window addresses 256 KiB; the rest of a 0x50000-byte image goes through
    // the flash's own read and page-program commands.
    SimRun r;
    ASSERT_NE(r.control, nullptr);
    const Bytes image = image85(9, "SN20240001", 0x50000);
    ASSERT_EQ(r.run(image), UpgradeSucceeded);
    EXPECT_EQ(r.cam->readFlash(0, 0x50000), image);
    // The 256 bytes right after the image are still blank, so nothing was written past its end.
    EXPECT_EQ(r.cam->readFlash(0x50000, 0x100), Bytes(0x100, 0xFF));
}

TEST(SonixUpgradeSim, EveryFlashOrLinkFaultEndsInFailure)
{
    struct Case {
        const char* name;
        uint32_t size;
        vn::sim::SimChipFaults faults;
    };
    // Both images end in a partial 8-byte chunk; faults strike that tail, the middle and
    // the part past the window's reach.
    const uint32_t small = 0x40000 - 3, large = 0x50000 - 3;
    // small is 0x3FFFD, so its last chunk holds five bytes from 0x3FFF8, and small - 2 = 0x3FFFB
    // falls inside it. Addresses from 0x40000 up, such as 0x48001 and 0x40105, are past the
    // window.
    const std::vector<Case> cases{
        {"bit flipped in the last byte", small, {.flipBitAt = small - 1}},
        {"bit flipped in the last byte past the window", large, {.flipBitAt = large - 1}},
        {"bit flipped past the window", large, {.flipBitAt = 0x48001}},
        {"short write in the middle", small, {.shortWriteAt = 0x20004}},
        {"short write of the last chunk", small, {.shortWriteAt = small - 2}},
        {"short write past the window", large, {.shortWriteAt = 0x40105}},
        {"replies lost mid-write", large, {.repliesLostAfter = 20000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new camera for each case, so no fault or half-written flash carries over to the next.
        SimRun r;
        ASSERT_NE(r.control, nullptr);
        r.cam->setFaults(k.faults);
        vn::test::LogCapture log;
        EXPECT_EQ(r.run(image85(5, "SN20240001", k.size)), UpgradeFailed);
        // A failed burn must end before the restart step, which would log this line.
        EXPECT_FALSE(log.contains("restart ret:"));
    }
}

TEST(SonixUpgradeSim, PowerLostAtARandomBlockLeavesUpgradeModeAndTheNextRunRecovers)
{
    SupportDeviceConfig::initSupportDeviceConfig();
    std::mt19937 rng(20261228);
    for (int round = 0; round < 3; ++round) {
        // The upper bound is 0x1000 below the image's 0x50000 bytes, so power always goes before
        // the burn is complete.
        const uint64_t at = std::uniform_int_distribution<uint64_t>(1, 0x4F000)(rng);
        // Names the drawn offset in a failure's message.
        SCOPED_TRACE(at);
        SimRun r;
        ASSERT_NE(r.control, nullptr);
        const Bytes image = image85(11, "SN20240001", 0x50000);
        r.cam->powerLossAtFlashByte(at);
        {
            vn::test::LogCapture log;
            EXPECT_EQ(r.run(image), UpgradeFailed);
            EXPECT_FALSE(log.contains("restart ret:"));
        }
        // Back on the bus the camera has no committed firmware: it shows the upgrade-mode
        // ids, which the next start offers to upgrade again.
        r.cam->powerOn();
        EXPECT_EQ(r.cam->productId(), r.cam->config().bootProductId);
        EXPECT_TRUE(SupportDeviceConfig::isUpgradeFailedDevice(r.cam->productId()));
        const auto devices = r.bench.enumerate();
        ASSERT_EQ(devices.size(), 1u);
        // The camera came back with another product id, so the control made from the first
        // enumeration is replaced by one for the device as it shows itself now.
        r.control = std::make_shared<SonixCameraCtrlMac>(devices[0], false, false);
        EXPECT_EQ(r.run(image), UpgradeSucceeded);
        EXPECT_EQ(r.cam->readFlash(0, 0x50000), image);
        // After the full burn the camera has left the upgrade-mode id and shows its normal one
        // again.
        EXPECT_EQ(r.cam->productId(), r.cam->config().productId);
    }
}
