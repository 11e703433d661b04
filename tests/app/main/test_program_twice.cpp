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
    std::vector<std::string> whole;    // and to the end of the run
    std::multimap<std::string, std::string> text;  // each key's lines as logged
    std::vector<const char*> leftInstalled;
};

// "[time][level][thread][file:line][function] text" of the GUI thread: until the marker
// into `startup`, all of them into `whole`.
void readGuiLines(const QString& home, Round& r)
{
    const QDir logs(home + QStringLiteral("/.local/state/VANTREL STUDIO/Logs"));
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    QFile f(logs.filePath(files.first()));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString gui = QString::number(quintptr(pthread_self()));
    static const QRegularExpression line(
        QStringLiteral(R"(^\[[^\]]*\]\[.\]\[(\d+)\]\[([^\]:]*)(?::\d+)?\]\[([^\]]*)\])"));
    bool stepsDone = false;
    while (!f.atEnd()) {
        const QString l = QString::fromUtf8(f.readLine());
        if (l.contains(QLatin1String(kStepsDone)))
            stepsDone = true;
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch() || m.captured(1) != gui)
            continue;
        std::string key = (m.captured(2) + QLatin1Char('[') + m.captured(3) + QLatin1Char(']')).toStdString();
        if (!stepsDone)
            r.startup.push_back(key);
        r.text.emplace(key, l.trimmed().toStdString());
        r.whole.push_back(std::move(key));
    }
}

// First run's count less the second's, per line.
std::map<std::string, int> countDifference(const std::vector<std::string>& first,
                                           const std::vector<std::string>& second)
{
    std::map<std::string, int> count;
    for (const std::string& k : first)
        ++count[k];
    for (const std::string& k : second)
        --count[k];
    return count;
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
    readGuiLines(home, r);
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

    const std::map<std::string, int> count = countDifference(rounds[0].startup, rounds[1].startup);
    // An answer queued to the GUI thread by another thread may come just before the end of
    // the steps in one run and just after it in the other; kept state leaves it out of the
    // second run altogether.
    std::map<std::string, int> wholeCount = countDifference(rounds[0].whole, rounds[1].whole);
    std::string unexpected;
    for (const auto& [key, n] : count) {
        if (n == 0)
            continue;
        if (wholeCount[key] == 0)
            std::printf("came on the other side of the end of the steps: %s\n", key.c_str());
        else {
            unexpected += "\n  " + key + ": " + std::to_string(n > 0 ? n : -n) + (n > 0 ? " fewer" : " more") +
                          " in the second run";
            for (int i = 0; i < 2; ++i) {
                const auto [from, to] = rounds[size_t(i)].text.equal_range(key);
                for (auto it = from; it != to; ++it)
                    unexpected += "\n    run " + std::to_string(i + 1) + ": " + it->second;
            }
        }
    }
    EXPECT_TRUE(unexpected.empty()) << "the second run's start-up differs:" << unexpected;
}

}  // namespace
