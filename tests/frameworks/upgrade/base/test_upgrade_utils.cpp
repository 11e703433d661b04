/*
 * Checks the version, file name, hash and file helpers of VnDeviceUpgrade, then the
 * file-collecting model and the injected module functions. Version and URL rules are driven from
 * tables, while digests are compared with what md5sum and openssl print, so both programs and sh
 * must be on the PATH. run() is the bridge to those programs. File tests work in temporary
 * directories that go away with the test. VnUpgradeModule keeps its providers process-wide, so the
 * test that sets one resets the module before and after.
 */
#include "VnDeviceUpgrade.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnTestSupport.h"
#include "VnUpgradeModule.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// expected is the sign for (a, b). The loops also swap the arguments and want -expected, so a row
// with -1 must give 1 the other way and a row with 0 must tie both ways.
struct VersionCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(UpgradeVersions, CompareVersionStringTable)
{
    // Parts compare as numbers, so 3 is below 10, and missing trailing parts count as zero. The
    // half after the slash matters only when the first halves tie: 1.2.3/1.0 beats 1.2.3/0.9. A
    // part too large for a 32-bit int, such as 99999999999, counts as 0, which makes that row a
    // tie.
    const VersionCase cases[] = {
        {"1.2.3", "1.2.10", -1},
        {"1.2", "1.2.0", 0},
        {"1.2.3/1.0", "1.2.3/0.9", 1},
        {"abc", "0", 0},
        {"1.2/3", "1.2/3.0", 0},
        {"1.2.3/4", "1.2.3", 1},
        {"2", "10", -1},
        {"", "0", 0},
        {"1.99999999999", "1.0", 0},
        {"1.2.0/", "1.2.0/0.1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VnDeviceUpgrade::compareVersionString(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(VnDeviceUpgrade::compareVersionString(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpgradeVersions, CompareSingleVersionTable)
{
    // Unlike the table above, length matters here: 1.2.0 ranks over 1.2. A leading V makes a
    // version lose even to a lower number, as V2.0 does to 1.0.
    const VersionCase cases[] = {
        {"1.2.0", "1.2", 1}, {"1.10", "1.9", 1},    {"V2.0", "1.0", -1},     {"", "0", 0},
        {"V1.2", "1.2", -1}, {"1.2.3", "1.2.3", 0}, {"2.0.0.1", "2.0.0", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VnDeviceUpgrade::compareSingleVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(VnDeviceUpgrade::compareSingleVersion(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpgradeVersions, RangesAndAppVersion)
{
    QString v100 = "1.0.0", v099 = "0.9.9", v200 = "2.0.0", v2001 = "2.0.0.1";
    EXPECT_TRUE(VnDeviceUpgrade::isInVerRange({"1.0.0", ""}, v100));
    EXPECT_FALSE(VnDeviceUpgrade::isInVerRange({"1.0.0", ""}, v099));
    EXPECT_TRUE(VnDeviceUpgrade::isInVerRange({"1.0.0", "2.0.0"}, v200));
    EXPECT_FALSE(VnDeviceUpgrade::isInVerRange({"1.0.0", "2.0.0"}, v2001));
    // The names are crossed on purpose of the first check: lo holds the larger version, so (lo,
    // hi) is a reversed range and (hi, lo) a proper one.
    QString lo = "3.0.0", hi = "2.0.0", empty;
    EXPECT_FALSE(VnDeviceUpgrade::isVerRangeValid(lo, hi));
    EXPECT_TRUE(VnDeviceUpgrade::isVerRangeValid(hi, lo));
    EXPECT_TRUE(VnDeviceUpgrade::isVerRangeValid(lo, empty));
    for (const char* good : {"2.1.15", "0.0.0"}) {
        QString s = good;
        EXPECT_TRUE(VnDeviceUpgrade::isAppVerValid(s)) << good;
    }
    // An app version needs three plain numeric parts; a missing part, a prefix, a suffix or an
    // empty string each fail.
    for (const char* bad : {"2.1", "V2.1.15", "2.1.15-beta", ""}) {
        QString s = bad;
        EXPECT_FALSE(VnDeviceUpgrade::isAppVerValid(s)) << bad;
    }
}

TEST(UpgradeFiles, OneFileNameRule)
{
    // Query and fragment are dropped and percent codes decoded before the last segment is taken,
    // so x%2F..%2Fy becomes x/../y and yields y. A result of "..", an empty segment or one holding
    // a backslash (%5C) gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h.invalid/a/b/fw_ap.bin", "fw_ap.bin"},
        {"https://h.invalid/a/fw%20ap.bin?sig=1#frag", "fw ap.bin"},
        {"https://h.invalid/a/..", ""},
        {"https://h.invalid/a/", ""},
        {"https://h.invalid/a/x%2F..%2Fy", "y"},
        {"https://h.invalid/a/x%5Cy", ""},
        {"fw.bin", "fw.bin"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(VnDeviceUpgrade::getFileNameFromUrl(url), QString(name)) << url;
}

QString run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    // Signals end of input; a program that reads stdin to the end, like openssl below, would
    // otherwise wait until the 60 second limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

TEST(UpgradeHashes, CalFileMd5MatchesMd5sum)
{
    QTemporaryDir dir;
    // Covers the empty file and lengths just below, at and just above 10240. The last size is 102
    // times 10240 plus 4099, so reading in such blocks ends on a partial one.
    for (int size : {0, 1, 10239, 10240, 10241, 1048579}) {
        const QString path = dir.filePath(QString::number(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(size, Qt::Uninitialized);
        for (char& c : data)
            c = static_cast<char>(QRandomGenerator::global()->generate());
        f.write(data);
        f.close();
        const QString expected = run("md5sum", {path}).section(' ', 0, 0);
        EXPECT_EQ(VnDeviceUpgrade::calFileMd5(path), expected) << size;
    }
    // This is the well-known MD5 of empty input. An empty file therefore has a digest, while a
    // missing file gives a null string, and callers can tell them apart.
    EXPECT_EQ(VnDeviceUpgrade::calFileMd5(dir.filePath("0")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(VnDeviceUpgrade::calFileMd5(dir.filePath("missing")).isNull());
    // No expected digest proves nothing: the file is not taken as ready.
    EXPECT_FALSE(VnDeviceUpgrade::isLocalFileNewest(dir.filePath("1"), QString()));
    // The digest is passed in upper case to show that letter case does not matter; left(32) cuts
    // off the file name that md5sum prints after it.
    EXPECT_TRUE(
        VnDeviceUpgrade::isLocalFileNewest(dir.filePath("1"), run("md5sum", {dir.filePath("1")}).left(32).toUpper()));
}

TEST(UpgradeHashes, HmacSha256Base64MatchesOpensslAndRfc4231)
{
    // RFC 4231 test case 2 through the oracle first, so the oracle itself is checked.
    EXPECT_EQ(run("sh", {"-c", "printf %s 'what do ya want for nothing?' | openssl dgst -sha256 -hmac Jefe -r"})
                  .section(' ', 0, 0),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The RFC 4231 keys (20 bytes, "Jefe", 131 bytes: hashed first), our message form.
    const QList<QByteArray> keys{QByteArray(20, '\x0b'), "Jefe", QByteArray(131, '\xaa'), QByteArray(32, '0')};
    const QList<QByteArray> contents{"Hi There", "what do ya want for nothing?", "1234567890123456"};
    for (const QByteArray& key : keys) {
        for (const QByteArray& content : contents) {
            const qint64 ts = 1734567890123;
            // The signed message is the content followed directly by the timestamp in decimal. The
            // key travels as hex because bytes such as 0x0b or 0xaa would not survive a shell
            // command line. A 32-byte MAC is 44 base64 characters, so base64 prints it on one
            // line.
            const QString oracle =
                run("sh", {"-c", "openssl dgst -sha256 -mac HMAC -macopt hexkey:" + key.toHex() + " -binary | base64"},
                    content + QByteArray::number(ts));
            EXPECT_EQ(QString::fromLatin1(VnDeviceUpgrade::hmacSha256Base64(key, content, ts)), oracle)
                << key.toHex().constData() << " " << content.constData();
        }
    }
}

TEST(UpgradeHashes, RandomContentIsSixteenDigitsAllTen)
{
    QSet<QChar> seen;
    // 200 rounds of 16 give 3200 digits, enough that an even source practically cannot miss one of
    // the ten.
    for (int i = 0; i < 200; ++i) {
        const QByteArray c = VnDeviceUpgrade::genRandomContent();
        ASSERT_EQ(c.size(), 16);
        for (char ch : c) {
            ASSERT_TRUE(ch >= '0' && ch <= '9');
            seen.insert(QChar(ch));
        }
    }
    EXPECT_EQ(seen.size(), 10);
}

TEST(UpgradeFiles, SizeAndLocalJson)
{
    QTemporaryDir dir;
    EXPECT_EQ(VnDeviceUpgrade::getFileSizeFromPath(dir.path()), -1);
    EXPECT_EQ(VnDeviceUpgrade::getFileSizeFromPath(dir.filePath("none")), -1);
    for (const char* name : {"b.json", "A.json", "c.bin"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    EXPECT_EQ(VnDeviceUpgrade::getFileSizeFromPath(dir.filePath("c.bin")), 2);
    // With no name given, the first JSON file by name is chosen: A.json, although b.json was
    // written earlier. A given name must exist in the directory, or the result is empty.
    EXPECT_EQ(VnDeviceUpgrade::resolveLocalUpgradeJsonPath(dir.path(), QString()), dir.filePath("A.json"));
    EXPECT_EQ(VnDeviceUpgrade::resolveLocalUpgradeJsonPath(dir.path(), "b.json"), dir.filePath("b.json"));
    EXPECT_TRUE(VnDeviceUpgrade::resolveLocalUpgradeJsonPath(dir.path(), "x.json").isEmpty());
    EXPECT_TRUE(VnDeviceUpgrade::resolveLocalUpgradeJsonPath(dir.filePath("nodir"), QString()).isEmpty());
}

TEST(UpgradeModel, CompletionAndFindFile)
{
    // The second argument is the number of files that completes the model, so a single add is
    // enough here.
    VnUpgradeInfoModel one(toDeviceType(0xE1), 1);
    QSignalSpy oneSpy(&one, &VnUpgradeInfoModel::sigFileDownloadComplete);
    one.addSendFile("/c/fw.bin");
    EXPECT_EQ(oneSpy.count(), 1);
    EXPECT_EQ(one.getRemoteInfo(), nullptr);

    VnUpgradeInfoModel three(toDeviceType(0xC8), 3);
    QSignalSpy threeSpy(&three, &VnUpgradeInfoModel::sigFileDownloadComplete);
    // Adding one path three times does not reach the count of three, because duplicates are not
    // counted.
    for (int i = 0; i < 3; ++i)
        three.addSendFile("/c/same.bin");
    EXPECT_EQ(threeSpy.count(), 0);
    three.cleanSendFile();
    EXPECT_TRUE(three.getSendFiles().isEmpty());

    VnUpgradeInfoModel m(toDeviceType(0xC8), 5);
    m.addSendFile("/cache/fw_AP_1.bin");
    m.addSendFile("/cache/fw_cp_1.bin");
    m.addSendFile("/res_dir/kernel.bin");
    m.addSendFile("/cache/dir/");
    // Matching ignores case, so "_ap" finds fw_AP_1.bin. No match gives an empty string, whereas
    // an empty key still returns some entry.
    EXPECT_EQ(m.findFile("_ap"), "/cache/fw_AP_1.bin");
    EXPECT_EQ(m.findFile("_cp"), "/cache/fw_cp_1.bin");
    EXPECT_TRUE(m.findFile("_res").isEmpty());
    EXPECT_TRUE(m.findFile("missing").isEmpty());
    EXPECT_FALSE(m.findFile("").isEmpty());
}

TEST(UpgradeModule, ConfigUrlWithoutProviderLogs)
{
    VnUpgradeModule::reset();
    // The capture must exist before the call, or the message would be gone by the time it is
    // looked for.
    vn::test::LogCapture log;
    EXPECT_TRUE(VnUpgradeModule::getConfigUrl(toDeviceType(0xE1), true).isEmpty());
    EXPECT_TRUE(log.contains("ConfigUrlProvider not injected!"));
    EXPECT_EQ(VnUpgradeModule::genClientService(toDeviceType(0xE1), true, nullptr), nullptr);
    // The provider's string comes back unchanged; the bool is formatted as a number, so type 5
    // with false ends in /5/0.
    VnUpgradeModule::registerDependencies(nullptr, nullptr, [](DeviceType t, bool r) {
        return QStringLiteral("https://h.invalid/%1/%2").arg(int(t)).arg(r);
    });
    EXPECT_EQ(VnUpgradeModule::getConfigUrl(toDeviceType(5), false), "https://h.invalid/5/0");
    // Removes the lambda so that later tests in this process start without a provider.
    VnUpgradeModule::reset();
}

}  // namespace
