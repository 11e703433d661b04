/*
 * Exercises the observable state of one camera: start values, the flags and zoom window derived
 * from other setters, and the input parameters pushed into the UIToAVConverter singleton. Signal
 * spies count emissions, so several tests fix both a value and how often it is announced. The
 * converter outlives each test, so the tests that give a camera both a usable index and a valid
 * resolution remove the entry at the end.
 */
#include "AvDeviceInfo.h"
#include "UIToAVConverter.h"
#include "VnGlobalSignalSlot.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// The top bit of the 32-bit camera index marks a network camera; the lower bits hold the rest of
// the index.
constexpr uint kNetBit = 1u << 31;
// A model with the camera-direction capability (bit 41), and one without.
const QString kPortraitKey = QStringLiteral("252_11599_SN1");
const QString kLandscapeKey = QStringLiteral("155_11599_SN2");
}  // namespace

TEST(AvDeviceInfo, FreshObject)
{
    AvDeviceInfo d;
    // This is Qt's invalid size. Until a real one is set, capture changes are not pushed to the
    // converter.
    EXPECT_EQ(d.resolution(), QSize(-1, -1));
    EXPECT_FLOAT_EQ(d.fps(), 30.0f);
    EXPECT_EQ(d.ristBufferMs(), 1000);
    EXPECT_FLOAT_EQ(d.softZoom(), 1.0f);
    EXPECT_EQ(d.lensSelect(), -1);
    EXPECT_TRUE(d.userVisible());
    EXPECT_FLOAT_EQ(d.ptzW(), 1.0f);
    EXPECT_FLOAT_EQ(d.ptzH(), 1.0f);
    EXPECT_FALSE(d.previewInteractive());
    EXPECT_FALSE(d.zoomEntryOperable());
    EXPECT_FALSE(d.areaClipActive());
}

TEST(AvDeviceInfo, NetworkBitFollowsCameraIndex)
{
    AvDeviceInfo d;
    QSignalSpy net(&d, &AvDeviceInfo::isNetDeviceChanged);
    QSignalSpy inter(&d, &AvDeviceInfo::previewInteractiveChanged);
    QSignalSpy zoom(&d, &AvDeviceInfo::zoomEntryOperableChanged);
    // One index change must announce the network bit and both flags that depend on it, once each.
    d.set_cameraIndex(kNetBit + 1);
    EXPECT_TRUE(d.isNetDevice());
    EXPECT_EQ(net.count(), 1);
    EXPECT_EQ(inter.count(), 1);
    EXPECT_EQ(zoom.count(), 1);
    d.set_cameraIndex(1);
    EXPECT_FALSE(d.isNetDevice());
    EXPECT_EQ(net.count(), 2);
}

TEST(AvDeviceInfo, VirtualPtzWindow)
{
    struct Step {
        float zoom;
        float x, y, w;
        bool enabled;
    };
    // Centre kept: from the middle, then from the top-left again.
    const Step fromCentre[] = {
        {2.0f, 0.25f, 0.25f, 0.5f, true}, {4.0f, 0.375f, 0.375f, 0.25f, true}, {1.0f, 0.0f, 0.0f, 1.0f, false}};
    AvDeviceInfo d;
    for (const Step& s : fromCentre) {
        // The window side is 1 / zoom and its origin is the centre minus half the side. At zoom 2
        // the side is 0.5 and the origin 0.5 - 0.25 = 0.25; at zoom 4 it is 0.5 - 0.125 = 0.375.
        d.set_softZoom(s.zoom);
        EXPECT_FLOAT_EQ(d.ptzX(), s.x) << s.zoom;
        EXPECT_FLOAT_EQ(d.ptzY(), s.y) << s.zoom;
        EXPECT_FLOAT_EQ(d.ptzW(), s.w) << s.zoom;
        EXPECT_FLOAT_EQ(d.ptzH(), s.w) << s.zoom;
        EXPECT_EQ(d.virtualPtzEnabled(), s.enabled) << s.zoom;
    }
    // Window at the right edge: zooming in keeps the centre, zooming out clamps.
    AvDeviceInfo e;
    e.set_softZoom(2.0f);
    // The half-wide window now spans 0.5 to 1.0, so its centre is 0.75. Zoom 4 gives a side of
    // 0.25 and an origin of 0.75 - 0.125 = 0.625.
    e.set_ptzX(0.5f);
    e.set_softZoom(4.0f);
    EXPECT_FLOAT_EQ(e.ptzX(), 0.625f);
    // The side becomes 0.8. Keeping the centre at 0.75 would put the origin at 0.35 and the far
    // edge at 1.15, so the origin is clamped to 1 - 0.8 = 0.2.
    e.set_softZoom(1.25f);
    EXPECT_FLOAT_EQ(e.ptzW(), 0.8f);
    EXPECT_FLOAT_EQ(e.ptzX(), 0.2f);
}

TEST(AvDeviceInfo, PushesInputParamsOnCaptureChanges)
{
    UIToAVConverter& conv = UIToAVConverter::instance();
    AvDeviceInfo d;
    // Index and key are set before the spies exist, so the counts below cover only the later
    // changes.
    d.set_cameraIndex(21);
    d.set_deviceKey(kLandscapeKey);
    QSignalSpy reg(&conv, &UIToAVConverter::inputParamsRegistered);
    QSignalSpy upd(&d, &AvDeviceInfo::update);
    QSignalSpy fpsHub(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigDeviceCaptureFpsChanged);
    QSignalSpy dirHub(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::avInputParamsChanged);

    // Direction while the resolution is invalid: no push, but update().
    d.set_cameraDirection(1);
    EXPECT_EQ(reg.count(), 0);
    EXPECT_EQ(dirHub.count(), 0);
    EXPECT_EQ(upd.count(), 1);

    // With a valid size, each of the two setters registers the parameters once, which makes two
    // registrations.
    d.set_resolution(QSize(1920, 1080));
    d.set_fps(29.97f);
    EXPECT_EQ(reg.count(), 2);
    EXPECT_EQ(conv.getInputResolution(21), std::make_pair(1920, 1080));  // no direction capability
    // The converter keeps whole frames per second: 29.97 is cut to 29, not rounded to 30.
    EXPECT_EQ(conv.getInputFps(21), 29);
    ASSERT_EQ(fpsHub.count(), 1);
    EXPECT_EQ(fpsHub.at(0).at(0).toString(), kLandscapeKey);

    // Equal value: nothing.
    const int before = upd.count();
    d.set_fps(29.97f);
    d.set_resolution(QSize(1920, 1080));
    EXPECT_EQ(reg.count(), 2);
    EXPECT_EQ(upd.count(), before);

    // A flip emits no update().
    d.set_hFlip(true);
    d.set_vFlip(true);
    EXPECT_EQ(upd.count(), before);
    // The entry for index 21 would otherwise stay in the singleton for later tests.
    conv.removeInputParams(21);
}

TEST(AvDeviceInfo, PortraitSwapByCapability)
{
    AvDeviceInfo d;
    // The size is swapped only when three things hold: direction 1, a model with the capability,
    // and a size that is wider than tall. Each later step breaks one of them.
    d.set_resolution(QSize(1920, 1080));
    d.set_cameraDirection(1);
    d.set_deviceKey(kPortraitKey);
    AvInputParams p = d.buildInputParams();
    EXPECT_EQ(p.width, 1080);
    EXPECT_EQ(p.height, 1920);
    // The swapped width and height carry the orientation by themselves; the flag stays false.
    EXPECT_FALSE(p.isPortrait);
    d.set_cameraDirection(0);
    EXPECT_EQ(d.buildInputParams().width, 1920);
    d.set_cameraDirection(1);
    d.set_resolution(QSize(1080, 1920));  // already tall: unchanged
    EXPECT_EQ(d.buildInputParams().width, 1080);
    d.set_resolution(QSize(1920, 1080));
    d.set_deviceKey(kLandscapeKey);
    EXPECT_EQ(d.buildInputParams().width, 1920);
    // Direction is still 1 and the size still wide, so only the unreadable model number prevents
    // the swap.
    d.set_deviceKey(QStringLiteral("x_1_2"));  // not a number: type 0
    EXPECT_EQ(d.buildInputParams().width, 1920);
}

TEST(AvDeviceInfo, CopyAssignCompare)
{
    AvDeviceInfo a;
    a.set_cameraIndex(5);
    a.set_isConnected(true);
    a.set_deviceKey(kLandscapeKey);
    a.set_rotation(90);
    // The copy takes the rotation but leaves the index and the connection state at their defaults.
    // The comparison ignores those two as well, so 5 against 0 still counts as equal.
    AvDeviceInfo b(a);
    EXPECT_EQ(b.cameraIndex(), 0u);
    EXPECT_FALSE(b.isConnected());
    EXPECT_EQ(b.rotation(), 90);
    EXPECT_FALSE(a != b);
    // Fields outside the copied set play no part.
    b.set_previewX(12.5);
    b.set_isPrivacy(true);
    EXPECT_FALSE(a != b);
    // On an ordinary object zoom 2 would shrink the window to 0.5.
    b.set_softZoom(2.0f);  // a copy has no reactions: the window stays
    EXPECT_FLOAT_EQ(b.ptzW(), 1.0f);
    EXPECT_TRUE(a != b);

    // Assignment drives the live object's reactions.
    AvDeviceInfo live;
    QSignalSpy rot(&live, &AvDeviceInfo::rotationChanged);
    // Assignment goes through the change signals, unlike the copy constructor: rotation moves from
    // 0 to 90 and is announced once.
    live = b;
    EXPECT_EQ(rot.count(), 1);
    EXPECT_FLOAT_EQ(live.softZoom(), 2.0f);
    EXPECT_FALSE(live != b);
}

TEST(AvDeviceInfo, DerivedFlags)
{
    AvDeviceInfo d;
    // The index is still 0, without the network bit, so the USB rules apply first.
    d.set_isConnected(true);
    EXPECT_TRUE(d.previewInteractive());
    EXPECT_TRUE(d.zoomEntryOperable());
    d.set_isRistUsed(true);  // USB camera whose RIST stream is in use
    EXPECT_FALSE(d.previewInteractive());
    EXPECT_FALSE(d.zoomEntryOperable());
    // RIST use is still set here, yet use by another application takes precedence for the zoom
    // entry.
    d.set_is3rdUsed(true);  // held by another application: zoom stays
    EXPECT_TRUE(d.zoomEntryOperable());
    // Both flags are cleared so that the network case starts without leftovers from the USB case.
    d.set_isRistUsed(false);
    d.set_is3rdUsed(false);
    d.set_cameraIndex(kNetBit | 2);
    d.set_isRistUsed(true);  // for a network camera only UVC use occupies
    EXPECT_TRUE(d.previewInteractive());
    d.set_isUVCUsed(true);
    EXPECT_FALSE(d.previewInteractive());
    QSignalSpy active(&d, &AvDeviceInfo::areaClipActiveChanged);
    // Selecting an area is enough to make the clip active, even though no clip has been applied.
    d.set_areaClipSelecting(true);
    EXPECT_TRUE(d.areaClipActive());
    EXPECT_EQ(active.count(), 1);
}

TEST(AvDeviceInfo, PrintLine)
{
    AvDeviceInfo d;
    d.set_cameraIndex(7);
    d.set_deviceKey(kLandscapeKey);
    d.set_resolution(QSize(1920, 1080));
    d.set_bitrate(1.5f);
    // The line starts with the object's address, which differs from run to run, so the expected
    // head is built from the same pointer.
    const QString head = QString::asprintf("%p", static_cast<const void*>(&d));
    const QString line = d.print();
    EXPECT_EQ(line, head + " cameraIndex:7 deviceKey:155_11599_SN2 isNetDevice:0 isConnected:0 resolution:1920x1080"
                           " fps:30 bitrate:1.5 ristBufferMs:1000 rotation:0 vFlip:0 hFlip:0 softZoom:1 lensSelect:-1"
                           " cameraDirection:0 userVisible:1 isUVCUsed:0 isRistUsed:0 is3rdUsed:0 areaClip_:0");
    d.set_areaClip(true);
    // Corner points are printed only while the clip is on; corners never set appear as 0x0.
    d.set_areaClipLT(QPointF(0.1, 0.2));
    EXPECT_TRUE(d.print().endsWith(" areaClip_:1 areaClipLT:0.1x0.2 areaClipLB:0x0 areaClipRT:0x0 areaClipRB:0x0"))
        << d.print().toStdString();
    UIToAVConverter::instance().removeInputParams(7);
}
