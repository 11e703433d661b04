/*
 * Tests the shared signal hub: its initial values, which setters signal on an unchanged value, the
 * names QML relies on, and how it opens paths on the desktop. Both tests use the same instance, so
 * initial values are checked before the first setter runs. The second test replaces the desktop
 * shell with a recording one and compares the calls it receives.
 */
#include "RecordingDesktopShell.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

TEST(VnGlobalSignalSlot, InitialValuesAndChangeRules)
{
    auto* hub = VnGlobalSignalSlot::instance();
    EXPECT_EQ(hub->VNAPPNAME(), "VANTREL STUDIO");
    // QRect counts its corners inclusively, so a right edge of -1 with a left edge of 0 gives
    // width -1 - 0 + 1 = 0, a null rectangle.
    EXPECT_EQ(hub->mainWindowRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    EXPECT_TRUE(hub->mainWindowRect().isNull());
    EXPECT_EQ(hub->mainWindowWidth(), 1440);
    EXPECT_EQ(hub->OBSCanvasFPS(), 30);
    EXPECT_TRUE(hub->sliderManualExpanded());

    QSignalSpy mode(hub, &VnGlobalSignalSlot::sliderManualModeChanged);
    QSignalSpy expanded(hub, &VnGlobalSignalSlot::sliderManualExpandedChanged);
    hub->setSliderManualState(true, true);
    // Each flag signals on its own: the mode turns on here, while expanded was already true and
    // stays silent.
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(expanded.count(), 0);
    hub->setSliderManualState(true, false);
    EXPECT_EQ(mode.count(), 1);
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_FALSE(expanded[0][0].toBool());
    hub->exitSliderManualMode();
    hub->exitSliderManualMode();
    // The first exit switches the mode off and adds the second signal; the repeated exit finds
    // nothing to change.
    EXPECT_EQ(mode.count(), 2);

    QSignalSpy menu(hub, &VnGlobalSignalSlot::activeMenuChanged);
    hub->setActiveMenu("live");
    hub->setActiveMenu("live");
    // Choosing the active menu signals even when the same menu is set again, unlike the resolution
    // below.
    EXPECT_EQ(menu.count(), 2);

    QSignalSpy res(hub, &VnGlobalSignalSlot::OBSCanvasResolutionChanged);
    hub->setOBSCanvasResolution({1920, 1080});
    // 1920 by 1080 is already the current size, so setting it is silent.
    EXPECT_EQ(res.count(), 0);
    hub->setOBSCanvasResolution({1280, 720});
    EXPECT_EQ(res.count(), 1);

    QSignalSpy dpr(hub, &VnGlobalSignalSlot::devicePixelRatioChanged);
    hub->setDevicePixelRatio(1.0);
    EXPECT_EQ(dpr.count(), 0);
    hub->setDevicePixelRatio(std::numeric_limits<double>::quiet_NaN());
    hub->setDevicePixelRatio(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(dpr.count(), 2) << "a NaN never compares equal";

    QSignalSpy width(hub, &VnGlobalSignalSlot::sigMainWindowWidthChange);
    hub->requestMainWindowWidthChange(-120);
    ASSERT_EQ(width.count(), 1);
    EXPECT_EQ(width[0][0].toInt(), -120);

    // QML reaches the four invokables and the properties by name.
    const QMetaObject* mo = hub->metaObject();
    // Lookup needs normalized signatures, without spaces or parameter names, and gives -1 for an
    // unknown one. QML binds by name at run time, so a rename would not stop the C++ build.
    for (const char* m : {"openDesktopPath(QString)", "requestMainWindowWidthChange(int)", "setSliderManualState(bool,bool)",
                          "exitSliderManualMode()"})
        EXPECT_GE(mo->indexOfMethod(m), 0) << m;
    // Subtracting the offset leaves out properties inherited from QObject.
    EXPECT_EQ(mo->propertyCount() - mo->propertyOffset(), 14);
    int signalCount = 0;
    // A signal with a default argument is listed once for each callable form, so the total is 76 +
    // 3 + 1 = 80.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            ++signalCount;
    EXPECT_EQ(signalCount, 80) << "76 names, sigConfirmFactoryReset (the remote's restore key), "
                                  "sigShowNetDeviceConflict and sigShowNetDeviceImpostor (a network camera's "
                                  "conflict notices), sigAIModelResp also in its short form";
    EXPECT_GE(mo->indexOfSignal("sigConfirmFactoryReset(QString)"), 0);
    EXPECT_GE(mo->indexOfSignal("sigShowNetDeviceConflict(QString,QString,QString,bool)"), 0);
    EXPECT_GE(mo->indexOfSignal("sigShowNetDeviceImpostor(QString,QString,QString)"), 0);
    EXPECT_GE(mo->indexOfSignal("sigAIModelResp(bool)"), 0);
}

TEST(VnGlobalSignalSlot, OpenDesktopPathThroughThePlatformLayer)
{
    vn::os::RecordingDesktopShell shell;
    // The shell is a local object, so the last line of the test uninstalls it before it is
    // destroyed.
    vn::os::DesktopShell::setInstance(&shell);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("snap");
    const QString file = dir.filePath("snap/shot.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    vn::test::LogCapture log;
    auto* hub = VnGlobalSignalSlot::instance();

    hub->openDesktopPath("");
    EXPECT_TRUE(shell.calls.isEmpty());

    hub->openDesktopPath(dir.filePath("snap/../missing.png"));
    EXPECT_TRUE(shell.calls.isEmpty());
    // The logged path is the cleaned one: "snap/../missing.png" has become "missing.png".
    EXPECT_TRUE(log.contains("VnGlobalSignalSlot: Path does not exist: \"" + dir.filePath("missing.png") + "\""));

    hub->openDesktopPath(dir.filePath("snap/./"));
    ASSERT_EQ(shell.calls.size(), 1);
    // A folder is opened itself, with the trailing "/./" removed, whereas an existing file is
    // revealed.
    EXPECT_EQ(shell.calls[0], qMakePair(QString("openFolder"), dir.filePath("snap")));

    shell.calls.clear();
    hub->openDesktopPath(dir.filePath("snap/../snap/shot.png"));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0], qMakePair(QString("revealFile"), file));
    EXPECT_TRUE(log.contains("nativePath =  \"" + file + "\""));

    shell.calls.clear();
    shell.revealFileResult = false;
    hub->openDesktopPath(file);
    // When revealing fails, the hub falls back to opening the folder that contains the file, hence
    // two calls.
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_TRUE(log.contains("Failed to reveal file in Finder on macOS."));
    EXPECT_EQ(shell.calls[1], qMakePair(QString("openFolder"), dir.filePath("snap")));
    vn::os::DesktopShell::setInstance(nullptr);
}
