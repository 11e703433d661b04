/*
 * Pins how filter settings are named, displayed and carried through JSON. Static lookups are
 * checked first, by number and by text, because the JSON forms lean on them: a FilterParam writes
 * its key as a name, a PresetFilterParam as a number. The tests then feed deliberately partial or
 * mistyped JSON to existing objects and check which old values survive. The last test ties a
 * filter's key to its thumbnail path.
 */
#include "FilterModel.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(FilterParamTest, NamesAndDisplayRules)
{
    // Rows 12, 17 and 18 lie past the twelve named keys and share the fallback texts "Unknown" and
    // "Empty", with no display flag set.
    struct Case { int key; const char* name; const char* tr; bool img; bool showAuto; bool lock; } cases[] = {
        {0, "Brightness", "Brightness", true, false, false},   {1, "Contrast", "Contrast", true, false, false},
        {2, "EV", "Explosure", true, true, true},              {3, "Gain", "ExplosureGain", true, false, false},
        {4, "Sharpness", "Sharpness", true, false, false},     {5, "Saturation", "Saturation", true, false, false},
        {6, "Hue", "ColorTone", true, false, false},           {7, "WhiteBalance", "WhiteBalance", true, true, true},
        {8, "BacklightContrast", "BacklightContrast", false, false, false},
        {9, "PowerLineFrequency", "AntiFlicker", false, false, false},
        {10, "Zoom", "Zoom", false, false, false},             {11, "Focus", "Focus", false, true, false},
        {12, "Unknown", "Empty", false, false, false},         {17, "Unknown", "Empty", false, false, false},
        {18, "Unknown", "Empty", false, false, false},
    };
    for (const auto& c : cases) {
        const auto key = FilterParamKey(c.key);
        EXPECT_EQ(FilterParam::getStrByKey(key), QLatin1String(c.name)) << c.key;
        EXPECT_STREQ(FilterParam::getTranslatedName(key), c.tr) << c.key;
        EXPECT_EQ(FilterParam::getIsImgAdjustByKey(key), c.img) << c.key;
        EXPECT_EQ(FilterParam::getIsShowAutoByKey(key), c.showAuto) << c.key;
        EXPECT_EQ(FilterParam::getIsShowLockByKey(key), c.lock) << c.key;
        const FilterParam p(key);
        // Default auto matches the lock column, not showAuto: key 11 offers an auto switch but
        // starts manual.
        EXPECT_EQ(p.getIsDefaultAuto(), c.key == 2 || c.key == 7) << c.key;
        // The way back is tested for 0 to 11 alone, since the later rows share one text and cannot
        // map back to their own numbers.
        if (c.key <= 11) {
            EXPECT_EQ(FilterParam::getKeyByStr(QLatin1String(c.name)), key);
        }
    }
    // Matching is exact, case included, and a miss gives None instead of the first key.
    EXPECT_EQ(FilterParam::getKeyByStr(QStringLiteral("brightness")), FilterParamKey::None);
    EXPECT_EQ(FilterParam::getKeyByStr(QStringLiteral("Iris")), FilterParamKey::None);
    EXPECT_EQ(FilterParam().getKey(), FilterParamKey::BacklightContrast);
    EXPECT_EQ(FilterParam::getPowerLineFrequencyKeyByStr(QStringLiteral("50Hz")), PowerLineFrequencyType::Hz50);
    EXPECT_EQ(FilterParam::getPowerLineFrequencyKeyByStr(QStringLiteral("50 Hz")), PowerLineFrequencyType::Unknown);
    EXPECT_EQ(FilterParam::getPowerLineFrequencyKeyByStr(QStringLiteral("60hz")), PowerLineFrequencyType::Unknown);
    EXPECT_EQ(FilterParam::getPowerLineFrequencyStrByKey(PowerLineFrequencyType::Hz60), QStringLiteral("60Hz"));
    EXPECT_EQ(FilterParam::getPowerLineFrequencyStrByKey(PowerLineFrequencyType::Unknown), QStringLiteral("Unknown"));
}

TEST(FilterParamTest, AutoFlagFollowsFlags)
{
    UVCParameter u;
    u.flags = 1;
    FilterParam p(FilterParamKey::EV, u);
    EXPECT_TRUE(p.getIsAuto());
    p.setIsAuto(true);
    // Changes flags but leaves isAuto alone, so the two now disagree: flags says manual (2),
    // isAuto still says true.
    p.setFlagsByIsAuto(false);
    EXPECT_EQ(p.getFlags(), 2);
    EXPECT_TRUE(p.getIsAuto());
    // The JSON form does not carry isAuto: a manual flags value wins on the way back.
    FilterParam back;
    back.fromJson(p.toJson());
    EXPECT_FALSE(back.transferIsAuto());
    // Sets both sides at once, which brings flags back to 1, the auto value.
    back.setIsAutoAndFlags(true);
    EXPECT_EQ(back.getFlags(), 1);
    EXPECT_TRUE(back.getIsAutoByFlags());
}

TEST(FilterParamTest, JsonForms)
{
    FilterParam unknown(FilterParamKey(13));
    EXPECT_EQ(unknown.getLabel(), QStringLiteral("Unknown"));
    EXPECT_EQ(unknown.toJson().value(QLatin1String("key")).toString(), QStringLiteral("Unknown"));
    FilterParam target(FilterParamKey::Zoom);
    target.setVal(9);
    // A key text that names nothing leaves the target's key and its val of 9 untouched.
    target.fromJson(unknown.toJson());
    EXPECT_EQ(target.getKey(), FilterParamKey::Zoom);
    EXPECT_EQ(target.getVal(), 9);

    UVCParameter base{1, 2, 3, 4, 5, 6, 2, 8};
    FilterParam p(FilterParamKey::Gain, base);
    // val is rounded to nearest, so 2.6 gives 3, and fields absent from the nested object keep
    // their old values.
    p.fromJson({{"key", "Gain"}, {"UvcParameter", QJsonObject{{"val", 2.6}}}});
    UVCParameter expected = base;
    expected.val = 3;
    EXPECT_EQ(p.getParam(), expected);
    // A whole number given as a double is taken, while the text "7" is not a number and leaves min
    // at 2.
    p.fromJson({{"key", "Gain"}, {"UvcParameter", QJsonObject{{"flags", 1.0}, {"min", "7"}}}});
    EXPECT_EQ(p.getFlags(), 1);
    EXPECT_EQ(p.getMin(), 2);
    // Calls build on each other: the text "2" is ignored, so flags keeps the 1 from the call
    // before.
    p.fromJson({{"key", "Gain"}, {"UvcParameter", QJsonObject{{"flags", "2"}}}});
    EXPECT_EQ(p.getFlags(), 1);

    const QJsonObject j = FilterParam(FilterParamKey::WhiteBalance, base).toJson();
    EXPECT_EQ(j.size(), 7);
    EXPECT_FALSE(j.contains(QLatin1String("isAuto")));
    EXPECT_EQ(j.value(QLatin1String("UvcParameter")).toObject().value(QLatin1String("progress")).toInteger(), 8);
    FilterParam round;
    round.fromJson(j);
    EXPECT_EQ(round.getKey(), FilterParamKey::WhiteBalance);
    EXPECT_EQ(round.getParam(), base);
    // The default object began as BacklightContrast, which has no lock, so the display flags must
    // change along with the key.
    EXPECT_TRUE(round.getIsShowLock());
}

TEST(PresetFilterParamTest, NumberReading)
{
    // Fractions are cut toward zero here, unlike the rounding of val: -5.5 gives -5, where
    // rounding down would give -6. Text leaves the initial 42.
    struct Case { QJsonValue value; qint64 expected; } cases[] = {
        {QJsonValue(127.9), 127}, {QJsonValue(-5.5), -5}, {QJsonValue(QStringLiteral("3")), 42}, {QJsonValue(8), 8},
    };
    for (const auto& c : cases) {
        PresetFilterParam p(FilterParamKey::Hue, 42, false);
        p.fromJson({{"value", c.value}});
        EXPECT_EQ(p.getValue(), c.expected);
    }
    PresetFilterParam k(FilterParamKey::Hue, 1, false);
    // A fractional key is not cut to 2: it becomes 0, which is Brightness, just as
    // QJsonValue::toInt gives 0 for a number that is not whole.
    k.fromJson({{"key", 2.5}});
    EXPECT_EQ(k.getKey(), FilterParamKey::Brightness);
    k.fromJson({{"key", 7}, {"isAuto", true}});
    EXPECT_EQ(k.getKey(), FilterParamKey::WhiteBalance);
    EXPECT_TRUE(k.getIsAuto());
    const QJsonObject j = PresetFilterParam(FilterParamKey::EV, 5, true).toJson();
    EXPECT_EQ(j, (QJsonObject{{"isAuto", true}, {"key", 2}, {"value", 5.0}}));
}

TEST(FilterTest, KeysAndThumbnails)
{
    const Filter custom(3, FilterKey::Custom, QStringLiteral("Mine"), {}, true, false);
    EXPECT_EQ(custom.getImg(), QStringLiteral("qrc:res2/data/image/icon/none/gray.svg"));
    const Filter bright(4, FilterKey::Bright, QStringLiteral("Bright"), {}, false, false);
    EXPECT_EQ(bright.getImg(), QStringLiteral("qrc:res2/data/image/picture/filter/Bright.png"));
    const Filter none(5, FilterKey::None, QString(), {}, false, false);
    EXPECT_TRUE(none.getImg().isEmpty());
    EXPECT_EQ(Filter::getKeyByStr(QStringLiteral("Vivid")), FilterKey::Vivid);
    EXPECT_EQ(Filter::getKeyByStr(QStringLiteral("vivid")), FilterKey::None);
    EXPECT_EQ(Filter::getStrByKey(FilterKey::None), QStringLiteral("Unknown"));
    // A default Filter has a key and an id but no picture path.
    const Filter def;
    EXPECT_EQ(def.getId(), 1);
    EXPECT_EQ(def.getKey(), FilterKey::Default);
    EXPECT_TRUE(def.getImg().isEmpty());
}
