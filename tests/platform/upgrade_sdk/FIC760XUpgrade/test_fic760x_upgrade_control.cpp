// The FIC760x upgrade control against the simulated chip.
#include "Fic760xUpgradeControl.h"
#include "FicFixtures.h"
#include "VnTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace fic_fixture;

namespace {

// The control copies each image into the caches folder: keep that out of the user's home.
struct PrivateCaches {
    QTemporaryDir dir;
    // This runs during static initialisation, before gtest starts a test, so each control built
    // below already sees the private folder. The folder is deleted when the program exits.
    PrivateCaches() { qputenv("XDG_CACHE_HOME", dir.path().toUtf8()); }
} privateCaches;

// Flash address where the tests put a factory serial number. It is also the second constructor
// argument of the control, where -1 stands for a camera without such an area.
constexpr int kSnOffset = 0x51000;

// What one run reported: every progress value and every completion signal in order of arrival, so
// a test can also see a signal sent twice or not at all.
struct ControlRun {
    std::vector<int> progress;
    std::vector<bool> complete;
    int result = 0;
};

// Connects before starting, because the signals are collected while startUpgrade() runs. The
// lambdas hold a reference to the local `r` and stay connected after the return, so a control goes
// through here once and must not be started again afterwards.
ControlRun runControl(AbstractFic760xUpgradeControl& control)
{
    ControlRun r;
    QObject::connect(&control, &AbstractFic760xUpgradeControl::sigFic760xProgress,
                     [&r](int p) { r.progress.push_back(p); });
    QObject::connect(&control, &AbstractFic760xUpgradeControl::sigUpgradeComplete,
                     [&r](bool ok) { r.complete.push_back(ok); });
    r.result = control.startUpgrade();
    return r;
}

struct Files {
    QTemporaryDir dir;
    // Mode "wb" truncates, so a second write under the same name replaces the first file. The
    // refusal test relies on this when it puts the good image in place of the bad one.
    QString write(const QString& name, const Bytes& bytes)
    {
        const QString path = dir.filePath(name);
        FILE* f = std::fopen(path.toUtf8().constData(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};

// Boot loader files for the tests that bring a chip back from boot mode. It must be declared
// before the search for such a chip and live until the last run has ended.
struct BootLoaders {
    QTemporaryDir dir;
    BootLoaders()
    {
        EXPECT_TRUE(vn::sim::simFicWriteBootLoaders(dir.path().toStdString()));
        FicSetBootLoaderFolder(dir.path().toStdString());
    }
    // The folder setting is global and would outlive the test. This body runs before the member
    // `dir` is destroyed, so the library is pointed away before the folder disappears.
    ~BootLoaders() { FicSetBootLoaderFolder(""); }
};

// The factory area holds one byte per character, unlike the UTF-16 serial of a descriptor block,
// and nothing is added here as length or terminator.
Bytes factorySerial(const std::string& sn)
{
    return Bytes(sn.begin(), sn.end());
}

}  // namespace

TEST(Fic760xControlTest, SerialNumberRule)
{
    // A valid number is one letter of either case and then 15 digits, 16 characters in all. A
    // second letter, 15 characters or 17 characters fail. "A010100010000199" has the right shape
    // and is refused all the same, so shape alone does not decide.
    const std::pair<const char*, bool> cases[] = {{"A123456789012345", true},  {"a123456789012345", true},
                                                  {"AB12345678901234", false}, {"A12345678901234", false},
                                                  {"A010100010000199", false}, {"", false},
                                                  {"A1234567890123456", false}};
    for (const auto& [sn, valid] : cases)
        EXPECT_EQ(AbstractFic760xUpgradeControl::isSnValid(sn), valid) << sn;
}

TEST(Fic760xControlTest, RealProductIdFromTheCustomerMemory)
{
    // `sign` is four hex digits of vendor id followed by the product id: "328f4c01" gives 0x4C01.
    // Another vendor, digits that are not hex and a product id beyond 16 bits ("328f10000") all
    // give -1, as does a header of 0x0100 in place of 0x0001.
    struct Case {
        std::string sign;
        uint16_t header;
        bool first;  // at 0x55000; else only at 0x75000
        int pid;
    } cases[] = {{"328F0123", 0x0001, true, 0x123}, {"328f4c01", 0x0001, false, 0x4C01},
                 {"328f0123", 0x0100, true, -1},    {"12340123", 0x0001, true, -1},
                 {"328fzz", 0x0001, true, -1},      {"328f10000", 0x0001, true, -1}};
    for (const Case& c : cases) {
        ChipBench bench;
        // With `first` false this area is filled with zeros, so the product id can come only from
        // the copy at 0x75000. With `first` true both areas hold the same content, so an expected
        // -1 means that neither copy was accepted.
        bench.chip->writeFlash(0x55000, c.first ? customerMemory(c.sign, c.header) : Bytes(4096, 0));
        bench.chip->writeFlash(0x75000, customerMemory(c.sign, c.header));
        FicDeviceHandle h = bench.firstHandle();
        EXPECT_EQ(AbstractFic760xUpgradeControl::getRealPidFromFlash(&h), c.pid) << c.sign;
        FicCloseDevice(h);
    }
}

TEST(Fic760xControlTest, SerialNumberCarriedFromTheDescriptorElseTheFactoryArea)
{
    // The order of preference, one case per step: a valid serial in the device's descriptor wins
    // over a valid factory one. "A0101000100001XX" breaks the serial rule, so the factory number
    // is taken. With both bad the image keeps its C777777777777777. With offset -1 the factory
    // area is ignored although it holds a valid number.
    struct Case {
        const char* what;
        std::u16string deviceSerial;
        std::string factory;
        int snOffset;
        std::string expected;
    } cases[] = {
        {"descriptor", u"A123456789012345", "B222222222222222", kSnOffset, "A123456789012345"},
        {"factory", u"A0101000100001XX", "B222222222222222", kSnOffset, "B222222222222222"},
        {"image's own", u"bad", "bad", kSnOffset, "C777777777777777"},
        {"no factory area", u"bad", "B222222222222222", -1, "C777777777777777"},
    };
    for (const Case& c : cases) {
        BlockLayout device;
        device.serial = c.deviceSerial;
        // The chip starts out with an image whose descriptor block carries the case's serial,
        // which is what the run has to find and judge.
        ChipBench bench({}, typicalImage(1, device));
        bench.chip->writeFlash(kSnOffset, factorySerial(c.factory));
        Files files;
        // Only descriptor block 0 in the image: the carry-over ends after it.
        const QString path = files.write("fw.bin", typicalImage(2, {0x0102, 0x328F, 0x0123, u"C777777777777777"}));
        Fic760xUpgradeControl control(nullptr, c.snOffset);
        // The search uses the serial the device really reports, even an invalid one such as "bad".
        // Being unfit to carry over does not keep a camera from being found.
        control.initFilePath(path, 0x328F, 0x0123, 0, QString::fromStdU16String(c.deviceSerial), 0);
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_EQ(r.complete, std::vector<bool>{true}) << c.what;
        ASSERT_FALSE(r.progress.empty()) << c.what;
        // Progress may repeat or rise but not fall, and it has to finish at 100.
        EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end())) << c.what;
        EXPECT_EQ(r.progress.back(), 100) << c.what;
        EXPECT_EQ(bench.chip->serialNumber(), c.expected) << c.what;
        // The block written carries a good checksum again.
        const Bytes block = bench.chip->readFlash(0x20000, 8192);
        EXPECT_EQ(Fic_UsbDescFlash_Check(block.data(), 8192), 0) << c.what;
        EXPECT_TRUE(QFile::exists(control.upgradeFilePath())) << c.what;
    }
}

TEST(Fic760xControlTest, WrongModelOrUnreadableImageRefusedBeforeAnyWrite)
{
    Files files;
    const QString good = files.write("fw.bin", typicalImage(2));
    // `sign` is what the chip's customer memory says, while `pid` and `serial` are what the caller
    // asks for. In the first case the two disagree, 0x0456 against 0x0123, so the image is refused
    // although it is a good one.
    struct Case {
        const char* what;
        QString path;
        std::string sign;
        quint16 pid;
        QString serial;
    } cases[] = {
        {"other model in the chip", good, "328f0456", 0x0123, "A123456789012345"},
        {"no such image", files.dir.filePath("missing.bin"), "328f0123", 0x0123, "A123456789012345"},
        // No file of the set named for the chip: the stage hands over an empty path.
        {"no image in the set", QString(), "328f0123", 0x0123, "A123456789012345"},
        {"image without descriptor block",
         files.write("nodesc.bin", imagePlus(0x7600, 1, {{0, firstBlock(0x1000, 1)}}, 0)), "328f0123", 0x0123,
         "A123456789012345"},
        {"no such device", good, "328f0123", 0x0123, "A000000000000000"},
    };
    for (const Case& c : cases) {
        ChipBench bench({}, typicalImage(1), c.sign);
        Fic760xUpgradeControl control(nullptr, kSnOffset);
        control.initFilePath(c.path, 0x328F, c.pid, 0, c.serial, 0);
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.result, -1) << c.what;
        // A refused run still reports completion, exactly once and with false, so a listener
        // waiting for that signal is not left hanging.
        EXPECT_EQ(r.complete, std::vector<bool>{false}) << c.what;
        EXPECT_EQ(bench.chip->flashBytesWritten(), 0u) << c.what;
    }
}

// An image with a second descriptor block at 0x22000 naming `secondPid` (table of two).
Bytes twoBlockImage(uint16_t secondPid)
{
    Bytes second = usbDescBlock({0x0102, 0x328F, secondPid, u"C777777777777777"});
    // Block 0 keeps the right product id 0x0123, so only a check that goes on to block 1 can
    // notice `secondPid`.
    Bytes image = imagePlus(0x7600, 0x0202,
                            {{0, firstBlock(0x18000, 2)},
                             {0x20000, usbDescBlock({0x0102, 0x328F, 0x0123, u"C777777777777777"})},
                             {0x22000, second}});
    // Byte 771 counts the table's entries. Entries are four little-endian bytes each from 772 on,
    // so entry 1 starts at 776 and the bytes 00 20 02 00 read 0x00022000.
    image[771] = 2;
    image[776] = 0x00, image[777] = 0x20, image[778] = 0x02, image[779] = 0x00;  // 0x22000
    uint32_t sum = 0;
    // Byte 770 checks the count and both entries, bytes 771 to 779, with the carry added back in:
    // 0xFF + 0x02 = 0x101 becomes 0x01 + 1 = 0x02. Without this the image would be refused for its
    // table before the product id of block 1 is compared.
    for (size_t i = 771; i < 780; ++i) {
        sum += image[i];
        sum = (sum & 0xFF) + (sum >> 8);
    }
    image[770] = uint8_t(sum);
    return image;
}

// Gives the 16 raw digest bytes, not text. The caller turns them into hex for the record.
Bytes md5Of(const Bytes& b)
{
    const QByteArray h = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())), QCryptographicHash::Md5);
    return Bytes(h.begin(), h.end());
}

TEST(Fic760xControlTest, ImagesThatAreNotFirmwareForThisCameraEraseNothing)
{
    const Bytes good = typicalImage(2, {0x0102, 0x328F, 0x0123, u"C777777777777777"});
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(140);
    // As long as the good image, so its length cannot be the reason for refusing it.
    Bytes noise(good.size());
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    Bytes tail = good;
    for (int i = 0; i < 1024 * 1024; ++i)
        tail.push_back(uint8_t(rng()));
    Bytes flipped = good;
    // One bit in the middle of the data, 0x8C00 bytes after the 1024-byte header. Header, table
    // and section bounds stay as they were, and the refusal expected for it is the one of the
    // firmware record.
    flipped[0x9000] ^= 0x10;
    // The vector from md5Of() lives until the end of this statement. By then QByteArray has copied
    // its 16 bytes and toHex() has made 32 characters of them.
    const QString goodMd5 =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md5Of(good).data()), 16).toHex());
    struct Case {
        const char* name;
        Bytes image;
        QString recordMd5;  // the firmware record's, empty offline
        const char* why;    // in the refusal
    };
    // The file cut at half stands here twice. Without a record the refusal names a section past
    // the end of the file, with `goodMd5` it names the record, so the record's refusal comes
    // before the one about sections.
    const std::vector<Case> cases{
        {"descriptor block of another product",
         typicalImage(2, {0x0102, 0x328F, 0x0456, u"C777777777777777"}),
         {},
         "is for product id 0x0456, the camera is 0x0123"},
        {"second descriptor block of another product", twoBlockImage(0x0456), {}, "block 1 is for product id 0x0456"},
        {"descriptor block of another vendor",
         typicalImage(2, {0x0102, 0x1234, 0x0123, u"C777777777777777"}),
         {},
         "block 0 is for vendor id 0x1234, the camera's is 0x328f"},
        {"1 MiB of garbage after the image", tail, {}, "bytes past the last section's end"},
        {"8 bytes after the image",
         [&] {
             // Zero padding is refused as well as garbage, and the message gives the exact number
             // of surplus bytes.
             Bytes b = good;
             b.resize(b.size() + 8, 0);
             return b;
         }(),
         {},
         "8 bytes past the last section's end"},
        {"cut at half", Bytes(good.begin(), good.begin() + long(good.size() / 2)), {}, "lies past the end of the file"},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 40), {}, "nor a raw FIC760x image"},
        {"random bytes", noise, {}, "nor a raw FIC760x image"},
        {"zeros", Bytes(good.size(), 0), {}, "nor a raw FIC760x image"},
        {"image without descriptor block",
         imagePlus(0x7600, 1, {{0, firstBlock(0x1000, 1)}}, 0),
         {},
         "no USB descriptor block"},
        {"one byte flipped, against the record", flipped, goodMd5, "is not the file of the firmware record"},
        {"the record's file cut at half", Bytes(good.begin(), good.begin() + long(good.size() / 2)), goodMd5,
         "is not the file of the firmware record"},
    };
    Files files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A chip of its own for each: an image written by mistake changes what the next finds.
        ChipBench bench;
        Fic760xUpgradeControl control(nullptr, kSnOffset);
        control.initFilePath(files.write("fw.bin", c.image), 0x328F, 0x0123, 0, "A123456789012345", 0);
        control.setRecordedMd5(c.recordMd5);
        std::vector<QString> refused;
        // Connected before the run, since the reason is sent while startUpgrade() is working.
        // Exactly one reason is expected for a refused image.
        QObject::connect(&control, &AbstractFic760xUpgradeControl::sigImageRefused,
                         [&refused](const QString& why) { refused.push_back(why); });
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.complete, std::vector<bool>{false});
        EXPECT_EQ(refused.size(), 1u);
        EXPECT_TRUE(!refused.empty() && refused[0].contains(QString::fromUtf8(c.why)))
            << (refused.empty() ? std::string() : refused[0].toStdString());
        // Erased bytes are checked apart from written ones: a run that blanked the flash and then
        // gave up would have written nothing and still have ruined the camera.
        EXPECT_EQ(bench.chip->flashBytesErased(), 0u);
        EXPECT_EQ(bench.chip->flashBytesWritten(), 0u);
        // The same chip takes the good image after it, checked against its record.
        Fic760xUpgradeControl next(nullptr, kSnOffset);
        next.initFilePath(files.write("fw.bin", good), 0x328F, 0x0123, 0, "A123456789012345", 0);
        next.setRecordedMd5(goodMd5);
        EXPECT_EQ(runControl(next).complete, std::vector<bool>{true});
        // Shows that the erase counter does move for an accepted image, which gives the zeros
        // above their meaning.
        EXPECT_GT(bench.chip->flashBytesErased(), 0u);
        // Section 0 starts in the file right after the 1024-byte header, so flash address 0x1000
        // must hold what stands at file offset 1024 + 0x1000 = 0x1400.
        EXPECT_EQ(bench.chip->readFlash(0x1000, 0x100),
                  Bytes(good.begin() + 1024 + 0x1000, good.begin() + 1024 + 0x1100));
    }
}

TEST(Fic760xControlTest, BootModeDeviceFoundAndRestoredWithItsHandle)
{
    BootLoaders loaders;
    ChipBench bench;
    Files files;
    const QString path = files.write("fw.bin", typicalImage(3, {0x0102, 0x328F, 0x0123, u"C777777777777777"}));
    // A running camera is passed over.
    quint16 realPid = 1;
    // Both outputs start as 1, so the zeros expected below prove that a search without a result
    // clears them.
    FicDeviceHandle handle = 1;
    EXPECT_FALSE(Fic760xUpgradeControl::getFic760xDevices(realPid, handle));
    EXPECT_EQ(realPid, 0);
    EXPECT_EQ(handle, 0u);

    // Power leaves once the first block was blanked: the chip returns in boot mode.
    QString firstCopy;
    {
        Fic760xUpgradeControl control(nullptr, kSnOffset);
        control.initFilePath(path, 0x328F, 0x0123, 0, "A123456789012345", 0);
        // 0x12000 lies inside the code section, which ends at 0x17FFF, so the code is incomplete
        // when the power goes.
        bench.chip->powerLossAtFlashByte(0x12000);
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.complete, std::vector<bool>{false});
        // 100 must not have been shown for a run that failed.
        EXPECT_TRUE(std::find(r.progress.begin(), r.progress.end(), 100) == r.progress.end());
        // Kept for the comparison further down, as this control is gone at the end of the block.
        firstCopy = control.upgradeFilePath();
    }
    bench.chip->powerOn();
    ASSERT_EQ(bench.chip->productId(), 0x7609);
    ASSERT_TRUE(Fic760xUpgradeControl::getFic760xDevices(realPid, handle));
    EXPECT_EQ(realPid, 0x0123);
    EXPECT_NE(handle, 0u);

    // A second run with that handle searches nothing and compares the real product id.
    Fic760xUpgradeControl control(nullptr, kSnOffset);
    // In boot mode the camera shows the ids 0x1D6B and 0x7609 and no usable serial, so the handle
    // names the device and `realPid` gives the 0x0123 that the image must match.
    control.initFilePath(path, 0x1D6B, 0x7609, realPid, "", handle);
    const ControlRun r = runControl(control);
    EXPECT_EQ(r.complete, std::vector<bool>{true});
    // Each run flashes its own copy of the image, even within one second.
    EXPECT_NE(control.upgradeFilePath(), firstCopy);
    EXPECT_EQ(bench.chip->state(), 256);
    EXPECT_EQ(bench.chip->productId(), 0x0123);
    // The serial number came over from the descriptor block the blank left in flash.
    EXPECT_EQ(bench.chip->serialNumber(), "A123456789012345");
}

TEST(Fic760xControlTest, CachesPathTooLongFailsTheRun)
{
    ChipBench bench;
    Files files;
    const QString path = files.write("fw.bin", typicalImage(2));
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    // Two nested folders of 200 and 100 characters make a path of more than 300. A single folder
    // name that long would go beyond the 255 bytes common file systems allow, and could not be
    // created.
    const QString longHome = files.dir.filePath(QString(200, 'c') + "/" + QString(100, 'd'));
    QDir().mkpath(longHome);
    qputenv("XDG_CACHE_HOME", longHome.toUtf8());
    Fic760xUpgradeControl control(nullptr, kSnOffset);
    control.initFilePath(path, 0x328F, 0x0123, 0, "A123456789012345", 0);
    const ControlRun r = runControl(control);
    // Put back before the checks, so the tests that follow use the private folder again whatever
    // the outcome here.
    qputenv("XDG_CACHE_HOME", saved);
    EXPECT_EQ(r.complete, std::vector<bool>{false});
    EXPECT_EQ(bench.chip->flashBytesWritten(), 0u);
}

// Progress rules on a scripted writer.
class ScriptedControl final : public AbstractFic760xUpgradeControl {
public:
    // `running` holds the progress seen at successive polls while the writer works, `final` the
    // value once it has stopped. The path is stored directly, without initFilePath(), and a poll
    // interval of 0 keeps the run from waiting between polls.
    ScriptedControl(QString path, std::vector<float> running, float final)
        : AbstractFic760xUpgradeControl(nullptr, -1), script_(std::move(running)), final_(final)
    {
        firmwarePath_ = path;
        setPollIntervalMs(0);
    }
    int prepareFic760xDevice() override { return 0; }
    // The three flash reads fail, so this control offers no old version, descriptor block or
    // serial to work with. The runs below succeed nevertheless.
    int getDeviceVersionFromFlash(unsigned&) override { return -1; }
    int getUsbDescFromFlash(unsigned char**, int&, unsigned*, unsigned) override { return -1; }
    int getOpaqueDataFromFlash(unsigned, unsigned char*, unsigned) override { return -1; }
    int checkFic760xDevice() override { return 0; }
    int startUpgradeThread(unsigned char*, int) override { return 0; }
    // Each call moves the script on by one step, and getUpgradeProgress() only reads the value
    // chosen here. With {0.2, 1.0} and final 1.0 the calls return true, true, false, with progress
    // 0.2, 1.0, 1.0.
    bool isUpgradeRunning() override
    {
        if (next_ < script_.size()) {
            current_ = script_[next_++];
            return true;
        }
        current_ = final_;
        return false;
    }
    bool isUpgradeSucceed() override { return true; }
    float getUpgradeProgress() override { return current_; }

private:
    std::vector<float> script_;
    float final_;
    size_t next_ = 0;
    float current_ = 0;
};

TEST(Fic760xControlTest, ProgressGrowsAndFreezesAfterAFallBack)
{
    Files files;
    const QString path = files.write("fw.bin", typicalImage(2));
    // In the first case 0.5 gives 50 once although it is polled twice, and 0.994 gives 99. The 1.0
    // met while still running is not shown as 100, and after the fall to 0.1 nothing more is sent,
    // as the final value is only 0.3. In the third case the final 1.0 still brings 100 after a
    // fall. In the last case 0.0 is not sent and 0.013 gives 1.
    struct Case {
        std::vector<float> running;
        float final;
        std::vector<int> emitted;
    } cases[] = {
        {{0.5f, 0.5f, 0.994f, 1.0f, 0.1f, 0.3f}, 0.3f, {50, 99}},
        {{0.2f, 1.0f}, 1.0f, {20, 100}},
        {{0.2f, 1.0f, 0.1f}, 1.0f, {20, 100}},
        {{0.0f, 0.013f}, 0.013f, {1}},
    };
    for (const Case& c : cases) {
        ScriptedControl control(path, c.running, c.final);
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.progress, c.emitted);
        // Success follows isUpgradeSucceed() and not the last progress value: the first case ends
        // at 0.3 and is still complete.
        EXPECT_EQ(r.complete, std::vector<bool>{true});
    }
}

TEST(Fic760xControlTest, EveryFlashOrLinkFaultEndsInFailure)
{
    struct Case {
        const char* name;
        vn::sim::SimChipFaults faults;
    };
    const std::vector<Case> cases{
        {"bit flipped in the last byte of the code", {.flipBitAt = 0x17FFF}},
        {"bit flipped in the descriptor block", {.flipBitAt = 0x20010}},
        {"short write", {.shortWriteAt = 0x10003}},
        {"replies lost mid-write", {.repliesLostAfter = 300}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ChipBench bench;
        Files files;
        const QString path = files.write("fw.bin", typicalImage(2, {0x0102, 0x328F, 0x0123, u"C777777777777777"}));
        Fic760xUpgradeControl control(nullptr, kSnOffset);
        control.initFilePath(path, 0x328F, 0x0123, 0, QStringLiteral("C777777777777777"), 0);
        bench.chip->setFaults(k.faults);
        vn::test::LogCapture log;
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.complete, std::vector<bool>{false});
        EXPECT_FALSE(log.contains("upgrade success"));
    }
}

TEST(Fic760xControlTest, PowerLostAtARandomBlockOfTheCodeLeavesBootModeAndTheNextRunRecovers)
{
    BootLoaders loaders;
    Files files;
    const QString path = files.write("fw.bin", typicalImage(4, {0x0102, 0x328F, 0x0123, u"C777777777777777"}));
    // The seed is fixed, so the three addresses are the same each time with a given standard
    // library.
    std::mt19937 rng(20261228);
    for (int round = 0; round < 3; ++round) {
        // Anywhere in the code section: the first block is then incomplete.
        const uint64_t at = std::uniform_int_distribution<uint64_t>(0, 0x17FFF)(rng);
        SCOPED_TRACE(at);
        ChipBench bench;
        {
            // The block ends the interrupted control before the chip is powered on again, as if
            // the program had been closed in between.
            Fic760xUpgradeControl control(nullptr, kSnOffset);
            control.initFilePath(path, 0x328F, 0x0123, 0, "A123456789012345", 0);
            bench.chip->powerLossAtFlashByte(at);
            vn::test::LogCapture log;
            const ControlRun r = runControl(control);
            EXPECT_EQ(r.complete, std::vector<bool>{false});
            EXPECT_FALSE(log.contains("upgrade success"));
        }
        // The next start finds the chip in boot mode and offers the forced upgrade.
        bench.chip->powerOn();
        EXPECT_EQ(bench.chip->productId(), 0x7609);
        quint16 realPid = 0;
        FicDeviceHandle handle = 0;
        // An ASSERT, because the run after it depends on the product id and handle found here.
        ASSERT_TRUE(Fic760xUpgradeControl::getFic760xDevices(realPid, handle));
        Fic760xUpgradeControl control(nullptr, kSnOffset);
        control.initFilePath(path, 0x1D6B, bench.chip->productId(), realPid, "", handle);
        const ControlRun r = runControl(control);
        EXPECT_EQ(r.complete, std::vector<bool>{true});
        // The chip has left boot mode and shows its real product id again.
        EXPECT_EQ(bench.chip->productId(), 0x0123);
    }
}
