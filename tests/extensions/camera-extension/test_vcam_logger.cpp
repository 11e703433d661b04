/*
 * Checks that a log message reaches two places in the proper form: a file in the group container's
 * Logs/vcam folder and the system log. The fixture replaces the container with a temporary
 * directory, the system log with a vector and the time with a fixed value, so lines and rotated
 * file names can be predicted exactly. Tests write, flush and then read the file, and compare it
 * with the captured system entries where the two are meant to differ. Rotation tests first lay out
 * files of a chosen size.
 */
#include "VcamLogLink.h"
#include "VirtualCameraLogger.h"
#include "VnChildProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <syslog.h>
#include <unistd.h>

namespace {

struct SysLine {
    int priority;
    QString category;
    QString message;
};

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        vcam_log_link::setGroupContainerOverride(dir_.path());
        // The sink and the time source below capture this fixture, so TearDown() has to remove
        // both before the fixture is destroyed.
        VirtualCameraLogger::setSystemLogSink([this](int p, const QString& c, const QString& m) {
            sys_.push_back({p, c, m});
        });
        VirtualCameraLogger::setTimeSource([this] { return time_; });
    }
    void TearDown() override
    {
        // Flushing comes first so that pending messages are finished while the replaced sink, time
        // and container are still in place.
        VirtualCameraLogger::flush();
        VirtualCameraLogger::setSystemLogSink(nullptr);
        VirtualCameraLogger::setTimeSource(nullptr);
        vcam_log_link::setGroupContainerOverride(std::nullopt);
    }
    QString folder() const { return dir_.path() + "/Logs/vcam"; }
    QString active() const { return folder() + "/VNSTUDIO_vcam.log"; }
    QStringList lines() const
    {
        VirtualCameraLogger::flush();
        QFile f(active());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        // The last line feed is dropped because split() would turn it into an extra empty entry. A
        // file that can't be opened gives an empty list.
        if (text.endsWith('\n'))
            text.chop(1);
        return text.split('\n');
    }
    // The pattern needs an underscore after "vcam", so the active file isn't included. Stamps
    // begin with the year, which makes name order the same as time order.
    QStringList rotated() const { return QDir(folder()).entryList({"VNSTUDIO_vcam_*.log"}, QDir::Files, QDir::Name); }
    // Creates the active file at a given size without writing its content, so threshold tests stay
    // quick. A failed ASSERT here leaves only this helper, and the test itself goes on.
    void makeSparse(qint64 size)
    {
        QDir().mkpath(folder());
        QFile f(active());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));  // ftruncate: a sparse file
    }

    QTemporaryDir dir_;
    std::vector<SysLine> sys_;
    QDateTime time_{QDate(2026, 3, 1), QTime(9, 15, 2, 417)};
};

// Grapheme clusters by an independent segmenter (python's regex \X).
int pythonGraphemes(const QString& text)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("text"));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        return -1;
    f.close();
    vn::test::ChildProcess p;
    if (!p.start("python3",
                 {"-c",
                  "import sys,regex; print(len(regex.findall(r'\\X', open(sys.argv[1], encoding='utf-8').read())))",
                  f.fileName()}) ||
        !p.waitForFinished())
        return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
}

}  // namespace

TEST_F(LoggerTest, LineFormatAndLevels)
{
    VirtualCameraLogger::write("Live frames flowing from app", "device", "INFO");
    VirtualCameraLogger::write("bad", "sink-stream", "ERROR");
    VirtualCameraLogger::write("careful", "service", "WARN");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], "[2026-03-01 09:15:02.417][I][device] Live frames flowing from app");
    EXPECT_EQ(l[1], "[2026-03-01 09:15:02.417][E][sink-stream] bad");
    // WARN has no letter of its own: it is written as I, with LOG_INFO as its priority.
    EXPECT_EQ(l[2], "[2026-03-01 09:15:02.417][I][service] careful");
    ASSERT_EQ(sys_.size(), 3u);
    EXPECT_EQ(sys_[1].priority, LOG_ERR);
    EXPECT_EQ(sys_[1].category, "sink-stream");
    EXPECT_EQ(sys_[2].priority, LOG_INFO);
}

TEST_F(LoggerTest, LineFeedsEscapedInFileOnly)
{
    // Unescaped, the message would take three lines in the file. The system log keeps the real
    // line feeds.
    VirtualCameraLogger::write("one\ntwo\nthree", "device", "INFO");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].endsWith("] one\\ntwo\\nthree"));
    EXPECT_EQ(l[0].count("\\n"), 2);
    EXPECT_EQ(sys_.at(0).message, "one\ntwo\nthree");
}

TEST_F(LoggerTest, CutAt4096Graphemes)
{
    // Each unit is one grapheme but a different number of UTF-16 code units: 1 for the letter, 2
    // with the accent, 8 for the family and 4 for the flag. A cut that counted code units or code
    // points would fail for the longer ones.
    const QString combining = QString::fromUtf8("e\u0301");  // e + combining acute
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
    for (const QString& unit : {QString("a"), combining, family, flag}) {
        QString message;
        for (int i = 0; i < 5000; ++i)
            message += unit;
        // The captured entries and the file are cleared for each unit, since the checks below
        // expect exactly one of each.
        sys_.clear();
        QFile::remove(active());
        VirtualCameraLogger::write(message, "device", "INFO");
        const QStringList l = lines();
        ASSERT_EQ(l.size(), 1);
        // The first "] " ends the prefix, because the earlier closing brackets are directly
        // followed by another "[".
        const QString body = l[0].mid(l[0].indexOf("] ") + 2);
        EXPECT_EQ(pythonGraphemes(body), 4096) << unit.toStdString();
        // The cut falls between graphemes: for the family, 4096 * 8 = 32768 code units remain. The
        // system log still gets all 5000 units.
        EXPECT_EQ(body, message.left(unit.size() * 4096));
        EXPECT_EQ(sys_.at(0).message.size(), message.size());
    }
}

TEST_F(LoggerTest, RotatesAtThresholdNotBelow)
{
    // The size before the write decides. One byte under the threshold, the line is appended
    // although the file then exceeds it.
    makeSparse(VirtualCameraLogger::kRotateBytes - 1);
    VirtualCameraLogger::write("below", "device", "INFO");
    VirtualCameraLogger::flush();
    EXPECT_TRUE(rotated().isEmpty());
    EXPECT_GT(QFileInfo(active()).size(), VirtualCameraLogger::kRotateBytes - 1);

    QFile::remove(active());
    makeSparse(VirtualCameraLogger::kRotateBytes);
    VirtualCameraLogger::write("after", "device", "INFO");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].endsWith("] after"));
    ASSERT_EQ(rotated(), QStringList{"VNSTUDIO_vcam_2026-03-01_09-15-02.log"});
    // The rotated file keeps its exact size, so the line that set off the rotation went only into
    // the new file.
    EXPECT_EQ(QFileInfo(folder() + "/" + rotated()[0]).size(), VirtualCameraLogger::kRotateBytes);
}

TEST_F(LoggerTest, KeepsThreeAndSuffixesPidWithinOneSecond)
{
    QDir().mkpath(folder());
    for (const char* old : {"VNSTUDIO_vcam_2025-01-01_00-00-00.log", "VNSTUDIO_vcam_2025-01-02_00-00-00.log",
                            "VNSTUDIO_vcam_2025-01-03_00-00-00.log", "VNSTUDIO_vcam_2025-01-04_00-00-00.log"}) {
        QFile f(folder() + "/" + old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    makeSparse(VirtualCameraLogger::kRotateBytes);
    VirtualCameraLogger::write("x", "device", "INFO");
    VirtualCameraLogger::flush();
    // Four old files and the new one make five, and the two oldest are deleted to leave three.
    EXPECT_EQ(rotated(), (QStringList{"VNSTUDIO_vcam_2025-01-03_00-00-00.log", "VNSTUDIO_vcam_2025-01-04_00-00-00.log",
                                      "VNSTUDIO_vcam_2026-03-01_09-15-02.log"}));
    // A second rotation in the same second takes the process id.
    QFile::remove(active());
    makeSparse(VirtualCameraLogger::kRotateBytes);
    VirtualCameraLogger::write("y", "device", "INFO");
    VirtualCameraLogger::flush();
    // The clock stands still, so the second rotation would produce the same name. The process id
    // keeps it from replacing the first file.
    const QString withPid = QString("VNSTUDIO_vcam_2026-03-01_09-15-02_%1.log").arg(getpid());
    EXPECT_TRUE(rotated().contains(withPid)) << rotated().join(",").toStdString();
    EXPECT_TRUE(rotated().contains("VNSTUDIO_vcam_2026-03-01_09-15-02.log"));
    EXPECT_EQ(rotated().size(), 3);
}

TEST_F(LoggerTest, NoContainerNoFileNoError)
{
    // A null string means that there is no container, unlike std::nullopt in TearDown(), which
    // takes the override away.
    vcam_log_link::setGroupContainerOverride(QString());
    VirtualCameraLogger::write("nowhere", "device", "INFO");
    VirtualCameraLogger::flush();
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + "/Logs"));
    ASSERT_EQ(sys_.size(), 1u);  // the system-log entry only, no "file-log" error
    EXPECT_EQ(sys_[0].category, "device");
}
