// The fill light of the PTZ view model over the real registry: lists by model and
// firmware, the highlighted state, brightness ranges, commands and favourites.
#include "FakePtzPeers.h"
#include "LanguageManagerV2.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Stands in for a loaded language: "Blue" in the application's context becomes "[de]Blue", which
// proves that a label was translated again. Other contexts get a null string, so Qt goes on to its
// usual lookup.
class MarkingTranslator final : public QTranslator {
public:
    // A QTranslator without a loaded file counts as empty, and installTranslator() then returns
    // false. This override makes the file-less translator count as filled.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "VANTRELSTUDIO" ? QStringLiteral("[de]") + QString::fromUtf8(source) : QString();
    }
};

// Holds a registry from the start but builds the view model on the first vm() call. A test that
// calls control() first checks the state picked up at construction; one that calls vm() first
// checks the reaction to a change.
struct LightRig {
    LightRig()
    {
        registry = &fx.make();
        fx.installAll(*registry);
    }
    // A connected USB camera, made the controlled one.
    void control(const QString& key, quint32 pid, std::optional<FirmwareConfig> fw = std::nullopt,
                 std::optional<FillLightConfig> light = std::nullopt, quint32 index = 4)
    {
        VideoDeviceInfo d = makeDevice(key, pid, 1, 1, index);
        // An empty optional leaves the camera without firmware information, which is a case of its
        // own in the card tests. The same holds for the light state below.
        d.setFirmwareConfig(fw);
        DeviceCtrlConfig c;
        c.fillLightConfig = light;
        d.setDeviceCtrlConfig(c);
        registry->addVideoDevice(d);
        registry->setControlledDevice({key, index});
        fx.advance(500);
    }
    void setLight(const FillLightConfig& light)
    {
        // Sends a fresh record that holds nothing but the light, to whichever device is controlled
        // now. After control() has switched cameras, the same call reaches the new one.
        DeviceCtrlConfig c;
        c.fillLightConfig = light;
        registry->updateDeviceCtrlConfig(registry->controlledDeviceKey(), c);
    }
    PtzDeviceOptVM& vm()
    {
        // Built once and kept, so references from repeated calls name the same object for the life
        // of the rig.
        if (!model)
            model = std::make_unique<PtzDeviceOptVM>(registry, &peers, fx.clock.clock());
        return *model;
    }

    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakePtzPeers peers;
    // Declared last so that it is destroyed first, while the peers and the registry it points to
    // still exist.
    std::unique_ptr<PtzDeviceOptVM> model;
};

// Sets the two places a version can come from, module 0 and the main version, so that tests can
// make them disagree or leave either empty.
FirmwareConfig firmware(const QString& module0, const QString& main = {})
{
    FirmwareConfig f;
    f.setFirmwareVer(FirmwareModule(0), module0);
    f.setFirmwareVersion(main);
    return f;
}

FillLightConfig lightIn(int mode, bool breathing = false)
{
    FillLightConfig l;
    l.enabled = true;
    l.lightMode = quint8(mode);
    l.breathingEnabled = breathing;
    return l;
}

// Keeps the list's order, so comparing the result checks the order on the page as well as the set
// of values.
QList<int> values(const QList<ListItemConfig*>& list)
{
    QList<int> v;
    for (auto* i : list)
        v << i->value().toInt();
    return v;
}

const QString kPicture = QStringLiteral("qrc:res2/data/image/picture/");

}  // namespace

// No camera is controlled here, so these are the lists and states the view model starts with.
TEST(PtzFillLight, ListsBuiltAtConstruction)
{
    LightRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    const auto cards = vm.fillLightColorTempOptions();
    EXPECT_EQ(values(cards), QList<int>({0, 1, 2, 3}));
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0]->label(), "Cool");
    EXPECT_EQ(cards[0]->imgUrl(), kPicture + "orvel_light/cool_white_light_device.png");
    EXPECT_EQ(cards[0]->icon(), kPicture + "orvel_light/cool_white_light.png");
    EXPECT_EQ(cards[0]->selIcon(), kPicture + "orvel_light/cool_white_light_sel.png");
    EXPECT_EQ(cards[3]->label(), "Ambient");
    EXPECT_EQ(cards[3]->imgUrl(), kPicture + "orvel_light/ambient_purple_light_device.png");

    const auto ambient = vm.fillLightAmbientColorOptions();
    // The values are not in numeric order, and they pair by position with the colours below: 3 is
    // "#1E90FF", 6 is "#FF519B" and 2, the last, is "#D050EE". Value 9 has no single colour and
    // carries an icon instead.
    EXPECT_EQ(values(ambient), QList<int>({9, 3, 6, 1, 8, 7, 2}));
    QStringList colours;
    for (auto* i : ambient) {
        EXPECT_TRUE(i->label().isEmpty());
        colours << i->color();
    }
    EXPECT_EQ(colours, QStringList({"", "#1E90FF", "#FF519B", "#EA632B", "#FDED53", "#11FDF8", "#D050EE"}));
    EXPECT_EQ(ambient[0]->icon(), kPicture + "orvel_light/ambient_mix_light.png");
    EXPECT_TRUE(ambient[1]->icon().isEmpty());
    EXPECT_EQ(ambient[6]->imgUrl(), kPicture + "orvel_light/ambient_purple_light_device.png");

    const auto morrin = vm.morrinLightColorOptions();
    EXPECT_EQ(values(morrin), QList<int>({0, 1, 2}));
    ASSERT_EQ(morrin.size(), 3);
    EXPECT_EQ(morrin[2]->label(), "Balanced");
    EXPECT_EQ(morrin[2]->imgUrl(), kPicture + "morrin_light/mixed_device.png");
    EXPECT_EQ(morrin[2]->selIcon(), kPicture + "morrin_light/mixed_sel.png");

    EXPECT_FALSE(vm.fillLightShowAmbientColors());
    EXPECT_EQ(vm.fillLightHighlightedMode(), 0);
    EXPECT_FALSE(vm.fillLightBreathingActive());
    EXPECT_EQ(vm.fillLightFavoriteColorsMax(), 7);
}

TEST(PtzFillLight, OrvelLightCardsFollowTheFirmware)
{
    struct Case {
        quint32 pid;
        std::optional<FirmwareConfig> fw;
        QList<int> cards;
        QList<int> ambient;
    };
    const QList<int> oldCards{0, 1, 2, 3}, newCards{0, 1, 2, 5, 3};
    // The newer firmware drops colour 3 from the ambient list, and the newer card set gains card
    // 5, Blue, placed before the ambient card 3.
    const QList<int> oldAmbient{9, 3, 6, 1, 8, 7, 2}, newAmbient{9, 6, 1, 8, 7, 2};
    const Case cases[] = {
        {0x00EF, firmware("1.0.22"), oldCards, oldAmbient},
        {0x00EF, firmware("1.0.23"), newCards, newAmbient},
        {0x014E, firmware("1.1"), newCards, newAmbient},
        {0x00EF, firmware("1.0.22.1"), newCards, newAmbient},
        {0x00EF, firmware("", "1.0.23"), newCards, newAmbient},  // module 0 empty: the main version
        {0x00EF, firmware("1.0.21", "1.0.30"), oldCards, oldAmbient},
        {0x00EF, firmware(""), oldCards, oldAmbient},
        {0x00EF, std::nullopt, oldCards, oldAmbient},
        // A version reported with its letter is still the number after it.
        {0x00EF, firmware("V1.0.23"), newCards, newAmbient},
        {0x00EF, firmware("v1.0.22"), oldCards, oldAmbient},
    };
    for (const Case& c : cases) {
        LightRig rig;
        // Called before vm(), so each row tests the choice made at construction, on a rig of its
        // own. The update after the loop covers the change at run time.
        rig.control("L", c.pid, c.fw);
        PtzDeviceOptVM& vm = rig.vm();
        const QString what = c.fw ? c.fw->firmwareVer(FirmwareModule(0)) + "/" + c.fw->firmwareVersion() : "none";
        EXPECT_EQ(values(vm.fillLightColorTempOptions()), c.cards) << what.toStdString();
        EXPECT_EQ(values(vm.fillLightAmbientColorOptions()), c.ambient) << what.toStdString();
        // In the five-card set index 3 is the card with value 5, as the index is a position and
        // not a mode.
        if (c.cards.size() == 5) {
            EXPECT_EQ(vm.fillLightColorTempOptions()[3]->imgUrl(), kPicture + "orvel_light/blue_light_device.png");
        }
    }

    // A new version of the controlled light moves it to the other card set.
    LightRig rig;
    rig.control("L", 0x00EF, firmware("", "1.0.22"));
    PtzDeviceOptVM& vm = rig.vm();
    QSignalSpy cards(&vm, &PtzDeviceOptVM::fillLightColorTempOptionsChanged);
    rig.registry->updateDeviceFirewareConfig("L", firmware("", "1.0.23"));
    // A single signal means that the list is rebuilt once for one firmware update.
    EXPECT_EQ(cards.count(), 1);
    EXPECT_EQ(values(vm.fillLightColorTempOptions()), newCards);
    EXPECT_EQ(values(vm.fillLightAmbientColorOptions()), newAmbient);
}

// Version 1.0.23 would give product 0x00EF the new cards; product 0x0129 keeps four cards whatever
// that version says, with its own pictures.
TEST(PtzFillLight, OrvelLXCardsStayForOtherDevices)
{
    LightRig rig;
    rig.control("LX", 0x0129, firmware("1.0.23"));
    PtzDeviceOptVM& vm = rig.vm();
    const auto cards = vm.fillLightColorTempOptions();
    EXPECT_EQ(values(cards), QList<int>({0, 1, 2, 3}));
    ASSERT_EQ(cards.size(), 4);
    EXPECT_TRUE(cards[0]->imgUrl().isEmpty());
    EXPECT_EQ(cards[0]->icon(), kPicture + "orvellx_light/cool_white_light.png");
    EXPECT_EQ(cards[3]->selIcon(), kPicture + "orvellx_light/ambient_light_sel.png");
    EXPECT_EQ(values(vm.fillLightAmbientColorOptions()), QList<int>({9, 3, 6, 1, 8, 7, 2}));

    // Another camera (and the light without the palette) keep the cards as they are.
    rig.control("CAM", 0x0144, std::nullopt, std::nullopt, 5);
    // The lists hold pointers, so equality means the very same objects: nothing was rebuilt, not
    // even into equal cards.
    EXPECT_EQ(vm.fillLightColorTempOptions(), cards);
    rig.control("MORRIN", 0x0125, std::nullopt, lightIn(2), 6);
    EXPECT_EQ(vm.fillLightColorTempOptions(), cards);
    // The light was added in mode 2, yet the highlight keeps its starting value, since this
    // product does not drive these properties.
    EXPECT_EQ(vm.fillLightHighlightedMode(), 0);
}

// Modes 3 and 4 share the ambient card 3 and show the colours; other modes highlight their own
// number. Breathing counts as active just in those two modes, so mode 5 with the flag set still
// gives false.
TEST(PtzFillLight, UiStateFollowsTheLightMode)
{
    struct Case {
        int mode;
        bool breathing;
        bool ambient;
        int highlighted;
        bool breathingActive;
    };
    const Case cases[] = {
        {4, false, true, 3, false}, {4, true, true, 3, true},    {3, true, true, 3, true},   {5, true, false, 5, false},
        {2, true, false, 2, false}, {0, false, false, 0, false}, {1, true, false, 1, false},
    };
    LightRig rig;
    rig.control("LX", 0x012D, std::nullopt, lightIn(4, true));
    PtzDeviceOptVM& vm = rig.vm();
    // The state of a light already controlled at construction.
    EXPECT_TRUE(vm.fillLightShowAmbientColors());
    EXPECT_EQ(vm.fillLightHighlightedMode(), 3);
    EXPECT_TRUE(vm.fillLightBreathingActive());
    for (const Case& c : cases) {
        rig.setLight(lightIn(c.mode, c.breathing));
        EXPECT_EQ(vm.fillLightShowAmbientColors(), c.ambient) << c.mode;
        EXPECT_EQ(vm.fillLightHighlightedMode(), c.highlighted) << c.mode;
        EXPECT_EQ(vm.fillLightBreathingActive(), c.breathingActive) << c.mode;
    }

    // Each value signals only on a change.
    rig.setLight(lightIn(3, true));
    // The spies start from mode 3 with breathing on. Going to mode 4 alters the raw mode but none
    // of the three derived values, so nothing is signalled; going to mode 1 alters them all.
    QSignalSpy shown(&vm, &PtzDeviceOptVM::fillLightShowAmbientColorsChanged);
    QSignalSpy highlighted(&vm, &PtzDeviceOptVM::fillLightHighlightedModeChanged);
    QSignalSpy breathing(&vm, &PtzDeviceOptVM::fillLightBreathingActiveChanged);
    rig.setLight(lightIn(4, true));
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(highlighted.count(), 0);
    EXPECT_EQ(breathing.count(), 0);
    rig.setLight(lightIn(1, true));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(highlighted.count(), 1);
    EXPECT_EQ(breathing.count(), 1);

    // A record without a fill-light state, and the Morrin light, leave the state alone.
    rig.registry->updateDeviceCtrlConfig("LX", DeviceCtrlConfig{});
    EXPECT_EQ(vm.fillLightHighlightedMode(), 1);
    rig.control("MORRIN", 0x0125, std::nullopt, lightIn(1), 6);
    // The light controlled now is the Morrin one, so this mode 4 goes there. Had it been taken
    // over, the highlight would be 3 instead of the 1 left from before.
    rig.setLight(lightIn(4));
    EXPECT_EQ(vm.fillLightHighlightedMode(), 1);
    EXPECT_FALSE(vm.fillLightShowAmbientColors());
}

// The mode is reduced to one unsigned byte before the lookup: 256 acts as 0, 258 as 2, and -1 as
// 255. A value without its own range, such as 7 or 255, gets 20 to 255.
TEST(PtzFillLight, BrightnessRanges)
{
    LightRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    const std::pair<int, std::pair<int, int>> cases[] = {
        {0, {55, 100}}, {1, {55, 100}}, {2, {65, 100}},   {3, {20, 255}},   {4, {20, 255}},
        {5, {20, 255}}, {7, {20, 255}}, {256, {55, 100}}, {258, {65, 100}}, {-1, {20, 255}},
    };
    for (const auto& [mode, range] : cases) {
        const QVariantMap r = vm.getFillLightBrightnessRange(mode);
        EXPECT_EQ(r.value("min").toInt(), range.first) << mode;
        EXPECT_EQ(r.value("max").toInt(), range.second) << mode;
    }
}

TEST(PtzFillLight, SwitchesModesAndColours)
{
    LightRig rig;
    // Starts in the ambient mode with breathing on, because the commands sent below depend on this
    // reported state as well as on the arguments.
    rig.control("LX", 0x0129, std::nullopt, lightIn(4, true));
    PtzDeviceOptVM& vm = rig.vm();
    rig.peers.take();

    vm.changeFillLightEnabled("", true);
    vm.changeFillLightColorTemp("", 258);
    vm.changeFillLightBrightness("", 300, 2);
    vm.changeFillLightBreathingEnabled("LX", false);
    vm.changeFillLightPowerOnEffectEnabled("", true);
    // Values wrap to a byte: mode 258 goes out as 2, and brightness 300 as 44 (300 - 256),
    // recorded after its mode. An empty key is passed on as it is and shows as two blanks.
    EXPECT_EQ(rig.peers.take(), QStringList({"lightSwitch  255 1", "lightMode  2", "lightBrightness  2 44",
                                             "breathing LX 0", "powerOnEffect  1"}));

    // Ambient off while it shows: the switch, then cool white.
    vm.changeFillLightAmbientEnabled("", false);
    // The order counts: first the ambient switch, then the mode. The mode command is sent because
    // the light still reports mode 4; with mode 2 reported below, the switch goes out alone.
    EXPECT_EQ(rig.peers.take(), QStringList({"lightSwitch  4 0", "lightMode  0"}));
    vm.changeFillLightAmbientEnabled("", true);
    EXPECT_EQ(rig.peers.take(), QStringList({"lightSwitch  4 1"}));
    rig.setLight(lightIn(2, true));
    vm.changeFillLightAmbientEnabled("LX", false);
    EXPECT_EQ(rig.peers.take(), QStringList({"lightSwitch LX 4 0"}));

    // Running colours on a breathing light: mode 4, the colour type, breathing again.
    rig.setLight(lightIn(3, true));
    vm.changeFillLightAmbientColor("", 9);
    // Colour 9 selects mode 4 and sends no LED colour. Breathing is sent last, and just because
    // the light reports it on; the single colour 6 uses mode 3 and does not send it again.
    EXPECT_EQ(rig.peers.take(), QStringList({"lightMode  4", "colorType  0", "breathing  1"}));
    vm.changeFillLightAmbientColor("", 6);
    EXPECT_EQ(rig.peers.take(), QStringList({"lightMode  3", "colorType  0", "ledColor  6"}));
    rig.setLight(lightIn(3, false));
    vm.changeFillLightAmbientColor("", 9 + 256);
    // 265 wraps to 9, so this is the running-colour request once more, now without breathing since
    // the light reports it off.
    EXPECT_EQ(rig.peers.take(), QStringList({"lightMode  4", "colorType  0"}));

    // Palette colours are sent as parsed; an invalid text sends nothing.
    vm.changeFillLightPaletteHsl("", "10,20,30");
    EXPECT_EQ(rig.peers.take(), QStringList({"lightMode  3", "colorType  1", "palette  10,20,30"}));
    // The bad texts cover a missing part, an empty part, a hue above 360 or below 0, a saturation
    // above 100, no text and no numbers. Not even the mode command may go out, so the text must be
    // checked before anything is sent.
    for (const char* bad : {"360,100", "1,,2", "361,50,50", "-1,50,50", "10,101,0", "", "a,b,c"}) {
        vm.changeFillLightPaletteHsl("", bad);
        EXPECT_TRUE(rig.peers.take().isEmpty()) << bad;
    }

    // The light without the palette: no colour type and no breathing re-send.
    LightRig orvel;
    // Product 0x00EF differs in the commands as well as the cards: the breathing flag is set here
    // too, and still neither colorType nor breathing is sent.
    orvel.control("OL", 0x00EF, std::nullopt, lightIn(3, true));
    orvel.vm().changeFillLightAmbientColor("", 9);
    orvel.vm().changeFillLightAmbientColor("", 1);
    EXPECT_EQ(orvel.peers.take(), QStringList({"lightMode  4", "lightMode  3", "ledColor  1"}));
}

TEST(PtzFillLight, Favourites)
{
    LightRig rig;
    // Kept as one record that the steps below alter and push again, so each step inherits what the
    // earlier ones left in it.
    FillLightConfig light = lightIn(3);
    rig.control("LX", 0x0129, std::nullopt, light);
    PtzDeviceOptVM& vm = rig.vm();
    QSignalSpy exists(&vm, &PtzDeviceOptVM::sigShowFillLightFavoriteExistToast);
    rig.peers.take();

    // A palette colour is stored as the device reported it, whatever the page shows.
    light.paletteHsl = "10,20,30";
    rig.setLight(light);
    // "#FF0000" would convert to 0,100,50; the stored 10,20,30 shows that the reported palette
    // colour comes first.
    EXPECT_TRUE(vm.addFillLightFavoriteColor("#FF0000"));
    EXPECT_EQ(rig.peers.take(), QStringList({"saveFavorite  10,20,30"}));

    // A preset: the device's own RGB when both flags are set, else the shown colour.
    struct Case {
        int ambient;
        bool newRgb;
        bool deviceRgb;
        const char* shown;
        const char* stored;
    };
    // With deviceRgb off the shown colour is converted: #1E90FF has hue 209.6 and lightness 55.9,
    // stored as 209 and 56. With it on, colours 1, 3 and 6 give fixed values, and newRgb chooses
    // between them: colour 6 is 312,28,50 with it and 358,61,50 without. Rows 9 and 255 match the
    // shown colour.
    const Case cases[] = {
        {3, true, true, "#1E90FF", "240,100,50"}, {3, true, false, "#1E90FF", "209,100,56"},
        {6, true, true, "#FF519B", "312,28,50"},  {6, false, true, "#FF519B", "358,61,50"},
        {1, false, true, "#EA632B", "14,100,50"}, {9, true, true, "#FF0000", "0,100,50"},
        {255, true, true, "#FFFFFF", "0,0,100"},
    };
    // A palette colour left in the record would win over every preset in the loop.
    light.paletteHsl.clear();
    for (const Case& c : cases) {
        light.ambientColor = quint8(c.ambient);
        rig.setLight(light);
        rig.peers.newPresetRgb = c.newRgb;
        rig.peers.deviceRgbForFavorite = c.deviceRgb;
        EXPECT_TRUE(vm.addFillLightFavoriteColor(c.shown)) << c.ambient;
        EXPECT_EQ(rig.peers.take(), QStringList({QStringLiteral("saveFavorite  ") + c.stored})) << c.ambient;
    }
    // Both flags go back on so that colour 3 gives 240,100,50 again, the entry that the duplicate
    // checks below put in the list.
    rig.peers.newPresetRgb = rig.peers.deviceRgbForFavorite = true;

    // A colour already stored toasts once and sends nothing.
    light.ambientColor = 3;
    light.favoriteHslColors = {"1,2,3", "240,100,50"};
    rig.setLight(light);
    EXPECT_FALSE(vm.addFillLightFavoriteColor("#1E90FF"));
    EXPECT_EQ(exists.count(), 1);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // The eighth is refused, without the toast even when it is a duplicate.
    light.favoriteHslColors = {"1,1,1", "2,2,2", "3,3,3", "4,4,4", "5,5,5", "6,6,6", "240,100,50"};
    // Seven entries are the maximum, and 240,100,50 is among them. The toast count stays at 1, so
    // the full list must be tested before the duplicate.
    rig.setLight(light);
    EXPECT_FALSE(vm.addFillLightFavoriteColor("#1E90FF"));
    light.ambientColor = 9;
    rig.setLight(light);
    // #00FF00 is 120,100,50, which is not in the list, so this refusal comes from the limit alone.
    EXPECT_FALSE(vm.addFillLightFavoriteColor("#00FF00"));
    EXPECT_EQ(exists.count(), 1);
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // Not a colour, a palette text the device should not have sent, no light state.
    light.favoriteHslColors.clear();
    // The list is emptied so that the refusals below cannot come from the limit. Colour 9 is still
    // set, which makes the view model read the text it is given.
    rig.setLight(light);
    EXPECT_FALSE(vm.addFillLightFavoriteColor("not a colour"));
    light.paletteHsl = "400,0,0";
    rig.setLight(light);
    EXPECT_FALSE(vm.addFillLightFavoriteColor("#FF0000"));
    // This record has no light state at all, so there is nothing to build a favourite from even
    // though the colour itself is valid.
    rig.registry->updateDeviceCtrlConfig("LX", DeviceCtrlConfig{});
    EXPECT_FALSE(vm.addFillLightFavoriteColor("#FF0000"));
    EXPECT_TRUE(rig.peers.take().isEmpty());

    // Deletion sends only for a valid text.
    vm.removeFillLightFavoriteColor("240,100,50");
    vm.removeFillLightFavoriteColor("240,100");
    vm.removeFillLightFavoriteColor("240,100,101");
    // Of the three calls one gets through: the second text lacks its lightness, and the third has
    // a lightness of 101, above the limit of 100.
    EXPECT_EQ(rig.peers.take(), QStringList({"deleteFavorite  240,100,50"}));
}

// Turns a stored favourite back into the colour the page displays. Both device values of one
// preset lead to the same colour, as with 33,100,50 and 14,100,50. Other texts give an empty
// string: 209,100,56 is the true HSL of #1E90FF but not a device value, and 240,100,5 shows that
// the whole text must match.
TEST(PtzFillLight, FavouriteDisplayColours)
{
    LightRig rig;
    PtzDeviceOptVM& vm = rig.vm();
    const std::pair<const char*, const char*> cases[] = {
        {"240,100,50", "#1E90FF"}, {"33,100,50", "#EA632B"}, {"14,100,50", "#EA632B"}, {"312,28,50", "#FF519B"},
        {"358,61,50", "#FF519B"},  {"0,0,100", ""},          {"209,100,56", ""},       {"240,100,5", ""},
    };
    for (const auto& [hsl, ui] : cases)
        EXPECT_EQ(vm.getFillLightFavoriteUiColor(hsl), QString::fromLatin1(ui)) << hsl;
}

TEST(PtzFillLight, LanguageChangeRebuildsAndDeletesAtOnce)
{
    LightRig rig;
    // A light with the newer cards is used because the rebuild must end on its five cards again
    // and not on the four standard ones.
    rig.control("L", 0x00EF, firmware("1.0.23"));
    PtzDeviceOptVM& vm = rig.vm();
    QPointer<ListItemConfig> oldCard = vm.fillLightColorTempOptions().first();
    QPointer<ListItemConfig> oldMorrin = vm.morrinLightColorOptions().first();
    QSignalSpy cards(&vm, &PtzDeviceOptVM::fillLightColorTempOptionsChanged);

    // Installed before the signal, as the labels are looked up during the rebuild. The emit runs
    // the rebuild to its end, so the translator can be removed straight after it, which keeps it
    // out of later tests.
    MarkingTranslator tr;
    QCoreApplication::installTranslator(&tr);
    emit LanguageManagerV2::getInstance()->languageChanged();
    QCoreApplication::removeTranslator(&tr);

    // No event loop has run since the signal, so the old items must have been deleted within the
    // rebuild. Pointers taken from these lists before a language change are no longer valid after
    // it.
    EXPECT_TRUE(oldCard.isNull());
    EXPECT_TRUE(oldMorrin.isNull());
    // The standard cards first, then the light's new-firmware cards again.
    EXPECT_EQ(cards.count(), 2);
    EXPECT_EQ(values(vm.fillLightColorTempOptions()), QList<int>({0, 1, 2, 5, 3}));
    // The card at index 3 belongs to the newer set, so its marked label shows that the second
    // rebuild, too, used the new language.
    EXPECT_EQ(vm.fillLightColorTempOptions()[3]->label(), "[de]Blue");
    EXPECT_EQ(vm.morrinLightColorOptions()[0]->label(), "[de]Cool");
}
