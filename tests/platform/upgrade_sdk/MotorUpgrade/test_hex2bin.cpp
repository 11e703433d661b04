// hex2Bin against the reference converters: fixtures written with python3-intelhex,
// reference images from objcopy and srec_cat (gaps filled with 0xFF).
#include "VnChildProcess.h"
#include "hex2bin.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// True only if the program started, ended by itself within 60 s and returned 0, so a crash or a
// time-out counts as a failure too.
bool run(const QString& program, const QStringList& args)
{
    vn::test::ChildProcess p;
    return p.start(program, args) && p.waitForFinished(60000) && p.exitedNormally() && p.exitCode() == 0;
}

// A file that cannot be opened reads as empty. The callers compare the size or check for
// emptiness, so a missing reference cannot pass as a match.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The hex files are generated once for the suite and shared by its tests. The outcome is kept in
// ok and asserted in SetUp, so that each test reports a failed generator instead of running on
// missing files.
struct Fixtures : ::testing::Test {
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ok = dir->isValid() && run("/usr/bin/python3", {VN_MAKE_HEX, dir->path()});
    }
    // Deleting the QTemporaryDir also removes the directory and the fixtures in it.
    static void TearDownTestSuite() { delete dir; }
    void SetUp() override { ASSERT_TRUE(ok) << "python3-intelhex fixtures"; }
    static QString path(const QString& name) { return dir->filePath(name); }
    static inline QTemporaryDir* dir = nullptr;
    static inline bool ok = false;
};

struct Converted {
    int result = 0;
    // -1 tells an untouched size from the 0 that an empty image reports.
    long size = -1;
    // The buffer starts out as 0xFF, like erased flash, to match the gap filling of the reference
    // tools.
    std::vector<uint8_t> image = std::vector<uint8_t>(HEX2BIN_IMAGE_SIZE, 0xFF);
};

Converted convert(const QString& path)
{
    Converted c;
    c.result = hex2Bin(path.toUtf8().constData(), c.image.data(), &c.size);
    return c;
}

}  // namespace

TEST_F(Fixtures, EqualsObjcopyAndSrecCat)
{
    for (const char* name : {"two_regions", "crossing", "segment"}) {
        SCOPED_TRACE(name);
        const QString hex = path(QString(name) + ".hex");
        const QString obj = path(QString(name) + ".obj"), srec = path(QString(name) + ".srec");
        ASSERT_TRUE(run("objcopy", {"--gap-fill", "0xff", "-I", "ihex", "-O", "binary", hex, obj}));
        // The fill covers the address range of the hex file with 0xFF beneath its data; the offset
        // then moves the lowest address to 0, which is where objcopy starts its binary.
        ASSERT_TRUE(run("srec_cat", {"(", hex, "-Intel", "-fill", "0xFF", "-over", hex, "-Intel", ")", "-offset", "-",
                                     "-minimum-addr", hex, "-Intel", "-o", srec, "-Binary"}));
        const QByteArray ref = readAll(obj);
        ASSERT_FALSE(ref.isEmpty());
        // The two tools must agree with each other before either serves as the reference.
        ASSERT_EQ(readAll(srec), ref);

        const Converted c = convert(hex);
        ASSERT_EQ(c.result, 0);
        // size is compared with the fixture's .count file; the length with gaps is what span gives
        // in the region test.
        EXPECT_EQ(c.size, readAll(path(QString(name) + ".count")).toLong());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.image.data()), ref.size()), ref);
        // Past the data the image stays erased.
        EXPECT_TRUE(std::all_of(c.image.begin() + ref.size(), c.image.end(), [](uint8_t b) { return b == 0xFF; }));
    }
}

TEST_F(Fixtures, MalformedRecordsAndDataPastTheImageAreRefused)
{
    for (const char* name : {"checksum", "count_65", "below_base", "past_image", "truncated", "no_eof",
                             "record_after_eof", "binary_in_text", "binary_after_eof", "overlap", "overlap_by_base"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(convert(path(QString("bad_") + name + ".hex")).result, -1);
    }
}

TEST_F(Fixtures, InARegionTheDataMustLieInsideIt)
{
    // two_regions: 100 bytes at 0x08000000 and 300 at 0x08000400, as objcopy lays them out.
    const QString hex = path("two_regions.hex"), obj = path("two_regions.region.obj");
    ASSERT_TRUE(run("objcopy", {"--gap-fill", "0xff", "-I", "ihex", "-O", "binary", hex, obj}));
    const QByteArray ref = readAll(obj);
    // The gap counts: the second block starts at offset 0x400, which makes 1324 bytes, with the
    // last one at 0x0800052B.
    ASSERT_EQ(ref.size(), 0x400 + 300);
    struct Case {
        uint32_t start, end;
        bool ok;
        const char* fault;
    };
    const char* outside = "hex data outside the flash region of the ini";
    const char* late = "the hex data does not start at the ini's app_flash_start_addr";
    // The end address is inclusive: 0x0800052B just holds the last byte and 0x0800052A is one
    // short. A region that starts after the first data byte leaves data outside; one that starts
    // earlier, even by one byte as with 0x07FFFFFF, holds the data but is refused for the late
    // start.
    const Case cases[] = {{0x08000000, 0x0801FFFF, true, nullptr},  {0x08000000, 0x0800052B, true, nullptr},
                          {0x08000000, 0x0800052A, false, outside}, {0x08000001, 0x0801FFFF, false, outside},
                          {0x00000000, 0x0000FFFF, false, outside}, {0x07FFFC00, 0x0801FFFF, false, late},
                          {0x07FFFFFF, 0x0800FFFF, false, late}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.end);
        Converted c;
        long span = -1;
        const char* fault = nullptr;
        c.result = hex2BinInRegion(hex.toUtf8().constData(), {k.start, k.end}, c.image.data(), &c.size, &span, &fault);
        EXPECT_EQ(c.result, k.ok ? 0 : -1);
        if (k.ok) {
            EXPECT_EQ(span, ref.size());
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.image.data()), ref.size()), ref);
        } else {
            EXPECT_STREQ(fault, k.fault);
        }
    }
}

// No data is a success with size 0, so a caller that needs an image has to check the size as well
// as the result.
TEST_F(Fixtures, EndRecordAloneIsAnEmptyImage)
{
    const Converted c = convert(path("eof_only.hex"));
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.size, 0);
}

TEST(Hex2Bin, MissingFileAndNullArguments)
{
    std::vector<uint8_t> image(HEX2BIN_IMAGE_SIZE);
    long size = 0;
    EXPECT_EQ(hex2Bin("/nonexistent/motor.hex", image.data(), &size), -1);
    EXPECT_EQ(hex2Bin(nullptr, image.data(), &size), -1);
    EXPECT_EQ(hex2Bin("/nonexistent/motor.hex", nullptr, &size), -1);
}
