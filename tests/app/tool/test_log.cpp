/*
 * Exercises the logger end to end: tests start it on a temporary folder, send messages through
 * Qt's logging macros or straight into the handler, and compare the resulting volume files with
 * expected text. The logger's state belongs to the process, so the fixture points it at a private
 * configuration path before each test and resets it afterwards. Within a test the order matters:
 * testing knobs and log.xml usually come first, then LogInit, the messages, and LogShutdown, after
 * which the volumes can be read in full. Behaviour that ends a process or stalls its standard
 * output runs in a separate probe program, whose exit status and log are examined here.
 */
#include "VnLog.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Matches the head of a line such as "[12:34:56.789][I][4711]", with an optional category between
// level and thread. The category is a capture group even when it is absent, so the first group of
// a pattern appended to this prefix is number 2. The thread id has to print as decimal digits.
const QString kLinePrefix = QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d{3}\]\[[DIWCF]\](\[[^\]]+\])?\[\d+\])");

// A std::thread::id gives its value away only through its stream operator. The text is that of the
// calling thread, so this must run on the thread whose log lines are to be recognised.
QString threadIdText()
{
    std::ostringstream os;
    os << std::this_thread::get_id();
    return QString::fromStdString(os.str());
}

// A file that cannot be opened reads as an empty string, so a polling test simply finds no match
// yet and tries again.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// ASSERT_TRUE returns from the enclosing function, which therefore has to be void. On a failed
// open it ends only this helper; the calling test carries on with a recorded failure.
void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& mtime = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // The default argument is an invalid QDateTime, so callers that pass no time leave the file's
    // time to the file system.
    if (mtime.isValid())
        f.setFileTime(mtime, QFileDevice::FileModificationTime);
    f.close();
}

// Lines matching `re` (thread number, sequence number) per thread, each thread's in order
// from 0; the count of each thread's lines up to the first out of order.
std::vector<int> linesInOrder(const QString& log, const QRegularExpression& re, int threads)
{
    // Each entry is both the number of lines accepted so far and the sequence number expected
    // next. For 0, 1, 3 the entry stands at 2 when 3 arrives, which is reported as a failure.
    std::vector<int> next(size_t(threads), 0);
    for (const QString& l : log.split('\n')) {
        const auto m = re.match(l);
        if (!m.hasMatch())
            continue;
        // The first captured number indexes the vector without a range check, so the pattern must
        // match only thread numbers below `threads`. It must also have the thread and sequence as
        // groups 1 and 2, which rules out putting kLinePrefix in front.
        const int t = m.captured(1).toInt();
        if (m.captured(2).toInt() != next[size_t(t)]) {
            ADD_FAILURE() << "thread " << t << ": " << l.toStdString();
            // Leaves the loop for all threads, so after one mismatch the other threads' counts
            // stop short as well.
            break;
        }
        ++next[size_t(t)];
    }
    return next;
}

// A logger with its own folder and its own "log.xml" path, reset afterwards.
class LogTest : public ::testing::Test {
protected:
    // LogInit is left to each test, because log.xml, the echo and the other knobs have to be set
    // before it. The configuration path is named here but the file is not created, so a test that
    // writes none runs on the default switches.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        logDir_ = dir_.path() + "/Logs";
        QDir().mkpath(logDir_);
        xml_ = dir_.path() + "/log.xml";
        vnlog::testing::setConfigPath(xml_);
    }
    // Runs after tests that have already shut the log down too, so a second LogShutdown has to be
    // harmless. Passing nullptr gives Qt its default message handler back. All this happens before
    // dir_ is destroyed, which removes the folder the logger writes to.
    void TearDown() override
    {
        LogShutdown();
        qInstallMessageHandler(nullptr);
        vnlog::testing::reset();
    }
    // The start stamp and the volume number in the names are zero-padded, so sorting by name gives
    // the order of writing within a run. Subfolders such as vcam are not searched.
    QStringList volumes() const
    {
        QStringList out;
        for (const QString& n : QDir(logDir_).entryList({"VNSTUDIO_*.log"}, QDir::Files, QDir::Name))
            out << logDir_ + "/" + n;
        return out;
    }
    // Joins the volumes in name order, so a run that rotated reads as one continuous log.
    QString allVolumes() const
    {
        QString s;
        for (const QString& v : volumes())
            s += readAll(v);
        return s;
    }

    QTemporaryDir dir_;
    QString logDir_;
    QString xml_;
};

}  // namespace

TEST(LogTags, FunctionAndFileRules)
{
    // The signatures have the shape that compilers give to Q_FUNC_INFO. The return type may
    // contain "::" itself, as in "vn::Foo* vn::Foo::instance()", and a lambda is reported under
    // the function that encloses it.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"void LogInit(const QString &, const QString &)", "LogInit"},
        {"void SampleSource::start(int)", "start"},
        {"auto SampleSource::start()::<lambda()>", "start"},
        {"static vn::Foo* vn::Foo::instance()", "instance"},
        {"main", "main"},
        {"ns::plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnlog::functionTag(c.in), c.out) << c.in;
    EXPECT_EQ(vnlog::fileTag("/a/b/SampleSource.cpp"), "SampleSource.cpp");
    EXPECT_EQ(vnlog::fileTag("C:\\src\\x\\Win.cpp"), "Win.cpp");
    // Both separators occur in one path; the name starts after the last of either kind.
    EXPECT_EQ(vnlog::fileTag("C:\\src/mixed\\a/b.cpp"), "b.cpp");
}

// The time tag is the local wall-clock time (in a zone off UTC by a half hour, on a fresh
// thread); call sites whose text changes in a reused buffer get their own tags.
TEST_F(LogTest, TimeTagIsLocalTimeAndSiteTagsFollowTheirText)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restore below relies on that difference to choose between unsetting and
    // setting.
    const QByteArray savedTz = qgetenv("TZ");
    // POSIX zone strings count the offset westwards, so "XST-5:30" is five and a half hours ahead
    // of UTC. A tag computed in UTC or in whole hours would miss the before/after range checked
    // below.
    qputenv("TZ", "XST-5:30");
    ::tzset();
    LogInit(logDir_, "");
    // QMessageLogContext keeps pointers to these buffers and not copies. Rewriting them changes
    // the text behind unchanged addresses, so tags cached by address alone would show First.cpp
    // for the second message.
    char file[32] = "/x/First.cpp", function[48] = "void First::run()";
    QTime before, after;
    std::thread([&] {
        const QMessageLogContext ctx(file, 7, function, "default");
        before = QTime::currentTime();
        LogMessageHandler(QtWarningMsg, ctx, "one");
        after = QTime::currentTime();
        std::snprintf(file, sizeof file, "/x/Second.cpp");
        std::snprintf(function, sizeof function, "void Second::stop()");
        LogMessageHandler(QtWarningMsg, ctx, "two");
    }).join();
    // The log is shut down while the test zone is still in force; only then is the previous zone
    // put back for the tests that follow.
    LogShutdown();
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    ::tzset();

    const QString log = allVolumes();
    const QRegularExpressionMatch m =
        QRegularExpression(R"(\[(\d\d:\d\d:\d\d\.\d{3})\]\[W\][^\n]*\[First\.cpp:7\]\[run\] one\n)").match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    const QTime tagged = QTime::fromString(m.captured(1), "hh:mm:ss.zzz");
    ASSERT_TRUE(tagged.isValid());
    if (after >= before) {  // not across midnight
        EXPECT_TRUE(tagged >= before && tagged <= after)
            << m.captured(1).toStdString() << " " << before.toString("hh:mm:ss.zzz").toStdString();
    }
    EXPECT_TRUE(log.contains("[Second.cpp:7][stop] two\n")) << log.toStdString();
}

TEST_F(LogTest, LineFormatAndStartLines)
{
    LogInit(logDir_, "1.2.3-Beta.6");
    // The "default" category leaves no tag in the line, whereas "av" appears as [av] after the
    // level. The third context has neither file nor function, so its line goes from the thread id
    // straight to the text.
    const QMessageLogContext plain("/x/y/SampleSource.cpp", 57, "void SampleSource::start(int)", "default");
    const QMessageLogContext av("/x/y/SampleSource.cpp", 57, "void SampleSource::start(int)", "av");
    const QMessageLogContext noLine(nullptr, 0, nullptr, "default");
    LogMessageHandler(QtWarningMsg, plain, "sample text");
    LogMessageHandler(QtWarningMsg, av, "sample text");
    // A line break inside a message is written as it is; the second row gets no tags of its own.
    LogMessageHandler(QtInfoMsg, noLine, "no position\nsecond row");
    LogMessageHandler(QtDebugMsg, plain, "hidden debug");
    LogMessageHandler(QtCriticalMsg, plain, "a critical");
    // Holds the line number of the qInfo statement directly below. Nothing may be put between the
    // two, or the expected tag no longer matches.
    const int here = __LINE__ + 1;
    qInfo() << "streamed" << 5 << QString("text");
    LogShutdown();

    const QString log = allVolumes();
    const QString tid = QRegularExpression::escape("[" + threadIdText() + "]");
    const QString time = R"(\[\d\d:\d\d:\d\d\.\d{3}\])";
    const struct {
        QString pattern;
    } expected[] = {
        {time + R"(\[W\])" + tid + R"(\[SampleSource\.cpp:57\]\[start\] sample text\n)"},
        {time + R"(\[W\]\[av\])" + tid + R"(\[SampleSource\.cpp:57\]\[start\] sample text\n)"},
        {time + R"(\[I\])" + tid + R"( no position\nsecond row\n)"},
        {time + R"(\[C\])" + tid + R"(\[SampleSource\.cpp:57\]\[start\] a critical\n)"},
        {time + R"(\[I\])" + tid + QString(R"(\[test_log\.cpp:%1\]\[TestBody\] streamed 5 "text"\n)").arg(here)},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(QRegularExpression(e.pattern).match(log).hasMatch()) << e.pattern.toStdString();
    EXPECT_FALSE(log.contains("hidden debug"));

    // Start lines: three empty lines, the framed banner, the Qt version, the volume and the config line.
    EXPECT_TRUE(log.contains("\n\n\n")) << log.left(400).toStdString();
    // The row is 30 characters long, so the frame is 32 wide and leftJustified adds two blanks
    // before the closing bar.
    const QString row1 = "  VANTREL STUDIO V1.2.3-Beta.6";
    const int w = row1.size() + 2;
    EXPECT_TRUE(log.contains("        +" + QString(w, '-') + "+\n        |" + row1.leftJustified(w) + "|\n"));
    EXPECT_TRUE(log.contains(QString("Qt version:  ") + qVersion() + "\n"));
    EXPECT_TRUE(log.contains("Log file:  \"" + volumes().first() +
                             "\" (single stream; rotate at 100 MB per file, total cap 1024 MB)\n"));
    // No log.xml was written, so the source is "default" with debug off and limits of 100 and 1024
    // MB, while the path that would be read is still named. Unlike ordinary lines, this one
    // carries the full date.
    EXPECT_TRUE(
        QRegularExpression(R"(\n\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[CFG\] VANTREL STUDIO V1\.2\.3-Beta\.6 \| )"
                           R"(source=default path=)" +
                           QRegularExpression::escape(QDir::cleanPath(xml_)) +
                           R"( \| debug=off info=on warn=on \| file=100MB total=1024MB\n)")
            .match(log)
            .hasMatch())
        << log.toStdString();
    // The volume name carries the start stamp and the volume number.
    EXPECT_TRUE(
        QRegularExpression(R"(/VNSTUDIO_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_00\.log$)").match(volumes().first()).hasMatch());
}

// Messages logged before the log starts go into it with the time, thread and place they
// were logged with, not those of the start.
TEST_F(LogTest, MessagesBeforeTheLogKeepTheirTimeThreadAndPlace)
{
    // On a thread of its own, as a program's first thread: its cached zone offset is fresh.
    QString startId, otherId;
    int here = 0, otherLine = 0;
    QTime before, after;
    std::thread([&] {
        // Has to come before the first message; from here on messages are kept until LogInit
        // provides a log to write them to.
        LogHoldEarlyMessages();
        startId = threadIdText();
        before = QTime::currentTime();
        // As with every such pair here, the logging statement must stay on the very next line for
        // the number to be right.
        here = __LINE__ + 1;
        qInfo() << "held on the test's thread";
        std::thread([&] {
            otherId = threadIdText();
            otherLine = __LINE__ + 1;
            qCritical() << "held on another thread";
        }).join();
        // Ends the interval in which the held lines' tags must lie. The spin below puts LogInit
        // more than 2 ms past it, so a line stamped at the start of the log and not when it was
        // logged would fall outside.
        after = QTime::currentTime();
        // The start comes on a later millisecond than every held message.
        while (QTime::currentTime() <= after.addMSecs(2))
            std::this_thread::yield();
        LogInit(logDir_, "");
        LogShutdown();
    }).join();

    const QString log = allVolumes();
    const QString time = R"(\[(\d\d:\d\d:\d\d\.\d{3})\])";
    // Both patterns expect TestBody, although the messages come from lambdas, one of them nested
    // in the other: the tag names the outermost function.
    const struct {
        QString pattern;
    } expected[] = {
        {time + R"(\[I\])" + QRegularExpression::escape("[" + startId + "]") +
         QString(R"(\[test_log\.cpp:%1\]\[TestBody\] held on the test's thread\n)").arg(here)},
        {time + R"(\[C\])" + QRegularExpression::escape("[" + otherId + "]") +
         QString(R"(\[test_log\.cpp:%1\]\[TestBody\] held on another thread\n)").arg(otherLine)},
    };
    for (const auto& e : expected) {
        const QRegularExpressionMatch m = QRegularExpression(e.pattern).match(log);
        ASSERT_TRUE(m.hasMatch()) << e.pattern.toStdString() << "\n" << log.toStdString();
        const QTime tagged = QTime::fromString(m.captured(1), "hh:mm:ss.zzz");
        ASSERT_TRUE(tagged.isValid());
        if (after >= before) {  // not across midnight
            EXPECT_TRUE(tagged >= before && tagged <= after)
                << m.captured(0).toStdString() << " logged between " << before.toString("hh:mm:ss.zzz").toStdString()
                << " and " << after.toString("hh:mm:ss.zzz").toStdString();
        }
    }
    // In the order they were logged, before the start lines.
    EXPECT_LT(log.indexOf("held on the test's thread"), log.indexOf("held on another thread"));
    EXPECT_LT(log.indexOf("held on another thread"), log.indexOf("Qt version: "));
}

TEST_F(LogTest, SeparatorEveryNthMessageOnlyInVolume)
{
    // Set ahead of LogInit because the start messages already count. Two start messages and m1 to
    // m6 make 8, so with an interval of 3 the separators come at the 3rd and the 6th, just before
    // m1 and m4.
    vnlog::testing::setSeparatorInterval(3);
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());  // no banner: only two start messages count
    // The empty text goes through "%s", since compilers warn about an empty format string. Were it
    // counted, the first separator would not stand before m1.
    qInfo("%s", "");              // empty: not counted
    for (int i = 1; i <= 6; ++i)
        qInfo("m%d", i);
    LogShutdown();
    const QString log = allVolumes();
    // Counted so far: "Qt version", "Log file", m1 (3rd) ... m4 (6th).
    const QRegularExpression sep(R"(\n==================== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ====================\n\n\[)");
    EXPECT_EQ(log.count(sep), 2);
    const int s1 = log.indexOf(sep);
    EXPECT_LT(s1, log.indexOf("] m1\n"));
    EXPECT_GT(s1, log.indexOf("Log file: "));
}

TEST_F(LogTest, RotatesAtSmallMaxFileSize)
{
    // The blanks around the number have to be tolerated by the parser.
    writeFile(xml_, "<log><maxFileSizeMB> 1 </maxFileSizeMB></log>");
    vnlog::testing::setEcho(false);
    LogInit(logDir_, "1.0");
    EXPECT_EQ(vnlog::currentSwitches().maxFileSize, 1 << 20);
    const QString pad(200, 'x');
    // The amount lies between one and two times the 1 MB limit, so exactly two volumes are
    // expected. A change to the padding or the count has to stay within that range.
    const int n = 7000;  // about 1.6 MB
    for (int i = 0; i < n; ++i)
        qInfo("%05d %s", i, qPrintable(pad));
    LogShutdown();
    const QStringList vols = volumes();
    ASSERT_EQ(vols.size(), 2) << vols.join(",").toStdString();
    EXPECT_TRUE(vols[0].endsWith("_00.log"));
    EXPECT_TRUE(vols[1].endsWith("_01.log"));
    const qint64 first = QFileInfo(vols[0]).size();
    // A volume is closed only once it has reached the limit, so the line that crosses it stays
    // whole in the first volume. The 400 bytes allowed are more than one line takes: about 206
    // characters of text plus its tags.
    EXPECT_GE(first, 1 << 20);
    EXPECT_LT(first, (1 << 20) + 400);  // exceeds the limit by at most the last line
    // Every line, in order, across the two volumes.
    const QString log = allVolumes();
    int pos = 0;
    // Looks up every 97th number, for example "] 00097 ", and starts each search at the previous
    // hit. A sampled line that is missing or stands earlier than its predecessor gives -1 and
    // fails.
    for (int i = 0; i < n; i += 97) {
        const int at = log.indexOf(QString("] %1 ").arg(i, 5, 10, QChar('0')), pos);
        ASSERT_GT(at, 0) << i;
        pos = at;
    }
}

TEST_F(LogTest, PruneDeletesUndatedThenOldestFirst)
{
    const qint64 mb = 1 << 20;
    QDir().mkpath(logDir_ + "/vcam");
    struct F {
        QString name;
        qint64 size;
    } files[] = {
        {"av_old.log", 1 * mb},
        {"VANTRELSTUDIO_legacy.log", 1 * mb},
        {"VNSTUDIO_2020-01-01_10-00-00_00.log", 3 * mb},
        {"vcam/VNSTUDIO_vcam_2020-03-01_10-00-00.log", 3 * mb},
        {"VNSTUDIO_2020-06-01_10-00-00_00.log", 3 * mb},
        {"VNSTUDIO_2021-01-01_10-00-00_00.log", 3 * mb},
        {"vcam/VNSTUDIO_vcam.log", 3 * mb},
        {"other.txt", 5 * mb},
    };
    for (const F& f : files) {
        QFile file(logDir_ + "/" + f.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing sets the length that pruning adds up without writing megabytes of data.
        ASSERT_TRUE(file.resize(f.size));  // sparse
    }
    // Total of listed files: 2 + 12 + 3 = 17 MB; limit 8 MB.
    writeFile(xml_, "<log><maxFileSizeMB>1</maxFileSizeMB><maxTotalSizeMB>8</maxTotalSizeMB></log>");
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    LogShutdown();
    auto exists = [&](const QString& n) { return QFileInfo::exists(logDir_ + "/" + n); };
    EXPECT_FALSE(exists("av_old.log"));
    EXPECT_FALSE(exists("VANTRELSTUDIO_legacy.log"));
    EXPECT_FALSE(exists("VNSTUDIO_2020-01-01_10-00-00_00.log"));
    EXPECT_FALSE(exists("vcam/VNSTUDIO_vcam_2020-03-01_10-00-00.log"));
    // 17 - 2 - 3 - 3 = 9 > 8: one more dated file goes.
    EXPECT_FALSE(exists("VNSTUDIO_2020-06-01_10-00-00_00.log"));
    // With the June file gone 6 MB are left, which is under the limit, so pruning stops before
    // this one. Dated files go by their stamp whichever folder they are in: January from the log
    // folder, March from vcam, then June.
    EXPECT_TRUE(exists("VNSTUDIO_2021-01-01_10-00-00_00.log"));
    // Has no stamp, yet it is not treated like the undated files that go first. Its 3 MB still
    // count: without them the total would be down to 6 MB after two dated files and the June file
    // would have stayed.
    EXPECT_TRUE(exists("vcam/VNSTUDIO_vcam.log"));
    // Neither deleted nor counted, as its name does not belong to a log.
    EXPECT_TRUE(exists("other.txt"));
    EXPECT_EQ(volumes().size(), 2);  // the 2021 file and the running volume
}

TEST_F(LogTest, RunningVolumesGoOldestFirstAfterEveryOtherFileButNotTheOneBeingWritten)
{
    // Another run's volume dated after this run: it still goes before any of this run's.
    const QString later = logDir_ + "/VNSTUDIO_2999-01-01_00-00-00_00.log";
    {
        QFile f(later);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(2 << 20));
    }
    writeFile(xml_, "<log><maxFileSizeMB>1</maxFileSizeMB><maxTotalSizeMB>8</maxTotalSizeMB></log>");
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    const QString pad(1000, 'y');
    for (int i = 0; i < 12 * 1100; ++i)  // about 13 MB, each line its own (repeats would be folded)
        qInfo("%05d %s", i, qPrintable(pad));
    LogShutdown();
    // The path of the last volume can still be asked for after the shutdown.
    const QString writing = QFileInfo(vnlog::currentVolumePath()).fileName();
    EXPECT_FALSE(QFileInfo::exists(later));
    const QStringList vols = volumes();
    ASSERT_GE(vols.size(), 2);
    EXPECT_EQ(QFileInfo(vols.last()).fileName(), writing);
    // Volume 00 of this run is gone, so pruning also works while the log is running and not just
    // at the start.
    EXPECT_FALSE(vols.first().endsWith("_00.log"));
    // The newest volumes are left, without a gap; those written before the last one fill
    // the budget to within one volume.
    const QRegularExpression number("_(\\d+)\\.log$");
    qint64 before = 0;
    for (qsizetype i = 0; i < vols.size(); ++i) {
        // Numbers must rise by one from whatever the first remaining volume has; a gap would mean
        // that a newer volume was deleted before an older one.
        EXPECT_EQ(number.match(vols[i]).captured(1).toInt(), number.match(vols.first()).captured(1).toInt() + i);
        if (i + 1 < vols.size())
            before += QFileInfo(vols[i]).size();
    }
    // Each finished volume is slightly larger than 1 MB. Seven of them therefore come to just over
    // 7 MB and fit, while eight would exceed the 8 MB limit. The volume being written is left out
    // of the sum.
    EXPECT_LE(before, 8 << 20);
    EXPECT_GT(before, 7 << 20);
}

TEST_F(LogTest, StampClashGetsLetterA)
{
    // Occupy the stamps of the next few seconds.
    const QDateTime now = QDateTime::currentDateTime();
    // LogInit reads the clock itself, a moment later than `now`. Occupying three consecutive
    // seconds makes it meet a taken stamp even if the second changes in between.
    QStringList taken;
    for (int s = 0; s < 3; ++s) {
        const QString stamp = now.addSecs(s).toString("yyyy-MM-dd_hh-mm-ss");
        taken << stamp;
        writeFile(logDir_ + "/VNSTUDIO_" + stamp + "_00.log", "old\n");
    }
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    const QString vol = QFileInfo(vnlog::currentVolumePath()).fileName();
    LogShutdown();
    // The stamp "yyyy-MM-dd_hh-mm-ss" is 19 characters long. The pattern would accept several
    // letters, so the check for exactly one "a" below has a meaning, as has the check that the
    // stamp stays the clashing one and does not move on to a free second.
    const auto m = QRegularExpression(R"(^VNSTUDIO_(.{19})(a+)_00\.log$)").match(vol);
    ASSERT_TRUE(m.hasMatch()) << vol.toStdString();
    EXPECT_TRUE(taken.contains(m.captured(1)));
    EXPECT_EQ(m.captured(2), "a");
}

TEST_F(LogTest, LogXmlEditTurnsDebugOnWithinAboutASecond)
{
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    qDebug("before-edit");
    // The file appears only after the start. Its spelling is irregular on purpose: another root
    // element, LEVEL and Debug in other cases, and blanks around the value, all of which must be
    // accepted.
    writeFile(xml_, "<config>\n  <LEVEL Debug=\" Yes \"/>\n</config>\n");
    QElapsedTimer t;
    t.start();
    int probe = 0;
    // Each poll logs a fresh debug line and then looks for a level tag [D] in the volume. As long
    // as debug is off the probes leave no trace, so the first tag shows that the edit has taken
    // effect.
    const bool on = vn::test::waitUntil(
        [&] {
            qDebug("probe-%d", ++probe);
            return readAll(vnlog::currentVolumePath()).contains("[D]");
        },
        3000);
    ASSERT_TRUE(on);
    EXPECT_LT(t.elapsed(), 2500);
    LogShutdown();
    const QString log = allVolumes();
    EXPECT_FALSE(log.contains("before-edit"));
    EXPECT_TRUE(log.contains("[CFG] log.xml applied (" + QDir::cleanPath(xml_) +
                             "): debug=on info=on warn=on | file=100MB total=1024MB\n"));
}

TEST_F(LogTest, MalformedLogXmlRejectedKeepsSwitches)
{
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
    // Every value here differs from the default (debug on, info off, 5 MB), so falling back to the
    // defaults after a rejection could not pass for keeping the current switches.
    writeFile(xml_, "<log><level debug=\"on\" info=\"off\"/><maxFileSizeMB>5</maxFileSizeMB></log>", t0);
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    ASSERT_TRUE(vnlog::currentSwitches().debug);

    // The level element is never closed, so </log> meets the wrong open element.
    const QByteArray broken = "<log><level debug=\"off\"></log>";
    {
        // Independent check that the fixture is malformed.
        ASSERT_FALSE(QStandardPaths::findExecutable("xmllint").isEmpty()) << "scripts/install-deps.sh installs xmllint";
        const QString f = dir_.path() + "/broken.xml";
        writeFile(f, broken);
        EXPECT_NE(QProcess::execute("xmllint", {"--noout", f}), 0);
    }
    writeFile(xml_, broken, t0.addSecs(10));
    auto rejected = [&] {
        return allVolumes().count("[CFG] log.xml rejected, keep current (" + QDir::cleanPath(xml_) + "): ");
    };
    // Waits for exactly one rejection. If the unchanged broken file were reported at each look,
    // the count could run past 1 and the later wait for 2 would lose its meaning.
    ASSERT_TRUE(vn::test::waitUntil([&] { return rejected() == 1; }, 3000));
    EXPECT_TRUE(vnlog::currentSwitches().debug);
    EXPECT_EQ(vnlog::currentSwitches().maxFileSize, 5 << 20);
    // Logged under the kept switches: the debug line must appear and the info line must not. The
    // [CFG] lines are written although info is off.
    qDebug("still-debug");
    qInfo("info-is-off");

    // Touched but not fixed: rejected once more. Fixed: applied.
    writeFile(xml_, broken, t0.addSecs(20));
    ASSERT_TRUE(vn::test::waitUntil([&] { return rejected() == 2; }, 3000));
    writeFile(xml_, "<log><level debug=\"off\" info=\"on\"/></log>", t0.addSecs(30));
    ASSERT_TRUE(vn::test::waitUntil([&] { return allVolumes().contains("[CFG] log.xml applied ("); }, 3000));
    EXPECT_FALSE(vnlog::currentSwitches().debug);
    LogShutdown();
    const QString log = allVolumes();
    EXPECT_TRUE(log.contains("] still-debug\n"));
    EXPECT_FALSE(log.contains("info-is-off"));
    EXPECT_TRUE(QRegularExpression(R"(rejected, keep current \([^)]*\): .+ \(line 1\)\n)").match(log).hasMatch());
}

TEST_F(LogTest, LogXmlValueRules)
{
    // Sizes that are zero, negative or not a number leave the default, and sizes too large are
    // clamped, to 4096 MB per file and 65536 MB in total. Element and attribute names match in any
    // case, and level elements are found at any depth.
    struct Case {
        const char* xml;
        bool debug;
        qint64 fileMB, totalMB;
    } cases[] = {
        {"<l><maxFileSizeMB>0</maxFileSizeMB></l>", false, 100, 1024},
        {"<l><maxFileSizeMB>abc</maxFileSizeMB></l>", false, 100, 1024},
        {"<l><maxFileSizeMB>-3</maxFileSizeMB></l>", false, 100, 1024},
        {"<l><maxFileSizeMB>5000</maxFileSizeMB></l>", false, 4096, 4096},
        // Past 64 bits is still a positive integer: clamped, not ignored.
        {"<l><maxFileSizeMB>99999999999999999999</maxFileSizeMB></l>", false, 4096, 4096},
        {"<l><maxTotalSizeMB> 000099999999999999999999 </maxTotalSizeMB></l>", false, 100, 65536},
        {"<l><maxFileSizeMB>00000000000000000000000</maxFileSizeMB></l>", false, 100, 1024},
        {"<l><maxTotalSizeMB>4</maxTotalSizeMB></l>", false, 100, 100},
        {"<l><MAXFILESIZEMB>200</MAXFILESIZEMB><maxTotalSizeMB>100</maxTotalSizeMB></l>", false, 200, 200},
        {"<l><level debug='maybe'/></l>", false, 100, 1024},
        {"<l><level debug='1'/><x><level DEBUG='off'/></x><level warning='no'/></l>", false, 100, 1024},
        {"<l><level debug='TRUE'/></l>", true, 100, 1024},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so what the XML leaves out shows the built-in defaults.
        vnlog::LogSwitches s;
        QString err;
        ASSERT_TRUE(vnlog::parseLogXml(c.xml, s, err)) << c.xml;
        // The logger raises the total to the file size when it applies a file.
        s.maxTotalSize = std::max(s.maxTotalSize, s.maxFileSize);
        EXPECT_EQ(s.debug, c.debug) << c.xml;
        EXPECT_EQ(s.maxFileSize, c.fileMB << 20) << c.xml;
        EXPECT_EQ(s.maxTotalSize, c.totalMB << 20) << c.xml;
    }
    // "4" becomes 8 MB before the file-size rule applies.
    vnlog::LogSwitches s;
    // In the table the raise to 100 MB hides the lower bound of the total. Here the value is
    // checked straight after parsing, where 4 has become 8 MB.
    s.maxFileSize = 1 << 20;
    QString err;
    ASSERT_TRUE(vnlog::parseLogXml("<l><maxTotalSizeMB>4</maxTotalSizeMB></l>", s, err));
    EXPECT_EQ(s.maxTotalSize, 8 << 20);
    vnlog::LogSwitches w;
    // Set explicitly, so the false below can only come from the file.
    w.warn = true;
    ASSERT_TRUE(vnlog::parseLogXml("<l><level warning='off'/></l>", w, err));
    EXPECT_FALSE(w.warn);
    // An empty text has no root element and is an error, not a file without settings.
    EXPECT_FALSE(vnlog::parseLogXml("", w, err));
}

TEST_F(LogTest, ManyThreadsLinesWholeAndOrdered)
{
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    constexpr int kThreads = 8, kLines = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // The sequence number is written twice, the second time padded to 100 digits. A line
            // mixed from two threads' output would not match the pattern or would carry two
            // different numbers.
            for (int i = 0; i < kLines; ++i)
                qInfo("worker %d seq %d payload-%0100d", t, i, i);
        });
    }
    for (auto& th : threads)
        th.join();
    LogShutdown();
    const QStringList lines = allVolumes().split('\n');
    // Worker, sequence and payload are groups 2, 3 and 4, since the prefix brings a group of its
    // own.
    const QRegularExpression re(kLinePrefix +
                                R"(\[test_log\.cpp:\d+\]\[TestBody\] worker (\d) seq (\d+) payload-(\d{100})$)");
    std::map<int, int> next;
    std::map<int, QString> tidOf;
    int matched = 0;
    QString lastTime;
    for (const QString& l : lines) {
        if (!l.contains(" worker "))
            continue;
        // the threads' lines are merged in time order
        const QString time = l.left(14);
        ASSERT_GE(time, lastTime) << l.toStdString();
        lastTime = time;
        const auto m = re.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        const int t = m.captured(2).toInt();
        const int seq = m.captured(3).toInt();
        ASSERT_EQ(seq, next[t]) << "thread " << t;
        ASSERT_EQ(m.captured(4).toInt(), seq);
        ++next[t];
        ++matched;
        // Splitting at "]" gives the time, the level and then the thread id, for example "[4711".
        // A worker must show the same id in all its lines.
        const QString tid = l.section(']', 2, 2);
        if (tidOf.count(t)) {
            ASSERT_EQ(tidOf[t], tid);
        }
        tidOf[t] = tid;
    }
    EXPECT_EQ(matched, kThreads * kLines);
}

TEST_F(LogTest, LinesAfterShutdownStillAppended)
{
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    qInfo("during");
    LogShutdown();
    qInfo("after-shutdown");
    // No shutdown or wait comes between the message and the read, so the call itself has to put
    // the line into the volume.
    EXPECT_TRUE(readAll(vnlog::currentVolumePath()).contains("] after-shutdown\n"));
}

// Lines logged while the log shuts down are all written, in each thread's order.
TEST_F(LogTest, LinesDuringShutdownAreNotLost)
{
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    constexpr int kThreads = 4, kLines = 4000;
    std::atomic<int> logged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &logged] {
            for (int i = 0; i < kLines; ++i) {
                qInfo("closing %d %d", t, i);
                logged.fetch_add(1);
            }
        });
    }
    // Waits until a quarter, 4000 of 16000 lines, is logged. LogShutdown then runs while the
    // threads are still logging, and they are joined only afterwards, so lines fall before, during
    // and after it.
    while (logged.load() < kThreads * kLines / 4)
        std::this_thread::yield();
    LogShutdown();
    for (auto& th : threads)
        th.join();
    const std::vector<int> next = linesInOrder(allVolumes(), QRegularExpression(R"(\] closing (\d) (\d+)$)"), kThreads);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[size_t(t)], kLines) << "thread " << t;
}

TEST_F(LogTest, FatalAndCriticalReachTheFileBeforeTheProcessDies)
{
    // The probe has to be a program of its own, because a fatal message ends the process. It is
    // looked up next to the test program.
    const QString probe = QCoreApplication::applicationDirPath() + "/log_fatal_probe";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(probe, {logDir_, xml_});
    ASSERT_TRUE(p.waitForFinished(20000));
    // The fatal message must still abort the probe; a log that swallowed it would end in a normal
    // exit.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    const QString log = allVolumes();
    EXPECT_TRUE(log.contains("filler 4999\n"));
    EXPECT_TRUE(QRegularExpression(kLinePrefix + R"(\[log_fatal_probe\.cpp:\d+\]\[main\] critical before\n)",
                                   QRegularExpression::MultilineOption)
                    .match(log)
                    .hasMatch());
    // Without the multiline option, $ matches only at the end of the whole text, so the fatal line
    // has to be the last one in the log.
    EXPECT_TRUE(
        QRegularExpression(R"(\[F\]\[\d+\]\[log_fatal_probe\.cpp:\d+\]\[main\] the end\n$)").match(log).hasMatch())
        << log.right(300).toStdString();
}

TEST_F(LogTest, UnwritableLogFolderWarnsOnStdoutAndKeepsRunning)
{
    // A plain file stands where the parent folder would be, so creating the log folder fails
    // whatever rights the test runs with.
    const QString blocker = dir_.path() + "/plainfile";
    writeFile(blocker, "x");
    LogInit(blocker + "/Logs", "1.0");
    qInfo("still logging");
    qCritical("critical without a volume");
    LogShutdown();
    EXPECT_FALSE(QFileInfo::exists(blocker + "/Logs"));
    // The volume still has a name, although no file can be created under it.
    EXPECT_TRUE(vnlog::currentVolumePath().startsWith(blocker + "/Logs/VNSTUDIO_"));
}

namespace {

// Runs `f` with standard output sent to a file and answers what it wrote.
template <typename F> QString captureStdout(const QString& file, F f)
{
    // Text already buffered has to go out first, or it would end up in the capture file.
    std::fflush(stdout);
    // Keeps the real output open under another descriptor for the restore. Redirecting descriptor
    // 1 also catches output that bypasses stdio.
    const int saved = ::dup(1);
    const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ::dup2(fd, 1);
    ::close(fd);
    f();
    // What `f` left in the buffer has to be written while descriptor 1 still leads to the file.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    return readAll(file);
}

}  // namespace

TEST_F(LogTest, LogFileLineSaysFileLoggingIsOffAndWhy)
{
    const QString blocker = dir_.path() + "/plainfile";
    writeFile(blocker, "x");
    struct Case {
        QString folder;
        QString why;
    };
    const std::vector<Case> cases = {
        {blocker + "/Logs", "log folder \"" + blocker + "/Logs\" is missing or not a folder"},
        {QString(), "no log folder"},
    };
    for (const Case& c : cases) {
        vnlog::testing::setEcho(true);
        // The shutdown belongs inside the capture, so that the logger has finished its output
        // before standard output is put back.
        const QString out = captureStdout(dir_.path() + "/stdout.txt", [&] {
            LogInit(c.folder, "1.0");
            LogShutdown();
        });
        // The log is started once per case, so the fixture's clean-up and set-up are repeated
        // here; otherwise the second case would begin with the state of the first.
        qInstallMessageHandler(nullptr);
        vnlog::testing::reset();
        vnlog::testing::setConfigPath(xml_);
        EXPECT_TRUE(out.contains("] Log file: off, file logging disabled: " + c.why + "\n")) << out.toStdString();
        EXPECT_FALSE(out.contains("(single stream;")) << out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(blocker + "/Logs"));
}

TEST_F(LogTest, StaticDestructorLogsAfterShutdownAndExitCleanly)
{
    // Under AddressSanitizer a line that touches freed thread state makes the child fail.
    const QString probe = QCoreApplication::applicationDirPath() + "/log_fatal_probe";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // In this mode the probe ends by itself, so unlike in the fatal case a normal exit with code 0
    // is required.
    p.start(probe, {logDir_, xml_, "exit"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    const QString log = allVolumes();
    EXPECT_TRUE(log.contains("] before shutdown\n"));
    EXPECT_TRUE(
        QRegularExpression(kLinePrefix + R"(\[log_fatal_probe\.cpp:\d+\]\[~LogsAtExit\] from a static destructor\n$)",
                           QRegularExpression::MultilineOption)
            .match(log)
            .hasMatch())
        << log.right(300).toStdString();
}

TEST_F(LogTest, LogXmlThatIsAPipeIsRejectedWithoutWaiting)
{
    // Opening a named pipe for reading normally blocks until someone opens it for writing, which
    // never happens here. A logger that simply opened the path would hang in LogInit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(xml_).constData(), 0644), 0);
    vnlog::testing::setEcho(false);
    LogInit(logDir_, "1.0");
    LogShutdown();
    const vnlog::LogSwitches sw = vnlog::currentSwitches();
    EXPECT_FALSE(sw.debug);
    EXPECT_TRUE(sw.info);
    EXPECT_EQ(sw.maxFileSize, 100ll << 20);
    EXPECT_TRUE(allVolumes().contains("| source=default path=" + xml_ + " |"));
}

// Standard output on a pipe that nobody reads: the loggers finish and the log shuts down,
// every line is in the volume and the lines that standard output did not take are counted.
TEST_F(LogTest, NeverReadStdoutPipeBlocksNoLogger)
{
    const QString probe = QCoreApplication::applicationDirPath() + "/log_fatal_probe";
    QProcess p;
    p.start(probe, {logDir_, xml_, "stalled"});
    ASSERT_TRUE(p.waitForFinished(120000)) << "a logging thread waited on standard output";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString log = allVolumes();
    // Three threads with 20000 lines each have to be complete in the volume, however little of
    // that reached standard output.
    const std::vector<int> next = linesInOrder(log, QRegularExpression(R"(\] stalled (\d) (\d{5}) \d{100}$)"), 3);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(next[size_t(t)], 20000) << "thread " << t;
    EXPECT_TRUE(log.contains("] all logged\n"));
    const auto m =
        QRegularExpression(kLinePrefix + R"( standard output did not take log lines: (\d+) lines not echoed$)",
                           QRegularExpression::MultilineOption)
            .match(log);
    ASSERT_TRUE(m.hasMatch()) << log.right(400).toStdString();
    EXPECT_GT(m.captured(2).toInt(), 0);
}

// The program's exit with a camera open still running: _Exit right after the log shuts
// down. What went through the output relay has reached standard output by then.
TEST_F(LogTest, RelayedOutputReachesTheStreamBeforeAHardExit)
{
    const QString probe = QCoreApplication::applicationDirPath() + "/log_fatal_probe";
    QProcess p;
    p.start(probe, {logDir_, xml_, "hard-exit"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    int next = 0;
    // The number starts after the 8 characters of "printed " and is 5 digits long. `next` advances
    // only on the number it expects, so one missing line holds it there for good and the total of
    // 10000 is not reached.
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("printed ") && line.mid(8, 5).toInt() == next)
            ++next;
    EXPECT_EQ(next, 10000) << out.right(300).toStdString();
    EXPECT_TRUE(out.trimmed().endsWith("] all logged")) << out.right(300).toStdString();
}

// A full queue drops the newest lines and counts them; the count follows the kept lines.
TEST_F(LogTest, FullQueueDropsAndCountsLines)
{
    vnlog::testing::setEcho(false);
    LogInit(logDir_, QString());
    // With the writer paused nothing leaves the queue, so it is certain to overflow. It has to be
    // released before LogShutdown, which needs the writer to empty the queue.
    vnlog::testing::pauseWriter(true);
    // The limit goes by size and not by number of lines, as the 1000 short lines below must exceed
    // it.
    vnlog::testing::setQueueLimit(20000);
    constexpr int kLines = 1000;
    for (int i = 0; i < kLines; ++i)
        qInfo("drop %04d", i);
    vnlog::testing::pauseWriter(false);
    LogShutdown();
    const QString log = allVolumes();
    int kept = 0;
    const QRegularExpression re(R"(\] drop (\d{4})$)");
    for (const QString& l : log.split('\n')) {
        const auto m = re.match(l);
        if (!m.hasMatch())
            continue;
        ASSERT_EQ(m.captured(1).toInt(), kept);  // the first lines are kept, in order
        ++kept;
    }
    const auto m = QRegularExpression(kLinePrefix + R"( log queue full: (\d+) lines dropped$)",
                                      QRegularExpression::MultilineOption)
                       .match(log);
    ASSERT_TRUE(m.hasMatch()) << log.right(400).toStdString();
    EXPECT_GT(kept, 0);
    EXPECT_GT(m.captured(2).toInt(), 0);
    // Kept and dropped lines must add up to all 1000, so none disappears without being counted.
    EXPECT_EQ(kept + m.captured(2).toInt(), kLines);
    EXPECT_GT(log.indexOf(m.captured(0)), log.indexOf("] drop 0000"));
}

namespace {
int g_siteA = 0;
// One fixed place for all callers, so that messages differ only in level and text. The line number
// is stored for the tests to build the expected tag from, which means that it is valid only after
// the first call.
void logAtSiteA(QtMsgType type, const char* text)
{
    g_siteA = __LINE__;
    QMessageLogger at(__FILE__, g_siteA, Q_FUNC_INFO);
    (type == QtInfoMsg ? at.info() : at.warning()).noquote() << text;
}
}  // namespace

// A line repeated from one place with the same level and text is written once and counted;
// the count is written when the window ends (or at shutdown), then the line is written again.
TEST_F(LogTest, RepeatedLinesFromOnePlaceAreFolded)
{
    vnlog::testing::setEcho(false);
    vnlog::testing::setFoldWindow(300);
    // Only the first of the lines alike is written. Of the 20 "same text" lines one is written and
    // 19 are counted; "odd" and "even" come 10 times each, giving one line and a count of 9.
    vnlog::testing::setFoldAfter(1);
    LogInit(logDir_, QString());
    for (int i = 0; i < 20; ++i) {
        logAtSiteA(QtInfoMsg, "same text");
        // Alternating texts make sure that repeats are recognised per text, even when the line
        // directly before was a different one.
        logAtSiteA(QtInfoMsg, i % 2 ? "odd" : "even");
    }
    logAtSiteA(QtWarningMsg, "same text");  // another level: its own line
    qInfo("%s", "same text");               // another place: its own line
    const QRegularExpression summaryRe(
        QString(
            R"(^\[\d\d:\d\d:\d\d\.\d{3}\]\[I\]\[\d+\]\[test_log\.cpp:%1\]\[logAtSiteA\] \x{2026} repeated 19 times in \d+ s$)")
            .arg(g_siteA),
        QRegularExpression::MultilineOption);
    // the window ends without a new repeat: the count is written by itself
    ASSERT_TRUE(
        vn::test::waitUntil([&] { return summaryRe.match(readAll(vnlog::currentVolumePath())).hasMatch(); }, 20000));
    logAtSiteA(QtInfoMsg, "same text");  // a new window
    LogShutdown();

    const QString log = allVolumes();
    const QString siteA = QString("[test_log.cpp:%1][logAtSiteA] ").arg(g_siteA);
    // One info line from the first window and one from the window started after the summary; the
    // warning has its own level and is only in the count of 3 below.
    EXPECT_EQ(log.count("[I]" + QString("[%1]").arg(threadIdText()) + siteA + "same text\n"), 2) << log.toStdString();
    EXPECT_EQ(log.count(siteA + "same text\n"), 3);  // and the warning
    EXPECT_EQ(log.count("][TestBody] same text\n"), 1);
    EXPECT_EQ(log.count(siteA + "odd\n"), 1);
    EXPECT_EQ(log.count(siteA + "even\n"), 1);
    EXPECT_TRUE(
        QRegularExpression(QString(R"(\[logAtSiteA\] \x{2026} repeated 9 times in \d+ s\n)")).match(log).hasMatch());
    // the count comes after the lines it counts and before the next window's line
    const qsizetype first = log.indexOf(siteA + "same text\n");
    const qsizetype counted = summaryRe.match(log).capturedStart();
    EXPECT_LT(first, counted);
    EXPECT_LT(counted, log.lastIndexOf("[I]" + QString("[%1]").arg(threadIdText()) + siteA + "same text\n"));
}

// By default the first lines alike of a window are written as they come: a few repeats are
// events a reader counts, only what follows them is folded.
TEST_F(LogTest, FirstLinesAlikeOfAWindowAreWritten)
{
    vnlog::testing::setEcho(false);
    // Long enough not to end during the test, so the count is written by LogShutdown. The number
    // of lines written before folding starts is left at its default, which makes 32 written and 8
    // counted out of 40.
    vnlog::testing::setFoldWindow(60000);
    LogInit(logDir_, QString());
    for (int i = 0; i < 40; ++i)
        logAtSiteA(QtInfoMsg, "alike");
    logAtSiteA(QtInfoMsg, "last");
    const QString siteA = QString("[test_log.cpp:%1][logAtSiteA] ").arg(g_siteA);
    // the writer has taken them all (lines still queued at shutdown are written as they are)
    ASSERT_TRUE(
        vn::test::waitUntil([&] { return readAll(vnlog::currentVolumePath()).contains(siteA + "last\n"); }, 20000));
    LogShutdown();
    const QString log = allVolumes();
    EXPECT_EQ(log.count(siteA + "alike\n"), 32) << log.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QString(R"(\[logAtSiteA\] \x{2026} repeated 8 times in \d+ s\n)")).match(log).hasMatch())
        << log.toStdString();
}

// Through the output relay every writer of standard output goes on, printf included; what
// the stalled reader does not take is dropped and counted.
TEST_F(LogTest, OutputRelayKeepsEveryWriterOfAStalledStdoutGoing)
{
    const QString probe = QCoreApplication::applicationDirPath() + "/log_fatal_probe";
    QProcess p;
    p.start(probe, {logDir_, xml_, "relayed"});
    ASSERT_TRUE(p.waitForFinished(120000)) << "a thread waited on standard output";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString log = allVolumes();
    const std::vector<int> next = linesInOrder(log, QRegularExpression(R"(\] stalled (\d) (\d{5}) \d{100}$)"), 3);
    // Comparing the whole vector also fails if one thread's lines stop early; each must reach
    // 20000.
    EXPECT_EQ(next, std::vector<int>(3, 20000));
    EXPECT_TRUE(log.contains("] all logged\n"));
    // The loss is reported in bytes here and not in lines, because the relay passes on whatever is
    // written, printf output included. The pattern names the file and function that report it, so
    // renaming relayRead breaks this test.
    EXPECT_TRUE(QRegularExpression(kLinePrefix +
                                       R"(\[VnLog\.cpp:\d+\]\[relayRead\] standard output does not take what )"
                                       R"(is written: \d+ bytes dropped$)",
                                   QRegularExpression::MultilineOption)
                    .match(log)
                    .hasMatch())
        << log.right(400).toStdString();
}
