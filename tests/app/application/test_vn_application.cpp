// One process, one application object for every test (own main below).
#include "VersionUtil.h"
#include "VnApplication.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Shared by the receivers, which advance it, and the application, which measures with it, so a
// slow handler costs no real time. It is not reset between tests; differences alone matter.
vn::ManualClock g_clock;

// The version host of the edition file main() writes: a loopback port nobody
// listens on, so the start-up check fails at once and contacts nothing.
QString g_versionHost;

// Advances the fake clock by `cost` ms while handling an event; optionally delivers a
// nested event to `inner` first.
class SlowReceiver : public QObject {
    Q_OBJECT
public:
    // Milliseconds a User event appears to take; other events go to QObject and leave the clock
    // alone.
    int cost = 0;
    QObject* inner = nullptr;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            if (inner) {
                QEvent nested(QEvent::User);
                // sendEvent() delivers before it returns, so the inner receiver's time falls
                // inside the outer event. It takes no ownership, which is why the event may live
                // on the stack.
                QCoreApplication::sendEvent(inner, &nested);
            }
            g_clock.advance(cost);
            return true;
        }
        return QObject::event(e);
    }
};

// Behaves like its base but has a class name of its own. Q_OBJECT is needed for that: without it
// the meta object would still say SlowReceiver, and the log would not tell the two apart.
class OtherReceiver : public SlowReceiver {
    Q_OBJECT
};

// Replaces any earlier content; the data is flushed when f is destroyed at the end of the
// function.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// Keeps the warnings that begin with the slow-event prefix, so other messages logged meanwhile do
// not disturb the counts.
QStringList slowLines(const vn::test::LogCapture& log)
{
    QStringList out;
    for (const auto& l : log.lines())
        if (l.type == QtWarningMsg && l.message.startsWith("[事件耗时]"))
            out << l.message;
    return out;
}

}  // namespace

TEST(VnApplication, ReadsTheShippedEditionFileAndOwnsTheTimeServer)
{
    auto* app = VnApplication::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(app->getInternal()) << "main() wrote {\"internal\": false} beside the program";
    EXPECT_TRUE(app->isInternalLoaded());
    EXPECT_EQ(app->releaseHost(), g_versionHost);
    EXPECT_NE(app->getNtpPort(), 0);
    // The start-up check failed in main(), so there can be no offer yet.
    EXPECT_FALSE(app->getServerVersionInfo().need_upgrade);
}

TEST(VnApplication, EditionFileTable)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        // internal is false in just one case, a real JSON false; the text "false", a missing key
        // and an unreadable file all leave it true. loaded says whether the file held a JSON
        // object, whatever its keys.
        bool internal, loaded;
        const char* warning;
    };
    const QList<Case> cases = {
        {"missing", nullptr, true, false, "Coundn't open json file."},
        {"false", R"({"internal": false})", false, true, nullptr},
        {"true", R"({"internal": true, "other": 1})", true, true, nullptr},
        {"string", R"({"internal": "false"})", true, true, nullptr},
        {"empty object", "{}", true, true, nullptr},
        {"array", "[false]", true, false, "doc is not a json file."},
        {"empty file", "", true, false, "doc is not a json file."},
        {"invalid", "{internal: false", true, false, "doc is not a json file."},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString(c.name) + ".json");
        if (c.content)
            writeFile(path, c.content);
        vn::test::LogCapture log;
        const auto f = VnApplication::readInternalFile(path);
        EXPECT_EQ(f.internal, c.internal) << c.name;
        EXPECT_EQ(f.loaded, c.loaded) << c.name;
        if (c.warning) {
            EXPECT_EQ(log.count(c.warning, QtWarningMsg), 1) << c.name;
        }
        // The finish line appears whenever the file could be opened, even if its content is then
        // rejected; of these cases just the missing file lacks it.
        EXPECT_EQ(log.count("read json finish.") == 1, c.content != nullptr) << c.name;
    }
}

TEST(VnApplication, SlowEventThresholdAndLabels)
{
    // The event clock is a static setting and the application object is shared, so the test puts a
    // default clock back at its end.
    VnApplication::setEventClockForTest(g_clock);
    vn::test::LogCapture log;
    SlowReceiver r;
    r.cost = 49;
    // One event object serves several deliveries, since sendEvent() does not delete it.
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&r, &e);
    EXPECT_TRUE(slowLines(log).isEmpty()) << "49 ms is quiet";
    r.cost = 50;
    QCoreApplication::sendEvent(&r, &e);
    ASSERT_EQ(slowLines(log).size(), 1);
    // The limit is inclusive: 49 ms is silent, 50 ms is written. 1000 is the numeric value of
    // QEvent::User.
    EXPECT_EQ(slowLines(log)[0], "[事件耗时] GUI线程 单个事件处理耗时 50 ms, receiver: SlowReceiver , event: User ( 1000 )");

    // A slow nested delivery inside a slow outer one: inner first.
    log.clear();
    SlowReceiver inner;
    inner.cost = 60;
    r.cost = 10;
    r.inner = &inner;
    QCoreApplication::sendEvent(&r, &e);
    ASSERT_EQ(slowLines(log).size(), 2);
    EXPECT_TRUE(slowLines(log)[0].contains(" 60 ms,"));
    // The outer handler adds just 10 ms of its own, but the 60 ms of the nested delivery count
    // towards it: 60 + 10 = 70.
    EXPECT_TRUE(slowLines(log)[1].contains(" 70 ms,"));
    r.inner = nullptr;

    // A worker thread's event loop.
    log.clear();
    QThread worker;
    worker.start();
    // On the heap and without a parent, because moveToThread() refuses an object that has one.
    auto* remote = new SlowReceiver;
    remote->cost = 80;
    remote->moveToThread(&worker);
    // Unlike sendEvent(), postEvent() takes ownership and deletes the event later, so it must come
    // from new.
    QCoreApplication::postEvent(remote, new QEvent(QEvent::User));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !slowLines(log).isEmpty(); }));
    EXPECT_EQ(slowLines(log)[0], "[事件耗时] 工作线程 单个事件处理耗时 80 ms, receiver: SlowReceiver , event: User ( 1000 )");
    // Asked for before quit(), so that the object is deleted in its own thread as that thread
    // finishes.
    remote->deleteLater();
    worker.quit();
    worker.wait();
    // Changed after wait(), when the worker can no longer be handling events.
    VnApplication::setEventClockForTest(vn::Clock());
}

TEST(VnApplication, RepeatedSlowEventsAreCountedAndTheLongestOfAWindowWritten)
{
    VnApplication::setEventClockForTest(g_clock);
    vn::test::LogCapture log;
    SlowReceiver r;
    OtherReceiver other;
    QEvent e(QEvent::User);
    // The first three pass, then only those longer than every one before them in the window.
    for (int cost : {60, 70, 65, 55, 90, 80, 120, 51}) {
        r.cost = cost;
        QCoreApplication::sendEvent(&r, &e);
    }
    // Another receiver class is another kind with a count of its own, so 52 ms is written although
    // it is below the 120 already seen.
    other.cost = 52;
    QCoreApplication::sendEvent(&other, &e);
    QStringList ms;
    // The fourth word, index 3 when split at spaces, is the number of milliseconds; an "o" marks
    // the other class.
    for (const QString& l : slowLines(log))
        ms << l.section(' ', 3, 3) + (l.contains("OtherReceiver") ? "o" : "");
    EXPECT_EQ(ms, (QStringList{"60", "70", "65", "90", "120", "52o"}));

    // Ten seconds after the first of them, the next event brings the count.
    g_clock.advance(10000);
    // An event of no length writes no line of its own; its arrival alone brings out the summary
    // that is due.
    r.cost = 0;
    QCoreApplication::sendEvent(&r, &e);
    const QStringList lines = slowLines(log);
    // Six lines from before plus one summary. The other kind had nothing held back and so gets
    // none.
    ASSERT_EQ(lines.size(), 7);
    // The 3 are 55, 80 and 51, hence the longest is 80, not the 120 already written. Numbers
    // appear as # because events that differ just in their numbers count as one kind.
    EXPECT_EQ(lines.last(),
              "[事件耗时] 3 more like \"GUI线程 单个事件处理耗时 # ms, receiver: SlowReceiver , event: User ( # )\" in "
              "10 s, longest 80 ms");
    // A new window: the kind passes again.
    r.cost = 50;
    // A single 50 ms event is written again, although it is far shorter than those of the last
    // window.
    QCoreApplication::sendEvent(&r, &e);
    EXPECT_EQ(slowLines(log).size(), 8);
    VnApplication::setEventClockForTest(vn::Clock());
}

TEST(VnApplication, QuitLaterFlushesThenQuitsFromTheEventLoop)
{
    auto* app = VnApplication::Instance();
    // The destructor runs the flushes again at the end of main: static storage.
    static QStringList order;
    app->addQuitFlush([] { order << "flush"; });
    QSignalSpy ready(app, &VnApplication::readyQuit);
    // This connection stays for the life of the application, so it too may write just to static
    // storage.
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { order << "aboutToQuit"; });
    app->quitLater();
    EXPECT_EQ(ready.count(), 1) << "readyQuit before quitLater returns";
    EXPECT_TRUE(order.isEmpty()) << "nothing else until the event loop runs";
    // Ends the loop if the quit never arrives, so a fault shows as code 3 and a "safety" entry
    // instead of a hang.
    QTimer::singleShot(5000, app, [] {
        order << "safety";
        QCoreApplication::exit(3);
    });
    const int rc = QCoreApplication::exec();
    EXPECT_EQ(rc, 0);
    // The whole list is compared: the flush ran once, before aboutToQuit, and the safety timer did
    // not fire.
    EXPECT_EQ(order, (QStringList{"flush", "aboutToQuit"}));
}

TEST(VersionCheck, ComparisonTable)
{
    struct Case {
        const char *offer, *running;
        bool newer;
    };
    // Parts compare as numbers, so 10 is above 9, and an absent part counts as 0, so "2.1" equals
    // "2.1.0". Differing numbers decide first: 2.2.0-Beta.1 is offered, 2.0.9-Beta.9 is not. With
    // equal numbers Beta.7 and Beta.10 count as newer than the plain 2.1.0, Beta.6 does not.
    // "beta" may be in either case; "V2.2.0", "abc" and an empty text are never offered.
    const QList<Case> cases = {
        {"2.1.10", "2.1.9", true},       {"2.1", "2.1.0", false},          {"V2.2.0", "2.1.0", false},
        {"2.1.0-Beta.7", "2.1.0", true}, {"2.1.0-Beta.6", "2.1.0", false}, {"2.1.0-Beta.10", "2.1.0", true},
        {"2.2.0-Beta.1", "2.1.0", true}, {"2.0.9-Beta.9", "2.1.0", false}, {"2.1.0-beta.7", "2.1.0", true},
        {"2.1.0", "2.1.0", false},       {"", "2.1.0", false},             {"abc", "2.1.0", false},
    };
    for (const auto& c : cases) {
        ServerVersionInfo rec;
        rec.lnx.cn.version = c.offer;
        EXPECT_EQ(VnApplication::evaluateOffer(rec, true, c.running), c.newer) << c.offer << " vs " << c.running;
        // The answer is also stored in the record, which is what receivers of the offer get to
        // see.
        EXPECT_EQ(rec.need_upgrade, c.newer);
    }
}

TEST(VersionCheck, ForcedUpdateRuleAndEdition)
{
    struct Case {
        const char *below, *running;
        bool forced;
    };
    // An update is forced when the running version lies below the bound: 2.0.5 is below 2.1.0,
    // while 2.1.0 itself is not. An empty bound forces nobody.
    for (const auto& c : QList<Case>{{"2.1.0", "2.0.5", true}, {"2.1.0", "2.1.0", false}, {"", "2.0.5", false}}) {
        ServerVersionInfo rec;
        rec.lnx.cn.version = "2.2.0";
        rec.lnx.cn.force_update_below_version = c.below;
        ASSERT_TRUE(VnApplication::evaluateOffer(rec, true, c.running));
        EXPECT_EQ(rec.lnx.cn.force_update, c.forced) << c.below << " " << c.running;
    }
    ServerVersionInfo rec;
    // Were the cn entry read, 9.0.0 would count as an offer; the intl entry equals the running
    // version and gives none.
    rec.lnx.cn.version = "9.0.0";
    rec.lnx.intl.version = "1.0.0";
    EXPECT_FALSE(VnApplication::evaluateOffer(rec, false, "1.0.0"))
        << "the international edition reads only linux.intl";
}

TEST(VersionCheck, ManifestAddressIsHttpsInBothModes)
{
    // The flag picks the host: true takes the first with the default port, false the second with
    // port 8081 and a shorter path.
    EXPECT_EQ(VnApplication::manifestUrl(true, "a.example", "t.example"),
              "https://a.example/device_software/VANTREL_STUDIO/device_upgrade_VANTRELSTUDIO_2.json");
    EXPECT_EQ(VnApplication::manifestUrl(false, "a.example", "t.example"),
              "https://t.example:8081/VANTREL_STUDIO/device_upgrade_VANTRELSTUDIO_2.json");
}

TEST(VersionCheck, ParseErrors)
{
    struct Case {
        const char* body;
        const char* warning;
    };
    for (const auto& c : QList<Case>{{"not json", "json parse error:"},
                                     {R"({"platforms": 3})", "platforms field missing or not an object"},
                                     {R"({"x": {}})", "platforms field missing or not an object"},
                                     {R"({"platforms": {"linux": []}})", "linux field missing or not an object"}}) {
        vn::test::LogCapture log;
        ServerVersionInfo rec;
        // Preset so that the test can see a rejected text leaves the record untouched.
        rec.lnx.cn.version = "keep";
        EXPECT_FALSE(VnApplication::parseVersionJson(c.body, rec)) << c.body;
        EXPECT_EQ(rec.lnx.cn.version, "keep");
        EXPECT_EQ(log.count(c.warning, QtWarningMsg), 1) << c.body;
    }
    ServerVersionInfo rec;
    rec.win.cn.version = "old";
    // Members of the wrong type do not fail the parse; they fall back to their empty value: "yes"
    // becomes false, the number 5 an empty md5, the number 1 an empty note.
    ASSERT_TRUE(VnApplication::parseVersionJson(
        R"({"platforms": {"linux": {"cn": {"version": "3.0.0", "force_update": "yes", "md5": 5,
            "release_notes_i18n": {"en_US": "Fixes", "de_DE": 1}}}}})",
        rec));
    EXPECT_EQ(rec.lnx.cn.version, "3.0.0");
    EXPECT_FALSE(rec.lnx.cn.force_update);
    EXPECT_EQ(rec.lnx.cn.md5, "");
    EXPECT_EQ(rec.lnx.cn.release_notes_i18n.value("en_US"), "Fixes");
    EXPECT_EQ(rec.lnx.cn.release_notes_i18n.value("de_DE"), "");
    EXPECT_EQ(rec.lnx.intl.version, "");
    // A platform missing from the text keeps what the record held before, unlike a wrong-typed
    // member, which is emptied.
    EXPECT_EQ(rec.win.cn.version, "old") << "no win member leaves the Windows leaves";
}

namespace {

// Serves a folder with Python's own HTTP server on a free loopback port.
class FolderServer {
public:
    explicit FolderServer(const QString& folder)
    {
        // Port 0 lets the system pick a free port; the probe is closed again so that Python can
        // bind the number it found.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        // -u turns off Python's output buffering. Without it the start line could sit in the
        // buffer and the wait below would run to its limit.
        proc_.start("python3", {"-u", "-m", "http.server", QString::number(port_), "--bind", "127.0.0.1", "--directory", folder});
        proc_.waitForStarted(5000);
        // A request sent before this line appears could be refused, so the constructor does not
        // return until the server listens or 10 s have passed.
        vn::test::waitUntil([&] { return QString::fromUtf8(proc_.peekStdOut()).contains("Serving HTTP"); }, 10000);
    }
    ~FolderServer()
    {
        // The server never ends by itself; it is killed and waited for before the QProcess member
        // is destroyed.
        proc_.kill();
        proc_.waitForFinished(5000);
    }
    QString url(const QString& file) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(file); }

private:
    class Proc : public QProcess {
    public:
        // Looks at both channels, so it does not matter which one carries the start line. peek()
        // leaves the data in place, so text that arrives in pieces is seen whole at a later poll.
        // The read channel is standard output again on return.
        QByteArray peekStdOut()
        {
            setReadChannel(QProcess::StandardError);
            const QByteArray e = peek(4096);
            setReadChannel(QProcess::StandardOutput);
            return peek(4096) + e;
        }
    } proc_;
    quint16 port_ = 0;
};

}  // namespace

TEST(VersionCheck, ManifestsFromALoopbackServer)
{
    ASSERT_EQ(VersionUtil::getVersion(), "1.0.0") << "the manifests below assume the build's version";
    QTemporaryDir dir;
    // The cn and win entries carry versions above the running one too, so reading the wrong branch
    // would show in the values checked below.
    writeFile(dir.filePath("newer.json"), R"({"platforms": {
        "linux": {"cn": {"version": "9.0.0"},
                "intl": {"version": "1.2.0", "force_update": false, "force_update_below_version": "1.1.0",
                         "url": "https://dl.example/x.dmg", "md5": "abc", "release_notes_i18n": {"en_US": "New"}}},
        "win": {"cn": {"version": "7.7.7"}}}})");
    writeFile(dir.filePath("same.json"), R"({"platforms": {"linux": {"intl": {"version": "1.0.0"}}}})");
    writeFile(dir.filePath("broken.json"), R"({"platforms": {"linux": )");
    FolderServer server(dir.path());
    auto* app = VnApplication::Instance();
    // Lives across all the blocks below, so its count is a running total: 0 until newer.json, then
    // 1.
    QSignalSpy offered(app, &VnApplication::serverVersion);
    {
        // A capture of its own for each block that waits on the log, so a wait cannot be satisfied
        // by a line from an earlier request.
        vn::test::LogCapture log;
        app->startVersionRequest(server.url("same.json"));
        ASSERT_TRUE(log.waitFor("ServerVersionInfo =", 10000));
        // The running version is 1.0.0 as well, so the manifest is stored but no signal is sent.
        EXPECT_EQ(offered.count(), 0);
        EXPECT_EQ(app->getServerVersionInfo().lnx.intl.version, "1.0.0") << "stored even without an offer";
    }
    {
        vn::test::LogCapture log;
        app->startVersionRequest(server.url("broken.json"));
        ASSERT_TRUE(log.waitFor("json parse error:", 10000));
        EXPECT_EQ(offered.count(), 0);
    }
    {
        vn::test::LogCapture log;
        app->startVersionRequest(server.url("missing.json"));
        ASSERT_TRUE(log.waitFor("get app upgrade json error!", 10000));
        EXPECT_EQ(offered.count(), 0);
    }
    {
        // The edition here is international (see main): linux.intl decides.
        app->startVersionRequest(server.url("newer.json"));
        ASSERT_TRUE(offered.wait(10000));
        const auto info = offered[0][0].value<ServerVersionInfo>();
        EXPECT_TRUE(info.need_upgrade);
        EXPECT_EQ(info.lnx.intl.version, "1.2.0");
        // The manifest itself says false; the bound of 1.1.0 overrides it.
        EXPECT_TRUE(info.lnx.intl.force_update) << "1.0.0 is below 1.1.0";
        EXPECT_EQ(info.lnx.intl.release_notes_i18n.value("en_US"), "New");
        EXPECT_EQ(info.win.cn.version, "7.7.7");
        EXPECT_TRUE(app->getServerVersionInfo().need_upgrade);
    }
    {
        vn::test::LogCapture log;
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        // Closing the listener frees a port that was in use a moment ago, so the connection is
        // refused at once rather than timing out.
        closed.close();
        app->startVersionRequest(QStringLiteral("http://127.0.0.1:%1/x.json").arg(port));
        ASSERT_TRUE(log.waitFor("Connection refused", 10000));
        EXPECT_EQ(log.count("get app upgrade json error!"), 1);
        // Still the one offer from newer.json; the failed request adds none.
        EXPECT_EQ(offered.count(), 1);
    }
}

int main(int argc, char** argv)
{
    // Set before the application object exists, since Qt chooses its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        // The port has to be read while the socket still listens. The end of the block closes it,
        // which leaves an address that refuses connections.
        g_versionHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    }
    // The shipped configuration folder beside this program's folder.
    QDir().mkpath(QFileInfo(argv[0]).absolutePath() + "/../config");
    // Must be on disk before the application is constructed, as the start-up check already uses
    // the host named here.
    writeFile(QFileInfo(argv[0]).absolutePath() + "/../config/internal.json",
              QStringLiteral(
                  R"({"internal": false, "versionHost": "%1", "versionTestHost": "manifest-test.vantrel.invalid"})")
                  .arg(g_versionHost)
                  .toUtf8());
    // The start-up version check ends before the tests run: nothing of it lands in their logs.
    auto startupLog = std::make_unique<vn::test::LogCapture>();
    VnApplication app(argc, argv);
    // Also guards the setup: if the check does not fail as planned, for instance because something
    // answers on that port, no test is run.
    if (!startupLog->waitFor("get app upgrade json error!", 30000)) {
        fprintf(stderr, "the start-up version check did not fail against %s\n", qPrintable(g_versionHost));
        return 1;
    }
    // Ends this capture before the first test installs its own.
    startupLog.reset();
    ::testing::InitGoogleTest(&argc, argv);
    // app is destroyed after the tests have finished, and its destructor runs the registered quit
    // flushes once more.
    return RUN_ALL_TESTS();
}

#include "test_vn_application.moc"
