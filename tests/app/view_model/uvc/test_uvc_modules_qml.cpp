// The device page's image-parameter, HDMI and detail-enhancement modules over the real
// view models, driven with the mouse (offscreen).
#include "FakeUvcPeers.h"
#include "HdmiOutputVM.h"
#include "UvcConfigVM.h"

#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using K = FilterParamKey;

// Repeater delegates are no QObject children: search the visual tree.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    // Accepting null lets lookups be chained: when a row is missing, sliderOf(m.find(...)) gives
    // null and the test's own check reports it. The search goes depth first and returns the first
    // match.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findItem(child, name))
            return hit;
    return nullptr;
}

struct ModuleRig {
    explicit ModuleRig(quint32 pid = 0x0105)
        : rig(pid,
              {{K::EV, param(K::EV, 0, -3, 3, true)},
               {K::Gain, param(K::Gain, 37, 0, 100)},
               {K::Brightness, param(K::Brightness, 0, -50, 50)},
               {K::WhiteBalance, param(K::WhiteBalance, 4600, 2800, 6500, true)}},
              "CAM",
              [](VideoDeviceInfo& d) {
                  // The first argument is the number seen in the calls: choosing "Bright" must
                  // produce "current CAM 2" and "apply CAM 2".
                  d.setFilters({Filter(1, FilterKey::Default, "Default", {}, false, true),
                                Filter(2, FilterKey::Bright, "Bright", {}, false, false)});
              }),
          vm(rig.registry, &rig.peers), hdmi(rig.registry, &rig.peers), detail(rig.registry, &rig.peers)
    {
        // The starting values differ from what the tests ask for: direction 0 against a click on
        // 3, and HDR off against a click that turns it on.
        QVariantMap config{{"hdmiVideoDir", 0}, {"isHdmiConnected", true}, {"isHdrOpen", false}};
        deviceInfo.insert("deviceInfo", QVariantMap{{"deviceCtrlConfig", config}});
    }
    QQuickItem* load(const char* file)
    {
        // The context properties are set before setSource because the bindings are evaluated while
        // the file loads.
        view.rootContext()->setContextProperty("uvcConfigVM", &vm);
        view.rootContext()->setContextProperty("hdmiOutputVM", &hdmi);
        view.rootContext()->setContextProperty("detailEnhancementVM", &detail);
        view.rootContext()->setContextProperty("deviceInfoVM", &deviceInfo);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 640);
        view.setSource(QUrl(QString("qrc:/qml/DeviceModules/Uvc/") + file));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer. After a failure here the test goes on.
        EXPECT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Calls made while loading are dropped, so tests can compare the complete list of what a
        // click caused.
        rig.peers.calls.clear();
        return view.rootObject();
    }
    QQuickItem* find(const QString& name) { return findItem(view.rootObject(), name); }
    void click(QQuickItem* item, QPointF at = {})
    {
        // A failed ASSERT leaves just this helper, not the calling test, so later expectations
        // still run.
        ASSERT_NE(item, nullptr);
        // A null point means the centre of the item. QPointF(0, 0) counts as null too, so the
        // exact top left corner cannot be clicked this way.
        const QPointF p = item->mapToScene(at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at);
        QTest::mouseClick(&view, Qt::LeftButton, {}, p.toPoint());
    }

    // The order of the members matters. The view models are built from the rig, so it comes first,
    // and the view comes last so that it is destroyed before the objects its QML refers to.
    UvcRig rig;
    UvcConfigVM vm;
    HdmiOutputVM hdmi;
    DetailEnhancementVM detail;
    QQmlPropertyMap deviceInfo;
    QQuickView view;
};

QQuickItem* sliderOf(QQuickItem* row)
{
    // The slider's name is the same in each row, so the search has to start at the row and not at
    // the root.
    return findItem(row, "slider");
}

}  // namespace

TEST(UvcModulesQml, SliderWritesWhileMovingAndCommitsOnceOnRelease)
{
    ModuleRig m;
    m.load("UvcParamColorModule.qml");
    QQuickItem* slider = sliderOf(m.find("sliderRow_Brightness"));
    ASSERT_NE(slider, nullptr);
    const QPoint from = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2)).toPoint();
    const QPoint to = slider->mapToScene(QPointF(slider->width() * 0.9, slider->height() / 2)).toPoint();
    QTest::mousePress(&m.view, Qt::LeftButton, {}, from);
    // Four moves cover the way in quarters and end exactly at the release point, so the slider
    // sees a drag and not a single jump.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&m.view, from + (to - from) * i / 4);
    QTest::mouseRelease(&m.view, Qt::LeftButton, {}, to);

    const QStringList writes = m.rig.peers.calls.filter(QRegularExpression("^param CAM 0 "));
    ASSERT_FALSE(writes.isEmpty()) << m.rig.peers.calls.join(", ").toStdString();
    // Values rise towards the right end of -50..50 and go out as manual.
    const qint64 last = writes.last().section(' ', 3, 3).toLongLong();
    // At 0.9 of the width a range of -50 to 50 gives about 40. The bounds are loose because the
    // handle and padding shift the exact value.
    EXPECT_GT(last, 25);
    EXPECT_LE(last, 50);
    EXPECT_TRUE(writes.last().endsWith(" 0"));
    // Moving may write many values, but the commit must come once and after the last of them.
    EXPECT_EQ(m.rig.peers.calls.count("commit CAM 0"), 1);
    EXPECT_EQ(m.rig.peers.calls.last(), "commit CAM 0");

    // The row shows the camera's answer, not the handle position.
    emit m.rig.peers.sigUvcParamChanged("CAM", K::Brightness, param(K::Brightness, 12, -50, 50));
    EXPECT_EQ(slider->property("value").toDouble(), 12.0);
}

TEST(UvcModulesQml, ExposureAutomaticSwitchAndGainFollow)
{
    ModuleRig m;
    m.load("UvcParamExposureModule.qml");
    QQuickItem* gain = sliderOf(m.find("sliderRow_Gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_FALSE(gain->isEnabled());  // exposure is automatic

    QQuickItem* evSwitch = findItem(m.find("sliderRow_EV"), "autoSwitch");
    m.click(evSwitch);
    // The switch sends the present EV value, 0, with the automatic flag off and then commits. No
    // gain write is in the list yet, because that follows the camera's report and not the click.
    EXPECT_EQ(m.rig.peers.calls, (QStringList{"param CAM 2 0 0", "commit CAM 2"}));
    // The camera's manual answer enables Gain and keeps it manual.
    emit m.rig.peers.sigUvcParamChanged("CAM", K::EV, param(K::EV, 0, -3, 3, false));
    EXPECT_TRUE(gain->isEnabled());
    EXPECT_TRUE(m.rig.peers.calls.contains("param CAM 3 37 0"));

    // Folding hides the rows.
    m.click(m.find("exposureFold"));
    EXPECT_FALSE(m.vm.exposureSectionOpen());
    // The folded row is still in the visual tree, so it can be found and asked for its visibility.
    EXPECT_FALSE(m.find("sliderRow_EV")->isVisible());
}

TEST(UvcModulesQml, LockSwitchFlipsOnlyOnConfirmation)
{
    ModuleRig m;
    m.load("UvcParamExposureModule.qml");
    QQuickItem* lock = m.find("exposureLock");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->isVisible());
    QQuickItem* sw = findItem(lock, "lockSwitch");
    m.click(sw);
    EXPECT_EQ(m.rig.peers.calls, QStringList{"elock CAM 1"});
    // The click itself must not leave the switch checked. It shows the view model's state, which
    // changes with the confirmation sent below.
    EXPECT_FALSE(sw->property("checked").toBool());
    emit m.rig.peers.sigUvcExtExposureLockChanged("CAM", true);
    EXPECT_TRUE(sw->property("checked").toBool());
}

TEST(UvcModulesQml, PresetsAntiFlickerHdmiAndDetail)
{
    {
        // Each block has its own rig, so calls and state from one module cannot reach the next.
        ModuleRig m;
        m.load("UvcFilterModule.qml");
        m.click(m.find("filter_Bright"));
        EXPECT_EQ(m.rig.peers.calls, (QStringList{"current CAM 2", "apply CAM 2"}));
    }
    {
        ModuleRig m;
        m.load("UvcAntiFlickerModule.qml");
        m.click(m.find("antiFlickerAuto"));
        // The mode flips without an answer from the camera, so this rig takes the path without the
        // mode capability.
        EXPECT_FALSE(m.vm.antiFlickerAutoMode());
        m.click(m.find("antiFlicker_60Hz"));
        // The rig's table has no power-line value, and the first click yields a commit with no
        // value write before it. The click on 60 Hz then writes 2 and commits.
        EXPECT_EQ(m.rig.peers.calls.filter("CAM 9"), (QStringList{"commit CAM 9", "param CAM 9 2 0", "commit CAM 9"}));
    }
    {
        ModuleRig m;
        m.load("HdmiOutputModule.qml");
        m.click(m.find("hdmiOrientation_3"));
        // The number in the item's name is the direction that is sent.
        EXPECT_EQ(m.rig.peers.calls, QStringList{"hdmi CAM 3"});
    }
    {
        ModuleRig m;
        m.load("DetailEnhancementModule.qml");
        m.click(m.find("detail_hdr"));
        m.click(m.find("detail_multiSpectral"));
        EXPECT_EQ(m.rig.peers.calls, (QStringList{"hdr CAM 1", "spectral CAM 1"}));
    }
}
