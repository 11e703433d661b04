/*
 * Checks the look-ups of UsbSupportDeviceUtils on a set of supported devices: a missing vendor and
 * product pair answers 0 or false, and a pair that is present answers from its own entry.
 */
#include "UsbSupportDeviceUtils.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(UsbSupportDeviceUtils, EmptySetAnswersNothing)
{
    const QSet<UsbSupportDevice> empty;
    using U = UsbSupportDeviceUtils;
    EXPECT_FALSE(U::needSupport(empty, 0x328F, 0x00C0));
    EXPECT_EQ(U::getDeviceType(empty, 0x328F, 0x00C0), 0);
    EXPECT_EQ(U::getDeviceHidUsagePage(empty, 0x328F, 0x00C0), 0);
    EXPECT_EQ(U::getHidProtocolVer(empty, 0x328F, 0x00C0), 0);
    EXPECT_FALSE(U::isSupportHid(empty, 0x328F, 0x00C0));
    EXPECT_FALSE(U::isSupportSonix(empty, 0x328F, 0x00C0));
    EXPECT_FALSE(U::isUpgradeFailed(empty, 0x328F, 0x00C0));
}

TEST(UsbSupportDeviceUtils, IdentityIsVendorAndProductOnly)
{
    QSet<UsbSupportDevice> set;
    set.insert({0x328F, 0x00C0, 1, 0x0083, 2, 0x07});
    set.insert({0x328F, 0x00C0, 4, 0, 0, 0x01});  // same pair: the first stays
    set.insert({0x1234, 0x00C0, 2, 0xFFA0, 1, 0x0B});
    // Three inserts leave two entries, since QSet keeps the element it has when an equal one is
    // inserted; the type below therefore stays 1 and not 4.
    EXPECT_EQ(set.size(), 2);
    using U = UsbSupportDeviceUtils;
    EXPECT_EQ(U::getDeviceType(set, 0x328F, 0x00C0), 1);
    EXPECT_EQ(U::getDeviceHidUsagePage(set, 0x328F, 0x00C0), 0x0083);
    EXPECT_EQ(U::getDeviceType(set, 0x1234, 0x00C0), 2);
    EXPECT_TRUE(U::isUpgradeFailed(set, 0x1234, 0x00C0));
    EXPECT_TRUE(U::isSupportSonix(set, 0x1234, 0x00C0));
    EXPECT_FALSE(U::isSupportHid(set, 0x1234, 0x00C0));
    // The vendor is in the set, but the product differs by one.
    EXPECT_FALSE(U::needSupport(set, 0x328F, 0x00C1));
}
