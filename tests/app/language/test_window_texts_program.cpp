// The program with the simulated gimbal camera under Xvfb, in an English session unless a
// test says otherwise, its main document wrapped by a walker that lists every visible text
// item with its place on the screen when the test asks. Driven by the mouse through xdotool:
//  - with openbox and without a window manager, a click on the title bar's more button
//    opens the settings dialog; no other window of the program lies over the dialog's
//    close button and nothing black is drawn on the dialog;
//  - a click on Settings > Language > Italiano turns every text of the main window and the
//    dialog that the Italian translation has into it at once, as the .ts files state;
//  - in a plain C session (LANG=C.UTF-8 alone) the window is in English, not Chinese;
//  - screenshots of both at 1124x580 and 1440x760, in English and in Italian.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// The main document with the walker: step N of the file `step` lists the texts once.
QByteArray walkerDocument(const QString& stepFile)
{
    return QStringLiteral(
               "import QtQuick\n"
               "import \"qrc:/qml/Page\" as Page\n"
               "Page.Main {\n"
               "  id: w\n"
               "  property int served: 0\n"
               "  function requested() {\n"
               "    var x = new XMLHttpRequest()\n"
               "    x.open('GET', '%1', false)\n"
               "    x.send()\n"
               "    return parseInt(x.responseText) || 0\n"
               "  }\n"
               "  function line(n, kind, path, item, text) {\n"
               "    var p = item.mapToGlobal(0, 0)\n"
               "    console.info('[walk ' + n + '] ' + kind + '\\t' + path + '\\t' + Math.round(p.x) + '\\t' +\n"
               "                 Math.round(p.y) + '\\t' + Math.round(item.width) + '\\t' + Math.round(item.height) +\n"
               "                 '\\t' + JSON.stringify(text))\n"
               "  }\n"
               "  property Item dialogItem: null\n"
               "  function walk(n, item, path) {\n"
               "    if (!item || !item.visible || item.opacity === 0 || (item === w.dialogItem && path !== 'dialog')) return\n"
               "    if (item.objectName === 'settingsButton')\n"
               "      line(n, 'object', path, item, item.objectName)\n"
               "    if (item.objectName.indexOf('choice_') === 0 && item.selected === true)\n"
               "      line(n, 'chosen', path, item, item.objectName)\n"
               "    var editable = item.cursorPosition !== undefined\n"
               "    if (!editable && typeof item.text === 'string' && item.font !== undefined && item.text.length > 0)\n"
               "      line(n, 'text', path, item, item.text)\n"
               "    var kids = item.children\n"
               "    for (var i = 0; i < kids.length; ++i)\n"
               "      walk(n, kids[i], path + '/' + i + (kids[i].objectName ? ':' + kids[i].objectName : ''))\n"
               "  }\n"
               "  property int pending: 0\n"
               "  property int framesSince: 0\n"
               "  property var ticker: Timer {\n"
               "    interval: 100; repeat: true; running: true\n"
               "    onTriggered: {\n"
               "      var want = w.requested()\n"
               "      if (want <= w.served || want === w.pending) return\n"
               "      w.pending = want\n"
               "      w.framesSince = 0\n"
               "      w.update()\n"
               "    }\n"
               "  }\n"
               // A positioner lays out what a click made visible in the next frame's polish:
               // the walk waits for two frames after the request, so what it lists is laid out.
               "  onAfterAnimating: {\n"
               "      if (w.pending <= w.served) return\n"
               "      if (++w.framesSince < 2) { w.update(); return }\n"
               "      var want = w.pending\n"
               "      w.served = want\n"
               "      console.info('[walk ' + want + '] window\\t-\\t' + w.x + '\\t' + w.y + '\\t' + w.width + '\\t' +\n"
               "                   w.height + '\\t\"\"')\n"
               "      var dialog = null\n"
               "      for (var i = 0; i < w.data.length; ++i)\n"
               "        if (w.data[i].objectName === 'globalSettingDialog') dialog = w.data[i]\n"
               "      w.dialogItem = dialog && dialog.background ? dialog.background.parent : null\n"
               "      w.walk(want, w.contentItem, '')\n"
               "      if (dialog && dialog.opened) {\n"
               "        w.line(want, 'object', 'dialog', dialog.background, 'globalSettingDialog')\n"
               "        w.walk(want, w.dialogItem, 'dialog')\n"
               "      }\n"
               "      console.info('[walk ' + want + '] end')\n"
               "  }\n"
               "}\n")
        .arg(QUrl::fromLocalFile(stepFile).toString())
        .toUtf8();
}

struct Shown {
    QString kind, path, text;
    QRect rect;
};

// The .ts file's finished translations of the one context.
std::map<QString, QString> readTs(const QString& code)
{
    std::map<QString, QString> out;
    QFile f(QStringLiteral(VN_TS_DIR "/VANTRELSTUDIO_%1.ts").arg(code));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            const QString text = xml.readElementText();
            if (!unfinished && !text.isEmpty())
                out[source] = text;
        }
    }
    return out;
}

// Near-black pixels inside `area` outside its corners rounded by `radius`, as "x,y" (the first 20).
QStringList darkPixels(const QImage& shot, const QRect& area, int radius)
{
    QStringList at;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int dx = std::max({0, area.left() + radius - x, x - (area.right() - radius)});
            const int dy = std::max({0, area.top() + radius - y, y - (area.bottom() - radius)});
            if (dx * dx + dy * dy > radius * radius)
                continue;
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) < 12 && qGreen(p) < 12 && qBlue(p) < 12 && at.size() < 20)
                at << QStringLiteral("%1,%2").arg(x - area.left()).arg(y - area.top());
        }
    return at;
}

class WindowTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        stepFile_ = home_.tmpFile("step");
        ASSERT_TRUE(setStep(0));
        const QString root = home_.writeFile("Walker.qml", walkerDocument(stepFile_));
        ASSERT_FALSE(root.isEmpty());
        home_.setScenario("gimbal-camera");
        home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
        home_.setEnv("QML_XHR_ALLOW_FILE_READ", "1");
        home_.setEnglishSession();
        for (const char* tool : {"xdotool", "import", "xprop"})
            VN_REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
    }

    void TearDown() override
    {
        run_.stop();
        if (wm_) {
            wm_->terminate();
            vn::test::finishProcess(*wm_, 10000);
        }
    }

    bool setStep(int step)
    {
        QFile f(stepFile_);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray::number(step)) > 0;
    }

    // A helper's standard output and a space, so that a success is never empty; empty when it failed.
    QString run(const QString& program, const QStringList& args)
    {
        QProcess q;
        q.start(program, args);
        const bool ok =
            vn::test::finishProcess(q, 20000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
        if (run_.running())
            run_.output();
        return ok ? QString::fromUtf8(q.readAllStandardOutput()) + " " : QString();
    }

    // A window manager manages this display: the window its root names on itself is there.
    bool wmRunning()
    {
        static const QRegularExpression idLine("window id # (0x[0-9a-fA-F]+)");
        const auto m = idLine.match(run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}));
        return m.hasMatch() && !run("xwininfo", {"-id", m.captured(1)}).isEmpty();
    }

    // openbox on this display, managing windows once it has announced itself on the root window.
    void startOpenbox()
    {
        VN_REQUIRE_OR_SKIP(!QStandardPaths::findExecutable("openbox").isEmpty(), "openbox");
        wm_ = std::make_unique<QProcess>();
        wm_->setProcessChannelMode(QProcess::MergedChannels);
        wm_->start("openbox", {"--sm-disable"});
        ASSERT_TRUE(wm_->waitForStarted(10000));
        ASSERT_TRUE(vn::test::waitUntil([&] { return wmRunning(); }, 20000))
            << "openbox did not start, its state " << wm_->state() << ", its output:\n"
            << wm_->readAll().toStdString();
    }

    void startProgram()
    {
        ASSERT_TRUE(run_.start());
        ASSERT_TRUE(run_.waitForOutput("base resolution", 60000)) << run_.tail(3000);
        ASSERT_TRUE(walk()) << "no listing from the walker\n" << run_.tail(3000);
        const QString id = run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^VANTREL STUDIO"})
                               .section('\n', 0, 0)
                               .trimmed();
        ASSERT_FALSE(id.isEmpty());
        windowId_ = id;
    }

    // Asks the walker for a listing and reads it; false when none came.
    bool walk()
    {
        const int n = ++step_;
        if (!setStep(n))
            return false;
        const QByteArray end = "[walk " + QByteArray::number(n) + "] end";
        if (!run_.waitForOutput(end, 20000))
            return false;
        shown_.clear();
        const QString out = QString::fromUtf8(run_.output());
        static const QRegularExpression row(
            "\\[walk (\\d+)\\] (\\w+)\\t([^\\t]*)\\t(-?\\d+)\\t(-?\\d+)\\t(\\d+)\\t(\\d+)\\t(.*)$",
            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1).toInt() != n)
                continue;
            const QJsonDocument text = QJsonDocument::fromJson("[" + m.captured(8).toUtf8() + "]");
            shown_.push_back(
                {m.captured(2), m.captured(3), text.isArray() ? text[0].toString() : QString(),
                 QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt())});
        }
        return !shown_.empty();
    }

    const Shown* find(const QString& kind, const QString& text) const
    {
        for (const Shown& s : shown_)
            if (s.kind == kind && s.text == text)
                return &s;
        return nullptr;
    }

    bool click(QPoint at)
    {
        return !run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}).isEmpty();
    }

    QImage screenshot(const QString& name)
    {
        const QString shot = QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
        if (run("import", {"-window", "root", shot}).isEmpty())
            return {};
        return QImage(shot);
    }

    // A screenshot once the dialog is drawn: its menu panel's surface near its bottom left.
    QImage dialogShot(const QRect& dialog, const QString& name)
    {
        QImage shot;
        const QPoint menu(dialog.left() + 100, dialog.bottom() - 20);
        vn::test::waitUntil(
            [&] {
                shot = screenshot(name);
                if (shot.isNull() || !shot.rect().contains(menu))
                    return false;
                const QRgb p = shot.pixel(menu);
                return std::abs(qRed(p) - 0x2a) + std::abs(qGreen(p) - 0x2b) + std::abs(qBlue(p) - 0x31) < 8;
            },
            20000);
        return shot;
    }

    // Opens the settings with a click on the more button; the dialog's rectangle.
    QRect openSettings()
    {
        if (!walk())
            return {};
        const Shown* more = find("object", "settingsButton");
        const Shown* window = find("window", "");
        if (!more || !window)
            return {};
        EXPECT_TRUE(window->rect.contains(more->rect)) << "more button outside the main window";
        EXPECT_LT(more->rect.top() - window->rect.top(), 48) << "more button below the top bar";
        if (!click(more->rect.center()))
            return {};
        QRect dialog;
        vn::test::waitUntil(
            [&] {
                const Shown* d = walk() ? find("object", "globalSettingDialog") : nullptr;
                if (d)
                    dialog = d->rect;
                return d != nullptr && find("text", "✕") != nullptr;
            },
            20000);
        return dialog;
    }

    void resize(int w, int h)
    {
        ASSERT_FALSE(
            run("xdotool", {"windowsize", "--sync", windowId_, QString::number(w), QString::number(h)}).isEmpty());
        ASSERT_TRUE(vn::test::waitUntil(
            [&] {
                const Shown* win = walk() ? find("window", "") : nullptr;
                return win && win->rect.size() == QSize(w, h);
            },
            20000))
            << "window not resized to " << w << "x" << h;
    }

    // The program's own windows on the screen, by X window id.
    std::vector<QRect> otherWindowsOverPoint(QPoint at)
    {
        std::vector<QRect> over;
        const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(run_.processId())})
                                    .split('\n', Qt::SkipEmptyParts);
        static const QRegularExpression geometryLine(
            "Absolute upper-left X:\\s+(-?\\d+).*Absolute upper-left Y:\\s+(-?\\d+).*"
            "Width:\\s+(\\d+).*Height:\\s+(\\d+)",
            QRegularExpression::DotMatchesEverythingOption);
        for (const QString& raw : ids) {
            const QString id = raw.trimmed();
            if (id.isEmpty() || id.toULongLong() == windowId_.toULongLong())
                continue;
            const auto g = geometryLine.match(run("xwininfo", {"-id", id}));
            if (!g.hasMatch())
                continue;
            const QRect r(g.captured(1).toInt(), g.captured(2).toInt(), g.captured(3).toInt(), g.captured(4).toInt());
            if (r.contains(at) && r.width() > 1 && r.height() > 1)
                over.push_back(r);
        }
        return over;
    }

    void settingsReachable(const QString& tag)
    {
        startProgram();
        if (HasFatalFailure())
            return;
        for (const QSize size : {QSize(1124, 580), QSize(1440, 760)}) {
            resize(size.width(), size.height());
            if (HasFatalFailure())
                return;
            screenshot(QStringLiteral("main-%1-%2x%3.png").arg(tag).arg(size.width()).arg(size.height()));
            const QRect dialog = openSettings();
            ASSERT_TRUE(dialog.isValid()) << tag.toStdString() << ": settings dialog not shown after the click\n"
                                          << run_.tail(2000);
            const Shown* close = find("text", "✕");
            ASSERT_NE(close, nullptr);
            EXPECT_TRUE(dialog.contains(close->rect.center()));
            EXPECT_TRUE(otherWindowsOverPoint(close->rect.center()).empty())
                << tag.toStdString() << ": a window lies over the dialog's close button";
            const QImage shot = dialogShot(
                dialog, QStringLiteral("settings-%1-%2x%3.png").arg(tag).arg(size.width()).arg(size.height()));
            ASSERT_FALSE(shot.isNull()) << tag.toStdString() << ": settings dialog not drawn";
            EXPECT_EQ(darkPixels(shot, dialog, 8).join(' ').toStdString(), "")
                << tag.toStdString() << ": black drawn on the settings dialog at " << size.width() << "x"
                << size.height();
            // Its close button closes it again.
            ASSERT_TRUE(click(close->rect.center()));
            ASSERT_TRUE(vn::test::waitUntil([&] { return walk() && !find("object", "globalSettingDialog"); }, 20000));
        }
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_FAULTS_BINARY};
    std::unique_ptr<QProcess> wm_;
    QString stepFile_;
    QString windowId_;
    int step_ = 0;
    std::vector<Shown> shown_;
};

}  // namespace

TEST_F(WindowTexts, MoreButtonOpensTheSettingsUnderOpenbox)
{
    startOpenbox();
    if (HasFatalFailure())
        return;
    settingsReachable("openbox");
}

TEST_F(WindowTexts, MoreButtonOpensTheSettingsWithoutWindowManager)
{
    ASSERT_FALSE(wmRunning());
    settingsReachable("nowm");
}

TEST_F(WindowTexts, PlainCSessionShowsEnglish)
{
    // A container's or SSH session's locale, which none of the program's languages matches.
    home_.setEnv("LANG", "C.UTF-8");
    home_.unsetEnv("LC_ALL");
    home_.unsetEnv("LANGUAGE");
    const std::map<QString, QString> en = readTs("en_US"), zh = readTs("zh_CN");
    // The English and the Chinese texts of the keys whose two texts differ.
    std::set<QString> english, chinese;
    for (const auto& [key, text] : en) {
        const auto z = zh.find(key);
        if (z != zh.end() && z->second != text) {
            english.insert(text);
            chinese.insert(z->second);
        }
    }
    ASSERT_GT(english.size(), 100u);

    startProgram();
    if (HasFatalFailure())
        return;
    // The language chosen for a system language without a match.
    EXPECT_TRUE(run_.waitForOutput("Language is Local, converting to system language: 1\n", 20000)) << run_.tail(3000);
    int inEnglish = 0;
    std::string inChinese;
    for (const Shown& s : shown_) {
        if (s.kind != "text")
            continue;
        if (english.count(s.text) && !chinese.count(s.text))
            ++inEnglish;
        else if (chinese.count(s.text) && !english.count(s.text))
            inChinese += "  " + s.text.toStdString() + " at " + s.path.toStdString() + "\n";
    }
    EXPECT_GE(inEnglish, 5) << "texts of the main window in English";
    EXPECT_EQ(inChinese, "") << "texts in Chinese:\n" << inChinese;
    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

TEST_F(WindowTexts, ItalianReachesEveryTranslatedTextAtOnce)
{
    const std::map<QString, QString> en = readTs("en_US"), it = readTs("it_IT");
    ASSERT_GT(en.size(), 100u);
    ASSERT_GT(it.size(), 100u);
    // English text -> what it may become in Italian: the Italian of each key with that English
    // text, or the English itself for a key Italian does not translate.
    std::map<QString, std::set<QString>> italian;
    std::map<QString, QString> rawKeys;
    for (const auto& [key, english] : en) {
        if (english != key)
            rawKeys[key] = english;
        const auto i = it.find(key);
        italian[english].insert(i != it.end() ? i->second : english);
    }

    startOpenbox();
    if (HasFatalFailure())
        return;
    startProgram();
    if (HasFatalFailure())
        return;
    resize(1440, 760);
    ASSERT_TRUE(walk());
    screenshot("main-en-1440x760.png");
    const QRect dialog = openSettings();
    ASSERT_TRUE(dialog.isValid()) << run_.tail(2000);
    dialogShot(dialog, "settings-en-1440x760.png");

    // The language page, then Italiano.
    const Shown* entry = find("text", en.at("Language"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(click(entry->rect.center()));
    const Shown* chip = nullptr;
    ASSERT_TRUE(vn::test::waitUntil([&] { return walk() && (chip = find("text", "Italiano")) != nullptr; }, 20000));
    const std::vector<Shown> english = shown_;
    ASSERT_NE(find("chosen", "choice_1"), nullptr) << "English not shown chosen in an English session";
    for (const Shown& s : english)
        EXPECT_FALSE(rawKeys.count(s.text))
            << "raw key shown: " << s.text.toStdString() << " at " << s.path.toStdString();

    const qsizetype from = run_.output().size();
    ASSERT_TRUE(click(chip->rect.center()));
    ASSERT_TRUE(run_.waitFor([&] { return run_.output().indexOf("emit sigLanguageChanged 8 ", from) >= 0; }, 20000));
    // Each text that has an Italian translation shows it; the same walk sees all of them.
    int expected = 0, inDialog = 0, inMain = 0;
    std::vector<std::string> stale;
    const auto allItalian = [&] {
        if (!walk())
            return false;
        std::map<QString, QString> now;
        for (const Shown& s : shown_)
            now[s.kind + s.path] = s.text;
        expected = inDialog = inMain = 0;
        stale.clear();
        for (const Shown& s : english) {
            const auto want = italian.find(s.text);
            if (s.kind != "text" || want == italian.end())
                continue;
            if (!want->second.count(s.text)) {
                ++expected;
                (s.path.startsWith("dialog") ? inDialog : inMain)++;
            }
            const auto n = now.find(s.kind + s.path);
            if (n == now.end() || !want->second.count(n->second))
                stale.push_back(s.text.toStdString() + " -> " + (n == now.end() ? "(gone)" : n->second.toStdString()) +
                                " at " + s.path.toStdString());
        }
        return stale.empty();
    };
    const bool switched = vn::test::waitUntil(allItalian, 20000);
    std::string list;
    for (const auto& s : stale)
        list += "  " + s + "\n";
    EXPECT_TRUE(switched) << stale.size() << " of " << expected << " texts not in Italian:\n" << list;
    EXPECT_GE(inMain, 5) << "texts of the main window with an Italian translation";
    EXPECT_GE(inDialog, 5) << "texts of the settings dialog with an Italian translation";
    // The chip shown chosen is Italiano's: the language in use.
    EXPECT_NE(find("chosen", "choice_8"), nullptr);
    EXPECT_EQ(find("chosen", "choice_1"), nullptr);
    screenshot("settings-it-1440x760.png");

    // Screenshots of the other size and of the main window alone, in Italian and back in English.
    resize(1124, 580);
    screenshot("settings-it-1124x580.png");
    ASSERT_TRUE(walk());
    const Shown* close = find("text", "✕");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(click(close->rect.center()));
    ASSERT_TRUE(vn::test::waitUntil([&] { return walk() && !find("object", "globalSettingDialog"); }, 20000));
    screenshot("main-it-1124x580.png");
    resize(1440, 760);
    screenshot("main-it-1440x760.png");
    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}
