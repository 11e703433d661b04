#include "OfflineFirmwareInspector.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a shell line in dir; its standard output.
QByteArray sh(const QString& dir, const QString& line)
{
    vn::test::ChildProcess p;
    EXPECT_TRUE(p.start("/bin/bash", {"-c", "cd '" + dir + "' && " + line}));
    EXPECT_TRUE(p.waitForFinished());
    return p.readAllStandardOutput().trimmed();
}

class OfflineFirmwareTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    vn::test::LogCapture log;
    QTemporaryDir dir;
};

TEST_F(OfflineFirmwareTest, NameFields)
{
    struct Case {
        const char* name;
        bool found;
        quint16 vid, pid;
        bool ambiguous;
    };
    const Case cases[] = {
        {"fw_1d6b_1760.bin", true, 0x1D6B, 0x1760, false},
        {"fw_1D6B_1760_0102.bin", true, 0x1760, 0x0102, true},
        {"fw_1D6B__1760.bin", true, 0x1D6B, 0x1760, false},
        {"fw_1D6B-1760.bin", false, 0, 0, false},
        {"fw_1D6B_17600.bin", false, 0, 0, false},
        {"1D6B_1760", true, 0x1D6B, 0x1760, false},
        {"1D6B_1760.tar.gz", false, 0, 0, false},
        {"a_1D6B_1760.rev.bin", false, 0, 0, false},  // complete base name a_1D6B_1760.rev
    };
    for (const Case& c : cases) {
        write(c.name, "no ids here");
        const OfflineFirmwareInfo info = OfflineFirmwareInspector::inspect(path(c.name));
        EXPECT_EQ(info.found, c.found) << c.name;
        EXPECT_EQ(info.vid, c.vid) << c.name;
        EXPECT_EQ(info.pid, c.pid) << c.name;
        EXPECT_EQ(info.ambiguous, c.ambiguous) << c.name;
        EXPECT_FALSE(info.confirmedByContent) << c.name;
    }
    EXPECT_EQ(log.count("[OfflineFirmwareInspector] target id not found in file name:", QtWarningMsg), 4);
}

TEST_F(OfflineFirmwareTest, MissingFileOrFolderGivesTheDefaultRecord)
{
    for (const QString& p : {path("fw_1D6B_1760.bin"), dir.path()}) {
        const OfflineFirmwareInfo info = OfflineFirmwareInspector::inspect(p);
        EXPECT_FALSE(info.found || info.vid || info.pid || info.confirmedByContent || info.ambiguous);
    }
    EXPECT_EQ(log.count("[OfflineFirmwareInspector] file not exist:", QtWarningMsg), 2);
    log.clear();
    EXPECT_FALSE(OfflineFirmwareInspector::inspect(QString()).found);
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(OfflineFirmwareTest, ContentConfirmationAgreesWithGrep)
{
    const struct {
        const char* name;
        const char* bytes;  // printf format
    } cases[] = {
        {"be_1D6B_1760.bin", "head\\x1d\\x6b\\x17\\x60tail"},
        {"le_1D6B_1760.bin", "\\x6b\\x1d\\x60\\x17"},
        {"split_1D6B_1760.bin", "\\x1d\\x6b\\x60\\x17"},
        {"none_1D6B_1760.bin", "\\x1d\\x6b\\x17"},
    };
    for (const auto& c : cases) {
        sh(dir.path(), QStringLiteral("printf '%1' > %2").arg(c.bytes, c.name));
        const int big = sh(dir.path(), QStringLiteral("grep -c -obUaP '\\x1d\\x6b\\x17\\x60' %1").arg(c.name)).toInt();
        const int little =
            sh(dir.path(), QStringLiteral("grep -c -obUaP '\\x6b\\x1d\\x60\\x17' %1").arg(c.name)).toInt();
        const OfflineFirmwareInfo info = OfflineFirmwareInspector::inspect(path(c.name));
        EXPECT_TRUE(info.found) << c.name;
        EXPECT_EQ(info.confirmedByContent, big + little > 0) << c.name;
    }
}

TEST_F(OfflineFirmwareTest, ContentSearchSizeLimit)
{
    for (const auto& [size, searched] : {std::pair<qint64, bool>{16777216, true}, {16777217, false}}) {
        const QString name = QStringLiteral("fw_%1_1D6B_1760.bin").arg(size);
        // The ids in the last four bytes.
        sh(dir.path(), QStringLiteral("truncate -s %1 %2 && printf '\\x1d\\x6b\\x17\\x60' | "
                                      "dd of=%2 bs=1 seek=%3 conv=notrunc 2>/dev/null")
                           .arg(size)
                           .arg(name)
                           .arg(size - 4));
        ASSERT_EQ(QFileInfo(path(name)).size(), size);
        ASSERT_EQ(sh(dir.path(), QStringLiteral("grep -c -obUaP '\\x1d\\x6b\\x17\\x60' %1").arg(name)).toInt(), 1);
        const OfflineFirmwareInfo info = OfflineFirmwareInspector::inspect(path(name));
        EXPECT_TRUE(info.found);
        EXPECT_EQ(info.confirmedByContent, searched) << size;
    }
    EXPECT_EQ(log.count("[OfflineFirmwareInspector] file too large, skip content check, size: 16777217"), 1);
}

}  // namespace
