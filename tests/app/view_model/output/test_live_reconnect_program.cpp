// The program with the simulated gimbal camera under Xvfb, a custom destination live on a
// private nginx with the live page open: the server is killed, and the destination's card
// says that the stream is reconnecting, with each attempt, while the media controller
// retries; after the last attempt the card says that the stream was lost and keeps saying
// so until the user starts the destination again. Pictures at 1124x580 and 1440x760 of
// both states land in the build folder (live-reconnect/).
#include "OutputDriver.h"
#include "VnDesktopTools.h"
#include "VnProgramRun.h"
#include "VnRtmpServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using vn::test::xdotool;

const QString kLost = QStringLiteral(
    "The stream stopped: it could not be reconnected. Check your network and the server, then start it again.");

QString reconnecting(int attempt)
{
    return QStringLiteral("Connection lost. Reconnecting (attempt %1 of 5)…").arg(attempt);
}

// Takes the destination live from its card, opens the live page and logs the card on every
// change: playing or idle, its status line as shown, the window's size. Once the test asks,
// it presses the card's button again, as the user does.
QString body(const QString& url)
{
    return QStringLiteral(
               "      function find(it, name) {\n"
               "        if ((it.objectName || '') === name) return it\n"
               "        for (var i = 0; i < it.children.length; ++i) { var r = find(it.children[i], name); if (r) return r }\n"
               "        return null\n"
               "      }\n"
               "      function shown(it) { for (var p = it; p; p = p.parent) if (!p.visible) return false; return true }\n"
               "      if (d.phase === 0 && d.cameraReady) {\n"
               "        d.phase = 1; liveVM.customeConfirm(-1, 'Local', '%1', 'KEY')\n"
               "      } else if (d.phase === 1 && d.card('Local') >= 0) {\n"
               "        d.phase = 2; outputFlowVM.toggleLive(d.card('Local'))\n"
               "      } else if (d.phase >= 2 && d.item && d.item.item) {\n"
               "        var root = d.item.item\n"
               "        while (root.parent) root = root.parent\n"
               "        var loader = find(root, 'liveLoader')\n"
               "        if (loader && !loader.active) loader.active = true\n"
               "        var i = d.card('Local')\n"
               "        var it = liveVM.liveList[i]\n"
               "        var st = find(root, 'liveStatus' + i)\n"
               "        var s = 'card ' + (it.playing ? 'playing' : 'idle') + (it.connecting ? ' connecting' : '')\n"
               "                + ' status [' + (st && shown(st) ? st.text : '-') + '] win [' + root.width + ' ' + root.height + ']'\n"
               "        if (s !== d.state) { d.state = s; console.info('[drive] ' + s + ' at ' + d.ticks) }\n"
               "        if (d.ticks % 10 === 0) console.info('[drive] tick ' + d.ticks)\n"
               "        if (d.phase === 2 && d.stopAsked) {\n"
               "          d.phase = 3; console.info('[drive] pressed at ' + d.ticks); outputFlowVM.toggleLive(i)\n"
               "        }\n"
               "      }")
        .arg(url);
}

struct Card {
    QString state;   // "playing", "idle", "playing connecting"
    QString status;  // the status line, "-" when none is shown
    QSize window;
    int tick = 0;
};

QList<Card> cards(const QByteArray& out, qsizetype from = 0)
{
    static const QRegularExpression line(
        R"(\[drive\] card ([a-z ]+) status \[([^\]\n]*)\] win \[(\d+) (\d+)\] at (\d+))");
    QList<Card> all;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        all.append(
            {m.captured(1), m.captured(2), QSize(m.captured(3).toInt(), m.captured(4).toInt()), m.captured(5).toInt()});
    }
    return all;
}

int lastTick(const QByteArray& out)
{
    static const QRegularExpression line(R"(\[drive\] tick (\d+))");
    int tick = -1;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        tick = it.next().captured(1).toInt();
    return tick;
}

class LiveReconnectProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        shotDir_ = QStringLiteral(VN_SCREENSHOT_DIR "/live-reconnect");
        ASSERT_TRUE(QDir().mkpath(shotDir_));
        home_.setScenario("gimbal-camera");
        home_.setEnglishSession();
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        // The landscape tips already confirmed: no dialog over the card in the pictures.
        ASSERT_TRUE(QDir().mkpath(home_.appDataDir()));
        QFile settings(home_.appDataDir() + "/globalSettingConfig.json");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"landscapeModeTips": true})");
    }
    void TearDown() override
    {
        QFile log(shotDir_ + "/" + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  ".log");
        if (log.open(QIODevice::WriteOnly))
            log.write(run_.output());
    }
    std::string shownLines()
    {
        std::string shown;
        for (const QByteArray& line : run_.output().split('\n'))
            if ((line.contains("[drive]") && !line.contains("[drive] tick")) || line.contains("[Reconnect]"))
                shown += line.mid(line.indexOf("] [") + 2).left(260).toStdString() + "\n";
        return shown;
    }
    // Waits until the card's last logged state satisfies `done`.
    bool await(const std::function<bool(const Card&)>& done, int ms, Card* seen = nullptr)
    {
        return run_.waitFor(
            [&] {
                const QList<Card> all = cards(run_.output());
                if (all.isEmpty() || !done(all.last()))
                    return false;
                if (seen)
                    *seen = all.last();
                return true;
            },
            ms);
    }
    QString mainWindow()
    {
        QProcess q;
        q.start("xdotool", {"search", "--onlyvisible", "--name", "^VANTREL STUDIO"});
        if (!vn::test::finishProcess(q, 30000))
            return {};
        const QList<QByteArray> ids = q.readAllStandardOutput().split('\n');
        return ids.isEmpty() ? QString() : QString::fromUtf8(ids.first().trimmed());
    }
    // Pictures of the main window at the two sizes, each once `done` holds at that size.
    void shots(const QString& name, const std::function<bool(const Card&)>& done)
    {
        for (const QSize size : {QSize(1124, 580), QSize(1440, 760)}) {
            const QString id = mainWindow();
            ASSERT_FALSE(id.isEmpty());
            ASSERT_TRUE(xdotool({"windowsize", id, QString::number(size.width()), QString::number(size.height())}));
            ASSERT_TRUE(await([&](const Card& c) { return c.window == size && done(c); }, 20000)) << shownLines();
            const QImage screen = vn::test::screenshot(shotDir_ + "/screen.png");
            ASSERT_FALSE(screen.isNull());
            EXPECT_TRUE(
                screen.copy(0, 0, size.width(), size.height())
                    .save(shotDir_ + QStringLiteral("/%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
        }
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_BINARY};
    QString shotDir_;
};

}  // namespace

TEST_F(LiveReconnectProgram, CardSaysReconnectingAndKeepsTheLossUntilStartedAgain)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    vn::test::RtmpServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(home_.setDriver(
        outputtest::driverText(home_.tmpPath(), body(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(server.port())))
            .toUtf8()));
    ASSERT_TRUE(run_.start());
    // Live, with the time running (the controller's first report), nothing said on the card.
    ASSERT_TRUE(run_.waitForOutput("[LiveItem] pusher connected successfully", 90000)) << shownLines();
    ASSERT_TRUE(await([](const Card& c) { return c.state == "playing" && c.status == "-"; }, 20000)) << shownLines();

    server.kill();
    ASSERT_TRUE(await([](const Card& c) { return c.status == reconnecting(1); }, 30000)) << shownLines();
    // The fifth attempt waits 30 s: time for both pictures.
    ASSERT_TRUE(await([](const Card& c) { return c.status == reconnecting(5); }, 60000)) << shownLines();
    shots("reconnecting", [](const Card& c) { return c.status == reconnecting(5); });

    Card lost;
    ASSERT_TRUE(await([](const Card& c) { return c.status == kLost; }, 60000, &lost)) << shownLines();
    EXPECT_TRUE(run_.output().contains("[Reconnect] Max retries reached for url:"));
    ASSERT_TRUE(await([](const Card& c) { return c.state == "idle" && c.status == kLost; }, 10000)) << shownLines();
    shots("lost", [](const Card& c) { return c.state == "idle" && c.status == kLost; });
    // Twenty seconds of the driver's ticks later the card still says it.
    ASSERT_TRUE(run_.waitFor([&] { return lastTick(run_.output()) >= lost.tick + 200; }, 60000)) << shownLines();

    // Each attempt was said, in order, while the destination stayed live; the loss after them.
    QStringList said;
    for (const Card& c : cards(run_.output()))
        if (said.isEmpty() || said.last() != c.status)
            said.append(c.status);
    const QStringList expected = {
        "-", reconnecting(1), reconnecting(2), reconnecting(3), reconnecting(4), reconnecting(5), kLost};
    EXPECT_EQ(said, expected) << shownLines();
    for (const Card& c : cards(run_.output()))
        if (c.status.startsWith("Connection lost."))
            EXPECT_EQ(c.state, "playing") << shownLines();

    // The user starts it again: the loss is no longer said, whether this start (to a server
    // still down) fails or not.
    const qsizetype pressAt = run_.output().size();
    ASSERT_FALSE(home_.writeFile("stop", "stop").isEmpty());
    ASSERT_TRUE(run_.waitForOutput("[drive] pressed at", 10000)) << shownLines();
    ASSERT_TRUE(run_.waitFor([&] { return !cards(run_.output(), pressAt).isEmpty(); }, 10000)) << shownLines();
    ASSERT_TRUE(run_.waitForOutput("[drive] tick", 10000, run_.output().count("[drive] tick") + 5)) << shownLines();
    for (const Card& c : cards(run_.output(), pressAt))
        EXPECT_EQ(c.status, "-") << shownLines();
    std::printf("%s", shownLines().c_str());
    ASSERT_TRUE(run_.terminatesWith(0, 20000));
}
