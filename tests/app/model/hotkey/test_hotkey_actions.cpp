// The hotkey actions against recorded neighbours: the tables of the device switch,
// the zoom steps, tracking, the PTZ direction mapping and presets.

#include "AvDeviceInfo.h"
#include "FakeHotkeyServices.h"
#include "HotkeyManager.h"
#include "PreviewPeers.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kPtz = 0x0102;
constexpr quint32 kWebcam = 0x0050;

// Members are destroyed in reverse order, so the manager goes before the services it shares and
// the private home goes last. The peers are lent to preview items, which the tests declare after
// the fixture so that they are gone first.
struct Fixture {
    vn::test::PrivateHome home;
    std::shared_ptr<FakeHotkeyServices> fake = std::make_shared<FakeHotkeyServices>();
    std::unique_ptr<HotkeyManager> manager;
    PreviewNoPeers peers;

    Fixture() { manager = std::make_unique<HotkeyManager>(HotkeyManager::Options{fake}); }

    // Stores a copy, so the camera has to be fully set up before this call; later changes to the
    // caller's object don't reach the manager.
    void controlled(const VideoDeviceInfo& d)
    {
        fake->devices.append(d);
        fake->controlledKey = d.deviceKey();
    }
};

// Replaces the whole zoom entry of the camera. The parameters are read into a copy and set back,
// since changing the copy alone would leave the camera as it was.
void setZoomParam(VideoDeviceInfo& d, qint64 lo, qint64 hi, qint64 step, qint64 val)
{
    UVCParameter p;
    p.min = lo;
    p.max = hi;
    p.step = step;
    p.val = val;
    auto params = d.uvcParams();
    params[FilterParamKey::Zoom] = FilterParam(FilterParamKey::Zoom, p);
    d.setUvcParams(params);
}

}  // namespace

TEST(HotkeyActions, SwitchDeviceCountsConnectedDevicesInDisplayOrder)
{
    Fixture f;
    f.fake->devices = {makeCamera("off1", 1, kPtz, false), makeCamera("a", 2, kPtz, true),
                       makeCamera("off2", 3, kPtz, false), makeCamera("b", 4, kWebcam, true)};
    // Only a and b are connected, so they are numbers 1 and 2. Number 3 is refused although the
    // list has four entries, which shows that disconnected cameras take up no number.
    f.manager->switchDevice(3);
    f.manager->switchDevice(0);
    f.manager->switchDevice(10);
    EXPECT_TRUE(f.fake->calls.isEmpty());
    f.manager->switchDevice(2);
    EXPECT_EQ(f.fake->calls, QStringList{"controlled b 4"});

    f.fake->calls.clear();
    // The fifth entry becomes number 3, and its index 7 differs from both its position and its
    // number, so the expected line can only come from the device's own index.
    f.fake->devices.append(makeCamera("c", 7, kPtz, true));
    f.manager->switchDevice(3);
    EXPECT_EQ(f.fake->calls, QStringList{"controlled c 7"});
}

// The device numbers 1 to 9 at and beside their bounds, with more devices connected than keys.
TEST(HotkeyActions, SwitchDeviceNumbersAtAndBesideTheirBounds)
{
    // Two different refusals are kept apart: 10 of 10 has a tenth camera but no such key, while 9
    // of 8 is a valid key with no camera behind it.
    struct Case {
        int n, connected;
        QStringList expected;
    } cases[] = {
        {0, 10, {}},
        {1, 10, {"controlled d1 1"}},
        {2, 10, {"controlled d2 2"}},
        {8, 10, {"controlled d8 8"}},
        {9, 10, {"controlled d9 9"}},
        {10, 10, {}},
        {9, 9, {"controlled d9 9"}},
        {9, 8, {}},
        {-1, 10, {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts with an empty call list, so a line from an earlier
        // case cannot satisfy a later one.
        Fixture f;
        for (int i = 1; i <= c.connected; ++i)
            f.fake->devices.append(makeCamera(QStringLiteral("d%1").arg(i), quint32(i), kPtz, true));
        f.manager->switchDevice(c.n);
        EXPECT_EQ(f.fake->calls, c.expected) << c.n << " of " << c.connected;
    }
}

TEST(HotkeyActions, ZoomUsesTheLensFirstThenTheSoftZoomAndUndoesTheSoftZoomFirst)
{
    Fixture f;
    // Index 5 has to match the key under which the preview item is entered below, because the zoom
    // finds the item through the camera's index.
    VideoDeviceInfo cam = makeCamera("cam", 5, kWebcam, true);
    setZoomParam(cam, 100, 500, 1, 100);
    f.controlled(cam);
    PreviewItem item(&f.peers);
    item.setDeviceZoomMode(1);
    auto av = std::make_shared<AvDeviceInfo>();
    item.setAvDeviceInfo(av);
    f.fake->items[5] = &item;
    QSignalSpy soft(av.get(), &AvDeviceInfo::softZoomChanged);

    // Lens: 5 % of 400 is 20 per press.
    QStringList expected;
    // Twenty presses take the lens from 100 to 500. Each press starts from the value the fake
    // stored for the one before: 100 + 20 = 120, then 140, and so on. In the expected text 10 is
    // the number of the zoom parameter and the final 0 means not automatic.
    for (int v = 120; v <= 500; v += 20) {
        f.manager->zoom(true);
        expected << QStringLiteral("uvc cam 10 %1 0").arg(v);
    }
    EXPECT_EQ(f.fake->calls, expected);
    // The soft zoom must not move while the lens still has range left.
    EXPECT_EQ(soft.count(), 0);

    // Then the soft zoom up to 4.0, in tenths.
    f.fake->calls.clear();
    for (int tenth = 11; tenth <= 40; ++tenth) {
        f.manager->zoom(true);
        EXPECT_FLOAT_EQ(av->softZoom(), float(tenth) / 10.0f) << tenth;
    }
    // At 4.0 another press is clamped to no change, so the signal count stays at the 30 steps from
    // 1.1 to 4.0. The lens is at its maximum as well, hence no write.
    f.manager->zoom(true);
    EXPECT_EQ(soft.count(), 30);
    EXPECT_TRUE(f.fake->calls.isEmpty());

    // Zooming out lowers the soft zoom back to 1.0 before the lens moves.
    for (int tenth = 39; tenth >= 10; --tenth) {
        f.manager->zoom(false);
        EXPECT_FLOAT_EQ(av->softZoom(), float(tenth) / 10.0f) << tenth;
    }
    EXPECT_TRUE(f.fake->calls.isEmpty());
    // With the soft zoom back at 1.0 this press reaches the lens: 500 - 20 = 480.
    f.manager->zoom(false);
    EXPECT_EQ(f.fake->calls, QStringList{"uvc cam 10 480 0"});
}

// The lens step is 5 % of the range, rounded up to a whole multiple of the parameter's step. For 0
// to 1000 with step 4 that is 50, or 12.5 steps, so 13 steps of 4 give 52. For 0 to 10 it is 0.5,
// which becomes 1, so a small range still moves.
TEST(HotkeyActions, ZoomStepOfSmallRangesAndCasesThatDoNothing)
{
    struct Case {
        qint64 lo, hi, step, val;
        bool in;
        QString expected;  // empty: no lens write
    } cases[] = {
        {0, 10, 1, 0, true, "uvc cam 10 1 0"},  // 5 % of 10 rounded up
        {0, 10, 1, 10, false, "uvc cam 10 9 0"},
        {0, 1000, 4, 0, true, "uvc cam 10 52 0"},  // 50 rounded up to a multiple of the step
        {0, 10, 1, 10, true, ""},                  // at the maximum
        {5, 5, 1, 5, true, ""},                    // no range
    };
    for (const Case& c : cases) {
        Fixture f;
        VideoDeviceInfo cam = makeCamera("cam", 5, kWebcam, true);
        setZoomParam(cam, c.lo, c.hi, c.step, c.val);
        f.controlled(cam);
        PreviewItem item(&f.peers);
        item.setDeviceZoomMode(1);
        f.fake->items[5] = &item;  // no AvDeviceInfo: no soft zoom
        f.manager->zoom(c.in);
        // An empty expected text means an empty call list, not a list holding one empty line, so
        // the two are told apart here.
        EXPECT_EQ(f.fake->calls, c.expected.isEmpty() ? QStringList{} : QStringList{c.expected}) << c.lo << c.hi;
    }

    // No preview item, or a lens-switch-only camera: nothing.
    Fixture f;
    VideoDeviceInfo cam = makeCamera("cam", 5, kWebcam, true);
    setZoomParam(cam, 100, 500, 1, 100);
    f.controlled(cam);
    // The lens has room from 100 to 500, yet without a preview item for index 5 the press is
    // dropped.
    f.manager->zoom(true);
    EXPECT_TRUE(f.fake->calls.isEmpty());
    PreviewItem item(&f.peers);
    item.setDeviceZoomMode(1);
    item.setDeviceZoomLensSwitchOnly(true);
    auto av = std::make_shared<AvDeviceInfo>();
    item.setAvDeviceInfo(av);
    f.fake->items[5] = &item;
    QSignalSpy soft(av.get(), &AvDeviceInfo::softZoomChanged);
    f.manager->zoom(false);  // soft zoom at 1.0 and no usable lens
    EXPECT_TRUE(f.fake->calls.isEmpty());
    EXPECT_EQ(soft.count(), 0);
    // The lens stands at 100 with room up to 500, so the absence of a write shows that it is
    // passed over and the step goes to the soft zoom, 1.0 to 1.1.
    f.manager->zoom(true);  // the soft zoom only
    EXPECT_TRUE(f.fake->calls.isEmpty());
    EXPECT_FLOAT_EQ(av->softZoom(), 1.1f);
}

// A camera that is tracking is sent mode 0; the other starts in the table, including an unset mode
// and no control settings at all, are sent 1.
TEST(HotkeyActions, TrackingTogglesOnPtzModelsOnly)
{
    struct Case {
        std::optional<DeviceMode> mode;
        bool hasCtrl;
        int sent;
    } cases[] = {
        {DeviceMode::Tracking, true, 0}, {DeviceMode::Manual, true, 1}, {DeviceMode::Privacy, true, 1},
        {std::nullopt, true, 1},         {std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        VideoDeviceInfo cam = makeCamera("ptz", 1, kPtz, true);
        // Without this the camera has no control settings, which is a different state from
        // settings whose mode is unset; both have to work.
        if (c.hasCtrl) {
            DeviceCtrlConfig ctrl;
            ctrl.deviceMode = c.mode;
            cam.setDeviceCtrlConfig(ctrl);
        }
        f.controlled(cam);
        f.manager->toggleTracking();
        EXPECT_EQ(f.fake->calls, QStringList{QStringLiteral("mode ptz %1").arg(c.sent)});
    }
    // A connected webcam and a disconnected PTZ camera: each fails one of the two conditions, and
    // tracking, movement and presets must all stay silent for both.
    for (auto [type, connected] : {std::pair{kWebcam, true}, std::pair{kPtz, false}}) {
        Fixture f;
        f.controlled(makeCamera("x", 1, type, connected));
        f.manager->toggleTracking();
        f.manager->movePtz(Direct_PitchPlus);
        f.manager->applyPreset(1);
        EXPECT_TRUE(f.fake->calls.isEmpty());
    }
}

// Reversal swaps directions 2 and 3, as the row from 2 to 3 at orientation 0 shows. The row with
// both agrees with the single ones: 2 reversed is 3, and orientation 1 turns 3 into 1. Orientation
// 4 maps like 0. Direction 4 centres the camera whatever the other two settings are.
TEST(HotkeyActions, PtzDirectionFollowsReversalAndMounting)
{
    struct Case {
        int direction;
        bool reversed;
        int orientation;
        QString expected;
    } cases[] = {
        {0, false, 0, "move ptz 0 1"}, {0, false, 1, "move ptz 3 1"}, {0, false, 2, "move ptz 1 1"},
        {0, false, 3, "move ptz 2 1"}, {0, false, 4, "move ptz 0 1"}, {2, true, 1, "move ptz 1 1"},
        {2, true, 0, "move ptz 3 1"},  {3, false, 1, "move ptz 1 1"}, {1, false, 1, "move ptz 2 1"},
        {4, true, 2, "centre ptz"},    {4, false, 0, "centre ptz"},
    };
    for (const Case& c : cases) {
        Fixture f;
        VideoDeviceInfo cam = makeCamera("ptz", 1, kPtz, true);
        DeviceCtrlConfig ctrl;
        ctrl.isReversePTZ = c.reversed;
        ctrl.devicePlacementOrientation = static_cast<quint8>(c.orientation);
        cam.setDeviceCtrlConfig(ctrl);
        f.controlled(cam);
        f.manager->movePtz(static_cast<CloudPlatformDirect>(c.direction));
        EXPECT_EQ(f.fake->calls, QStringList{c.expected}) << c.direction << c.reversed << c.orientation;
    }
}

// The motor recall wins when a camera has both capabilities, and the virtual one is used when it
// is the only one. The announcement comes after the recall, and a refused number announces nothing
// either.
TEST(HotkeyActions, PresetsRecallTheNthStoredPresetByItsKind)
{
    auto withPresets = [](int count) {
        VideoDeviceInfo cam = makeCamera("ptz", 1, kPtz, true);
        QList<PresetPosConfig> list;
        for (int i = 1; i <= count; ++i) {
            PresetPosConfig p;
            p.presetPosKey = QStringLiteral("p%1").arg(i);
            list.append(p);
        }
        cam.setPresetPosList(list);
        return cam;
    };
    struct Case {
        int n;
        bool virtualCap, presetCap;
        QStringList expected;
    } cases[] = {
        {3, false, true, {"motor ptz p3", "applied ptz p3"}},
        {3, true, false, {"virtual ptz p3", "applied ptz p3"}},
        {3, true, true, {"motor ptz p3", "applied ptz p3"}},
        {9, false, true, {}},
        {5, false, true, {}},  // fewer presets than n
        {0, false, true, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Number 9 gets nine stored presets, so its refusal comes from the limit on the number and
        // not from a short list. The other cases have four, which makes 5 the one that runs past
        // the end.
        f.controlled(withPresets(c.n == 9 ? 9 : 4));
        f.fake->caps[CAP_VIRTUAL_PTZ] = c.virtualCap;
        f.fake->caps[CAP_PRESET_POS] = c.presetCap;
        f.manager->applyPreset(c.n);
        EXPECT_EQ(f.fake->calls, c.expected) << c.n;
    }
}

// The preset numbers 1 to 8 at and beside their bounds, with more presets stored than keys.
TEST(HotkeyActions, PresetNumbersAtAndBesideTheirBounds)
{
    // 9 of 10 has a preset but is beyond the last number, while 8 of 7 is a valid number without a
    // preset.
    struct Case {
        int n, stored;
        QStringList expected;
    } cases[] = {
        {0, 10, {}},
        {1, 10, {"motor ptz p1", "applied ptz p1"}},
        {7, 10, {"motor ptz p7", "applied ptz p7"}},
        {8, 10, {"motor ptz p8", "applied ptz p8"}},
        {9, 10, {}},
        {8, 8, {"motor ptz p8", "applied ptz p8"}},
        {8, 7, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        VideoDeviceInfo cam = makeCamera("ptz", 1, kPtz, true);
        QList<PresetPosConfig> list;
        for (int i = 1; i <= c.stored; ++i) {
            PresetPosConfig p;
            p.presetPosKey = QStringLiteral("p%1").arg(i);
            list.append(p);
        }
        cam.setPresetPosList(list);
        f.controlled(cam);
        // With only this capability set, each accepted number takes the motor path, so the table
        // tests the number alone.
        f.fake->caps[CAP_PRESET_POS] = true;
        f.manager->applyPreset(c.n);
        EXPECT_EQ(f.fake->calls, c.expected) << c.n << " of " << c.stored;
    }
}

// The soft zoom target at and beside its bounds 1.0 and 4.0: a step that the clamp turns
// into no change does nothing.
TEST(HotkeyActions, SoftZoomAtAndBesideItsBounds)
{
    // The rows off the 0.1 grid show the clamp: 3.95 + 0.1 would be 4.05 and ends at 4.0, and 1.05
    // - 0.1 would be 0.95 and ends at 1.0. Both are still real changes and signal once.
    struct Case {
        float from;
        bool in;
        float to;  // equal to from: no step
    } cases[] = {
        {3.8f, true, 3.9f},  {3.9f, true, 4.0f},  {3.95f, true, 4.0f},  {4.0f, true, 4.0f},
        {1.2f, false, 1.1f}, {1.1f, false, 1.0f}, {1.05f, false, 1.0f}, {1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        Fixture f;
        VideoDeviceInfo cam = makeCamera("cam", 5, kWebcam, true);
        f.controlled(cam);
        PreviewItem item(&f.peers);
        auto av = std::make_shared<AvDeviceInfo>();
        // Set before the spy exists, so the starting value is not counted as a step.
        av->set_softZoom(c.from);
        item.setAvDeviceInfo(av);
        f.fake->items[5] = &item;
        QSignalSpy soft(av.get(), &AvDeviceInfo::softZoomChanged);
        f.manager->zoom(c.in);
        EXPECT_FLOAT_EQ(av->softZoom(), c.to) << c.from << c.in;
        // The exact float comparison holds because both sides are literals of the table, not
        // computed values.
        EXPECT_EQ(soft.count(), c.to == c.from ? 0 : 1) << c.from << c.in;
        EXPECT_TRUE(f.fake->calls.isEmpty());
    }
}
