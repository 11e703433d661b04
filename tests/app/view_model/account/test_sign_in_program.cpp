// The program under Xvfb, in a private home, signed in by a click on "Sign in" while the API
// host cannot be reached: the reserved ".invalid" host, a private network namespace without
// a route, a loopback port where nothing listens. Each time the toast tells why within a
// few seconds, drawn above the sign-in dialog, which stays open with its button idle again.
#include "VnDesktopTools.h"
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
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
// whether it is the topmost item of the overlay at its centre (above the dialog and its backdrop), its text.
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
  // The overlay's children paint by z, then in order: the last of the highest z that
  // holds the toast's centre is drawn on top there.
  function onTop(t) {
    if (!t || !t.visible || !t.parent) return false
    var o = t.parent
    var c = t.mapToItem(o, t.width / 2, t.height / 2)
    var top = null
    for (var i = 0; i < o.children.length; ++i) {
      var k = o.children[i]
      if (k.visible && k.contains(o.mapToItem(k, c.x, c.y)) && (top === null || k.z >= top.z)) top = k
    }
    return top === t
  }
  property bool filled: false
  property string geometry: ""
  property int steady: 0
  property var ticker: Timer {
    interval: 100; repeat: true; running: true
    onTriggered: {
      var d = styleProbe.find(w, "loginDialog")
      var t = styleProbe.find(w, "accountToast")
      var text = t ? styleProbe.find(t, "toastText") : null
      var page = d && d.opened ? d.page : null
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
      var line = g + " " + w.steady + " "
               + loginVM.isLoading + " " + shown + " " + w.onTop(t) + " " + (shown && text ? text.text : "")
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
    bool loading = false, toast = false, onTop = false;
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
        R"(\[signin\] state (-|\d+) (-|\d+) (true|false) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (-|\d+) (\d) (true|false) (true|false) (true|false) ?([^\n]*))");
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
             m.captured(13) == "true",
             m.captured(14).trimmed()};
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
    const char* toast;
};

const Case kCases[] = {
    {"reserved .invalid host", [] { return QString(); }, false, "No network"},
    // No route in the namespace: the connect fails at once, nothing leaves the machine.
    {"no network", [] { return QStringLiteral("https://192.0.2.1"); }, true, "No network"},
    {"nothing listens on the port", [] { return QStringLiteral("https://127.0.0.1:%1").arg(closedPort()); }, false,
     "Server error. Please try again later."},
};

class SignInProgram : public ::testing::TestWithParam<Case> {};

TEST_P(SignInProgram, UnreachableServerIsToldAboveTheDialog)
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
        from, s, [](const SignInState& t) { return t.toast; }, 15000))
        << c.name << "\n"
        << tail();
    EXPECT_EQ(s.text.toStdString(), c.toast) << c.name;
    EXPECT_TRUE(s.onTop) << c.name;
    EXPECT_TRUE(s.open) << c.name << ": a failed sign-in keeps the dialog";
    ASSERT_TRUE(await(
        from, s, [](const SignInState& t) { return !t.loading; }, 5000))
        << c.name << "\n"
        << tail();
    EXPECT_TRUE(out.mid(from).contains("[AuthManager] login failed:")) << tail();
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
