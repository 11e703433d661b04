// The device page over the real view models and the real registry under Xvfb, driven by
// objectName: the camera grid, the hand-over of the controlled camera, the card's rows and
// tabs, the drag reorder, the copy icon, the remote entry, the wireless notice, removing
// both cameras; screenshots at 1124x580 and 1440x760.
#include "DeviceInfoVM.h"
#include "DeviceModuleConfigVM.h"
#include "FakeDevicePagePeers.h"
#include "RegistryFakes.h"
#include "RemoteDeviceVM.h"
#include "VideoDeviceVM.h"
#include "VnTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PageRig {
    // A third camera named thirdName when one is given.
    explicit PageRig(const QString& thirdName = {})
    {
        registry = &fx.make();
        fx.installAll(*registry);
        add("V2CAM", 0x0116, "Gimbal");
        add("WEBCAM", 0x0151, "Webcam");
        if (!thirdName.isEmpty())
            add("NAMED", 0x0151, thirdName);
        registry->updateDeviceSn("WEBCAM", "WC-0151-7", SnType::Device);
        registry->setControlledDevice({"V2CAM", 1});
        fx.advance(500);
        video = std::make_unique<VideoDeviceVM>(registry, &peers, fx.clock.clock());
        remote = std::make_unique<RemoteDeviceVM>(&remoteManage);
        modules =
            std::make_unique<DeviceModuleConfigVM>(registry, DeviceModuleManage::Instance()->getFullDeviceModules());
        info = std::make_unique<DeviceInfoVM>(registry, &peers, fx.clock.clock());
        QQmlContext* root = view.engine()->rootContext();
        root->setContextProperty("videoDeviceVM", video.get());
        root->setContextProperty("remoteDeviceVM", remote.get());
        root->setContextProperty("deviceModuleConfigVM", modules.get());
        root->setContextProperty("deviceInfoVM", info.get());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1124, 580);
        view.setSource(QUrl("qrc:/qml/Page/DevicePage.qml"));
        view.show();
    }
    void add(const QString& key, quint32 pid, const QString& name)
    {
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, registry->getAllVideoDevices().size() + 1);
        d.setDeviceName(name);
        registry->addVideoDevice(d);
    }
    // Items by objectName through the visual tree, so that delegates and popups are found.
    static QQuickItem* find(QQuickItem* from, const QString& name)
    {
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* hit = find(child, name))
                return hit;
        return nullptr;
    }
    QQuickItem* item(const QString& name) const { return find(view.contentItem(), name); }
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible() && i->width() > 0 && i->height() > 0;
    }
    QPoint centre(QQuickItem* i) const { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << name.toStdString();
        QTest::mouseClick(&view, button, {}, centre(i));
    }
    QString text(const QString& rowName) const
    {
        QQuickItem* row = item(rowName);
        QQuickItem* value = row ? find(row, "optionValue") : nullptr;
        return value ? value->property("text").toString() : QString();
    }
    QStringList tabs() const
    {
        QStringList out;
        for (const QVariantMap& tab : modules->controlledDeviceModules())
            if (shown("deviceTab_" + tab.value("value").toString()))
                out << tab.value("value").toString();
        return out;
    }
    // A tile or the whole screen is not cut: every item named is inside the window.
    bool inside(const QString& name) const
    {
        QQuickItem* i = item(name);
        if (!i)
            return false;
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return r.left() >= 0 && r.top() >= 0 && r.right() <= view.width() && r.bottom() <= view.height();
    }
    QImage shot(const QString& file)
    {
        QImage image = view.grabWindow();
        image.save(QStringLiteral(VN_SCREENSHOT_DIR) + "/" + file);
        return image;
    }

    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakeDevicePagePeers peers;
    RemoteDeviceManage remoteManage{nullptr};
    std::unique_ptr<VideoDeviceVM> video;
    std::unique_ptr<RemoteDeviceVM> remote;
    std::unique_ptr<DeviceModuleConfigVM> modules;
    std::unique_ptr<DeviceInfoVM> info;
    QQuickView view;
};

// The text items (Text, and the labels inside controls) whose text holds needle.
void textItemsHolding(QQuickItem* from, const QString& needle, QList<QQuickItem*>& out)
{
    if (from->metaObject()->indexOfProperty("textFormat") >= 0 && from->property("text").toString().contains(needle))
        out << from;
    for (QQuickItem* child : from->childItems())
        textItemsHolding(child, needle, out);
}

QStringList topValues(const QList<QVariantMap>& list)
{
    QStringList out;
    for (const QVariantMap& m : list)
        out << m.value("value").toString();
    return out;
}

}  // namespace

TEST(DevicePage, CamerasControlRowsTabsDragCopyRemoteAndRemoval)
{
    PageRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.view));
    ASSERT_TRUE(rig.view.errors().isEmpty()) << rig.view.errors().first().toString().toStdString();
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("deviceTile_V2CAM") && rig.shown("deviceTile_WEBCAM"); }));
    EXPECT_FALSE(rig.shown("noDeviceView"));
    EXPECT_FALSE(rig.shown("remoteEntry"));

    // Clicking the webcam: the page marks it at once, the registry follows 500 ms later.
    QSignalSpy controlled(rig.registry, &VideoDeviceManage::controlledDeviceChanged);
    rig.click("deviceTile_WEBCAM");
    EXPECT_EQ(rig.video->controlledDeviceKey(), "WEBCAM");
    rig.fx.advance(499);
    EXPECT_EQ(controlled.count(), 0);
    rig.fx.advance(1);
    ASSERT_EQ(controlled.count(), 1);
    EXPECT_EQ(controlled.at(0).at(0).value<VideoDeviceManage::DevicePair>().first, "WEBCAM");
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("infoRow_deviceSn"); }));
    EXPECT_EQ(rig.text("infoRow_pid"), "0X0151");
    EXPECT_EQ(rig.text("infoRow_deviceSn"), "WC-0151-7");
    EXPECT_FALSE(rig.shown("infoRow_packageSn"));
    const QStringList webcamTabs = topValues(rig.modules->controlledDeviceModules());
    EXPECT_FALSE(webcamTabs.isEmpty());
    EXPECT_EQ(rig.tabs(), webcamTabs);

    // Screenshots: nothing of the page outside the window at either size.
    for (const QSize& size : {QSize(1124, 580), QSize(1440, 760)}) {
        rig.view.resize(size);
        ASSERT_TRUE(vn::test::waitUntil([&] { return rig.view.rootObject()->width() == size.width(); }));
        QTest::qWait(50);
        for (const char* name :
             {"deviceTile_V2CAM", "deviceTile_WEBCAM", "infoRow_deviceSn", "infoRow_firmwareVersion", "deviceTabBar"})
            EXPECT_TRUE(rig.inside(name)) << name << " at " << size.width();
        const QImage image = rig.shot(QStringLiteral("device_page_%1x%2.png").arg(size.width()).arg(size.height()));
        EXPECT_EQ(image.size(), size);
    }
    rig.view.resize(1124, 580);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.view.rootObject()->width() == 1124; }));

    // The copy icon fills the clipboard with the rows.
    QGuiApplication::clipboard()->clear();
    QQuickItem* row = rig.item("infoRow_deviceSn");
    QQuickItem* icon = PageRig::find(row, "optionIcon");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(vn::test::waitUntil([&] { return icon->isVisible(); }));
    QTest::mouseClick(&rig.view, Qt::LeftButton, {}, rig.centre(icon));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("DeviceCode:WC-0151-7\n"));

    // A drag of the webcam onto the camera before it reorders the registry's display order.
    const QPoint from = rig.centre(rig.item("deviceTile_WEBCAM"));
    const QPoint to = rig.centre(rig.item("deviceTile_V2CAM"));
    QTest::mousePress(&rig.view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(&rig.view, from + (to - from) * step / 8);
    QTest::mouseRelease(&rig.view, Qt::LeftButton, {}, to);
    QStringList order;
    for (const auto& d : rig.registry->getAllConfiguredDevicesInDisplayOrder())
        order << d.deviceKey();
    EXPECT_EQ(order, QStringList({"WEBCAM", "V2CAM"}));

    // The remote entry is there while a receiver is.
    rig.remoteManage.onRemoteAdded(0x328F, 0x00DB, "RX1", 21);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("remoteEntry"); }));
    rig.remoteManage.onRemoteRemoved(0x328F, 0x00DB, "RX1", 21);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !rig.shown("remoteEntry"); }));

    // A wireless-capable camera outside the list raises its notice.
    emit rig.registry->sigUsbDeviceAdded("WIFICAM", CONNECTED_STA_INITIAL, ConnectedType(0), true);
    ASSERT_TRUE(vn::test::waitUntil([&] {
        QObject* dialog = rig.view.rootObject()->findChild<QObject*>("wirelessConnectDialog");
        return dialog && dialog->property("opened").toBool();
    }));
    rig.click("wirelessConnectDialogReject");

    // The context menu's remove on both: the no-device view; the registry keeps both records
    // with type 0, and the saved list (configured cameras only) holds neither.
    for (const char* key : {"WEBCAM", "V2CAM"}) {
        rig.click(QStringLiteral("deviceTile_%1").arg(key), Qt::RightButton);
        ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("menuRemove"); })) << key;
        rig.click("menuRemove");
        rig.fx.advance(500);
    }
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("noDeviceView"); }));
    EXPECT_EQ(rig.peers.calls, QStringList({"removeUsb 2", "removeUsb 1"}));
    for (const char* key : {"WEBCAM", "V2CAM"})
        EXPECT_EQ(rig.registry->findVideoDeviceByKey(key)->connectedType(), ConnectedType(0)) << key;
    rig.registry->flushPendingSave();
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import json,sys; d=json.load(open(sys.argv[1])); "
                                      "print(' '.join(sorted(k for k,v in d.items() if isinstance(v,dict))))",
                                      rig.fx.savedPath()});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "");
}

// A camera whose name is markup: shown as the characters it is, and the picture it names is
// never fetched.
TEST(DevicePage, CameraNamedWithMarkupShowsTheCharactersAndFetchesNothing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++requests;
            s->abort();
            s->deleteLater();
        }
    });
    const QString name =
        QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\" width=40 height=40><b>Cam</b>").arg(server.serverPort());
    PageRig rig(name);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.view));
    ASSERT_TRUE(rig.view.errors().isEmpty()) << rig.view.errors().first().toString().toStdString();
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("deviceTile_NAMED"); }));
    rig.click("deviceTile_NAMED");
    rig.fx.advance(500);
    QSignalSpy swapped(&rig.view, &QQuickWindow::frameSwapped);
    rig.view.update();
    ASSERT_TRUE(vn::test::waitUntil([&] { return swapped.count() >= 2; }));

    QList<QQuickItem*> shown;
    textItemsHolding(rig.view.contentItem(), QStringLiteral("<img src="), shown);
    ASSERT_FALSE(shown.isEmpty());
    for (QQuickItem* item : shown) {
        EXPECT_EQ(item->property("textFormat").toInt(), 0) << item->metaObject()->className();  // Text.PlainText
        EXPECT_GT(item->property("contentWidth").toReal(), 0.0);
    }
    rig.shot(QStringLiteral("device_page_markup_name.png"));
    // A fetch would have started while the text was laid out; give its connection time to come.
    EXPECT_FALSE(vn::test::waitUntil([&] { return requests > 0; }, 1000));
    EXPECT_EQ(requests, 0);
}
