// The exchange with the camera: payload forms, replies, activation, filters, LUT modes,
// recovery and hold-to-compare, against a recording double of the colour link and HID.
#include "FakeColorGradingPeers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using VM = ColorGradingVM;
using F = ColorGrading::Filter;

// One slot on the wire is six bytes: the colour's red, green and blue, then its hue, saturation
// and brightness offsets. 128 is the centred offset.
QByteArray record(int r, int g, int b, int h, int s, int v)
{
    QByteArray out;
    for (int x : {r, g, b, h, s, v})
        out.append(char(quint8(x)));
    return out;
}

// The counted form puts one byte with the number of records in front, so six records make 1 + 6 *
// 6 = 37 bytes and seven make 43.
QByteArray counted(const QList<QByteArray>& records)
{
    QByteArray out(1, char(quint8(records.size())));
    for (const QByteArray& r : records)
        out += r;
    return out;
}

// Six preset records with the given hue on each, in the anchor order.
QList<QByteArray> presetRecords(int hueBase)
{
    // The hue is the base plus the number of records already in the list, so presetRecords(100)
    // gives 100 to 105 and a test can tell which slot a value landed in.
    QList<QByteArray> out;
    for (const auto& a : VM::kPresetAnchors)
        out << record(a.r, a.g, a.b, hueBase + int(out.size()), 128, 128);
    return out;
}

// Activated with the link open and the first read answered by nothing.
void openActive(GradingRig& rig)
{
    // The recorded calls are cleared at the end, so the lists a test compares afterwards hold only
    // what its own steps caused.
    rig.vm->setSimpleModuleActive(true);
    rig.vm->activate();
    rig.peers.answerOpen(true);
    rig.peers.calls.clear();
}

}  // namespace

TEST(ColorGradingTransfer, PayloadForms)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    // Offsets go to the selected slot, so the hue of 100 belongs to Yellow. Adding a colour
    // selects it, and the saturation of 300 then goes to #ff8000, held to 255.
    vm.selectPreset(VM::Yellow);
    vm.setHueOffset(100);
    vm.addFavoriteColor("#ff8000");
    vm.setSaturationOffset(300);
    vm.addFavoriteColor("#112233");
    vm.addFavoriteColor("not a colour");
    const QByteArray p = vm.buildSimpleHslData();
    // Nine records make 1 + 9 * 6 = 55 bytes: the six presets and three picked colours, because
    // the text that names no colour is counted too.
    ASSERT_EQ(p.size(), 55);
    EXPECT_EQ(quint8(p[0]), 9);
    // Presets in the anchor order, Yellow fourth.
    EXPECT_EQ(p.mid(1 + 6 * 3, 6), record(255, 255, 0, 100, 128, 128));
    // Cyan, right after Yellow, is still centred, which shows that the offset did not spill into
    // the neighbouring slot.
    EXPECT_EQ(p.mid(1 + 6 * 4, 6), record(0, 255, 255, 128, 128, 128));
    EXPECT_EQ(p.mid(1 + 6 * 6, 6), record(255, 128, 0, 128, 255, 128));
    EXPECT_EQ(p.mid(1 + 6 * 7, 6), record(0x11, 0x22, 0x33, 128, 128, 128));
    // The legacy form after a 36-byte reply: six records, picked colours gone. (The
    // changes' send falls due first: a reply over a change still to be sent is dropped.)
    rig.advance(30);
    QByteArray legacy;
    for (const QByteArray& r : presetRecords(90))
        legacy += r;
    vm.onSimpleHslRecv(legacy);
    EXPECT_FALSE(vm.supportsPickedColor());
    EXPECT_EQ(vm.favoriteCount(), 0);
    const QByteArray l = vm.buildSimpleHslData();
    ASSERT_EQ(l.size(), 36);
    // Without the count byte the first record starts at 0 and Magenta, the sixth, at 5 * 6 = 30.
    // Their hues are 90 and 90 + 5 = 95.
    EXPECT_EQ(l.mid(0, 6), record(255, 0, 0, 90, 128, 128));
    EXPECT_EQ(l.mid(30, 6), record(255, 0, 255, 95, 128, 128));
}

TEST(ColorGradingTransfer, RepliesOfWrongShapeAreRefused)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    vm.addFavoriteColor("#ff8000");
    // The count byte and the length must agree. Five records would need 31 bytes, not 37; six
    // would need 37, not 43; and ten bytes starting with 1 are neither one record (7 bytes) nor
    // the legacy 36.
    QByteArray b37 = counted(presetRecords(100));
    b37[0] = char(5);
    QByteArray b43 = counted(presetRecords(100)) + record(9, 9, 9, 1, 1, 1);
    b43[0] = char(6);
    const QByteArray b10(10, char(1));
    for (const QByteArray& d : {QByteArray(), b37, b43, b10}) {
        vm.onSimpleHslRecv(d);
        EXPECT_TRUE(vm.supportsPickedColor());
        EXPECT_EQ(vm.favoriteCount(), 1);
        EXPECT_EQ(vm.presetOffsets(VM::Red).hue, 128);
    }
}

TEST(ColorGradingTransfer, CountedReplyReconcilesPickedColours)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    QList<QByteArray> recs = presetRecords(100);
    // The same colour comes twice with different offsets. The first record is kept and the second
    // ignored, so the offsets are 10, 20, 30.
    recs << record(255, 128, 0, 10, 20, 30) << record(255, 128, 0, 1, 1, 1);
    vm.onSimpleHslRecv(counted(recs));
    ASSERT_EQ(vm.favoriteCount(), 1);
    EXPECT_EQ(vm.pickedColors()[0].color, "#ff8000");
    EXPECT_EQ(vm.pickedColors()[0].offsets, (VM::HslOffsets{10, 20, 30}));
    // Magenta is the sixth anchor, hence 100 + 5. Red is still selected, so the plain hue offset
    // reads 100.
    EXPECT_EQ(vm.presetOffsets(VM::Magenta).hue, 105);
    EXPECT_EQ(vm.hueOffset(), 100);

    QList<QByteArray> seven = presetRecords(128);
    // Seven picked colours are one more than the list holds. The first six are kept, the last
    // being 6, 12, 18 or #060c12, and the earlier #ff8000 is gone because the reply replaces the
    // list.
    for (int i = 1; i <= 7; ++i)
        seven << record(i, 2 * i, 3 * i, 128, 128, 128);
    vm.onSimpleHslRecv(counted(seven));
    ASSERT_EQ(vm.favoriteCount(), 6);
    EXPECT_EQ(vm.pickedColors()[5].color, "#060c12");
}

TEST(ColorGradingTransfer, ReplyAfterAWriteIsDroppedButSwitchesForm)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    openActive(rig);
    vm.setHueOffset(150);
    rig.advance(30);
    ASSERT_EQ(rig.peers.sets.size(), 1);
    QByteArray legacy;
    for (const QByteArray& r : presetRecords(70))
        legacy += r;
    // The reply may describe the camera as it was before the write, so its offsets are not taken
    // over. Its length of 36 still tells which form the camera speaks.
    vm.onSimpleHslRecv(legacy);
    EXPECT_EQ(vm.hueOffset(), 150);
    EXPECT_FALSE(vm.supportsPickedColor());
    vm.setHueOffset(151);
    rig.advance(30);
    EXPECT_EQ(rig.peers.sets.last().size(), 36);
}

// A move not yet written (inside the 30 ms) outlives the read's late answer.
TEST(ColorGradingTransfer, ReplyDuringAPendingWriteKeepsTheMove)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    openActive(rig);
    vm.selectPreset(VM::Green);
    vm.setHueOffset(150);
    // Green would become 71 if this reply were stored, and the move to 150 would be lost before it
    // was sent.
    vm.onSimpleHslRecv(counted(presetRecords(70)));
    EXPECT_EQ(vm.hueOffset(), 150);
    rig.advance(30);
    ASSERT_EQ(rig.peers.sets.size(), 1);
    // Skip the count byte, Red's six bytes and Green's three colour bytes: 1 + 6 + 3 = 10 is
    // Green's hue.
    EXPECT_EQ(quint8(rig.peers.sets[0][1 + 6 + 3]), 150);
    EXPECT_EQ(quint8(rig.peers.sets[0][1 + 3]), 128);  // Red stays centred
    // Once written and read again, the camera's answer counts.
    vm.activate();
    rig.peers.answerOpen(true);
    vm.onSimpleHslRecv(counted(presetRecords(70)));
    EXPECT_EQ(vm.hueOffset(), 71);
}

TEST(ColorGradingTransfer, FirstActivationWithOrigin)
{
    GradingRig rig;
    rig.vm->activate();
    // For Origin the mode command goes out before the link is open, as it does not travel over the
    // link. The read has to wait for the open result.
    EXPECT_EQ(rig.peers.calls, QStringList({"mode CAM 1", "open SN-CAM"}));
    rig.peers.answerOpen(true);
    EXPECT_EQ(rig.peers.calls, QStringList({"mode CAM 1", "open SN-CAM", "get"}));
}

TEST(ColorGradingTransfer, SavedLutFilterIsAppliedBeforeTheRead)
{
    GradingRig rig(0x0144, F::JFilm);
    rig.vm->activate();
    EXPECT_EQ(rig.peers.calls, QStringList({"open SN-CAM"}));
    rig.peers.answerOpen(true);
    // A filter with a table waits for the link: first the mode, then the table of 3 * 729 * 2 =
    // 4374 bytes, and the read last.
    EXPECT_EQ(rig.peers.calls, QStringList({"open SN-CAM", "mode CAM 3", "cube 4374", "get"}));
    EXPECT_EQ(rig.peers.cubes[0], rig.vm->parseCubeToLut3d(":/res2/data/lut/jfilm.cube"));
}

TEST(ColorGradingTransfer, FilterOnClosedLinkIsStoredAndReplayed)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    openActive(rig);
    // Just the flag changes and no result is signalled, so the view model meets the closed link
    // when it applies the filter.
    rig.peers.linkOpen = false;  // the link broke
    QSignalSpy filter(&vm, &VM::currentFilterChanged);
    vm.applyFilter(F::JFilm);
    EXPECT_EQ(filter.count(), 1);
    EXPECT_EQ(rig.registry->controlledGradingFilter(), F::JFilm);
    EXPECT_EQ(rig.peers.calls, QStringList({"open SN-CAM"}));
    rig.peers.answerOpen(true);
    EXPECT_EQ(rig.peers.calls, QStringList({"open SN-CAM", "mode CAM 3", "cube 4374", "get"}));
    // The saved device list holds it.
    QFile saved(rig.fx.savedPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\"gradingFilter\""));
}

TEST(ColorGradingTransfer, OriginSendsModeThenOffsets)
{
    GradingRig rig(0x0144, F::Mono);
    VM& vm = *rig.vm;
    rig.peers.linkOpen = true;
    vm.applyFilter(F::Origin);
    EXPECT_EQ(rig.peers.calls, QStringList({"mode CAM 1"}));
    rig.advance(29);
    // The mode goes out at once, while the offsets wait for the 30 ms of the debounced send. They
    // follow even though no slot was moved.
    EXPECT_EQ(rig.peers.sets.size(), 0);
    rig.advance(1);
    EXPECT_EQ(rig.peers.calls, QStringList({"mode CAM 1", "set 37"}));
}

TEST(ColorGradingTransfer, UnknownFilterIsRefusedUnstored)
{
    GradingRig rig(0x0144, F::Posi);
    rig.peers.linkOpen = true;
    // 9 lies outside the filter keys 0 to 5. The refusal comes before the store, so the saved
    // filter stays Posi and no mode is sent.
    rig.vm->applyFilter(F(9));
    EXPECT_EQ(rig.registry->controlledGradingFilter(), F::Posi);
    EXPECT_TRUE(rig.peers.calls.isEmpty());
}

TEST(ColorGradingTransfer, CompareHalvesEndByReplyOrTimeout)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    openActive(rig);
    QSignalSpy loading(&vm, &VM::compareLoading);
    QSignalSpy finished(&vm, &VM::compareFinished);
    vm.beginCompare();
    // Mode 0 shows the picture without grading while the button is held; letting go sends the mode
    // of the current filter, here 1 for Origin.
    EXPECT_EQ(rig.peers.calls, QStringList({"mode CAM 0"}));
    EXPECT_EQ(loading.takeFirst().at(0).toBool(), true);
    // Results carry the device key, so another camera's reply must not end this camera's wait.
    emit rig.peers.sigLut3dModeSetResult("OTHER", 0);
    EXPECT_EQ(finished.count(), 0);
    emit rig.peers.sigLut3dModeSetResult("CAM", 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), true);
    vm.endCompare();
    EXPECT_EQ(loading.takeFirst().at(0).toBool(), false);
    EXPECT_EQ(rig.peers.calls.last(), "mode CAM 1");
    emit rig.peers.sigLut3dModeSetResult("CAM", 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), false);
    // A late reply changes nothing.
    emit rig.peers.sigLut3dModeSetResult("CAM", 1);
    EXPECT_EQ(finished.count(), 0);

    // Without replies each half ends after 2000 ms.
    vm.beginCompare();
    rig.advance(1999);
    EXPECT_EQ(finished.count(), 0);
    rig.advance(1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), true);
    vm.endCompare();
    rig.advance(2000);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), false);
}

TEST(ColorGradingTransfer, LutModeSwitches)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    openActive(rig);
    vm.setHueOffset(90);
    rig.advance(30);
    rig.peers.calls.clear();
    vm.switchLutMode(VM::LutMode::ProHsl);
    // The reset comes before the mode. The slots are centred locally as well, and no offsets are
    // written for that.
    EXPECT_EQ(rig.peers.calls, QStringList({"reset 1", "mode CAM 2"}));
    EXPECT_EQ(vm.hueOffset(), 128);
    rig.advance(100);
    EXPECT_EQ(rig.peers.calls.size(), 2);  // the centred slots are not written

    vm.switchLutMode(VM::LutMode::SimpleHsl);
    // Going back to simple HSL sends nothing now. Its reset is held until the next open and goes
    // out before the read, so the read returns the values after the reset.
    EXPECT_EQ(rig.peers.calls.size(), 2);
    vm.deactivate();
    rig.peers.calls.clear();
    vm.activate();
    rig.peers.answerOpen(true);
    EXPECT_EQ(rig.peers.calls, QStringList({"mode CAM 1", "open SN-CAM", "reset 2", "get"}));
}

TEST(ColorGradingTransfer, ActivationKeepsOrResetsSlotsByDevice)
{
    GradingRig rig;
    VM& vm = *rig.vm;
    rig.addCamera("B", 0x0144, 6, F::Origin);
    openActive(rig);
    vm.addFavoriteColor("#123456");
    vm.selectPreset(VM::Blue);
    vm.setHueOffset(100);
    vm.deactivate();
    vm.activate();
    // Activating again for the same camera keeps the picked colours, the selected preset and its
    // offsets.
    EXPECT_EQ(vm.favoriteCount(), 1);
    EXPECT_EQ(vm.hueOffset(), 100);
    // Control moves to another camera while active: the sequence restarts for it.
    rig.peers.calls.clear();
    rig.registry->setControlledDevice({"B", 6});
    // The registry gets 500 ms to settle on the new controlled camera before its key is checked.
    rig.advance(500);
    ASSERT_EQ(rig.registry->controlledDeviceKey(), "B");
    EXPECT_EQ(vm.favoriteCount(), 0);
    EXPECT_EQ(vm.selectedPreset(), VM::Red);
    EXPECT_TRUE(vm.presetOffsets(VM::Blue).isCentred());
    EXPECT_TRUE(rig.peers.calls.contains("open SN-B"));
}

TEST(ColorGradingTransfer, RegistryUpdateReopensALostLink)
{
    GradingRig rig;
    openActive(rig);
    rig.peers.answerOpen(false);
    rig.peers.calls.clear();
    // The camera comes back into the registry.
    rig.registry->updateVideoDeviceByKey("CAM", *rig.registry->findVideoDeviceByKey("CAM"));
    rig.advance(10);
    EXPECT_TRUE(rig.peers.calls.contains("open SN-CAM"));
}
