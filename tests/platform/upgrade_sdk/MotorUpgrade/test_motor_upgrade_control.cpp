// The motor MCU upgrade controls against the simulated camera: the HEX image and
// flash_info.ini of a package flashed into the AT32 and CW32 boot loaders behind its
// carrier relay, with the milestones, the HID commands, stops, power loss and refusals.
#include "MotorUpgradeControl.h"
#include "VnSimAt32Loader.h"
#include "VnSimCw32Loader.h"
#include "VnSimHidCamera.h"
#include "VnTestSupport.h"
#include "at32_isp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace vn::sim;

namespace {

// The same seed gives the same bytes again, so a failing case can be repeated.
Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

// Builds one Intel HEX line: length, address high byte first, type, data and a checksum that
// brings the sum of the bytes to 0 modulo 256. For the upper half 0x0800 the bytes 02 00 00 04 08
// 00 add up to 0x0E, so the checksum is 0xF2. The length has one byte, which limits data to 255
// bytes.
QByteArray record(uint8_t type, uint16_t address, const Bytes& data)
{
    Bytes b{uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), type};
    b.insert(b.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t x : b)
        sum = uint8_t(sum + x);
    b.push_back(uint8_t(-sum));
    return ":" + QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex().toUpper() + "\n";
}

// A package: the image at base (a type 04 record for its upper half) and its ini.
struct Package {
    Package(uint32_t base, const Bytes& image, const QByteArray& ini)
    {
        QByteArray hex = record(0x04, 0, {uint8_t(base >> 24), uint8_t(base >> 16)});
        for (size_t off = 0; off < image.size(); off += 16) {
            const uint32_t a = base + uint32_t(off);
            // A data record holds just the low 16 address bits, so a new type 04 record is needed
            // at each 64 KiB boundary. The test hits the boundary exactly because the bases in use
            // are multiples of 16; the first upper half is already written above.
            if ((a & 0xFFFF) == 0 && off != 0)
                hex += record(0x04, 0, {uint8_t(a >> 24), uint8_t(a >> 16)});
            // The last record may be shorter: 3000 bytes make 187 records of 16 and one of 8.
            hex += record(0x00, uint16_t(a),
                          Bytes(image.begin() + long(off), image.begin() + long(std::min(off + 16, image.size()))));
        }
        hex += ":00000001FF\n";
        write("motor.hex", hex);
        write("flash_info.ini", ini);
    }
    // Opening with WriteOnly truncates, so a test can call this again to replace a file of the
    // package between runs.
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QStringList files() const { return {dir.filePath("motor.hex"), dir.filePath("flash_info.ini")}; }
    // The directory is removed together with the Package, so its paths are valid only while the
    // object lives.
    QTemporaryDir dir;
};

// Wires a boot loader behind a simulated camera and opens the camera as a HID device. The upgrade
// control borrows handle as a raw pointer, so the Rig must outlive the run.
struct Rig {
    explicit Rig(std::shared_ptr<SimBootLoader> l) : loader(std::move(l))
    {
        camera = std::make_shared<SimHidCamera>(simModelPtzV2());
        // The loader sits behind relay target 3, the number the camera reports once the opening
        // command has been sent.
        camera->setBootLoader(3, loader);
        device = backend.addDevice("sim-cam", 0x1D6B, 0x0002, L"S", 0xFF00);
        camera->attach(device);
        handle = backend.openPath("sim-cam");
    }
    // What the session does with a command: write it on the normal channel and drop the answer.
    void send(const QByteArray& report)
    {
        handle->write(reinterpret_cast<const uint8_t*>(report.constData()), size_t(report.size()));
        uint8_t in[32];
        // Reads until nothing is left. The upgrade uses the same handle, and an answer left in the
        // queue could be taken for the boot loader's reply.
        while (handle->readTimeout(in, sizeof(in), 0) > 0) {
        }
    }
    // Members are destroyed in reverse order, so the handle closes first and the backend goes
    // last.
    SimHidBackend backend;
    std::shared_ptr<SimBootLoader> loader;
    std::shared_ptr<SimHidCamera> camera;
    std::shared_ptr<SimHidDevice> device;
    std::unique_ptr<vn::os::hid::HidDevice> handle;
};

// Records the signals of a control. It has to be built before triggerUpgrade, which already sends
// the first HID command and, on a refusal, the completion.
struct Spies {
    explicit Spies(MotorUpgradeControl& c)
        : hid(&c, &MotorUpgradeControl::sigControlHidThread), cmds(&c, &MotorUpgradeControl::sigSendHidCmd),
          progress(&c, &MotorUpgradeControl::sigUpgradeProgress), done(&c, &MotorUpgradeControl::sigUpgradeComplete)
    {}
    std::vector<int> milestones() const
    {
        std::vector<int> v;
        for (const auto& a : progress)
            v.push_back(a.at(0).toInt());
        return v;
    }
    // The first four bytes of each HID command as eight hex digits, enough to tell the commands
    // apart.
    std::vector<QByteArray> heads() const
    {
        std::vector<QByteArray> v;
        for (const auto& a : cmds)
            v.push_back(a.at(0).toByteArray().left(4).toHex());
        return v;
    }
    QSignalSpy hid, cmds, progress, done;
};

std::shared_ptr<SimBootLoader> makeLoader(bool cw32)
{
    // The chip name has to equal the chipname in kCw32Ini, or the control refuses the package.
    if (cw32)
        return std::make_shared<SimCw32Loader>("CW32F030C8");
    return std::make_shared<SimAt32Loader>();
}

std::unique_ptr<MotorUpgradeControl> makeControl(bool cw32)
{
    if (cw32)
        return std::make_unique<Cw32UpgradeControl>();
    return std::make_unique<At32UpgradeControl>();
}

// Numbers are read as hex with or without 0x, so a page size of 800 is 2048 bytes. The region of
// 0x20000 bytes holds 64 such pages.
const QByteArray kAt32Ini = "# motor\napp_flash_start_addr=0x08000000\napp_flash_end_addr=0x0801FFFF\n"
                            "flash_page_size=800\n";
const QByteArray kCw32Ini = "app_flash_start_addr=0\napp_flash_end_addr=0xFFFF\nflash_page_size=0x200\n"
                            "chipname=CW32F030C8\n";

}  // namespace

TEST(MotorUpgradeControl, At32FlashedFromAPackage)
{
    Rig rig(std::make_shared<SimAt32Loader>());
    const Bytes img = randomBytes(3000, 1);
    Package p(0x08000000, img, kAt32Ini);
    At32UpgradeControl c;
    Spies s(c);
    c.initFilePathList(p.files());
    c.initUpgHandle(rig.handle.get());
    ASSERT_EQ(c.triggerUpgrade(), 0);
    // The image is rounded up to whole pages: 3000 bytes need two pages of 2048.
    EXPECT_EQ(c.fileSize(), 4096u);
    ASSERT_EQ(s.cmds.size(), 1);
    // The control hands its HID commands out as a signal and the session is expected to write
    // them. The test plays that part here; without it the relay would not point at the motor chip
    // when startUpgrade begins.
    rig.send(s.cmds.at(0).at(0).toByteArray());
    ASSERT_EQ(rig.camera->relayTarget(), 3);
    // The run is synchronous: when this returns, the completion has been emitted and can be
    // checked directly.
    c.startUpgrade();

    ASSERT_EQ(s.done.size(), 1);
    EXPECT_TRUE(s.done.at(0).at(0).toBool());
    EXPECT_EQ(s.milestones(), (std::vector<int>{20, 30, 50, 80, 90, 100}));
    // The first command came from triggerUpgrade; the other two close a successful run, and failed
    // runs leave them out.
    EXPECT_EQ(s.heads(), (std::vector<QByteArray>{"09690001", "09690004", "09090005"}));
    ASSERT_EQ(s.hid.size(), 3);
    EXPECT_EQ(s.hid.at(1).at(0).toBool(), true);
    EXPECT_EQ(s.hid.at(2).at(0).toBool(), false);
    // The part of the last page behind the image must read as erased flash.
    Bytes expected = img;
    expected.resize(4096, 0xFF);
    EXPECT_EQ(rig.loader->readFlash(0x08000000, 4096), expected);
    auto* at32 = static_cast<SimAt32Loader*>(rig.loader.get());
    // The erase covers the whole region of the ini and not just the two pages of the image:
    // 0x20000 / 0x800 = 64.
    EXPECT_EQ(at32->lastErased().size(), 64u);
    EXPECT_EQ(rig.loader->jumpedTo(), 0x08000000u);
    EXPECT_FALSE(c.isActive());
}

TEST(MotorUpgradeControl, Cw32FlashedFromAPackage)
{
    Rig rig(std::make_shared<SimCw32Loader>("CW32F030C8"));
    const Bytes img = randomBytes(1000, 2);
    Package p(0, img, kCw32Ini);
    Cw32UpgradeControl c;
    Spies s(c);
    c.initFilePathList(p.files());
    c.initUpgHandle(rig.handle.get());
    ASSERT_EQ(c.triggerUpgrade(), 0);
    // 1000 bytes fill two pages of 0x200, hence 1024.
    EXPECT_EQ(c.fileSize(), 1024u);
    EXPECT_EQ(c.chipName(), QByteArray("CW32F030C8"));
    ASSERT_EQ(s.cmds.size(), 1);
    rig.send(s.cmds.at(0).at(0).toByteArray());
    c.startUpgrade();

    ASSERT_EQ(s.done.size(), 1);
    EXPECT_TRUE(s.done.at(0).at(0).toBool());
    EXPECT_EQ(s.milestones(), (std::vector<int>{20, 30, 50, 80, 90, 100}));
    EXPECT_EQ(s.heads(), (std::vector<QByteArray>{"09690001", "09690004", "09090005"}));
    Bytes expected = img;
    expected.resize(1024, 0xFF);
    EXPECT_EQ(rig.loader->readFlash(0, 1024), expected);
}

TEST(MotorUpgradeControl, Cw32MismatchesBeforeTheEraseKeepTheFirmwareAndAfterItBlankSectorZero)
{
    struct Case {
        const char* name;
        std::string chipId;
        // Faults for the simulated loader. The last field in the checksum case, 0x2A, is the code
        // of the CW32 checksum command.
        SimLoaderFaults faults;
        // 0 stands for a run that failed before it reported any progress.
        int lastMilestone;
        bool erased;      // the flash was touched before the failure
        const char* why;  // the refusal's reason, empty: no refusal
    };
    const Case cases[] = {
        {"chip name", "CW32F003E4", {}, 0, false, "the package is for chip CW32F030C8, the motor chip is CW32F003E4"},
        {"chip query refused", "CW32F030C8", {40, 0, 0, -1, 0x10}, 0, false, ""},
        {"device checksum", "CW32F030C8", {0, 0, 1, -1, 0x2A}, 80, true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig(std::make_shared<SimCw32Loader>(k.chipId));
        const Bytes old = randomBytes(512, 9);
        // Old firmware goes in first, so that the test can tell whether a refusal left it
        // untouched.
        rig.loader->programFlash(0, old);
        Package p(0, randomBytes(700, 3), kCw32Ini);
        Cw32UpgradeControl c;
        Spies s(c);
        QSignalSpy refused(&c, &MotorUpgradeControl::sigImageRefused);
        c.initFilePathList(p.files());
        c.initUpgHandle(rig.handle.get());
        ASSERT_EQ(c.triggerUpgrade(), 0);
        rig.send(s.cmds.at(0).at(0).toByteArray());
        // Taken as a baseline, so that only the erasing done by this run is counted.
        const uint64_t erasedBefore = rig.loader->erasedBytes();
        // The faults are set after the opening command has gone through, so they act on the
        // upgrade itself.
        rig.loader->setFaults(k.faults);
        c.startUpgrade();
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_FALSE(s.done.at(0).at(0).toBool());
        EXPECT_EQ(s.milestones().empty() ? 0 : s.milestones().back(), k.lastMilestone);
        if (k.erased) {
            // The checksum failed after the whole image was written. The first sector must be
            // blank again, so that no image that failed its check stays complete in the flash.
            EXPECT_EQ(rig.loader->readFlash(0, 512), Bytes(512, 0xFF));
        } else {
            EXPECT_EQ(rig.loader->erasedBytes() - erasedBefore, 0u);
            EXPECT_EQ(rig.loader->readFlash(0, 512), old);
        }
        ASSERT_EQ(refused.size(), *k.why ? 1 : 0);
        if (*k.why) {
            EXPECT_EQ(refused.at(0).at(0).toString(), QString::fromUtf8(k.why));
        }
        EXPECT_EQ(s.cmds.size(), 1);  // no end commands
        // The last signal must be false after a failure as well, as it is at the end of a good
        // run.
        EXPECT_FALSE(s.hid.last().at(0).toBool());
    }
    // The chip whose name the package gives takes it after a refusal on another one.
    Rig rig(std::make_shared<SimCw32Loader>("CW32F030C8"));
    const Bytes img = randomBytes(700, 3);
    Package p(0, img, kCw32Ini);
    Cw32UpgradeControl c;
    Spies s(c);
    c.initFilePathList(p.files());
    c.initUpgHandle(rig.handle.get());
    ASSERT_EQ(c.triggerUpgrade(), 0);
    rig.send(s.cmds.at(0).at(0).toByteArray());
    c.startUpgrade();
    ASSERT_EQ(s.done.size(), 1);
    EXPECT_TRUE(s.done.at(0).at(0).toBool());
    EXPECT_EQ(rig.loader->readFlash(0, 700), img);
}

TEST(MotorUpgradeControl, PreparationRefusals)
{
    struct Case {
        const char* name;
        bool cw32;
        size_t imageSize;
        QByteArray ini;
        int result;
    };
    // In the first case 5000 bytes meet a region of 0x800 = 2048 bytes. In the second the ini has
    // no flash_page_size line, which leaves the page size at 0.
    const Case cases[] = {
        {"image larger than the partition", false, 5000,
         "app_flash_start_addr=0x08000000\napp_flash_end_addr=0x080007FF\nflash_page_size=800\n", -1},
        {"page size 0", false, 100, "app_flash_start_addr=0x08000000\napp_flash_end_addr=0x0801FFFF\n", -1},
        {"CW32 image past 16-bit addresses", true, 1000,
         "app_flash_start_addr=0xFE00\napp_flash_end_addr=0x1FFFF\nflash_page_size=200\nchipname=X\n", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig(k.cw32 ? std::shared_ptr<SimBootLoader>(std::make_shared<SimCw32Loader>())
                       : std::make_shared<SimAt32Loader>());
        Package p(0x08000000, randomBytes(k.imageSize, 4), k.ini);
        std::unique_ptr<MotorUpgradeControl> c;
        if (k.cw32)
            c = std::make_unique<Cw32UpgradeControl>();
        else
            c = std::make_unique<At32UpgradeControl>();
        Spies s(*c);
        c->initFilePathList(p.files());
        c->initUpgHandle(rig.handle.get());
        // The refusal comes from triggerUpgrade itself, before any HID command or device write. It
        // still emits one failed completion, so a caller waiting for the signal is not left
        // hanging.
        EXPECT_EQ(c->triggerUpgrade(), k.result);
        EXPECT_EQ(s.cmds.size(), 0);
        EXPECT_EQ(rig.device->writeCount(), 0u);
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_FALSE(s.done.at(0).at(0).toBool());
    }
}

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Feeds each chip a row of packages that must be refused before the first HID command, then a good
// one. All the cases share one loader, so damage done by any of them would show in the erase
// counter.
TEST(MotorUpgradeControl, PackagesThatAreNotFirmwareForThisChipEraseNothing)
{
    for (const bool cw32 : {false, true}) {
        SCOPED_TRACE(cw32 ? "CW32" : "AT32");
        const QByteArray ini = cw32 ? kCw32Ini : kAt32Ini, otherIni = cw32 ? kAt32Ini : kCw32Ini;
        // Large enough for the cuts below: with 44 characters per full record even the CW32 file
        // has about 90,000, so 4 KiB and 28 KiB both end inside a record.
        const Bytes image = randomBytes(cw32 ? 0x8000 : 0x10000, 12);
        Package p(cw32 ? 0 : 0x08000000, image, ini);
        const QByteArray good = fileText(p.files().at(0));
        // A well-formed file whose one data byte differs.
        Bytes oneByte = image;
        // Package works out the record checksum anew, so the changed file is valid hex and nothing
        // in it gives the change away.
        oneByte[0x123] ^= 0x40;
        // The temporary Package lives until the end of this statement, so the file is read before
        // its directory is removed.
        const QByteArray changed = fileText(Package(cw32 ? 0 : 0x08000000, oneByte, ini).files().at(0));
        // The other chip's hex file: its load address is the other chip's flash.
        Package other(cw32 ? 0x08000000 : 0, randomBytes(0x4000, 14), otherIni);
        const QByteArray otherHex = fileText(other.files().at(0));
        // The hash covers the text of the hex file, not the image. It is what tells the good file
        // from the two well-formed ones: the changed byte, and the file cut after a whole record
        // with an end record put back.
        const QString goodMd5 = QString::fromLatin1(QCryptographicHash::hash(good, QCryptographicHash::Md5).toHex());
        QByteArray badSum = good;
        const qsizetype second = badSum.indexOf(":", 1);
        // A record has its colon at 0, length at 1, address at 3, type at 7 and data from 9. This
        // changes the first data digit of the second record and leaves its checksum as it was.
        badSum[second + 9] = badSum[second + 9] == '0' ? '1' : '0';
        const Bytes noise = randomBytes(0x40000, 13);
        const Bytes garbage = randomBytes(4096, 15);
        // A data record of the file once more before its end-of-file record: two records, one address.
        const qsizetype line = good.indexOf(":", good.indexOf(":", 1) + 1);
        QByteArray twice = good;
        twice.insert(good.lastIndexOf(":"), good.mid(line, good.indexOf("\n", line) + 1 - line));
        // A whole well-formed application that starts 16 KiB into the ini's region.
        const QByteArray late =
            fileText(Package((cw32 ? 0 : 0x08000000) + 0x4000, randomBytes(0x2000, 16), ini).files().at(0));
        struct Case {
            const char* name;
            QByteArray hex;
            QByteArray ini;
            QString recordMd5;
            const char* why;
        };
        const std::vector<Case> cases{
            {"256 KiB of random bytes",
             QByteArray(reinterpret_cast<const char*>(noise.data()), 0x40000),
             ini,
             {},
             "binary bytes"},
            {"256 KiB of zeros", QByteArray(0x40000, '\0'), ini, {}, "binary bytes"},
            {"256 KiB of 0xFF", QByteArray(0x40000, char(0xFF)), ini, {}, "binary bytes"},
            {"a record's checksum wrong", badSum, ini, {}, "checksum wrong"},
            {"without its end-of-file record", good.left(good.lastIndexOf(":")), ini, {}, "no end-of-file record"},
            {"first 28 KiB", good.left(28 * 1024), ini, {}, ""},
            {"first 4 KiB", good.left(4 * 1024), ini, {}, ""},
            {"one byte", good.left(1), ini, {}, ""},
            {"seven bytes", good.left(7), ini, {}, ""},
            {"the other chip's package", otherHex, otherIni, {}, "is not in this chip's flash"},
            {"the other chip's hex with this chip's ini", otherHex, ini, {}, "outside the flash region of the ini"},
            {"records after the end-of-file record",
             good + ":0400000001020304F2\n",
             ini,
             {},
             "data after the end-of-file record"},
            {"binary garbage after the end-of-file record",
             good + QByteArray(reinterpret_cast<const char*>(garbage.data()), qsizetype(garbage.size())),
             ini,
             {},
             "data after the end-of-file record"},
            {"a data record twice", twice, ini, {}, "two hex records write the same address"},
            {"the application 16 KiB into the region",
             late,
             ini,
             {},
             "the hex data does not start at the ini's app_flash_start_addr"},
            {"a data byte changed, against the record", changed, ini, goodMd5,
             "is not the file of the firmware record"},
            {"cut after a whole record, against the record", good.left(good.indexOf(":", 4096)) + ":00000001FF\n", ini,
             goodMd5, "is not the file of the firmware record"},
        };
        Rig rig(makeLoader(cw32));
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            p.write("motor.hex", k.hex);
            p.write("flash_info.ini", k.ini);
            // The counter keeps running over the cases, so each one is measured from its own
            // start.
            const uint64_t erasedBefore = rig.loader->erasedBytes();
            auto c = makeControl(cw32);
            Spies s(*c);
            QSignalSpy refused(c.get(), &MotorUpgradeControl::sigImageRefused);
            c->initFilePathList(p.files());
            // A hash is recorded just for the cases that need one; the others have to be refused
            // on their contents alone.
            if (!k.recordMd5.isEmpty())
                c->setRecordedMd5({{p.files().at(0), k.recordMd5}});
            c->initUpgHandle(rig.handle.get());
            c->triggerUpgrade();
            // No command is expected, but if one does come the run is carried through, so that a
            // package let in by mistake also shows up as erased flash.
            if (!s.cmds.isEmpty()) {
                rig.send(s.cmds.at(0).at(0).toByteArray());
                c->startUpgrade();
            }
            EXPECT_EQ(s.done.size(), 1);
            // The size is tested again inside the condition because EXPECT_EQ does not stop the
            // test, and at(0) must not be called on an empty spy.
            EXPECT_TRUE(s.done.size() == 1 && !s.done.at(0).at(0).toBool());
            EXPECT_EQ(s.cmds.size(), 0);
            EXPECT_EQ(refused.size(), 1);
            EXPECT_TRUE(refused.size() == 1 && refused.at(0).at(0).toString().contains(QString::fromUtf8(k.why)))
                << (refused.isEmpty() ? std::string() : refused.at(0).at(0).toString().toStdString());
            EXPECT_EQ(rig.loader->erasedBytes() - erasedBefore, 0u);
        }
        // The same chip takes the good package after them.
        p.write("motor.hex", good);
        p.write("flash_info.ini", ini);
        auto c = makeControl(cw32);
        Spies s(*c);
        c->initFilePathList(p.files());
        // With the matching hash recorded the good file must pass, so the refusals above do not
        // come from the hash check turning everything away.
        c->setRecordedMd5({{p.files().at(0), goodMd5}});
        c->initUpgHandle(rig.handle.get());
        ASSERT_EQ(c->triggerUpgrade(), 0);
        ASSERT_EQ(s.cmds.size(), 1);
        rig.send(s.cmds.at(0).at(0).toByteArray());
        c->startUpgrade();
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_TRUE(s.done.at(0).at(0).toBool());
        EXPECT_GT(rig.loader->erasedBytes(), 0u);
    }
}

// The list names a hex file and no ini. The run ends in triggerUpgrade with one failed completion,
// and no device handle is needed to get there.
TEST(MotorUpgradeControl, MissingIniFails)
{
    At32UpgradeControl c;
    Spies s(c);
    c.initFilePathList({"/tmp/x/motor.hex"});
    EXPECT_EQ(c.triggerUpgrade(), -1);
    ASSERT_EQ(s.done.size(), 1);
    EXPECT_FALSE(s.done.at(0).at(0).toBool());
}

// Covers spaces around the equals sign, a CRLF line end, and numbers with and without 0x, all read
// as hex. The chipname line stands after the version line and is not taken up. The parse returns
// -1, yet the values read before that are kept.
TEST(MotorUpgradeControl, IniValues)
{
    Package p(0, {},
              "#comment\napp_flash_start_addr = 8000000\napp_flash_end_addr=0x0801ffff\r\n"
              "flash_page_size=800\nversion=v1.2\nchipname=late\n");
    At32UpgradeControl c;
    EXPECT_EQ(c.parseConfigFile(p.dir.filePath("flash_info.ini").toUtf8().constData()), -1);
    EXPECT_EQ(c.appFlashStartAddr(), 0x08000000u);
    EXPECT_EQ(c.appFlashEndAddr(), 0x0801FFFFu);
    EXPECT_EQ(c.flashPageSize(), 2048u);
    EXPECT_EQ(c.chipName(), QByteArray());
}

// A stop, or a power loss that the user then stops, ends a run with exactly one
// failed completion; a second run over the same chip completes.
TEST(MotorUpgradeControl, StopAndPowerLossThenASecondRunCompletes)
{
    struct Case {
        const char* name;
        bool cw32;
        int powerLossAfterWrites;  // -1: a stop at 50 % instead
    };
    // A random block of each chip as well (seeded, shown in the trace).
    std::mt19937 rng(20261228);
    const int at32Random = std::uniform_int_distribution<int>(0, 15)(rng);
    const int cw32Random = std::uniform_int_distribution<int>(0, 9)(rng);
    const Case cases[] = {
        {"AT32 stop", false, -1},
        {"AT32 power loss at the first write", false, 0},
        {"AT32 power loss mid-image", false, 7},
        {"AT32 power loss at a random write", false, at32Random},
        {"CW32 stop", true, -1},
        {"CW32 power loss mid-image", true, 9},
        {"CW32 power loss at a random write", true, cw32Random},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SCOPED_TRACE(k.powerLossAfterWrites);
        std::shared_ptr<SimBootLoader> loader;
        if (k.cw32)
            loader = std::make_shared<SimCw32Loader>("CW32F030C8");
        else
            loader = std::make_shared<SimAt32Loader>();
        Rig rig(loader);
        const Bytes img = randomBytes(k.cw32 ? 1024 : 4096, 5);
        Package p(k.cw32 ? 0 : 0x08000000, img, k.cw32 ? kCw32Ini : kAt32Ini);
        const uint32_t base = k.cw32 ? 0 : 0x08000000;
        auto make = [&]() -> std::unique_ptr<MotorUpgradeControl> {
            if (k.cw32)
                return std::make_unique<Cw32UpgradeControl>();
            return std::make_unique<At32UpgradeControl>();
        };
        {
            auto c = make();
            Spies s(*c);
            c->initFilePathList(p.files());
            c->initUpgHandle(rig.handle.get());
            ASSERT_EQ(c->triggerUpgrade(), 0);
            rig.send(s.cmds.at(0).at(0).toByteArray());
            // Lets the watcher leave its loop if the run ends while the chip still has power;
            // otherwise the join below could wait forever.
            std::atomic<bool> over{false};
            std::thread watcher;
            if (k.powerLossAfterWrites < 0) {
                // Sender and receiver live in this thread, so the handler runs inside startUpgrade
                // and the flag is set before the control goes on from 50 %.
                QObject::connect(c.get(), &MotorUpgradeControl::sigUpgradeProgress, c.get(), [&](int v) {
                    if (v == 50)
                        c->setStopFlag(true);
                });
            } else {
                // Set once the relay is open, so that the count starts with the writes of the
                // upgrade.
                rig.loader->setFaults({0, 0, 0, k.powerLossAfterWrites, -1});
                // The user stops the run that hangs on a dead chip; a CW32 chip gets its power back.
                watcher = std::thread([&] {
                    while (!over && rig.loader->powered())
                        std::this_thread::yield();
                    // The stop comes before the power: in the other order a revived chip could let
                    // the run carry on. The CW32 chip needs its power back because its first
                    // sector has to be blank at the end, which a dead chip could not carry out.
                    c->setStopFlag(true);
                    if (k.cw32)
                        rig.loader->powerCycle();
                });
            }
            c->startUpgrade();
            // Set before the join, and the join comes before the block ends, as the thread holds
            // references to c, rig and over.
            over = true;
            if (watcher.joinable())
                watcher.join();
            ASSERT_EQ(s.done.size(), 1);
            EXPECT_FALSE(s.done.at(0).at(0).toBool());
            EXPECT_FALSE(c->isActive());
            // Proof that the run was cut short in the middle and did not fail after a complete
            // write.
            EXPECT_NE(rig.loader->readFlash(base, uint32_t(img.size())), img);
            if (k.cw32) {
                // For CW32 a broken run must leave the first sector blank, whether it ended by a
                // stop or by a power loss.
                EXPECT_EQ(rig.loader->readFlash(0, 512), Bytes(512, 0xFF));
            }
        }
        // The same chip and handle are used again with whatever the broken run left in the flash;
        // only the control is new.
        rig.loader->powerCycle();
        auto c = make();
        Spies s(*c);
        c->initFilePathList(p.files());
        c->initUpgHandle(rig.handle.get());
        ASSERT_EQ(c->triggerUpgrade(), 0);
        // The second run opens the relay once more, as any new run does.
        rig.send(s.cmds.at(0).at(0).toByteArray());
        c->startUpgrade();
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_TRUE(s.done.at(0).at(0).toBool());
        EXPECT_EQ(rig.loader->readFlash(base, uint32_t(img.size())), img);
    }
}

TEST(MotorUpgradeControl, EveryFlashOrLinkFaultEndsInFailure)
{
    struct Case {
        const char* name;
        bool cw32;
        vn::sim::SimChipFaults faults;
        int armedAt;  // the milestone at which the faults are set (0: before the start)
    };
    // AT32: 4000 bytes, checked by the chip's CRC-32 over 64 sectors; CW32: 1000 bytes,
    // checked by its CRC-16/X-25. Offsets count from the flash's start. Replies are lost
    // from the check on (each lost reply costs the library its time-outs).
    const Case cases[] = {
        {"AT32 bit flipped in the last byte", false, {.flipBitAt = 3999}, 0},
        {"AT32 short write", false, {.shortWriteAt = 1000}, 0},
        {"AT32 checksum reply lost", false, {.repliesLostAfter = 3}, 80},
        {"CW32 bit flipped in the last byte", true, {.flipBitAt = 999}, 0},
        {"CW32 short write", true, {.shortWriteAt = 300}, 0},
        {"CW32 checksum reply lost", true, {.repliesLostAfter = 0}, 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig(makeLoader(k.cw32));
        Package p(k.cw32 ? 0 : 0x08000000, randomBytes(k.cw32 ? 1000 : 4000, 6), k.cw32 ? kCw32Ini : kAt32Ini);
        const std::unique_ptr<MotorUpgradeControl> c = makeControl(k.cw32);
        Spies s(*c);
        c->initFilePathList(p.files());
        c->initUpgHandle(rig.handle.get());
        ASSERT_EQ(c->triggerUpgrade(), 0);
        rig.send(s.cmds.at(0).at(0).toByteArray());
        if (k.armedAt == 0)
            rig.loader->setChipFaults(k.faults);
        // The handler runs inside startUpgrade, so at 80 % the faults are active before the
        // checksum is asked for. Faults armed at 0 are set just above, as the first milestone
        // reported is 20.
        QObject::connect(c.get(), &MotorUpgradeControl::sigUpgradeProgress, c.get(), [&](int v) {
            if (v == k.armedAt)
                rig.loader->setChipFaults(k.faults);
        });
        // The capture has to exist before the run starts, since the checks below look for messages
        // that must not appear.
        vn::test::LogCapture log;
        c->startUpgrade();
        ASSERT_EQ(s.done.size(), 1);
        EXPECT_FALSE(s.done.at(0).at(0).toBool());
        // A failed completion alone is not enough: the log must not claim a finished write or a
        // good check either.
        EXPECT_FALSE(log.contains("motor write end"));
        EXPECT_FALSE(log.contains("verify success"));
        EXPECT_EQ(s.cmds.size(), 1);  // no end commands
    }
}

TEST(MotorUpgradeControl, At32ChecksumIsCrc32Mpeg2OfTheSectors)
{
    // crcmod's predefined "crc-32-mpeg" over the same bytes.
    const Bytes img = randomBytes(4096, 7);
    QTemporaryDir dir;
    QFile f(dir.filePath("img.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(img.data()), qsizetype(img.size()));
    // Closing writes the buffered bytes out, so the Python process sees the whole file.
    f.close();
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import crcmod.predefined,sys;"
                                  "print('%08x' % crcmod.predefined.mkCrcFun('crc-32-mpeg')"
                                  "(open(sys.argv[1],'rb').read()))",
                                  f.fileName()});
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The caller passes the start value 0xFFFFFFFF, and the result is compared as it is, since
    // CRC-32/MPEG-2 has no final inversion.
    const uint32_t local = at32_crc32_update(0xFFFFFFFFu, img.data(), uint32_t(img.size()));
    // Both sides are eight lower-case hex digits with leading zeros; trimmed removes the newline
    // that print adds.
    EXPECT_EQ(QString::asprintf("%08x", local), QString::fromUtf8(py.readAllStandardOutput()).trimmed());
}
