// The program under Xvfb, in a private home, signed in by a click on "Sign in" while the API
// host cannot be reached: the reserved ".invalid" host, a private network namespace without
// a route, a loopback port where nothing listens. Each time the sign-in dialog itself tells
// why within a few seconds, with its button idle again, and no toast shows; its close
// button then closes it.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using vn::test::clickAt;
using vn::test::xdotool;

// The main document with a reporter that fills in the form once the dialog is open, and
// whenever it changes logs a line with the avatar button's
// centre, whether the sign-in dialog is open, the centres of its identifier, password and
// sign-in button, how many reports in a row kept those positions, whether the sign-in runs, whether the toast shows,
// the centre of the dialog's close button, and the failure the dialog shows.
const char kSignInRoot[] = R"(import QtQuick
import QtQuick.Controls
import "qrc:/qml/Page" as Page
Page.Main {
  id: w
  property string last: ""
  function centre(item) {
    if (!item || !item.visible) return "- -"
    var p = item.mapToGlobal(item.width / 2, item.height / 2)
    return Math.round(p.x) + " " + Math.round(p.y)
  }
  property bool filled: false
  property string geometry: ""
  property int steady: 0
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var d = styleProbe.find(w, "loginDialog")
      var t = styleProbe.find(w, "accountToast")
      var page = d && d.opened ? d.page : null
      var error = d && d.opened ? styleProbe.find(d.contentItem, "loginError") : null
      var close = d && d.opened ? styleProbe.find(d.contentItem, "closeButton") : null
      // The identifier (a mobile number on the domestic page) and the password, as the
      // Quick Test of the pages fills them.
      if (page && !w.filled) {
        styleProbe.find(page, "identifierInput").text = page.objectName === "loginDlgCn" ? "13800000009"
                                                                                          : "ada@example.invalid"
        styleProbe.find(page, "passwordInput").text = "right-pass"
        w.filled = true
      }
      var shown = t !== null && t.visible
      var g = w.centre(styleProbe.find(w, "avatarButton")) + " " + (d !== null && d.opened) + " "
               + w.centre(page ? styleProbe.find(page, "identifierInput") : null) + " "
               + w.centre(page ? styleProbe.find(page, "passwordInput") : null) + " "
               + w.centre(page ? styleProbe.find(page, "loginButton") : null)
      w.steady = g === w.geometry ? Math.min(w.steady + 1, 5) : 0
      w.geometry = g
      var failure = error !== null && error.visible ? error.text : ""
      var line = g + " " + w.steady + " "
               + loginVM.isLoading + " " + shown + " " + w.centre(close) + " " + failure
      if (line !== w.last) { w.last = line; console.info("[signin] state " + line) }
    }
  }
}
)";

struct SignInState {
    bool valid = false;
    QPoint avatar, identifier, password, button;
    bool open = false;
    // Reports in a row (up to 5) with the same positions: the layout has settled.
    int steady = 0;
    bool loading = false, toast = false;
    QPoint close;
    QString text;
};

QPoint point(const QString& x, const QString& y)
{
    return x == "-" ? QPoint() : QPoint(x.toInt(), y.toInt());
}

// The last state line after `from`.
SignInState lastState(const QByteArray& out, qsizetype from)
{
    static const QRegularExpression line(
        R"(\[signin\] state (-|\d+) (-|\d+) (true|false) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (\d) (true|false) (true|false) (-|\d+) (-|\d+) ?([^\n]*))");
    SignInState s;
    for (auto it = line.globalMatch(QString::fromUtf8(out.mid(from))); it.hasNext();) {
        const auto m = it.next();
        s = {true,
             point(m.captured(1), m.captured(2)),
             point(m.captured(4), m.captured(5)),
             point(m.captured(6), m.captured(7)),
             point(m.captured(8), m.captured(9)),
             m.captured(3) == "true",
             m.captured(10).toInt(),
             m.captured(11) == "true",
             m.captured(12) == "true",
             point(m.captured(13), m.captured(14)),
             m.captured(15).trimmed()};
    }
    return s;
}

quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

struct Case {
    const char* name;
    // The API host cloud.json names; empty keeps the built-in ".invalid" hosts.
    std::function<QString()> host;
    bool privateNetwork;
    const char* failure;
};

const Case kCases[] = {
    {"reserved .invalid host", [] { return QString(); }, false, "No network"},
    // No route in the namespace: the connect fails at once, nothing leaves the machine.
    {"no network", [] { return QStringLiteral("https://192.0.2.1"); }, true, "No network"},
    {"nothing listens on the port", [] { return QStringLiteral("https://127.0.0.1:%1").arg(closedPort()); }, false,
     "Server error. Please try again later."},
};

class SignInProgram : public ::testing::TestWithParam<Case> {};

TEST_P(SignInProgram, UnreachableServerIsToldInTheDialog)
{
    const Case& c = GetParam();
    vn::test::ProgramHome home;
    const QString root = home.writeFile("Root.qml", kSignInRoot);
    ASSERT_FALSE(root.isEmpty());
    home.setNoDevices();
    home.setEnv("VN_TEST_ROOT_DOCUMENT", root);
    home.setEnglishSession();
    const QString host = c.host();
    if (!host.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(home.appDataDir()));
        QFile f(home.appDataDir() + "/cloud.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"globalApiHost", host}, {"domesticApiHost", host}}).toJson());
    }
    vn::test::ProgramRun run(home, VN_APP_FAULTS_BINARY);
    if (c.privateNetwork)
        run.setNetworkNamespace({{"true"}, {}, {}});
    ASSERT_TRUE(run.start());
    const QByteArray& out = run.output();
    const auto tail = [&] { return out.right(4000).toStdString(); };
    const auto await = [&](qsizetype from, SignInState& s, const std::function<bool(const SignInState&)>& done,
                           int ms = 60000) {
        return run.waitFor(
            [&] {
                s = lastState(out, from);
                return s.valid && done(s);
            },
            ms);
    };
    SignInState s;
    ASSERT_TRUE(await(
        0, s, [](const SignInState& t) { return !t.avatar.isNull() && t.steady == 5; }, 90000))
        << tail();
    // The keys go to the window with the input focus.
    ASSERT_TRUE(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO", "windowfocus", "--sync", "%1"}));

    ASSERT_TRUE(clickAt(s.avatar));
    ASSERT_TRUE(await(0, s, [](const SignInState& t) { return t.open && !t.button.isNull() && t.steady == 5; }))
        << tail();
    const qsizetype from = out.size();
    ASSERT_TRUE(clickAt(s.button));
    // A request that cannot get out fails within seconds, not after the 300 s limit.
    ASSERT_TRUE(await(
        from, s, [](const SignInState& t) { return !t.text.isEmpty(); }, 15000))
        << c.name << "\n"
        << tail();
    EXPECT_EQ(s.text.toStdString(), c.failure) << c.name;
    EXPECT_FALSE(s.toast) << c.name << ": told in the dialog, not in a toast";
    EXPECT_TRUE(s.open) << c.name << ": a failed sign-in keeps the dialog";
    EXPECT_FALSE(s.close.isNull()) << c.name;
    ASSERT_TRUE(await(
        from, s, [](const SignInState& t) { return !t.loading; }, 5000))
        << c.name << "\n"
        << tail();
    EXPECT_TRUE(out.mid(from).contains("[AuthManager] login failed:")) << tail();
    if (std::string(c.name) == "no network") {
        for (const auto& [w, h] : {std::pair{1124, 580}, std::pair{1440, 760}}) {
            ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO", "windowsize",
                                 QString::number(w), QString::number(h)}));
            const QPoint before = s.close;
            ASSERT_TRUE(await(from, s, [&](const SignInState& t) { return t.close != before && t.steady == 5; }))
                << tail();
            const QString name = QStringLiteral(VN_SCREENSHOT_DIR "/dialogs-sign-in-%1x%2.png").arg(w).arg(h);
            const QImage shot = vn::test::screenshot(name);
            ASSERT_FALSE(shot.isNull());
            shot.copy(0, 0, w, h).save(name);
        }
    }
    // The close button closes the dialog.
    ASSERT_TRUE(clickAt(s.close));
    ASSERT_TRUE(await(
        from, s, [](const SignInState& t) { return !t.open; }, 15000))
        << c.name << "\n"
        << tail();
    ASSERT_TRUE(run.terminatesWith(0, 60000));
}

INSTANTIATE_TEST_SUITE_P(Hosts, SignInProgram, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

}  // namespace
