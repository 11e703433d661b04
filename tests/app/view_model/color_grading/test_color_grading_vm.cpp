// The colour slots, picked colours, intensity, upgrade and factory-reset following of the
// colour-grading view model, over the real registry and capability table.
#include "FakeColorGradingPeers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using VM = ColorGradingVM;

int sendsAfter(GradingRig& rig, qint64 ms)
{
    // Counts the writes made inside this window, so writes from earlier steps do not disturb the
    // result.
    const int before = int(rig.peers.sets.size());
    rig.advance(ms);
    return int(rig.peers.sets.size()) - before;
}

}  // namespace

TEST(ColorGradingVM, StartsCentredOnRed)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    EXPECT_EQ(vm.selectedPreset(), VM::Red);
    EXPECT_EQ(vm.hueOffset(), 128);
    EXPECT_EQ(vm.saturationOffset(), 128);
    EXPECT_EQ(vm.brightnessOffset(), 128);
    EXPECT_FALSE(vm.currentPresetModified());
    EXPECT_FALSE(vm.hasGradingEffect());
    EXPECT_TRUE(vm.supportsPickedColor());
    EXPECT_EQ(vm.selectedFavoriteIndex(), -1);
    // -1 lies outside the range of 1 to 100 that the setter allows, so it cannot be mistaken for a
    // chosen intensity.
    EXPECT_EQ(vm.filterIntensity(), -1);
    EXPECT_FALSE(vm.filterIntensitySupported());
    EXPECT_EQ(vm.colorPickState(), VM::Idle);
}

TEST(ColorGradingVM, OffsetsClampAndRequestOneDebouncedSend)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    rig.peers.linkOpen = true;
    QSignalSpy hue(&vm, &VM::hueOffsetChanged);
    // Offsets are held to one byte, 0 to 255, the width they have in the payload. Both calls
    // change the stored value, so both signal.
    vm.setHueOffset(300);
    EXPECT_EQ(vm.hueOffset(), 255);
    vm.setHueOffset(-5);
    EXPECT_EQ(vm.hueOffset(), 0);
    EXPECT_EQ(hue.count(), 2);
    // A burst of moves gives one write, 30 ms after the last.
    vm.setSaturationOffset(10);
    // The second move comes 20 ms into the wait and starts it again. The write is therefore due 50
    // ms after the first move, not 30, and it carries the hue change as well.
    rig.advance(20);
    vm.setSaturationOffset(11);
    EXPECT_EQ(sendsAfter(rig, 29), 0);
    EXPECT_EQ(sendsAfter(rig, 1), 1);
    // The same value again emits nothing and sends nothing.
    vm.setSaturationOffset(11);
    EXPECT_EQ(hue.count(), 2);
    EXPECT_EQ(sendsAfter(rig, 100), 0);
    // Red's record in the written payload carries the offsets.
    const QByteArray p = rig.peers.sets.last();
    ASSERT_EQ(p.size(), 37);
    // Byte 0 is the count and bytes 1 to 3 are Red's colour, so its hue, saturation and brightness
    // sit at 4, 5 and 6.
    EXPECT_EQ(quint8(p[4]), 0);
    EXPECT_EQ(quint8(p[5]), 11);
    EXPECT_EQ(quint8(p[6]), 128);
}

TEST(ColorGradingVM, ModifiedFollowsSlotEffectFollowsAll)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    vm.selectPreset(VM::Green);
    vm.setSaturationOffset(140);
    EXPECT_TRUE(vm.currentPresetModified());
    EXPECT_TRUE(vm.hasGradingEffect());
    vm.selectPreset(VM::Red);
    // The modified flag looks at the selected slot and the effect flag at all of them: Red is
    // untouched, but Green still has its saturation of 140.
    EXPECT_FALSE(vm.currentPresetModified());
    EXPECT_TRUE(vm.hasGradingEffect());
    // An unknown preset is refused; writing it to the property selects a new slot.
    QSignalSpy sel(&vm, &VM::selectedPresetChanged);
    vm.selectPreset(VM::ColorPreset(45));
    EXPECT_EQ(vm.selectedPreset(), VM::Red);
    EXPECT_EQ(sel.count(), 0);
    // The property setter does not check the value against the anchors as selectPreset does. The
    // new slot starts centred.
    vm.setSelectedPreset(VM::ColorPreset(45));
    EXPECT_EQ(int(vm.selectedPreset()), 45);
    EXPECT_EQ(vm.hueOffset(), 128);
    // The payload holds the six anchors and not whatever slots exist, so the extra slot 45 leaves
    // it at 1 + 6 * 6 = 37 bytes.
    EXPECT_EQ(vm.buildSimpleHslData().size(), 37);
}

TEST(ColorGradingVM, AddFavoriteAnchorsDuplicatesAndReplacement)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    QSignalSpy fav(&vm, &VM::favoriteColorsChanged);
    // A colour equal to a preset's anchor selects that preset instead of taking a place in the
    // list. The -1 says that no picked colour was added.
    EXPECT_EQ(vm.addFavoriteColor("#00ffff"), -1);
    EXPECT_EQ(vm.selectedPreset(), VM::Cyan);
    EXPECT_EQ(vm.favoriteCount(), 0);
    EXPECT_EQ(fav.count(), 0);

    EXPECT_EQ(vm.addFavoriteColor("#ff8000"), 0);
    EXPECT_TRUE(vm.selectedIsPicked());
    // Selecting a preset first makes sure that the next add really moves the selection back to the
    // picked colour.
    vm.selectPreset(VM::Blue);
    EXPECT_FALSE(vm.selectedIsPicked());
    // The same colour in another letter case selects the existing one.
    EXPECT_EQ(vm.addFavoriteColor("#FF8000"), 0);
    EXPECT_EQ(vm.favoriteCount(), 1);
    EXPECT_TRUE(vm.selectedIsPicked());

    for (const char* c : {"#101010", "#202020", "#303030", "#404040", "#505050"})
        vm.addFavoriteColor(c);
    ASSERT_EQ(vm.favoriteCount(), 6);
    // With six places taken, a new colour replaces the last one: #505050 at index 5 gives way,
    // while #404040 at index 4 stays.
    EXPECT_EQ(vm.addFavoriteColor("#606060"), 5);
    ASSERT_EQ(vm.favoriteCount(), 6);
    EXPECT_EQ(vm.pickedColors()[5].color, "#606060");
    EXPECT_EQ(vm.pickedColors()[4].color, "#404040");
    // The list carries each colour's index with it, and that index has to match its position.
    const QVariantList list = vm.favoriteColors();
    EXPECT_EQ(list[5].toMap().value("index").toInt(), 5);
    EXPECT_EQ(list[5].toMap().value("color").toString(), "#606060");
}

TEST(ColorGradingVM, RemovingFollowsSelection)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    vm.addFavoriteColor("#101010");
    vm.addFavoriteColor("#202020");
    vm.addFavoriteColor("#303030");
    ASSERT_EQ(vm.selectedFavoriteIndex(), 2);
    // Removing the selected last entry moves the selection to the new last one, from 2 to 1.
    vm.removeFavoriteColor(2);
    EXPECT_EQ(vm.selectedFavoriteIndex(), 1);
    EXPECT_TRUE(vm.selectedIsPicked());
    // An entry before the selected one goes, so the index drops from 1 to 0 and still names
    // #202020.
    vm.removeFavoriteColor(0);
    EXPECT_EQ(vm.selectedFavoriteIndex(), 0);
    EXPECT_EQ(vm.pickedColors()[0].color, "#202020");
    // After a preset is selected the index still names the picked colour.
    vm.selectPreset(VM::Yellow);
    EXPECT_EQ(vm.selectedFavoriteIndex(), 0);
    // The index and the picked flag are separate states. The removal goes by the index, so it
    // works while Yellow is selected and leaves Yellow selected.
    vm.removeSelectedFavorite();
    EXPECT_EQ(vm.favoriteCount(), 0);
    EXPECT_EQ(vm.selectedFavoriteIndex(), -1);
    EXPECT_FALSE(vm.selectedIsPicked());
    EXPECT_EQ(vm.selectedPreset(), VM::Yellow);
    vm.removeFavoriteColor(0);  // refused
    EXPECT_EQ(vm.favoriteCount(), 0);
}

TEST(ColorGradingVM, ResetsCentreSlotsAndSend)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    rig.peers.linkOpen = true;
    vm.addFavoriteColor("#123456");
    vm.setBrightnessOffset(200);
    vm.selectPreset(VM::Magenta);
    vm.setHueOffset(70);
    // Let the write for the moves above go out first, so that the one counted after the reset is
    // the reset's own.
    rig.advance(30);
    // Restoring centres the offsets of presets and picked colours alike, but the picked colour
    // itself stays in the list.
    vm.restoreAllColors();
    EXPECT_EQ(vm.favoriteCount(), 1);
    EXPECT_TRUE(vm.pickedColors()[0].offsets.isCentred());
    EXPECT_TRUE(vm.presetOffsets(VM::Magenta).isCentred());
    EXPECT_FALSE(vm.hasGradingEffect());
    EXPECT_EQ(sendsAfter(rig, 30), 1);
    // A reset of a centred slot still signals and sends.
    QSignalSpy sat(&vm, &VM::saturationOffsetChanged);
    // Here the reset differs from a setter, which stays silent when the value does not change.
    vm.resetCurrentPreset();
    EXPECT_EQ(sat.count(), 1);
    EXPECT_EQ(sendsAfter(rig, 30), 1);
}

TEST(ColorGradingVM, IntensityClampsSendsAndIgnoresWhileDragging)
{
    GradingRig rig(0x00FC);  // a model with the filter intensity
    VM& vm = *rig.vm;
    vm.activate();
    ASSERT_TRUE(vm.filterIntensitySupported());
    EXPECT_TRUE(rig.peers.calls.contains("getIntensity CAM"));
    rig.peers.calls.clear();
    // The intensity runs from 1 to 100, so 0 becomes 1 and 150 becomes 100.
    vm.setFilterIntensity(0);
    EXPECT_EQ(vm.filterIntensity(), 1);
    vm.setFilterIntensity(150);
    EXPECT_EQ(vm.filterIntensity(), 100);
    // Unlike the offsets, the intensity is sent at once on each call, even when the value is the
    // same as before.
    vm.setFilterIntensity(100);
    EXPECT_EQ(rig.peers.calls, QStringList({"setIntensity CAM 1", "setIntensity CAM 100", "setIntensity CAM 100"}));

    emit rig.peers.sigVideoFilterIntensityRecv("OTHER", 40);
    EXPECT_EQ(vm.filterIntensity(), 100);
    // During a drag a reported value would pull the slider away from the user's hand, so the 40 is
    // ignored.
    vm.beginFilterIntensityDrag();
    emit rig.peers.sigVideoFilterIntensityRecv("CAM", 40);
    EXPECT_EQ(vm.filterIntensity(), 100);
    rig.peers.calls.clear();
    // The end of the drag asks the camera again, which makes up for the reports dropped meanwhile.
    // The next one counts.
    vm.endFilterIntensityDrag();
    EXPECT_EQ(rig.peers.calls, QStringList({"getIntensity CAM"}));
    emit rig.peers.sigVideoFilterIntensityRecv("CAM", 40);
    EXPECT_EQ(vm.filterIntensity(), 40);
}

TEST(ColorGradingVM, IntensityNotSentWithoutTheCapability)
{
    GradingRig rig(0x0144);
    rig.vm->activate();
    ASSERT_FALSE(rig.vm->filterIntensitySupported());
    rig.peers.calls.clear();
    rig.vm->setFilterIntensity(30);
    // The value is kept locally even though the model cannot take it; just the command is held
    // back.
    EXPECT_EQ(rig.vm->filterIntensity(), 30);
    EXPECT_TRUE(rig.peers.calls.isEmpty());
}

TEST(ColorGradingVM, UpgradeEndReactivatesOnlyWhileShown)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    emit rig.peers.sigStartOrDone(true);
    EXPECT_TRUE(vm.upgradeActive());
    vm.activate();  // refused while upgrading
    EXPECT_FALSE(rig.peers.calls.join(',').contains("open"));
    // The end of the upgrade does not open the link here, because the simple module has not been
    // marked active.
    emit rig.peers.sigStartOrDone(false);
    EXPECT_FALSE(vm.upgradeActive());
    EXPECT_FALSE(rig.peers.calls.join(',').contains("open"));

    // Now the module counts as shown, so the end of the upgrade starts the activation by itself.
    vm.setSimpleModuleActive(true);
    emit rig.peers.sigStartOrDone(true);
    emit rig.peers.sigStartOrDone(false);
    EXPECT_TRUE(rig.peers.calls.contains("open SN-CAM"));
}

TEST(ColorGradingVM, FactoryResetClearsSavedFilter)
{
    GradingRig rig;
    rig.addCamera("OTHER", 0x0144, 5, ColorGrading::Filter::Nega);
    // The filter is set before the spy exists, so the spy counts just the changes caused by the
    // resets.
    rig.registry->updateDeviceGradingFilter("CAM", ColorGrading::Filter::Mono);
    VM& vm = *rig.vm;
    QSignalSpy filter(&vm, &VM::currentFilterChanged);
    // The saved filter is cleared for whichever camera the key names, but the signal concerns the
    // controlled one, so a reset of OTHER stays silent.
    emit rig.peers.sigResetFactoryResult("OTHER", true, false);
    EXPECT_EQ(rig.registry->findVideoDeviceByKey("OTHER")->gradingFilter(), ColorGrading::Filter::Origin);
    EXPECT_EQ(filter.count(), 0);
    emit rig.peers.sigResetFactoryResult("CAM", true, true);  // a restart is not a reset
    EXPECT_EQ(vm.currentFilter(), ColorGrading::Filter::Mono);
    emit rig.peers.sigResetFactoryResult("CAM", true, false);
    EXPECT_EQ(vm.currentFilter(), ColorGrading::Filter::Origin);
    EXPECT_EQ(filter.count(), 1);
}

TEST(ColorGradingVM, FilterListRows)
{
    GradingRig rig;
    // The rows stand in the order of the filter's numeric values, so the key equals the row index.
    // Labels and image names are separate texts: the last row is FilterMonoBW and MonoBW.
    const QVariantList rows = rig.vm->filterList();
    const QStringList labels = {"FilterOriginPalette", "FilterPosi",         "FilterNega",
                                "FilterJFilm",         "FilterBleachBypass", "FilterMonoBW"};
    const QStringList imgs = {"Origin", "Posi", "Nega", "JFilm", "BleachBypass", "MonoBW"};
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QVariantMap m = rows[i].toMap();
        EXPECT_EQ(m.value("key").toInt(), i);
        EXPECT_EQ(m.value("labelKey").toString(), labels[i]);
        EXPECT_EQ(m.value("img").toString(), "qrc:res2/data/image/picture/filter/" + imgs[i] + ".png");
    }
}
