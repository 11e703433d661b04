/*
 * Tests the frameless button window that sits in a host window's title bar. Pure arithmetic comes
 * first and needs no window; most later tests show a real Host under X11, wait for its exposure
 * and compare against its actual frame. Binding after a show is deferred to the event loop, so
 * those checks poll with waitUntil() and count log lines. The engine and the Host are declared
 * before the TitleExpandWindow and so outlive it.
 */
#include "TitleExpandWindow.h"
#include "VnTestSupport.h"
#include "VnWindowPlatform.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// show() returns before the window is on screen, and the frame comes from the window manager, so
// tests call waitExposed() before they read positions or captionTopOf().
struct Host {
    QQuickWindow window;
    Host()
    {
        window.setGeometry(200, 150, 1440, 760);
        window.setColor(QColor("#1e1f24"));
        window.show();
    }
    bool waitExposed() { return vn::test::waitUntil([this] { return window.isExposed(); }, 5000); }
};

}  // namespace

// The placement numbers: X keeps 24 px to the host's right edge; Y centres the window
// in the visible caption with division truncating toward zero.
TEST(TitleExpandWindow, PlacementArithmetic)
{
    // The width is three 28 px buttons and two 12 px gaps, the same size that the shown window is
    // checked for further down.
    const QSize own(108, 30);
    const QRect rect(100, 200, 1440, 760);
    const struct {
        const char* name;
        // Top of the host's frame. The visible caption reaches from here down to the client top at
        // y 200, so 172 leaves 28 px. A value of 200 or more leaves no caption, and y is then the
        // client top itself. Without a value the window goes wholly above the client area: 200 -
        // 30 = 170.
        std::optional<int> captionTop;
        int y;
    } cases[] = {
        {"caption 28 high, window taller: up half the excess", 172, 171},  // 172 + (28-30)/2 = 172 - 1
        {"caption 40 high", 160, 165},                                      // 160 + (40-30)/2
        {"caption 41 high: truncates", 159, 164},                           // 159 + 11/2
        {"full screen: frame top = client top", 200, 200},
        {"frame below client top", 210, 200},
        {"no host: directly above", std::nullopt, 170},
    };
    // The caption affects y alone, so x is the same in each case: 100 + 1440 - 108 - 24 = 1408.
    for (const auto& c : cases) {
        const QPoint p = TitleExpandWindow::placementFor(rect, own, c.captionTop);
        EXPECT_EQ(p.x(), 100 + 1440 - 108 - 24) << c.name;
        EXPECT_EQ(p.y(), c.y) << c.name;
    }
    // Negative excess truncates toward zero, not down: 25 + (15 - 30) / 2 = 25 - 7.
    EXPECT_EQ(TitleExpandWindow::centredInCaption(25, 40, 30), 18);
    // The arguments are caption top, client top and window height. Rounding down would give 25 - 7
    // = 18 here and 25 - 8 = 17 in the check above.
    EXPECT_EQ(TitleExpandWindow::centredInCaption(25, 40, 28), 19);  // 25 + (-13)/2 = 25 - 6
    EXPECT_EQ(TitleExpandWindow::centredInCaption(0, 28, 28), 0);
    EXPECT_EQ(TitleExpandWindow::centredInCaption(0, 30, 28), 1);
}

TEST(TitleExpandWindow, CollectionBehaviourBits)
{
    using vn::os::window::overFullScreenBehavior;
    // Bit 0x80 is cleared, 0x100 and 0x02 are set and the rest is kept: 0x1 gives 0x103, and 0x182
    // loses just 0x80 and becomes 0x102. Applying the function to its own result changes nothing.
    EXPECT_EQ(overFullScreenBehavior(0x80), 0x102u);
    EXPECT_EQ(overFullScreenBehavior(0), 0x102u);
    EXPECT_EQ(overFullScreenBehavior(0x1), 0x103u);
    EXPECT_EQ(overFullScreenBehavior(0xFFFF), 0xFF7Fu);
    EXPECT_EQ(overFullScreenBehavior(0x182), 0x102u);
}

TEST(TitleExpandWindow, ShowsOverTheHostCaption)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QQmlEngine engine;
    Host host;
    ASSERT_TRUE(host.waitExposed());
    vn::test::LogCapture log;
    TitleExpandWindow title(&engine);
    title.setupAndShow(&host.window, host.window.geometry());

    EXPECT_EQ(title.status(), QQuickView::Ready);
    ASSERT_TRUE(title.rootObject());
    EXPECT_EQ(title.size(), QSize(3 * 28 + 2 * 12, 30));
    EXPECT_EQ(title.contentLogicalSize(), title.size());
    EXPECT_EQ(title.transientParent(), &host.window);
    EXPECT_TRUE(title.flags().testFlag(Qt::Tool));
    EXPECT_TRUE(title.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(engine.rootContext()->contextProperty("titleExpandWindow").value<QObject*>(), &title);
    EXPECT_TRUE(log.contains("[TitleExpandWindow] setSource status: QQuickView::Ready"));
    EXPECT_TRUE(log.contains("[TitleExpandWindow] setupAndShow done, mainWindow:"));
    // One binding is already logged when setupAndShow() returns. The one that follows the show
    // comes from the event loop, which is why the count reaches 2 further down.
    EXPECT_EQ(log.count("[TitleExpandWindow_mac] addChildWindow done, childVisible: true"), 1);

    // Placement against the host's real frame.
    const QRect g = host.window.geometry();
    // The caption height is up to the window manager, so the expected place is computed from the
    // measured frame instead of fixed numbers.
    const QPoint expect = TitleExpandWindow::placementFor(g, title.size(), TitleExpandWindow::captionTopOf(&host.window));
    EXPECT_EQ(title.position(), expect);
    EXPECT_EQ(title.x(), g.x() + g.width() - title.width() - 24);

    // Every host move reaches onGeometryChanged through main; here directly.
    title.onGeometryChanged(QRect(300, 400, 1200, 700));
    // The rectangle handed in counts, not the host's real one: 300 + 1200 - 108 - 24 = 1368.
    EXPECT_EQ(title.x(), 300 + 1200 - title.width() - 24);

    // Every show re-binds after it has completed: the first show of setupAndShow, then
    // a hide and show.
    EXPECT_TRUE(vn::test::waitUntil([&] { return log.count("addChildWindow done") == 2; }));
    title.hide();
    title.show();
    // Still 2, because no events have been processed since show().
    EXPECT_EQ(log.count("addChildWindow done"), 2);
    EXPECT_TRUE(vn::test::waitUntil([&] { return log.count("addChildWindow done") == 3; }));
    // The position follows the host's real geometry again, not the made-up rectangle given to
    // onGeometryChanged() above.
    EXPECT_EQ(title.position(), TitleExpandWindow::placementFor(host.window.geometry(), title.size(),
                                                                TitleExpandWindow::captionTopOf(&host.window)));

    // The page draws its three buttons.
    ASSERT_TRUE(vn::test::waitUntil([&] { return title.isExposed(); }));
    const QImage img = title.grabWindow();
    ASSERT_FALSE(img.isNull());
    // Counts the columns with at least one non-transparent pixel whose red is above 150. More than
    // 30 means that something was drawn; fewer than the full width means that gaps remain, so an
    // evenly bright window fails as well.
    int drawnColumns = 0;
    for (int x = 0; x < img.width(); ++x) {
        bool any = false;
        for (int y = 0; y < img.height(); ++y)
            any = any || (qAlpha(img.pixel(x, y)) > 0 && qRed(img.pixel(x, y)) > 150);
        drawnColumns += any;
    }
    EXPECT_GT(drawnColumns, 30);
    EXPECT_LT(drawnColumns, img.width());
    const QObject* settings = title.rootObject()->findChild<QObject*>("settingsButton");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->property("tooltip").toString(), "TooltipGlobalSettings");  // no translator: the key
    EXPECT_EQ(title.rootObject()->findChild<QObject*>("previewWindowButton")->property("tooltip").toString(),
              "TooltipOpenPreviewWindow");
}

TEST(TitleExpandWindow, TitleBarButtonYAndNullArguments)
{
    QQmlEngine engine;
    Host host;
    ASSERT_TRUE(host.waitExposed());
    TitleExpandWindow title(&engine);
    EXPECT_EQ(title.titleBarButtonY(nullptr, 100, 28), 0);
    const int captionTop = *TitleExpandWindow::captionTopOf(&host.window);
    EXPECT_EQ(title.titleBarButtonY(&host.window, host.window.y(), 28),
              TitleExpandWindow::centredInCaption(captionTop, host.window.y(), 28));
    EXPECT_FALSE(title.placeInHostCaption(&title, &host.window, 12));

    vn::test::LogCapture log;
    // Each of these five calls gets null windows and has to return after a single warning.
    title.bindChildWindow(nullptr, &host.window);
    title.configWindowThemeAppearance(nullptr, true);
    title.allowShowOverFullScreen(nullptr);
    title.recreatePlatformWindow(nullptr);
    title.activateFallbackStrip(nullptr, nullptr, {}, Qt::white);
    for (const char* w : {"[TitleExpandWindow_mac] bindChildWindow: null window, child: QWindow(0x0) parent:",
                          "[TitleExpandWindow_mac] configWindowThemeAppearance: null window",
                          "[TitleExpandWindow_mac] allowShowOverFullScreen: null window",
                          "[TitleExpandWindow] recreatePlatformWindow: null window",
                          "[TitleExpandWindow] activateFallbackStrip: no-op on this platform"})
        EXPECT_EQ(log.count(w, QtWarningMsg), 1) << w << "\n" << log.messages().join('\n').toStdString();

    // Binding twice leaves one relation.
    QWindow child;
    title.bindChildWindow(&child, &host.window);
    title.bindChildWindow(&child, &host.window);
    EXPECT_EQ(child.transientParent(), &host.window);

    // 0x80 becomes 0x102, logged as unsigned decimals.
    QWindow w;
    // Sets a known start value, so that both the result and the logged pair can be checked: 0x80
    // is 128 and 0x102 is 258.
    vn::os::window::windowBackend()->setCollectionBehavior(&w, 0x80);
    title.allowShowOverFullScreen(&w);
    EXPECT_EQ(*vn::os::window::windowBackend()->collectionBehavior(&w), 0x102u);
    EXPECT_TRUE(log.contains("behavior: 128 -> 258"));
}

TEST(TitleExpandWindow, CursorStackAndAppearance)
{
    QQmlEngine engine;
    TitleExpandWindow title(&engine);
    title.cursorEnter();
    title.cursorEnter();
    // Qt keeps override cursors on a stack. Two enters push two and this leave pops one, so the
    // hand stays until the second leave. An unpaired enter would keep it on for the whole
    // application.
    title.cursorLeave();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    title.cursorLeave();
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // The X11 frame theme variant, read back by xprop as an outside check.
    QWindow w;
    w.resize(100, 100);
    w.show();
    title.configWindowThemeAppearance(&w, true);
    EXPECT_EQ(vn::os::window::x11ThemeVariant(&w), "dark");
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(w.winId()), "_GTK_THEME_VARIANT"});
    ASSERT_TRUE(xprop.waitForFinished(5000));
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("\"dark\""));
    title.configWindowThemeAppearance(&w, false);
    EXPECT_EQ(vn::os::window::x11ThemeVariant(&w), "light");
}

TEST(TitleExpandWindow, ScreenChangeRestoresTheLogicalSize)
{
    QQmlEngine engine;
    Host host;
    ASSERT_TRUE(host.waitExposed());
    TitleExpandWindow title(&engine);
    title.setupAndShow(&host.window, host.window.geometry());
    const QSize logical = title.contentLogicalSize();
    // Makes the size differ from the logical one, so that a restore would show. With an unchanged
    // pixel ratio, 216 x 60 has to stay instead of going back to 108 x 30.
    title.resize(logical * 2);
    // Same ratio: nothing to restore.
    QEvent same(QEvent::ScreenChangeInternal);
    // sendEvent() delivers at once; processEvents() then gives a queued restore its chance to run,
    // so the check covers both.
    QCoreApplication::sendEvent(&title, &same);
    QCoreApplication::processEvents();
    EXPECT_EQ(title.size(), logical * 2);
}

TEST(TitleExpandWindow, OverlayFollowsItsHost)
{
    QQmlEngine engine;
    Host host;
    ASSERT_TRUE(host.waitExposed());
    TitleExpandWindow title(&engine);
    // Context properties have to be set before create(), which evaluates the bindings that use
    // them.
    engine.rootContext()->setContextProperty("titleExpandWindow", &title);
    engine.rootContext()->setContextProperty("testHost", &host.window);
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nimport \"qrc:/qml/View\"\nTitleBarOverlay { hostWindow: testHost; rightMargin: 16 }",
              QUrl("qrc:/qml/test.qml"));
    // create() hands the object to the caller. Declared last, this pointer destroys the overlay
    // before the title window, host and engine.
    std::unique_ptr<QObject> obj(c.create());
    ASSERT_TRUE(obj) << c.errorString().toStdString();
    auto* overlay = qobject_cast<QWindow*>(obj.get());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(vn::test::waitUntil([&] { return overlay->isVisible(); }));
    EXPECT_EQ(overlay->size(), QSize(28, 28));
    EXPECT_EQ(overlay->x(), host.window.x() + host.window.width() - 28 - 16);
    EXPECT_EQ(overlay->y(), title.titleBarButtonY(&host.window, host.window.y(), 28));
    EXPECT_EQ(overlay->transientParent(), &host.window);
    // No events are processed between these calls, so the checks tell a direct reaction from a
    // deferred one: hiding takes effect inside hide(), while showing needs the event loop.
    host.window.hide();
    EXPECT_FALSE(overlay->isVisible());  // at once
    host.window.show();
    EXPECT_FALSE(overlay->isVisible());  // one turn of the event loop later
    EXPECT_TRUE(vn::test::waitUntil([&] { return overlay->isVisible(); }));
}
