// The latency overlay window, opened by its own start-up function because the
// configuration written before the first event-loop turn switches it on.
#include "FileStoreManager.h"
#include "LatencyStats.h"
#include "LatencyStatusVM.h"
#include "LatencyStatusWindow.h"
#include "NetworkStatusVM.h"
#include "NetworkStatusWindow.h"
#include "VnTestSupport.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Depth-first search of the visual tree, the root included; the first match wins and null means
// none. It walks childItems() since findChild() follows QObject parents, which may not lead to
// items that a view creates from a model.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findItem(child, name))
            return hit;
    return nullptr;
}

QString textOf(QQuickView* view, const char* name)
{
    QQuickItem* item = findItem(view->rootObject(), QString::fromLatin1(name));
    // A name that is not found gives a marker text, so a failed comparison tells a missing item
    // from an empty one.
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

void send(QQuickView* view, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    const QPointF global = QPointF(view->position()) + local;
    // Qt gives a move event no button of its own and reports held ones in buttons, which describe
    // the state after the event; a release therefore passes NoButton there.
    QMouseEvent ev(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                   Qt::NoModifier);
    // sendEvent() handles the event before it returns, so the position can be checked straight
    // after.
    QCoreApplication::sendEvent(view, &ev);
}

class LatencyWindow : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the file is in place before these tests
    // turn the event loop. The tests share the two windows that this configuration opens.
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome;
        QFile f(FileStoreManager::getConfigPath() + QStringLiteral("appConfig.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"enableLatencyStatusWindow": true, "latencyStatusWindowScale": 1.5, "enableNetworkStatusWindow": true})");
    }
    static void TearDownTestSuite()
    {
        // The statistics are process-wide and on while the window is in use, as the first test
        // checks; they are switched off before the home object goes away.
        LatencyStats::Instance().setEnabled(false);
        delete home_;
    }
    static vn::test::PrivateHome* home_;
};
vn::test::PrivateHome* LatencyWindow::home_ = nullptr;

TEST_F(LatencyWindow, OpensBottomRightWithPlaceholders)
{
    ASSERT_TRUE(vn::test::waitUntil([] {
        QQuickView* v = LatencyStatusWindow::window();
        return v && v->isExposed() && v->rootObject();
    }));
    QQuickView* view = LatencyStatusWindow::window();
    EXPECT_TRUE(LatencyStats::Instance().enabled());
    const QRect area = view->screen()->availableGeometry();
    // QRect::right() and bottom() are the last pixel inside, not one past it. On an area 1920 wide
    // starting at 0, a 400 wide window has x = 1919 - 400 - 16 = 1503. The window may settle a
    // little after it is exposed, hence the wait.
    ASSERT_TRUE(vn::test::waitUntil([&] {
        return view->x() == area.right() - view->width() - 16 && view->y() == area.bottom() - view->height() - 16;
    }));
    EXPECT_TRUE(view->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(view->flags() & Qt::FramelessWindowHint);

    EXPECT_EQ(textOf(view, "lat_monitor"), QString::fromUtf8("未开启"));
    EXPECT_EQ(textOf(view, "lat_pacer"), QStringLiteral("-"));
    EXPECT_EQ(textOf(view, "lat_decode"), QStringLiteral("-"));
    EXPECT_EQ(textOf(view, "lat_skew"), QStringLiteral("-"));
    QQuickItem* row0 = findItem(view->rootObject(), QStringLiteral("lat_row_0"));
    QQuickItem* row12 = findItem(view->rootObject(), QStringLiteral("lat_row_12"));
    ASSERT_NE(row0, nullptr);
    ASSERT_NE(row12, nullptr);

    const QString shot = QString::fromLocal8Bit(qgetenv("VN_SHOT_DIR"));
    if (!shot.isEmpty())
        view->grabWindow().save(shot + QStringLiteral("/latency_overlay.png"));

    // A refresh with new data keeps the row delegates.
    const qint64 now = vn::Clock::wall().nowMs();
    LatencyStats::Instance().report(LatencyStats::CaptureArrival, now - 3);
    // A window needs a millisecond to count.
    const qint64 until = now + 2;
    ASSERT_TRUE(vn::test::waitUntil([until] { return vn::Clock::wall().nowMs() >= until; }));
    LatencyStatusVM::Instance()->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(findItem(view->rootObject(), QStringLiteral("lat_row_0")), row0);
    EXPECT_EQ(findItem(view->rootObject(), QStringLiteral("lat_row_12")), row12);
}

TEST_F(LatencyWindow, ClearButtonResetsWithoutDragAndElsewhereDrags)
{
    // Not waited for: the first test has already waited until this window was open, so this test
    // has to run after it.
    QQuickView* view = LatencyStatusWindow::window();
    ASSERT_NE(view, nullptr);
    // Without a drop the total could be 0 from the start, and the check after the click would
    // prove nothing.
    LatencyStats::Instance().reportCaptureDrop();
    LatencyStatusVM::Instance()->refresh();
    ASSERT_GT(LatencyStatusVM::Instance()->captureDropTotal(), 0);

    QQuickItem* button = findItem(view->rootObject(), QStringLiteral("noDrag_pacerClear"));
    ASSERT_NE(button, nullptr);
    const QPointF onButton = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    const QPoint before = view->position();
    // First a drag that starts on the button, which must not move the window, then a plain click.
    // The drag ends 30 px away in both directions, so the click is sent by itself.
    send(view, QEvent::MouseButtonPress, onButton, Qt::LeftButton);
    send(view, QEvent::MouseMove, onButton + QPointF(30, 30), Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, onButton + QPointF(30, 30), Qt::NoButton);
    send(view, QEvent::MouseButtonPress, onButton, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, onButton, Qt::NoButton);
    EXPECT_EQ(view->position(), before);
    EXPECT_EQ(LatencyStatusVM::Instance()->captureDropTotal(), 0);

    // Anywhere else: the window follows the pointer until the release.
    const QPointF title(12, 12);
    send(view, QEvent::MouseButtonPress, title, Qt::LeftButton);
    send(view, QEvent::MouseMove, title + QPointF(-40, -25), Qt::LeftButton);
    EXPECT_EQ(view->position(), before + QPoint(-40, -25));
    send(view, QEvent::MouseButtonRelease, title + QPointF(-40, -25), Qt::NoButton);
    const QPoint after = view->position();
    send(view, QEvent::MouseMove, title + QPointF(-80, -80), Qt::NoButton);
    EXPECT_EQ(view->position(), after);
}

TEST_F(LatencyWindow, NetworkWindowBottomLeftShowsVntpDashesAndDragsEverywhere)
{
    ASSERT_TRUE(vn::test::waitUntil([] {
        QQuickView* v = NetworkStatusWindow::window();
        return v && v->isExposed() && v->rootObject();
    }));
    QQuickView* view = NetworkStatusWindow::window();
    const QRect area = view->screen()->availableGeometry();
    ASSERT_TRUE(vn::test::waitUntil(
        [&] { return view->x() == area.left() + 16 && view->y() == area.bottom() - view->height() - 16; }));

    // Camera 2, 25 thousandths of loss, 18 ms round trip, 120 ms buffer. The texts below show 2.50
    // %, and fields VNTP has no figure for show a dash, where the view model holds -1.
    NetworkStatusVM::Instance()->onVntpStatistics(2, 25, 18, 120, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(view, "net_title"), QString::fromUtf8("VNTP 网络 (cam 2)"));
    EXPECT_EQ(textOf(view, "net_lossRaw"), QString::fromUtf8("原始 2.50%"));
    EXPECT_EQ(textOf(view, "net_lossRes"), QString::fromUtf8("残余 -"));
    EXPECT_EQ(textOf(view, "net_bandwidth"), QStringLiteral("-"));
    EXPECT_EQ(textOf(view, "net_dropLate"), QString::fromUtf8("迟到 -"));
    EXPECT_EQ(textOf(view, "net_buf"), QString::fromUtf8("组缓冲 120 ms"));
    QQuickItem* loss = findItem(view->rootObject(), QStringLiteral("net_lossRaw"));
    // The window follows its content's size.
    ASSERT_TRUE(vn::test::waitUntil([view] { return view->width() == qRound(view->rootObject()->width()); }));
    EXPECT_EQ(loss->property("color").value<QColor>(), QColor("#FF5A5A"));
    const QString shot = QString::fromLocal8Bit(qgetenv("VN_SHOT_DIR"));
    if (!shot.isEmpty())
        view->grabWindow().save(shot + QStringLiteral("/network_overlay.png"));

    const QPoint before = view->position();
    // The press lands on a text, two units in from its corner: unlike the button in the latency
    // window, it does not stop the drag.
    const QPointF on = loss->mapToScene(QPointF(2, 2));
    send(view, QEvent::MouseButtonPress, on, Qt::LeftButton);
    send(view, QEvent::MouseMove, on + QPointF(20, -10), Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, on + QPointF(20, -10), Qt::NoButton);
    EXPECT_EQ(view->position(), before + QPoint(20, -10));
}

}  // namespace
