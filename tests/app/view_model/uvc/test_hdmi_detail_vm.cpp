// The HDMI output and detail enhancement commands of the controlled camera.
#include "FakeUvcPeers.h"
#include "HdmiOutputVM.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

TEST(HdmiOutputVM, OrientationListHasTheFiveEntries)
{
    UvcRig rig;
    HdmiOutputVM vm(rig.registry, &rig.peers);
    const QVariantList list = vm.orientationList();
    const char* labels[] = {"HdmiOrientationAuto", "HdmiOrientationRotate0", "HdmiOrientationRotate90",
                            "HdmiOrientationRotate180", "HdmiOrientationRotate270"};
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QVariantMap m = list.at(i).toMap();
        // Each key equals its position and is also the number sent to the device: Rotate180 is
        // entry 3 and gives "hdmi CAM 3" in the next test. Comparing whole maps makes an
        // additional field fail as well.
        EXPECT_EQ(m, (QVariantMap{{"key", i}, {"labelKey", labels[i]}}));
    }
}

TEST(HdmiOutputVM, CommandsReachTheControlledCamera)
{
    UvcRig rig;
    HdmiOutputVM hdmi(rig.registry, &rig.peers);
    DetailEnhancementVM detail(rig.registry, &rig.peers);
    vn::test::LogCapture log;
    // Drops whatever building the two view models may have recorded, so the list below holds the
    // five commands alone.
    rig.peers.calls.clear();
    hdmi.setOrientation(HdmiOutputVM::Rotate180);
    hdmi.setOrientation(HdmiOutputVM::Auto);
    detail.setMultiSpectral(true);
    detail.setMultiSpectral(false);
    detail.setHdr(true);
    EXPECT_EQ(rig.peers.calls,
              (QStringList{"hdmi CAM 3", "hdmi CAM 0", "spectral CAM 1", "spectral CAM 0", "hdr CAM 1"}));
    // Two orientations were set, but the text includes the name, so Rotate180 is counted once.
    EXPECT_EQ(log.count("[HdmiOutputVM] setOrientation: Rotate180", QtInfoMsg), 1);
    EXPECT_EQ(log.count("[DetailEnhancementVM] setMultiSpectral: true", QtInfoMsg), 1);
    EXPECT_EQ(log.count("[DetailEnhancementVM] setHdr: true", QtInfoMsg), 1);
}

TEST(HdmiOutputVM, WithoutAControlledDeviceOnlyWarnings)
{
    // UvcRig would make a camera controlled, so the registry is built by hand and left without
    // one.
    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    FakeUvcPeers peers;
    HdmiOutputVM hdmi(&registry, &peers);
    DetailEnhancementVM detail(&registry, &peers);
    vn::test::LogCapture log;
    hdmi.setOrientation(HdmiOutputVM::Rotate90);
    detail.setMultiSpectral(true);
    detail.setHdr(false);
    // Each command has to stop before the device layer, since there is no camera key to pass on.
    EXPECT_TRUE(peers.calls.isEmpty());
    EXPECT_EQ(log.count("[HdmiOutputVM] setOrientation: no controlled device", QtWarningMsg), 1);
    EXPECT_EQ(log.count("[DetailEnhancementVM] setMultiSpectral: no controlled device", QtWarningMsg), 1);
    EXPECT_EQ(log.count("[DetailEnhancementVM] setHdr: no controlled device", QtWarningMsg), 1);
}
