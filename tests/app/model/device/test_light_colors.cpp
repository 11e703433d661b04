/*
 * Compares both colour tables with full expected copies, then checks the lookup from RGB back to a
 * colour number and the setter built on it. The tables are fetched through functions, and two
 * tests call them in opposite orders to show that neither depends on the other. The last test
 * follows a triple through the lookup to the stored indicator setting.
 */
#include "DeviceControlManage.h"
#include "LightColorTables.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Row {
    int color;
    LightRgb rgb;
};

// Both tables written out in full.
const Row kLegacy[] = {
    {0, {255, 255, 0}}, {1, {255, 60, 0}},    {2, {255, 0, 179}},  {3, {0, 0, 255}},
    {4, {0, 255, 0}},   {5, {255, 0, 0}},     {6, {205, 50, 55}},  {7, {0, 255, 149}},
    {8, {255, 149, 0}}, {9, {255, 255, 255}}, {10, {0, 145, 255}}, {11, {0, 221, 255}},
};
const Row kCurrent[] = {
    {0, {255, 255, 0}},  {1, {254, 143, 0}},   {2, {149, 29, 226}}, {3, {0, 0, 254}},
    {4, {0, 255, 0}},    {5, {255, 0, 0}},     {6, {163, 91, 148}}, {7, {21, 196, 234}},
    {8, {218, 190, 36}}, {9, {255, 255, 255}}, {10, {0, 145, 255}}, {11, {0, 221, 255}},
};

// An equal size plus a match for every row proves that the map has no extra entries. The array
// reference lets the compiler deduce N, so the expected size follows the rows.
template <std::size_t N> void expectTable(const LightColorRgbMap& map, const Row (&rows)[N], const char* name)
{
    EXPECT_EQ(map.size(), qsizetype(N)) << name;
    for (const Row& row : rows) {
        ASSERT_TRUE(map.contains(LightColor(row.color))) << name << " " << row.color;
        EXPECT_EQ(map.value(LightColor(row.color)), row.rgb) << name << " " << row.color;
    }
}

}  // namespace

// Each of these two runs in a process of its own under CTest, so each builds the
// tables in its own order.
TEST(LightColorTables, CurrentTableBuiltBeforeLegacy)
{
    expectTable(getLightColorRgbMap(), kCurrent, "current");
    expectTable(getLightColorLegacyRgbMap(), kLegacy, "legacy");
}

TEST(LightColorTables, LegacyTableBuiltBeforeCurrent)
{
    expectTable(getLightColorLegacyRgbMap(), kLegacy, "legacy");
    expectTable(getLightColorRgbMap(), kCurrent, "current");
    // Comparing addresses shows that repeated calls return one shared map, not a fresh copy.
    EXPECT_EQ(&getLightColorRgbMap(), &getLightColorRgbMap());
}

TEST(LightColorTables, ReverseLookupIsExactCurrentFirst)
{
    struct Case {
        quint8 r, g, b;
        int color;
    };
    // A triple from either table resolves: 0,0,254 is current blue and 0,0,255 is legacy blue, and
    // both give 3. One step away, 0,0,253 matches neither and gives 255, the result for no match.
    const Case cases[] = {
        {0, 0, 254, 3},      {0, 0, 255, 3},   {255, 0, 0, 5},    {255, 255, 255, 9},
        {218, 190, 36, 8},   {255, 149, 0, 8}, {0, 0, 253, 255},  {255, 148, 0, 255},
        {219, 190, 36, 255}, {205, 50, 55, 6}, {163, 91, 148, 6}, {0, 0, 0, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(lightColorFromRgb(c.r, c.g, c.b)), c.color) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    for (const Row& row : kCurrent)
        EXPECT_EQ(int(lightColorFromRgb(row.rgb.red, row.rgb.green, row.rgb.blue)), row.color);
    for (const Row& row : kLegacy)
        EXPECT_EQ(int(lightColorFromRgb(row.rgb.red, row.rgb.green, row.rgb.blue)), row.color);
}

TEST(LightColorTables, IndicatorColourFromRgbStoresOnlyAKnownTriple)
{
    RegistryFixture f;
    auto& reg = f.make();
    // The device has to be registered first, because the stored setting is read back from its
    // registry entry.
    reg.addVideoDevice(makeDevice("K", 0x00DD, 1, 1, 3));
    DeviceControlManage ctrl(&reg);
    QSignalSpy stores(&reg, &VideoDeviceManage::sigDeviceCtrlConfigChanged);
    vn::test::LogCapture log;
    ctrl.setLedIndicatorColorFromRgb("K", 0, 0, 253);
    EXPECT_EQ(stores.count(), 0);
    EXPECT_EQ(log.count("setLedIndicatorColorFromRgb: RGB( 0 0 253 ) -> LightColor: 255", QtDebugMsg), 1);
    // An unknown triple leaves the device without any control configuration, not with a default
    // one.
    EXPECT_FALSE(reg.findVideoDeviceByKey("K")->deviceCtrlConfig().has_value());
    ctrl.setLedIndicatorColorFromRgb("K", 255, 149, 0);
    ASSERT_EQ(stores.count(), 1);
    EXPECT_EQ(log.count("setLedIndicatorColorFromRgb: RGB( 255 149 0 ) -> LightColor: 8", QtDebugMsg), 1);
    const auto led = reg.findVideoDeviceByKey("K")->deviceCtrlConfig()->ledIndicatorConfig;
    ASSERT_TRUE(led.has_value());
    EXPECT_EQ(int(led->color), 8);
}
