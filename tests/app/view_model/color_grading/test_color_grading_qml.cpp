// The device page's colour-grading module over the real view model, driven with the
// mouse (offscreen): attach and detach on show and hide, slider writes, filter cards,
// the strength row and the upgrade lock.
#include "FakeColorGradingPeers.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using F = ColorGrading::Filter;

// Searches depth first over visual children, and the first match wins. A null root gives null, so
// find() on a view whose scene failed to load returns null.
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

// Shows the real module as soon as it is built, so the calls it makes on attaching are already in
// the log when a test starts. view is declared after rig and so destroyed first, while the view
// model its bindings use is still there.
struct ModuleRig {
    explicit ModuleRig(quint32 pid = 0x00FC, F saved = F::Origin) : rig(pid, saved)
    {
        // Set before the source is loaded, because the module's bindings look the name up while it
        // is being created.
        view.rootContext()->setContextProperty("colorGradingVM", rig.vm.get());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 760);
        view.setSource(QUrl("qrc:/qml/DeviceModules/ColorGrading/ColorGradingSimpleModule.qml"));
        EXPECT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QQuickItem* find(const QString& name) { return findItem(view.rootObject(), name); }
    void click(QQuickItem* item, QPointF at = {})
    {
        ASSERT_NE(item, nullptr);
        // A null point means the centre, so asking for exactly (0, 0) also clicks the centre.
        const QPointF p = item->mapToScene(at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at);
        QTest::mouseClick(&view, Qt::LeftButton, {}, p.toPoint());
    }
    // Press at `from`, move to `to` in steps, release (scene coordinates of the item).
    void drag(QQuickItem* item, qreal fromX, qreal toX)
    {
        ASSERT_NE(item, nullptr);
        const qreal y = item->height() / 2;
        QTest::mousePress(&view, Qt::LeftButton, {}, item->mapToScene({fromX, y}).toPoint());
        // Eight even moves, the last one on the end point: from 100 to 180 gives 110, 120 and so
        // on to 180.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(&view, item->mapToScene({fromX + (toX - fromX) * i / 8, y}).toPoint());
        QTest::mouseRelease(&view, Qt::LeftButton, {}, item->mapToScene({toX, y}).toPoint());
    }

    GradingRig rig;
    QQuickView view;
};

}  // namespace

TEST(ColorGradingQml, ShowAttachesAndHideDetaches)
{
    auto m = std::make_unique<ModuleRig>();
    EXPECT_TRUE(m->rig.vm->simpleModuleActive());
    EXPECT_TRUE(m->rig.peers.calls.contains("mode CAM 1"));
    EXPECT_TRUE(m->rig.peers.calls.contains("open SN-CAM"));
    ColorGradingVM* vm = m->rig.vm.get();
    FakeColorGradingPeers* peers = &m->rig.peers;
    peers->calls.clear();
    // The page drops the module: the view goes, the view model stays.
    delete m->view.rootObject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(vm->simpleModuleActive());
    EXPECT_TRUE(peers->calls.contains("close"));
}

TEST(ColorGradingQml, HueSliderWritesOnceAfterTheLastMove)
{
    ModuleRig m;
    m.rig.peers.answerOpen(true);
    m.rig.peers.sets.clear();
    QQuickItem* slider = m.find("colorGradingSlider_hue");
    ASSERT_NE(slider, nullptr);
    m.click(m.find("colorPreset_120"));
    ASSERT_EQ(m.rig.vm->selectedPreset(), ColorGradingVM::Green);
    m.drag(slider, slider->width() / 2, slider->width() - 2);
    // The write waits on the fixture's clock, which the drag does not move, so nothing is sent
    // until the 30 ms are advanced.
    EXPECT_TRUE(m.rig.peers.sets.isEmpty());
    m.rig.advance(30);
    ASSERT_EQ(m.rig.peers.sets.size(), 1);
    const QByteArray p = m.rig.peers.sets[0];
    ASSERT_EQ(p.size(), 37);
    // Green's record carries the slider's end value (the top of the hue range).
    EXPECT_EQ(quint8(p[1 + 6 + 3]), 192);
    EXPECT_EQ(m.rig.vm->hueOffset(), 192);
}

TEST(ColorGradingQml, FilterCardAppliesAndShowsStrength)
{
    ModuleRig m;
    m.rig.peers.answerOpen(true);
    m.rig.peers.calls.clear();
    QQuickItem* strength = m.find("colorGradingStrength");
    ASSERT_NE(strength, nullptr);
    EXPECT_FALSE(strength->isVisible());
    m.click(m.find("gradingFilter_3"));
    // The whole list is compared, so an extra call or a table sent ahead of the mode fails here.
    EXPECT_EQ(m.rig.peers.calls, QStringList({"mode CAM 3", "cube 4374"}));
    EXPECT_EQ(m.rig.registry->controlledGradingFilter(), F::JFilm);
    // The palette locks while a table is in use.
    EXPECT_FALSE(m.find("colorGradingPalette")->isEnabled());
    EXPECT_TRUE(strength->isVisible());
    m.rig.peers.calls.clear();
    QQuickItem* slider = m.find("colorGradingStrengthSlider");
    m.drag(slider, slider->width() / 2, 4);
    ASSERT_FALSE(m.rig.peers.calls.isEmpty());
    EXPECT_TRUE(m.rig.peers.calls.last().startsWith("getIntensity"));  // asked again on release
    // The log ends with a read, so the writes are picked out first; the last of them must match
    // the view model's final strength, whatever was sent along the way.
    const QStringList sets = m.rig.peers.calls.filter("setIntensity CAM ");
    ASSERT_FALSE(sets.isEmpty());
    EXPECT_EQ(sets.last(), QString("setIntensity CAM %1").arg(m.rig.vm->filterIntensity()));
    EXPECT_LT(m.rig.vm->filterIntensity(), 10);
}

TEST(ColorGradingQml, UpgradeDisablesTheModule)
{
    ModuleRig m;
    EXPECT_TRUE(m.view.rootObject()->isEnabled());
    // The test plays the upgrade's start; the slots run inside the emit, so the module's state can
    // be checked on the next line.
    emit m.rig.peers.sigStartOrDone(true);
    EXPECT_FALSE(m.view.rootObject()->isEnabled());
    m.rig.peers.calls.clear();
    emit m.rig.peers.sigStartOrDone(false);
    EXPECT_TRUE(m.view.rootObject()->isEnabled());
    EXPECT_TRUE(m.rig.peers.calls.contains("open SN-CAM"));  // shown: attached again
}
