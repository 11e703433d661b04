// The tracking overlay over the real view model under Xvfb: a box drawn with the mouse
// reaches the camera normalised, a report draws the frame (red while lost), its close
// button ends tracking, a double-click sends a point, and the guide goes when dismissed.
#include "FakePtzPeers.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Searches depth first through the visual children, starting with the item itself, and returns the
// first match. A null start gives null, so a view that failed to load ends in a failed check
// instead of a crash.
QQuickItem* find(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* hit = find(child, name))
            return hit;
    return nullptr;
}

// Builds registry, peers, view model and view in the order they depend on each other. The device
// must be registered and made the controlled one before the view model is created.
struct OverlayRig {
    OverlayRig()
    {
        registry = &fx.make();
        fx.installAll(*registry);
        peers.addPreview("R47");
        VideoDeviceInfo d = makeDevice("R47", 0x0116, 1, 1, 4);
        FirmwareConfig f;
        f.setFirmwareVersion2("1.1.1");
        d.setFirmwareConfig(f);
        DeviceCtrlConfig c;
        c.deviceMode = DeviceMode(0);
        d.setDeviceCtrlConfig(c);
        registry->addVideoDevice(d);
        registry->setControlledDevice({"R47", 4});
        fx.advance(500);
        // The view model runs on the fixture's fake clock, so its time moves only when the test
        // advances it.
        vm = std::make_unique<PtzDeviceOptVM>(registry, &peers, fx.clock.clock());
        // Drops the calls recorded during setup, because the tests compare the recorded list
        // exactly.
        peers.take();
        // Must be set before the source is loaded, since the overlay's bindings look the name up
        // while it is created.
        view.engine()->rootContext()->setContextProperty("ptzDeviceOptVM", vm.get());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The root item fills the view, so 800x400 fixes the scale of the checks: 80 pixels across
        // or 40 down are 0.1.
        view.resize(800, 400);
        view.setSource(QUrl("qrc:/qml/View/Ptz/TrackingOverlay.qml"));
        view.show();
        // A fatal assertion returns from its function and cannot be used in a constructor, so the
        // test itself checks that the root object exists.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QQuickItem* item(const QString& name) { return find(view.rootObject(), name); }

    // Members are destroyed in reverse order: the view goes first, while the view model, peers and
    // registry that it reaches through raw pointers still exist.
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakePtzPeers peers;
    std::unique_ptr<PtzDeviceOptVM> vm;
    QQuickView view;
};

}  // namespace

TEST(TrackingOverlay, DrawReportAndClose)
{
    OverlayRig rig;
    ASSERT_TRUE(rig.view.rootObject()) << "overlay did not load";
    QQuickItem* guide = rig.item("trackingGuide");
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isVisible());

    // A box from (80, 40) to (240, 200) of 800x400.
    QTest::mousePress(&rig.view, Qt::LeftButton, {}, QPoint(80, 40));
    QTest::mouseMove(&rig.view, QPoint(160, 120));
    QTest::mouseMove(&rig.view, QPoint(240, 200));
    QTest::mouseRelease(&rig.view, Qt::LeftButton, {}, QPoint(240, 200));
    // One drag gives exactly two calls in this order: the request with id 1, then reports switched
    // on. The box is 160 pixels each way, which is 0.2 of the width but 0.4 of the height.
    ASSERT_EQ(rig.peers.take(), QStringList({"track  1 id=1", "report  1"}));
    EXPECT_NEAR(rig.peers.lastBox.x, 0.1f, 1e-3);
    EXPECT_NEAR(rig.peers.lastBox.y, 0.1f, 1e-3);
    EXPECT_NEAR(rig.peers.lastBox.w, 0.2f, 1e-3);
    EXPECT_NEAR(rig.peers.lastBox.h, 0.4f, 1e-3);

    // Carries the id that the drawn box was sent with. On 800x400 the frame belongs at x 0.25 *
    // 800 = 200 and y 0.5 * 400 = 200, 200 wide.
    emit rig.peers.objectTrackReport("R47", ObjectTrackMode(1), 1, 0.25f, 0.5f, 0.25f, 0.25f, 0.9f);
    QQuickItem* frame = rig.item("trackingFrame");
    ASSERT_TRUE(frame);
    QTRY_VERIFY(frame->isVisible());
    EXPECT_NEAR(frame->x(), 200, 1);
    EXPECT_NEAR(frame->y(), 200, 1);
    EXPECT_NEAR(frame->width(), 200, 1);
    EXPECT_FALSE(guide->isVisible());
    emit rig.peers.objectTrackReport("R47", ObjectTrackMode(3), 1, 0.25f, 0.5f, 0.25f, 0.25f, 0.9f);
    QTRY_VERIFY(rig.item("trackingLostNotice")->isVisible());
    // The border is a grouped property, so its colour is read through the object behind it.
    EXPECT_EQ(frame->property("border").value<QObject*>()->property("color").value<QColor>(), QColor("#ff6b6b"));

    QQuickItem* close = rig.item("trackingClose");
    ASSERT_TRUE(close);
    // The button moves with the frame, so its centre is taken from the live item and mapped to
    // scene coordinates, which match the view's.
    const QPointF c = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, c.toPoint());
    // Ending sends id 0 and uses up no number, which is why the double-click below goes out with
    // id 2.
    EXPECT_EQ(rig.peers.take(), QStringList({"track  0 id=0", "report  0"}));
    QTRY_VERIFY(!frame->isVisible());

    QTest::mouseDClick(&rig.view, Qt::LeftButton, {}, QPoint(400, 200));
    const QStringList calls = rig.peers.take();
    // Looks only for the point request, so other calls caused by the same double-click do not fail
    // the test.
    EXPECT_TRUE(calls.contains("track  2 id=2")) << calls.join(" | ").toStdString();
    EXPECT_NEAR(rig.peers.lastBox.x, 0.5f, 1e-3);

    QTest::mouseClick(&rig.view, Qt::LeftButton, {},
                      rig.item("trackingGuideDismiss")
                          ? rig.item("trackingGuideDismiss")->mapToScene(QPointF(5, 5)).toPoint()
                          : QPoint());
    EXPECT_FALSE(rig.vm->vizaGuideVisible());
}

// While the camera focuses and meters on a chosen area, a click sends a 96-pixel square
// around it, kept inside the preview; without interactive preview nothing goes.
TEST(TrackingOverlay, ClickSendsTheFocusAndMeteringSquare)
{
    RegistryFixture fx;
    VideoDeviceManage* registry = &fx.make();
    fx.installAll(*registry);
    FakePtzPeers peers;
    AvDeviceInfo* info = peers.addPreview("DD1");
    info->set_isConnected(true);
    VideoDeviceInfo d = makeDevice("DD1", 0x00DD, 1, 1, 4);
    d.setDeviceCtrlConfig(DeviceCtrlConfig{});
    registry->addVideoDevice(d);
    registry->setControlledDevice({"DD1", 4});
    fx.advance(500);
    PtzDeviceOptVM vm(registry, &peers, fx.clock.clock());
    // Both modes are set to the area setting, so one click must produce a focus call and a
    // metering call. The calls made by the switches themselves are discarded before the view
    // opens.
    vm.changeFocusMode("", 2);
    vm.changeMeterMode("", 2);
    peers.take();

    QQuickView view;
    view.engine()->rootContext()->setContextProperty("ptzDeviceOptVM", &vm);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(960, 480);
    view.setSource(QUrl("qrc:/qml/View/Ptz/TrackingOverlay.qml"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.rootObject());
    // The cast makes the variant hold a plain QObject pointer, the form in which the item takes
    // its preview object.
    view.rootObject()->setProperty("avInfo", QVariant::fromValue(static_cast<QObject*>(info)));
    ASSERT_TRUE(view.rootObject()->property("areaClicks").toBool());

    // (480, 240) of 960x480: the square (432, 192, 96, 96) = (0.45, 0.4, 0.1, 0.2).
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(480, 240));
    // The peers get the square in steps of 1/255, cut to whole numbers: 0.45 * 255 = 114.75 gives
    // 114, and 0.1 * 255 = 25.5 gives 25.
    EXPECT_EQ(peers.take(), QStringList({"focus DD1 2 (114,102,25,51)", "meter DD1 2 (114,102,25,51)"}));
    // At the corner the square stays inside: (0, 0, 0.1, 0.2).
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    // Centred on (5, 5) the square would start at -43. It is shifted to 0 and keeps its full size.
    EXPECT_EQ(peers.take(), QStringList({"focus DD1 2 (0,0,25,51)", "meter DD1 2 (0,0,25,51)"}));

    info->set_isPrivacy(true);
    // Waits until the overlay has followed the privacy change; a click sent earlier could still
    // count as an area click.
    QTRY_VERIFY(!view.rootObject()->property("areaClicks").toBool());
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(480, 240));
    EXPECT_TRUE(peers.take().isEmpty());
}
