/*
 * Checks the two-way conversion between UI steps and device values: before init, for the table
 * contents, and for lookups on and off the table. A test that expects values runs init on its own
 * helper first. Failed lookups are confirmed by captured warnings.
 */
#include "EvHelper.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
const DeviceType kType = toDeviceType(0x00C4);
}

TEST(EvHelper, EmptyUntilInit)
{
    EvHelper h;
    vn::test::LogCapture logs;
    int min = 7, max = 7;
    EXPECT_FALSE(h.getEvRange(kType, min, max));
    EXPECT_EQ(min, 7);
    // Both failure results lie outside the table: its UI steps run from -13 to -1 and its device
    // values start at 1.
    EXPECT_EQ(h.deviceToUi(kType, 5000), 0);
    EXPECT_EQ(h.uiToDevice(kType, -1), -1);
    EXPECT_EQ(logs.count("EvHelper::deviceToUi Failed to find matching UI value for device value: 5000 deviceType: 196",
                         QtWarningMsg),
              1);
    EXPECT_EQ(logs.count("EvHelper::uiToDevice Invalid UI value: -1 deviceType: 196", QtWarningMsg), 1);
}

TEST(EvHelper, Table)
{
    EvHelper h;
    h.init();
    h.init();  // replaces, never appends
    const auto map = h.getEvMap(kType);
    ASSERT_EQ(map.size(), 13);
    // Each device value is 2^ui seconds in 100 us units, rounded to the nearest (ties to even).
    int previousUi = -14;
    for (const auto& [ui, device] : map) {
        EXPECT_EQ(ui, previousUi + 1);
        previousUi = ui;
        // For example, step -5 gives 10000 / 32 = 312.5, which becomes 312, and step -13 gives
        // 1.22, which becomes 1.
        const int expected = int(std::nearbyint(std::ldexp(10000.0, ui)));
        EXPECT_EQ(device, expected) << ui;
        EXPECT_EQ(h.uiToDevice(kType, ui), device);
        EXPECT_EQ(h.deviceToUi(kType, device), ui);
    }
    int min = 0, max = 0;
    ASSERT_TRUE(h.getEvRange(toDeviceType(0x1234), min, max));
    EXPECT_EQ(min, -13);
    EXPECT_EQ(max, -1);
}

TEST(EvHelper, Conversions)
{
    EvHelper h;
    h.init();
    vn::test::LogCapture logs;
    EXPECT_EQ(h.uiToDevice(kType, -1), 5000);
    EXPECT_EQ(h.uiToDevice(kType, -13), 1);
    EXPECT_EQ(h.uiToDevice(kType, 0), -1);
    EXPECT_EQ(logs.count("EvHelper::uiToDevice Invalid UI value: 0 deviceType: 196", QtWarningMsg), 1);
    // Nearest pair, the first on a tie.
    const std::pair<int, int> nearest[] = {{0, -13},   {3, -12},   {7, -11},     {15, -10},        {-50, -13},
                                           {3750, -2}, {3751, -1}, {100000, -1}, {INT32_MIN, -13}, {INT32_MAX, -1}};
    // The table holds 2500 and 5000 for steps -2 and -1, so 3750 ties and takes -2.
    for (const auto& [device, ui] : nearest)
        EXPECT_EQ(h.deviceToUi(kType, device), ui) << device;
    EXPECT_EQ(logs.count("deviceToUi"), 0);
}
