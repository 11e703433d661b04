// The program under Xvfb with simulated devices, its main document wrapped by AllViews.qml:
// every page, panel and dialog is opened in turn at 1124x580, 1440x760 and 1920x1080 and
// saved as a picture in the build folder. Every control, popup and label of the window
// takes its look from the program's own style: the innermost QML type over each C++
// control is one of that style's types, never one of Qt's own styles (Basic, Fusion, ...).
// Nothing is clipped: no visible text overflows its item unless it is elided, and nothing is
// drawn past the window's edges. Every input control lies inside the window and its surface,
// none under another one or under a surface drawn over it, and the caption is not drawn over
// the picture. No view refers to a name that does not exist.
#include "VnProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

struct Listing {
    std::map<QString, std::map<QString, QString>> styles;  // module -> type -> class
    struct Shot {
        QString view, size, file;
        bool saved = false;
    };
    std::vector<Shot> shots;
    struct Control {
        QString view, size, style, type, name;
    };
    std::vector<Control> controls;
    QStringList missing;
    std::map<QString, QStringList> clipped;  // view -> "<size> <kind>: <what>"
    std::map<QString, QStringList> layout;   // view -> "<size> <kind>: <what>"
    std::map<QString, bool> tipShown;   // "<view> <size>" -> shown
    std::map<QString, bool> dimmed;     // "<view> <size>" -> the preview under its backdrop
    std::map<QString, bool> pageOpen;   // "<view> <size>" -> a side page open
    std::map<QString, QString> panels;  // "<button>,<button>" -> loaders active after both clicks
    bool done = false;
};

Listing parse(const QByteArray& out)
{
    Listing l;
    static const QRegularExpression line("\\[look\\] ([^\\r\\n]*)");
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QStringList f = it.next().captured(1).split('\t');
        if (f[0] == "style" && f.size() == 4)
            l.styles[f[1]][f[2]] = f[3];
        else if (f[0] == "shot" && f.size() == 5)
            l.shots.push_back({f[1], f[2], f[3], f[4] == "true"});
        else if (f[0] == "control" && f.size() == 6)
            l.controls.push_back({f[1], f[2], f[3], f[4], f[5]});
        else if (f[0] == "tip" && f.size() == 6) {
            l.tipShown[f[1] + " " + f[2]] = f[3] == "true";
            l.dimmed[f[1] + " " + f[2]] = f[4] == "true";
            l.pageOpen[f[1] + " " + f[2]] = f[5] == "true";
        } else if (f[0] == "panels" && f.size() == 3)
            l.panels[f[1]] = f[2];
        else if (f[0] == "clipped" && f.size() == 5)
            l.clipped[f[1]] << f[2] + " " + f[3] + ": " + f[4];
        else if (f[0] == "layout" && f.size() == 5)
            l.layout[f[1]] << f[2] + " " + f[3] + ": " + f[4];
        else if (f[0] == "missing")
            l.missing << f.mid(1).join(' ');
        else if (f[0] == "done")
            l.done = true;
    }
    return l;
}

class AllViews : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        shotDir_ = QStringLiteral(VN_SCREENSHOT_DIR "/all-views/") + GetParam();
        QDir(shotDir_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shotDir_));
        const QString root = home_.writeFile(
            "Root.qml", QStringLiteral("import QtQuick\nimport \"%1\"\nAllViews { shotDir: \"%2\" }\n")
                            .arg(QUrl::fromLocalFile(QStringLiteral(VN_QML_TEST_DIR)).toString(), shotDir_)
                            .toUtf8());
        ASSERT_FALSE(root.isEmpty());
        home_.setScenario(GetParam());
        home_.setEnv("VN_TEST_ROOT_DOCUMENT", root);
        home_.setEnglishSession();
    }

    vn::test::ProgramHome home_;
    vn::test::ProgramRun run_{home_, VN_APP_FAULTS_BINARY};
    QString shotDir_;
};

TEST_P(AllViews, EveryViewDrawnWithTheProgramsOwnStyle)
{
    ASSERT_TRUE(run_.start());
    ASSERT_TRUE(run_.waitForOutput("[look] done", 480000)) << run_.tail(4000);
    const QByteArray out = run_.output();
    const Listing l = parse(out);
    QFile log(shotDir_ + "/program.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.write(out) == out.size());
    ASSERT_TRUE(l.done);
    EXPECT_TRUE(l.missing.isEmpty()) << "not opened: " << l.missing.join(", ").toStdString();
    // Every name a view uses exists: QML reports a missing one as it evaluates it.
    for (const char* missingName : {"ReferenceError", "is not defined", "is not a type"})
        EXPECT_EQ(vn::test::loggedCount(out, missingName), 0)
            << "\"" << missingName << "\" in " << shotDir_.toStdString() << "/program.log";

    // Our style's classes, and those of Qt's styles (at least Basic's, the fallback).
    ASSERT_TRUE(l.styles.count("VnStyle"));
    std::set<QString> ours, theirs;
    for (const auto& [type, cls] : l.styles.at("VnStyle"))
        ours.insert(cls);
    for (const char* t : {"Button", "ComboBox", "Slider", "Switch", "CheckBox", "TextField", "Dialog", "Popup", "Menu",
                          "ToolTip", "ScrollBar", "TabButton", "Label"})
        EXPECT_TRUE(l.styles.at("VnStyle").count(t)) << "no " << t << " in the program's style";
    ASSERT_TRUE(l.styles.count("QtQuick.Controls.Basic"));
    for (const auto& [module, types] : l.styles)
        if (module != "VnStyle")
            for (const auto& [type, cls] : types) {
                EXPECT_FALSE(ours.count(cls)) << module.toStdString() << " " << type.toStdString();
                theirs.insert(cls);
            }

    // Every view at every size, saved at that size.
    const std::set<QString> sizes{"1124x580", "1440x760", "1920x1080"};
    std::map<QString, std::set<QString>> shotSizes;
    for (const auto& s : l.shots) {
        EXPECT_TRUE(s.saved) << s.file.toStdString();
        const QImage image(s.file);
        EXPECT_EQ(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()), s.size) << s.file.toStdString();
        shotSizes[s.view].insert(s.size);
    }
    for (const char* view :
         {"main", "beauty", "audio", "devices", "live", "inspiration", "devices-tab0", "settings-Language",
          "loginDialog", "fpsLimitDialog", "layerMenu", "tileMenu", "areaClip", "liveCard"})
        EXPECT_EQ(shotSizes[view], sizes) << view;
    EXPECT_GE(shotSizes.size(), 40u);

    // No control of Qt's own styles, none of a style type we do not know.
    std::set<std::string> foreign;
    for (const auto& c : l.controls) {
        if (c.style.isEmpty() || ours.count(c.style))
            continue;
        foreign.insert((theirs.count(c.style) ? "Qt style " : "unknown ") + c.style.toStdString() + " (" +
                       c.type.toStdString() + " \"" + c.name.toStdString() + "\") in " + c.view.toStdString());
    }
    std::string list;
    for (const auto& f : foreign)
        list += "  " + f + "\n";
    EXPECT_TRUE(foreign.empty()) << foreign.size() << " controls not of the program's style:\n" << list;
    EXPECT_GT(l.controls.size(), 1000u);

    // Nothing clipped, by view.
    std::string clipped;
    for (const auto& [view, found] : l.clipped)
        clipped += "  " + view.toStdString() + ":\n    " + found.join("\n    ").toStdString() + "\n";
    EXPECT_TRUE(l.clipped.empty()) << l.clipped.size() << " views with clipped items:\n" << clipped;

    // Every control usable: inside the window and the surface it lies on, none under another
    // control or a surface drawn over it; the caption beside the picture.
    std::string layout;
    for (const auto& [view, found] : l.layout)
        layout += "  " + view.toStdString() + ":\n    " + found.join("\n    ").toStdString() + "\n";
    EXPECT_TRUE(l.layout.empty()) << l.layout.size() << " views with controls out of reach:\n" << layout;

    // The preview's tracking guide never shows through a page or panel over the preview, and
    // the picture lies under a backdrop then. A Wi-Fi camera's arrival can open the device page
    // on its own, so elsewhere the backdrop follows whether a page is open.
    for (const char* page : {"beauty", "audio", "devices", "live", "inspiration"})
        for (const QString& size : sizes) {
            const QString key = QString::fromLatin1(page) + " " + size;
            ASSERT_TRUE(l.tipShown.count(key)) << key.toStdString();
            EXPECT_FALSE(l.tipShown.at(key)) << "tracking guide over " << key.toStdString();
            EXPECT_TRUE(l.dimmed.at(key)) << "no backdrop under " << key.toStdString();
        }
    ASSERT_EQ(l.dimmed.size(), l.shots.size());
    for (const auto& [key, dimmed] : l.dimmed)
        EXPECT_EQ(dimmed, l.pageOpen.at(key))
            << key.toStdString() << (dimmed ? ": backdrop with no page open" : ": page open without backdrop");

    // One page or panel at a time: a second button opens its own page and closes the first;
    // the same button twice closes it (the inspiration page stays, it closes by its own button).
    const std::map<QString, QString> loaderOf{{"beautyButton", "beautyLoader"},
                                              {"audioButton", "audioLoader"},
                                              {"deviceButton", "deviceLoader"},
                                              {"liveButton", "liveLoader"},
                                              {"inspirationButton", "inspirationLoader"}};
    ASSERT_EQ(l.panels.size(), loaderOf.size() * loaderOf.size());
    for (const auto& [first, firstLoader] : loaderOf)
        for (const auto& [second, secondLoader] : loaderOf) {
            const QString want = first != second || second == "inspirationButton" ? secondLoader : QString();
            EXPECT_EQ(l.panels.at(first + "," + second), want)
                << first.toStdString() << " then " << second.toStdString();
        }
    ASSERT_TRUE(run_.terminatesWith(0, 60000));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllViews, ::testing::Values("gimbal-camera", "device-extras"),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param);
                             return name.remove('-').toStdString();
                         });

}  // namespace
