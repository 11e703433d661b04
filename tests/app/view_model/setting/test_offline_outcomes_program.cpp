// The program under Xvfb, in a private home and a private network namespace without a
// route, with no camera: a generation started from the inspiration page and a feedback
// report sent from the settings dialog each end where the user is looking with the text that
// there is no network and a control to close; the control closes the page or dialog. Every
// click goes through xdotool; a QML driver only reports where the named items are.
#include "ItemReports.h"
#include "VnProgramRun.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWaitMs = 90000;

const QStringList kReported = {"inspirationButton", "customGenerateButton", "themeField",    "inspirationToastText",
                               "backButton",        "settingsButton",       "menu_Feedback", "feedbackDescription",
                               "feedbackSubmit",    "feedbackOutcome",      "settingClose"};

QString shotPath(const QString& name)
{
    return QStringLiteral(VN_SCREENSHOT_DIR) + "/" + name;
}

struct Outcome {
    const char* name;
    std::function<void(vn::test::ProgramRun&, const std::function<vn::test::ReportedItem(const QString&)>&)> start;
    QString text;   // the item that tells the outcome
    QString close;  // the control that closes
    QString gone;   // hidden once closed
};

class OfflineOutcomesProgram : public ::testing::TestWithParam<Outcome> {};

}  // namespace

TEST_P(OfflineOutcomesProgram, TheFailureSaysThereIsNoNetworkAndCloses)
{
    const Outcome& c = GetParam();
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    vn::test::ProgramHome home;
    home.setNoDevices();
    home.setEnglishSession();
    ASSERT_TRUE(home.setDriver(vn::test::itemReportDriver(kReported)));
    vn::test::ProgramRun app(home, VN_APP_BINARY);
    app.setNetworkNamespace({{"true"}, {}, {}});
    ASSERT_TRUE(app.start());
    const QByteArray& out = app.output();
    const auto tail = [&] { return out.right(4000).toStdString(); };
    using vn::test::ReportedItem;
    const auto items = [](const QByteArray& text) { return vn::test::reportedItems(text); };
    const auto shownItem = [&](const QString& name, const std::function<bool(const ReportedItem&)>& also = {}) {
        const ReportedItem found = vn::test::settledItem(app, name, kWaitMs, also);
        EXPECT_TRUE(found.shown) << "not shown: " << name.toStdString() << "\n" << tail();
        return found;
    };
    const auto resize = [&](int w, int h) {
        return vn::test::xdotool({"search", "--sync", "--onlyvisible", "--name", "VANTREL", "windowsize",
                                  QString::number(w), QString::number(h)});
    };

    c.start(app, [&](const QString& name) { return shownItem(name); });
    const ReportedItem told = shownItem(c.text, [](const ReportedItem& i) { return !i.text.isEmpty(); });
    EXPECT_EQ(told.text.toStdString(), "No network") << c.name << "\n" << tail();
    // The outcome at both window sizes, once it has moved with the window.
    for (const QSize size : {QSize(1124, 580), QSize(1440, 760)}) {
        const QPoint before = items(out)[c.text].centre;
        ASSERT_TRUE(resize(size.width(), size.height()));
        const ReportedItem moved = shownItem(c.text, [&](const ReportedItem& i) { return i.centre != before; });
        ASSERT_TRUE(moved.centre.x() < size.width() && moved.centre.y() < size.height()) << c.name;
        ASSERT_TRUE(shownItem(c.close).shown);
        const QString name = QStringLiteral("dialogs-%1-%2x%3.png").arg(c.name).arg(size.width()).arg(size.height());
        const QImage shot = vn::test::screenshot(shotPath(name));
        ASSERT_FALSE(shot.isNull());
        shot.copy(QRect(QPoint(0, 0), size)).save(shotPath(name));
    }
    ASSERT_TRUE(vn::test::clickItem(shownItem(c.close)));
    EXPECT_TRUE(app.waitFor([&] { return !items(out)[c.gone].shown; }, kWaitMs)) << c.name << "\n" << tail();
    ASSERT_TRUE(app.terminatesWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, OfflineOutcomesProgram,
    ::testing::Values(
        // The custom form's Generate: the waiting page falls back to the form, whose toast
        // tells why; the page's Close closes it.
        Outcome{"inspiration",
                [](vn::test::ProgramRun& app, const auto& shown) {
                    ASSERT_TRUE(vn::test::clickItem(shown("inspirationButton")));
                    ASSERT_TRUE(vn::test::clickItem(shown("themeField")));
                    ASSERT_TRUE(vn::test::xdotool({"type", "--delay", "30", "A walk in the park"}));
                    ASSERT_TRUE(vn::test::clickItem(shown("customGenerateButton")));
                    ASSERT_TRUE(app.waitForOutput("[InspirationPage] generation failed: PleaseCheckNetwork", kWaitMs))
                        << app.output().right(4000).toStdString();
                },
                "inspirationToastText", "backButton", "customGenerateButton"},
        // A report from the settings dialog's feedback page: the page keeps the outcome
        // under its buttons; the dialog's close button closes it.
        Outcome{"feedback",
                [](vn::test::ProgramRun& app, const auto& shown) {
                    ASSERT_TRUE(vn::test::clickItem(shown("settingsButton")));
                    ASSERT_TRUE(vn::test::clickItem(shown("menu_Feedback")));
                    ASSERT_TRUE(vn::test::clickItem(shown("feedbackDescription")));
                    ASSERT_TRUE(vn::test::xdotool({"type", "--delay", "30", "The picture freezes"}));
                    ASSERT_TRUE(vn::test::clickItem(shown("feedbackSubmit")));
                    ASSERT_TRUE(app.waitForOutput("[GlobalSettingDialog] feedback outcome: ", kWaitMs))
                        << app.output().right(4000).toStdString();
                },
                "feedbackOutcome", "settingClose", "menu_Feedback"}),
    [](const auto& info) { return std::string(info.param.name); });
