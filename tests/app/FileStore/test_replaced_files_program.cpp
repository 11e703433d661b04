// The program under Xvfb in a private home, a QML driver inside it: while it runs, the
// hotkey store and the application config (both read again when a switch is stored) are
// replaced by a pipe and then by a 2 GiB sparse file, and the driver stores the switches.
// No GUI event takes a second or more (the program's own slow-event lines), every step
// finishes, and the program still answers and ends cleanly afterwards.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Step n (from the step file) stores both switches as n is odd, then logs "[drive] step n".
QString driverQml(const QString& stepFile)
{
    return QStringLiteral("import QtQuick\n"
                          "QtObject {\n"
                          "  id: d\n"
                          "  property int step: 0\n"
                          "  function requested() {\n"
                          "    var x = new XMLHttpRequest()\n"
                          "    x.open('GET', '%1', false)\n"
                          "    x.send()\n"
                          "    return parseInt(x.responseText) || 0\n"
                          "  }\n"
                          "  property var ticker: Timer {\n"
                          "    interval: 100; repeat: true; running: true\n"
                          "    onTriggered: {\n"
                          "      var want = d.requested()\n"
                          "      if (want <= d.step) return\n"
                          "      d.step = want\n"
                          "      var on = want % 2 === 1\n"
                          "      cppGlobalViewModel.changeHotkeysEnabled(on)\n"
                          "      cppGlobalViewModel.changeObjectTrackManualGuideHidden(on)\n"
                          "      console.info('[drive] step ' + want + ' hotkeys ' + cppGlobalViewModel.hotkeysEnabled"
                          " + ' end')\n"
                          "    }\n"
                          "  }\n"
                          "}\n")
        .arg(QUrl::fromLocalFile(stepFile).toString());
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// `path` replaced by a named pipe, or by a sparse file of 2 GiB.
::testing::AssertionResult replace(const QString& path, bool pipe)
{
    QFile::remove(path);
    QFile::remove(path + ".bad");
    if (pipe) {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return ::testing::AssertionFailure() << "mkfifo " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(2) << 30))
        return ::testing::AssertionFailure() << "sparse " << path.toStdString();
    return ::testing::AssertionSuccess();
}

// The longest GUI event the program logged in `out`, in ms (0 without any).
int longestEvent(const QByteArray& out, QStringList* lines)
{
    static const QRegularExpression slow(QStringLiteral("单个事件处理耗时 (\\d+) ms[^\\n]*"));
    int longest = 0;
    for (auto it = slow.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        longest = std::max(longest, m.captured(1).toInt());
        *lines << m.captured(0);
    }
    return longest;
}

}  // namespace

TEST(ReplacedFilesProgram, APipeOrAGiantInPlaceOfAFileReadLaterHoldsNoGuiEvent)
{
    vn::test::ProgramHome home;
    home.setNoDevices();
    const QString stepFile = home.tmpFile("step");
    ASSERT_TRUE(writeAll(stepFile, "0"));
    ASSERT_TRUE(home.setDriver(driverQml(stepFile).toUtf8()));
    home.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
    const QString store = home.configHome() + "/vantrel/vantrel_app_studio.conf";
    const QString config = home.appDataDir() + "/appConfig.json";
    ASSERT_TRUE(QDir().mkpath(home.configHome() + "/vantrel"));
    ASSERT_TRUE(writeAll(store, "[General]\nisHotkeyOpenV2=false\n"));

    vn::test::ProgramRun run(home, VN_APP_BINARY);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForOutput("QML driver loaded:", 60000)) << run.tail();
    ASSERT_TRUE(run.waitForOutput("AppConfig path:", 60000)) << run.tail();
    // A first step on the sound files, so that both exist before they are replaced.
    int step = 1;
    ASSERT_TRUE(writeAll(stepFile, "1"));
    ASSERT_TRUE(run.waitForOutput("[drive] step 1 hotkeys true end", 30000)) << run.tail();
    ASSERT_TRUE(QFile::exists(config)) << run.tail();
    const qsizetype from = run.output().size();

    for (const QString& path : {store, config}) {
        for (const bool pipe : {true, false}) {
            SCOPED_TRACE((pipe ? "pipe at " : "sparse file at ") + path.toStdString());
            ASSERT_TRUE(replace(path, pipe));
            ++step;
            ASSERT_TRUE(writeAll(stepFile, QByteArray::number(step)));
            const QByteArray done =
                "[drive] step " + QByteArray::number(step) + " hotkeys " + (step % 2 ? "true" : "false") + " end";
            ASSERT_TRUE(run.waitForOutput(done, 30000)) << run.tail();
        }
    }
    const QByteArray after = run.output().mid(from);
    QStringList slow;
    const int longest = longestEvent(after, &slow);
    EXPECT_LT(longest, 1000) << slow.join('\n').toStdString();
    std::printf("longest GUI event after the replacements: %d ms (%lld slow-event lines)\n", longest,
                static_cast<long long>(slow.size()));

    // The save onto the pipe in place of the store is refused and logged once; the sparse
    // file after it is replaced by a sound store, which holds the last switch.
    EXPECT_EQ(vn::test::loggedCount(after, "Saving " + QFile::encodeName(store) + " failed ("), 1) << run.tail();
    QFile stored(store);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(),
              "[General]\nisGlobalUsedV2=false\nisHotkeyOpenV2=" + QByteArray(step % 2 ? "true" : "false") + "\n");

    // Still answering: one more step, then a clean end.
    ++step;
    ASSERT_TRUE(writeAll(stepFile, QByteArray::number(step)));
    ASSERT_TRUE(run.waitForOutput("[drive] step " + QByteArray::number(step) + " hotkeys", 30000)) << run.tail();
    EXPECT_TRUE(run.terminatesWith(0)) << run.tail();
}
