// The device page with the PTZ modules over the real view models under Xvfb: the
// camera-mode buttons of a tracking camera send their mode, a rename is sent trimmed and
// a refused one shows its notice until one is taken; at 1124x580 and 1440x760 nothing is cut.
#include "DeviceInfoVM.h"
#include "DeviceModuleConfigVM.h"
#include "FakeDevicePagePeers.h"
#include "FakePtzPeers.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"
#include "RemoteDeviceVM.h"
#include "VideoDeviceVM.h"
#include "VnTestSupport.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Depth-first search that tests the start item before its children and returns the first hit, or
// nullptr. It follows childItems(), the visual tree, so items a Repeater creates are reached
// wherever their QObject parent is. The start item must not be null, as its name is read at once.
QQuickItem* find(QQuickItem* from, const QString& name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* hit = find(child, name))
            return hit;
    return nullptr;
}

// Puts the real page in a window, with real view models over a fixture registry and fake peers
// that record the commands sent. A test changes the registry or clicks the page, then compares
// what ptzPeers.take() returns.
struct PtzPageRig {
    PtzPageRig()
    {
        registry = &fx.make();
        fx.installAll(*registry);
        VideoDeviceInfo d = makeDevice("V2CAM", 0x0116, 1, 1, 1);
        d.setDeviceName("Gimbal");
        d.setSupportRename(true);
        DeviceCtrlConfig c;
        // Mode 0 is the state the first test expects to find marked before it clicks another mode.
        c.deviceMode = DeviceMode(0);
        d.setDeviceCtrlConfig(c);
        registry->addVideoDevice(d);
        // The key and index match those given to makeDevice above, which is what ties this
        // selection to the camera just added.
        registry->setControlledDevice({"V2CAM", 1});
        fx.advance(500);
        video = std::make_unique<VideoDeviceVM>(registry, &peers, fx.clock.clock());
        remote = std::make_unique<RemoteDeviceVM>(&remoteManage);
        modules =
            std::make_unique<DeviceModuleConfigVM>(registry, DeviceModuleManage::Instance()->getFullDeviceModules());
        info = std::make_unique<DeviceInfoVM>(registry, &peers, fx.clock.clock());
        ptz = std::make_unique<PtzDeviceOptVM>(registry, &ptzPeers, fx.clock.clock());
        QQmlContext* root = view.engine()->rootContext();
        // The names are set before setSource so that the page's bindings find them on their first
        // evaluation. The context takes no ownership; the unique_ptr members keep the view models
        // alive.
        root->setContextProperty("videoDeviceVM", video.get());
        root->setContextProperty("remoteDeviceVM", remote.get());
        root->setContextProperty("deviceModuleConfigVM", modules.get());
        root->setContextProperty("deviceInfoVM", info.get());
        root->setContextProperty("ptzDeviceOptVM", ptz.get());
        // The root item follows the window size, so the resizes in the tests really lay the page
        // out again.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1124, 580);
        view.setSource(QUrl("qrc:/qml/Page/DevicePage.qml"));
        view.show();
        // Drops whatever was recorded while the page was being built, so the first take() in a
        // test holds just the commands that test caused.
        ptzPeers.take();
    }
    // Searches again on every call instead of caching, because a model change can replace the
    // delegates. Gives nullptr while no item has that name.
    QQuickItem* item(const QString& name) const { return find(view.contentItem(), name); }
    // isVisible() also takes hidden ancestors into account, and an item laid out with no size
    // counts as not shown. An item scrolled out of view can still pass here; inside() looks at the
    // position.
    bool shown(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i && i->isVisible() && i->width() > 0 && i->height() > 0;
    }
    // Compares the item's scene rectangle with the window. At a width of 1124, an item at x 1100
    // that is 30 wide ends at 1130 and fails. Visibility and clipping by a parent are not
    // considered, so a test pairs this with shown() where that matters.
    bool inside(const QString& name) const
    {
        QQuickItem* i = item(name);
        if (!i)
            return false;
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return r.left() >= 0 && r.top() >= 0 && r.right() <= view.width() && r.bottom() <= view.height();
    }
    void click(const QString& name)
    {
        // Positioners lay out at the next polish; a click before it hits the old places.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&view));
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << name.toStdString();
        // The click goes to the window at the item's centre, not to the item itself, so whatever
        // lies there receives it. An item outside the viewport has to be brought in with reveal()
        // first.
        QTest::mouseClick(&view, Qt::LeftButton, {}, i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    // Scrolls the module area so that the item shows.
    void reveal(const QString& name)
    {
        QQuickTest::qWaitForPolish(&view);
        QQuickItem* i = item(name);
        // Climbs to the nearest enclosing Flickable and scrolls that one alone. With no such item
        // the loop does not run, and the click() that follows reports the missing name.
        for (QQuickItem* p = i ? i->parentItem() : nullptr; p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            // Measured against the content item, the position does not depend on how far the area
            // is scrolled already.
            auto* content = p->property("contentItem").value<QQuickItem*>();
            const qreal y = i->mapToItem(content, QPointF(0, 0)).y();
            // The floor of 0 covers content shorter than the viewport and keeps the clamp bounds
            // in order. With content 900 high in a 500 viewport the limit is 400: an item at y 200
            // scrolls to 192, leaving 8 pixels above it, while one at 700 stops at 400.
            const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", std::clamp<qreal>(y - 8, 0, maxY));
            QCoreApplication::processEvents();
            return;
        }
    }
    // The tab that holds a module.
    QString tabOf(const QString& module) const
    {
        // The search covers the modules of the camera controlled at this moment, so call it after
        // setControlledDevice. An empty result means that no tab has the module.
        for (const QVariantMap& tab : modules->controlledDeviceModules())
            for (const QVariant& child : tab.value("children").toList())
                if (child.toMap().value("value").toString() == module)
                    return tab.value("value").toString();
        return {};
    }

    // Member order matters: destruction runs backwards, so the view and its bindings go first,
    // then the view models, then the peers and the fixture they point to.
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakeDevicePagePeers peers;
    FakePtzPeers ptzPeers;
    RemoteDeviceManage remoteManage{nullptr};
    std::unique_ptr<VideoDeviceVM> video;
    std::unique_ptr<RemoteDeviceVM> remote;
    std::unique_ptr<DeviceModuleConfigVM> modules;
    std::unique_ptr<DeviceInfoVM> info;
    std::unique_ptr<PtzDeviceOptVM> ptz;
    QQuickView view;
};

// Types text into the focused item, key by key.
void typeText(QQuickView& view, const char* text)
{
    // The keys go to the window, which passes them to the item with active focus, so a field must
    // be focused before this is called. One char makes one key click, which suits ASCII text.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&view, *c);
}

}  // namespace

// Runs as one sequence on a single rig: the refused rename leaves its notice up on purpose, so
// that the layout checks cover it too, and the accepted one at the end clears it.
TEST(PtzDevicePage, ModeButtonsRenameAndLayout)
{
    PtzPageRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.view));
    // The message is built just when the assertion fails, so first() is not called on an empty
    // list.
    ASSERT_TRUE(rig.view.errors().isEmpty()) << rig.view.errors().first().toString().toStdString();

    const QString tab = rig.tabOf("deviceMode");
    ASSERT_FALSE(tab.isEmpty()) << "no tab holds the camera-mode module";
    rig.click("deviceTab_" + tab);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzDeviceMode_2"); }));
    EXPECT_TRUE(rig.item("ptzDeviceMode_0")->property("primary").toBool());
    rig.click("ptzDeviceMode_2");
    // The recorded text is the command, the device key and the value. The two blanks mean that the
    // page passed an empty key; the rename below carries the key V2CAM.
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"mode  2"}));

    ASSERT_TRUE(rig.shown("ptzDeviceNameField"));
    // The blanks on both sides are there to be trimmed. The peer's record puts the name in
    // brackets, so a leftover blank would show in the comparison.
    rig.item("ptzDeviceNameField")->setProperty("text", "  Desk cam ");
    rig.click("ptzDeviceNameSave");
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"alias V2CAM [Desk cam]"}));
    // The fake peer does not answer by itself; the test emits the device's verdict.
    emit rig.ptzPeers.setDeviceAliasResult("V2CAM", false);
    EXPECT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzDeviceNameError"); }));

    for (const QSize size : {QSize(1124, 580), QSize(1440, 760)}) {
        rig.view.resize(size);
        // The window system may apply a resize later, so the geometry is not checked until the new
        // width has arrived.
        ASSERT_TRUE(vn::test::waitUntil([&] { return rig.view.width() == size.width(); }));
        QCoreApplication::processEvents();
        for (const char* name :
             {"ptzDeviceMode_0", "ptzDeviceMode_2", "ptzDeviceNameSave", "ptzDeviceNameError", "ptzFactoryReset"})
            EXPECT_TRUE(rig.inside(name)) << name << " at " << size.width();
        rig.view.grabWindow().save(QStringLiteral(VN_SCREENSHOT_DIR) +
                                   QStringLiteral("/ptz_device_page_%1.png").arg(size.width()));
    }
    // The notice stays until a rename is taken.
    EXPECT_TRUE(rig.shown("ptzDeviceNameError"));
    emit rig.ptzPeers.setDeviceAliasResult("V2CAM", true);
    EXPECT_TRUE(vn::test::waitUntil([&] { return !rig.shown("ptzDeviceNameError"); }));
}

// What the user types in the name field survives a refresh of the device record; the
// camera's name comes back once it takes one, and another camera shows its own.
TEST(PtzDevicePage, NameFieldKeepsTypingAcrossRefresh)
{
    PtzPageRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.view));
    rig.click("deviceTab_" + rig.tabOf("deviceMode"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzDeviceNameField"); }));
    QQuickItem* field = rig.item("ptzDeviceNameField");
    EXPECT_EQ(field->property("text").toString(), "Gimbal");

    rig.click("ptzDeviceNameField");
    ASSERT_TRUE(vn::test::waitUntil([&] { return field->hasActiveFocus(); }));
    // Selects the old name so that the typing replaces it; without this the field would still
    // contain "Gimbal".
    QTest::keyClick(&rig.view, Qt::Key_A, Qt::ControlModifier);
    typeText(rig.view, "Desk");
    ASSERT_EQ(field->property("text").toString(), "Desk");

    // Refreshes of the record while typing.
    rig.registry->updateDeviceBatteryLevel("V2CAM", 40);
    // This refresh changes the very name the field displays, and even so the edit in progress has
    // to win.
    rig.registry->updateCustomDeviceName("V2CAM", "Elsewhere");
    QCoreApplication::processEvents();
    EXPECT_EQ(field->property("text").toString(), "Desk");

    typeText(rig.view, " cam ");
    rig.click("ptzDeviceNameSave");
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"alias V2CAM [Desk cam]"}));
    emit rig.ptzPeers.setDeviceAliasResult("V2CAM", false);
    // After the refusal one more refresh arrives. The field must keep "Desk cam " with its
    // trailing blank, since trimming applies to the name sent and not to the text being edited.
    rig.registry->updateDeviceBatteryLevel("V2CAM", 41);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->property("text").toString(), "Desk cam ") << "a refused name stays for a retry";

    // Taken: the field follows the camera again.
    rig.registry->updateCustomDeviceName("V2CAM", "Desk cam");
    // No accepting result is emitted in this test: the edit ends when the record's name equals the
    // trimmed text. "Studio" then shows that the field follows the record again.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->property("text").toString(), "Desk cam");
    rig.registry->updateCustomDeviceName("V2CAM", "Studio");
    QCoreApplication::processEvents();
    EXPECT_EQ(field->property("text").toString(), "Studio");

    // An edit left unsaved gives way to the next camera's name.
    typeText(rig.view, "x");
    VideoDeviceInfo other = makeDevice("V2CAM2", 0x0116, 1, 1, 1);
    other.setDeviceName("Second");
    other.setSupportRename(true);
    rig.registry->addVideoDevice(other);
    rig.registry->setControlledDevice({"V2CAM2", 1});
    rig.fx.advance(500);
    EXPECT_TRUE(vn::test::waitUntil([&] {
        // Looked up anew in each poll, with a null check, because switching cameras may replace
        // the field that the earlier pointer refers to.
        QQuickItem* f = rig.item("ptzDeviceNameField");
        return f && f->property("text").toString() == "Second";
    }));
}

// The fill light of a palette light: the cards send their mode and the highlighted card
// follows the light's state, the ambient colours show in the running-colour mode, a
// palette colour and a favourite are sent, a repeated favourite shows its notice.
TEST(PtzDevicePage, FillLightModule)
{
    PtzPageRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.view));
    VideoDeviceInfo d = makeDevice("LXCAM", 0x0129, 1, 1, 2);
    d.setDeviceName("Light");
    DeviceCtrlConfig c;
    FillLightConfig light;
    light.enabled = true;
    // Mode 1 is a plain card, so card 1 is marked and the ambient colours stay hidden until the
    // mode changes further down.
    light.lightMode = 1;
    light.ambientEnabled = true;
    light.ambientColor = 3;
    light.brightness = 80;
    // This stores a copy. Each later change to light therefore has to be assigned to c again and
    // pushed through the registry before the page can see it.
    c.fillLightConfig = light;
    d.setDeviceCtrlConfig(c);
    rig.registry->addVideoDevice(d);
    rig.registry->setControlledDevice({"LXCAM", 2});
    rig.fx.advance(500);

    const QString tab = rig.tabOf("deviceLight");
    ASSERT_FALSE(tab.isEmpty()) << "no tab holds the fill-light module";
    rig.click("deviceTab_" + tab);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightMode_3"); }));
    EXPECT_TRUE(rig.item("ptzFillLightMode_1")->property("primary").toBool());
    EXPECT_FALSE(rig.item("ptzFillLightMode_0")->property("primary").toBool());
    EXPECT_FALSE(rig.shown("ptzFillLightAmbient_6"));
    EXPECT_TRUE(rig.item("ptzFillLightSwitch_switch")->property("checked").toBool());
    rig.ptzPeers.take();

    rig.reveal("ptzFillLightMode_2");
    rig.click("ptzFillLightMode_2");
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"lightMode  2"}));

    // A new firmware version rebuilds the shown cards; the old items go at once.
    QPointer<QObject> oldCard = rig.ptz->fillLightColorTempOptions().first();
    FirmwareConfig fw;
    fw.setFirmwareVersion("1.0.30");
    rig.registry->updateDeviceFirewareConfig("LXCAM", fw);
    // Checked before any events are processed, so the cards must be deleted during the update
    // itself; a deleteLater() would still leave the pointer set here.
    EXPECT_TRUE(oldCard.isNull());
    QCoreApplication::processEvents();
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightMode_2"); }));
    rig.reveal("ptzFillLightMode_0");
    rig.click("ptzFillLightMode_0");
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"lightMode  0"}));

    // The light reports the running colours: the ambient card is marked, the colours show.
    light.lightMode = 4;
    c.fillLightConfig = light;
    rig.registry->updateDeviceCtrlConfig("LXCAM", c);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightAmbient_6"); }));
    // Mode 4 has no card of its own and marks card 3. Picking the single colour 6 below therefore
    // also sends mode 3 to leave the running colours.
    EXPECT_TRUE(rig.item("ptzFillLightMode_3")->property("primary").toBool());
    EXPECT_FALSE(rig.item("ptzFillLightMode_1")->property("primary").toBool());
    rig.reveal("ptzFillLightAmbient_6");
    rig.click("ptzFillLightAmbient_6");
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"lightMode  3", "colorType  0", "ledColor  6"}));

    // A favourite of the preset shown (blue, the device's own RGB), then the same again.
    light.lightMode = 3;
    c.fillLightConfig = light;
    rig.registry->updateDeviceCtrlConfig("LXCAM", c);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightAddFavorite"); }));
    rig.reveal("ptzFillLightAddFavorite");
    rig.click("ptzFillLightAddFavorite");
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"saveFavorite  240,100,50"}));
    // The fake peer stores nothing, so the test plays the device and reports the saved favourite
    // back. That makes the next click a duplicate, which must send no command.
    light.favoriteHslColors = {"240,100,50"};
    c.fillLightConfig = light;
    rig.registry->updateDeviceCtrlConfig("LXCAM", c);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightFavorite_0"); }));
    rig.reveal("ptzFillLightAddFavorite");
    rig.click("ptzFillLightAddFavorite");
    EXPECT_TRUE(rig.ptzPeers.take().isEmpty());
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightToast"); }));
    // Searches inside this toast alone, so a text item of the same name elsewhere on the page
    // cannot be taken for it.
    QQuickItem* toastText = find(rig.item("ptzFillLightToast"), "vnToastText");
    ASSERT_TRUE(toastText);
    EXPECT_EQ(toastText->property("text").toString(),
              QCoreApplication::translate("VANTRELSTUDIO", "FillLightFavoriteExistTips"));

    // The favourite applies as stored; a click on the palette sends a hue.
    rig.reveal("ptzFillLightFavorite_0");
    rig.click("ptzFillLightFavorite_0");
    // Colour type 1 goes with a palette value, while the preset colour above went out with type 0.
    EXPECT_EQ(rig.ptzPeers.take(), QStringList({"lightMode  3", "colorType  1", "palette  240,100,50"}));
    rig.reveal("ptzFillLightPalette");
    rig.click("ptzFillLightPalette");
    const QStringList palette = rig.ptzPeers.take();
    // Asserted before palette[2] is read. The hue depends on where the click lands, so just the
    // fixed ",100,50" ending is compared.
    ASSERT_EQ(palette.size(), 3);
    EXPECT_TRUE(palette[2].startsWith("palette  ")) << palette[2].toStdString();
    EXPECT_TRUE(palette[2].endsWith(",100,50")) << palette[2].toStdString();
    // Sending a colour does not show it: the marker appears once the device reports paletteHsl.
    // Hue 120 at full saturation and half lightness is pure green, #00ff00.
    EXPECT_FALSE(rig.shown("ptzFillLightPaletteColor"));
    light.paletteHsl = "120,100,50";
    c.fillLightConfig = light;
    rig.registry->updateDeviceCtrlConfig("LXCAM", c);
    ASSERT_TRUE(vn::test::waitUntil([&] { return rig.shown("ptzFillLightPaletteColor"); }));
    EXPECT_EQ(rig.item("ptzFillLightPaletteColor")->property("color").value<QColor>().name(), "#00ff00");

    for (const QSize size : {QSize(1124, 580), QSize(1440, 760)}) {
        rig.view.resize(size);
        ASSERT_TRUE(vn::test::waitUntil([&] { return rig.view.width() == size.width(); }));
        QCoreApplication::processEvents();
        // The area is scrolled again at each size, since its limits change with the window. This
        // one scroll has to bring the switch and both cards into the window together.
        rig.reveal("ptzFillLightSwitch");
        for (const char* name : {"ptzFillLightSwitch", "ptzFillLightMode_0", "ptzFillLightMode_3"})
            EXPECT_TRUE(rig.inside(name)) << name << " at " << size.width();
        rig.view.grabWindow().save(QStringLiteral(VN_SCREENSHOT_DIR) +
                                   QStringLiteral("/ptz_fill_light_%1.png").arg(size.width()));
    }
}
