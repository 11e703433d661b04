// The program's whole start-up and shutdown, twice in one process: the second run must
// find nothing the first one left, and neither may leak (run under AddressSanitizer too).
#include "ProgramMain.h"
#include "VnInstalled.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

constexpr char kStepsDone[] = "[test] start-up steps done";
constexpr int kRoundSeconds = 90;

// Lines the start-up of the second run logs differently from the first because something
// of the first run is still there: "<file>[<function>]" and what is kept. Remove an entry
// once what it names is made and taken down by its start-up step. (Not checked the other
// way: while a kept object is made on first use, which thread logs it first may vary.)
const std::map<std::string, std::string> kKept = {
    {"CanvasPreviewItemMac.cpp[initObsSide]", "libobs side of the preview, set up against the first run's canvas"},
    {"VmSettingsFile.h[readSettingsJson]", "settings files read once by services that live on"},
    {"VnOBSApp.cpp[initAfterUI]", "the libobs host's canvas state from the first run"},
    {"VnOBSApp.cpp[onOBSCanvasResolution]", "the libobs host's canvas state from the first run"},
    {"VnOBSApp.cpp[resetVideoWithCanvasGuard]", "the libobs host's canvas state from the first run"},
};

std::atomic<bool> g_pictureShown{false};
QtMessageHandler g_programHandler = nullptr;

void watchLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("first camera picture shown")))
        g_pictureShown = true;
    if (g_programHandler)
        g_programHandler(type, context, message);
}

// Mesa's and libobs's graphics libraries are unloaded with their last context; what they
// still held then would show as leaks of no module. Kept loaded, it stays theirs.
void keepGraphicsLibrariesLoaded()
{
    for (const char* lib :
         {"libEGL_mesa.so.0", "libglapi.so.0", "libobs-opengl.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

struct Round {
    int rc = -1;
    bool pictureShown = false;
    bool timedOut = false;
    std::vector<std::string> startup;  // the GUI thread's lines up to the end of the steps
    std::vector<const char*> leftInstalled;
};

// "[time][level][thread][file:line][function] text" of the GUI thread, until the marker.
std::vector<std::string> startupLines(const QString& home)
{
    std::vector<std::string> out;
    const QDir logs(home + QStringLiteral("/.local/state/VANTREL STUDIO/Logs"));
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return out;
    QFile f(logs.filePath(files.first()));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString gui = QString::number(quintptr(pthread_self()));
    static const QRegularExpression line(
        QStringLiteral(R"(^\[[^\]]*\]\[.\]\[(\d+)\]\[([^\]:]*)(?::\d+)?\]\[([^\]]*)\])"));
    while (!f.atEnd()) {
        const QString l = QString::fromUtf8(f.readLine());
        if (l.contains(QLatin1String(kStepsDone)))
            break;
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && m.captured(1) == gui)
            out.push_back((m.captured(2) + QLatin1Char('[') + m.captured(3) + QLatin1Char(']')).toStdString());
    }
    return out;
}

Round runOnce(const QString& home, char* program)
{
    setenv("HOME", home.toLocal8Bit().constData(), 1);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        unsetenv(v);
    g_pictureShown = false;
    Round r;
    vn::program::RunHooks hooks;
    hooks.started = [&r] {
        qInfo("%s", kStepsDone);
        g_programHandler = qInstallMessageHandler(watchLog);
        auto* poll = new QTimer(QCoreApplication::instance());
        QObject::connect(poll, &QTimer::timeout, [&r] {
            if (!g_pictureShown)
                return;
            r.pictureShown = true;
            qInstallMessageHandler(g_programHandler);
            QCoreApplication::quit();
        });
        poll->start(20);
        QTimer::singleShot(kRoundSeconds * 1000, QCoreApplication::instance(), [&r] {
            r.timedOut = true;
            qInstallMessageHandler(g_programHandler);
            QCoreApplication::quit();
        });
    };
    char* argv[] = {program, nullptr};
    r.rc = vn::program::run(1, argv, hooks);
    r.leftInstalled = vn::installedServices();
    r.startup = startupLines(home);
    return r;
}

TEST(ProgramTwice, SecondRunInTheSameProcessFindsNothingOfTheFirst)
{
    keepGraphicsLibrariesLoaded();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    char program[] = "vantrel-studio";
    std::vector<Round> rounds;
    for (int i = 1; i <= 2; ++i) {
        const QString home = dir.filePath(QStringLiteral("home%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(home));
        rounds.push_back(runOnce(home, program));
        const Round& r = rounds.back();
        EXPECT_EQ(r.rc, 0) << "run " << i;
        EXPECT_FALSE(r.timedOut) << "run " << i << " showed no camera picture in " << kRoundSeconds << " s";
        EXPECT_TRUE(r.pictureShown) << "run " << i;
        std::string left;
        for (const char* name : r.leftInstalled)
            left += std::string(" ") + name;
        EXPECT_TRUE(r.leftInstalled.empty()) << "run " << i << " left installed:" << left;
        EXPECT_GT(r.startup.size(), 100u) << "run " << i << " logged no start-up";
    }

    std::map<std::string, int> count;
    for (const std::string& k : rounds[0].startup)
        ++count[k];
    for (const std::string& k : rounds[1].startup)
        --count[k];
    std::string unexpected;
    int kept = 0;
    for (const auto& [key, n] : count) {
        if (n != 0 && kKept.count(key)) {
            ++kept;
            std::printf("still kept: %s\n", key.c_str());
        }
        if (n != 0 && !kKept.count(key))
            unexpected += "\n  " + key + ": " + std::to_string(n > 0 ? n : -n) + (n > 0 ? " fewer" : " more") +
                          " in the second run";
    }
    EXPECT_TRUE(unexpected.empty()) << "the second run's start-up differs:" << unexpected;
    std::printf("start-up lines that differ by what the first run kept: %d of %zu listed\n", kept, kKept.size());
}

}  // namespace
