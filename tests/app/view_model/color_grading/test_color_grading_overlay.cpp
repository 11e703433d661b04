// The preview page's colour-grading overlay over the real view model, driven with the
// mouse (offscreen): a click while picking samples the pixel under the cursor of the
// item below (checked against the picture decoded by QImage), and the hold-to-compare
// button turns the table off while held, back on at release, and only hints on a tap.
#include "FakeColorGradingPeers.h"

#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using F = ColorGrading::Filter;

const char kPicture[] = ":/res2/data/image/picture/filter/Origin.png";

// The overlay over a picture shown at its own size, as the preview page lays it over the canvas.
const char kScene[] = R"(import QtQuick
Item {
  width: picture.implicitWidth
  height: picture.implicitHeight
  Image { id: picture; source: "qrc:/res2/data/image/picture/filter/Origin.png"; smooth: false }
  Loader {
    objectName: "overlayLoader"
    anchors.fill: parent
    source: "qrc:/qml/View/ColorGrading/ColorGradingPreviewOverlay.qml"
    onLoaded: item.source = picture
  }
}
)";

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

struct OverlayRig {
    explicit OverlayRig(F saved = F::Origin) : rig(0x00FC, saved)
    {
        EXPECT_TRUE(dir.isValid());
        QFile f(dir.filePath("scene.qml"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kScene);
        f.close();
        view.rootContext()->setContextProperty("colorGradingVM", rig.vm.get());
        view.setSource(QUrl::fromLocalFile(f.fileName()));
        EXPECT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QQuickItem* find(const QString& name) { return findItem(view.rootObject(), name); }
    QPoint centre(QQuickItem* item) { return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint(); }
    QString notice()
    {
        QQuickItem* box = find("compareNotice");
        if (!box || !box->isVisible() || box->childItems().isEmpty())
            return {};
        return box->childItems().first()->property("text").toString();
    }

    GradingRig rig;
    QTemporaryDir dir;
    QQuickView view;
};

}  // namespace

TEST(ColorGradingOverlay, PickSamplesThePixelUnderTheCursor)
{
    const QImage oracle(kPicture);
    ASSERT_FALSE(oracle.isNull());
    OverlayRig o;
    ASSERT_EQ(o.view.rootObject()->width(), oracle.width());
    QQuickItem* area = o.find("colorPickArea");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isVisible());  // only while picking

    // Points on the hue sweep and on the grey ramp.
    const QList<QPoint> points = {{5, 8}, {40, 20}, {83, 30}, {117, 12}, {20, 60}, {100, 64}};
    for (const QPoint& at : points) {
        SCOPED_TRACE(QString("%1,%2").arg(at.x()).arg(at.y()).toStdString());
        o.rig.vm->setColorPickState(ColorGradingVM::Picking);
        ASSERT_TRUE(area->isVisible());
        QSignalSpy picked(o.rig.vm.get(), &ColorGradingVM::colorPicked);
        QTest::mouseClick(&o.view, Qt::LeftButton, {}, at);
        ASSERT_TRUE(picked.count() == 1 || picked.wait(5000));
        const QString hex = picked.at(0).at(0).toString();
        ASSERT_EQ(hex.size(), 7) << hex.toStdString();
        const QColor got(hex);
        const QColor want = oracle.pixelColor(at);
        EXPECT_LE(std::abs(got.red() - want.red()), 1) << hex.toStdString() << " vs " << want.name().toStdString();
        EXPECT_LE(std::abs(got.green() - want.green()), 1) << hex.toStdString() << " vs " << want.name().toStdString();
        EXPECT_LE(std::abs(got.blue() - want.blue()), 1) << hex.toStdString() << " vs " << want.name().toStdString();
        EXPECT_EQ(o.rig.vm->colorPickState(), ColorGradingVM::Idle);
        EXPECT_FALSE(area->isVisible());
    }
}

TEST(ColorGradingOverlay, HoldComparesAndTapOnlyHints)
{
    OverlayRig o(F::JFilm);
    o.rig.vm->setSimpleModuleActive(true);
    o.rig.vm->activate();
    o.rig.peers.answerOpen(true);
    QQuickItem* button = o.find("holdToCompareButton");
    ASSERT_NE(button, nullptr);
    QTRY_VERIFY(button->isVisible());

    // A tap: the hint, nothing sent.
    o.rig.peers.calls.clear();
    QTest::mouseClick(&o.view, Qt::LeftButton, {}, o.centre(button));
    EXPECT_EQ(o.notice(), "HoldToCompareHint");
    EXPECT_TRUE(o.rig.peers.calls.filter("mode ").isEmpty()) << o.rig.peers.calls.join(',').toStdString();

    // A hold: the table goes off once the hold is long enough, the camera's answer shows the original.
    QSignalSpy finished(o.rig.vm.get(), &ColorGradingVM::compareFinished);
    QTest::mousePress(&o.view, Qt::LeftButton, {}, o.centre(button));
    QTRY_VERIFY_WITH_TIMEOUT(o.rig.peers.calls.contains("mode CAM 0"), 3000);
    EXPECT_EQ(o.notice(), "HoldToCompareOriginal");
    emit o.rig.peers.sigLut3dModeSetResult("CAM", 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(o.notice(), "HoldToCompareOriginalView");

    // Release: the saved filter again, mode first, then the table.
    o.rig.peers.calls.clear();
    QTest::mouseRelease(&o.view, Qt::LeftButton, {}, o.centre(button));
    EXPECT_EQ(o.rig.peers.calls, QStringList({"mode CAM 3", "cube 4374"}));
    EXPECT_EQ(o.notice(), "HoldToCompareRestored");
    emit o.rig.peers.sigLut3dModeSetResult("CAM", 0);
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_EQ(o.notice(), "");
}
