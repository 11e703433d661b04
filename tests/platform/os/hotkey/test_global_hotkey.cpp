// The system-wide hotkey class over the simulated windowing system: native keys,
// shared grabs, one press per hold, refused grabs and mappings.

#include "GlobalHotkey.h"
#include "VnSimHotkeyBackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using vn::os::GlobalHotkey;
using vn::os::kNativeAlt;
using vn::os::kNativeControl;
using vn::os::kNativeKeypad;
using vn::os::kNativeShift;
using vn::os::NativeShortcut;

namespace {

struct SimInstalled {
    std::shared_ptr<vn::sim::SimHotkeyBackend> sim = std::make_shared<vn::sim::SimHotkeyBackend>();
    SimInstalled() { vn::os::setHotkeyBackend(sim); }
    ~SimInstalled() { vn::os::setHotkeyBackend(nullptr); }
};

NativeShortcut nativeOf(const char* text)
{
    return GlobalHotkey(QKeySequence(QString::fromLatin1(text))).currentNativeShortcut();
}

}  // namespace

TEST(GlobalHotkey, NativeShortcutsOfTheTableSequences)
{
    SimInstalled s;
    struct Case {
        const char* text;
        NativeShortcut native;
    } cases[] = {
        {"Alt+T", {'t', kNativeAlt}},
        {"Alt+=", {'=', kNativeAlt}},
        {"Alt++", {'=', kNativeAlt}},  // the same key on this layout
        {"Alt+Shift+=", {'=', kNativeAlt | kNativeShift}},
        {"Alt+Num++", {0xFFAB, kNativeAlt | kNativeKeypad}},
        {"Alt+Num+-", {0xFFAD, kNativeAlt | kNativeKeypad}},
        {"Ctrl+Alt+Num+7", {0xFFB7, kNativeAlt | kNativeControl | kNativeKeypad}},
        {"Ctrl+Alt+3", {'3', kNativeAlt | kNativeControl}},
        {"Alt+Up", {0xFF52, kNativeAlt}},
        {"Alt+Z", {'z', kNativeAlt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativeOf(c.text), c.native) << c.text;
    EXPECT_FALSE(nativeOf("").isValid());
    EXPECT_FALSE(nativeOf("Alt+F36").isValid());
}

TEST(GlobalHotkey, SharedNativeKeyIsGrabbedOnceAndReachesBothHotkeys)
{
    SimInstalled s;
    GlobalHotkey a(QKeySequence("Alt+="));
    GlobalHotkey b(QKeySequence("Alt++"));
    EXPECT_FALSE(a.isRegistered());
    ASSERT_TRUE(a.setRegistered(true));
    ASSERT_TRUE(b.setRegistered(true));
    EXPECT_EQ(s.sim->grabCalls(), 1);
    QSignalSpy pa(&a, &GlobalHotkey::activated), pb(&b, &GlobalHotkey::activated);
    QSignalSpy ra(&a, &GlobalHotkey::released);
    s.sim->press('=', kNativeAlt);
    s.sim->press('=', kNativeAlt);  // held: the repeat is no new press
    s.sim->release('=');
    EXPECT_EQ(pa.count(), 1);
    EXPECT_EQ(pb.count(), 1);
    EXPECT_EQ(ra.count(), 1);
    // Other modifiers are another key.
    s.sim->press('=', kNativeAlt | kNativeShift);
    EXPECT_EQ(pa.count(), 1);

    ASSERT_TRUE(a.setRegistered(false));
    EXPECT_EQ(s.sim->grabs().size(), 1u);
    b.setRegistered(false);
    EXPECT_TRUE(s.sim->grabs().empty());
}

TEST(GlobalHotkey, ReleaseAfterTheModifierWasLetGoStillArrives)
{
    SimInstalled s;
    GlobalHotkey up(QKeySequence("Alt+Up"), true);
    ASSERT_TRUE(up.isRegistered());
    QSignalSpy released(&up, &GlobalHotkey::released);
    s.sim->press(0xFF52, kNativeAlt);
    EXPECT_TRUE(GlobalHotkey::modifiersHeld(kNativeAlt));
    s.sim->setHeldModifiers(0);
    EXPECT_FALSE(GlobalHotkey::modifiersHeld(kNativeAlt));
    s.sim->release(0xFF52);
    EXPECT_EQ(released.count(), 1);
}

TEST(GlobalHotkey, RefusedOrImpossibleGrabsFail)
{
    SimInstalled s;
    s.sim->takeByOtherClient('t', kNativeAlt);
    GlobalHotkey t(QKeySequence("Alt+T"));
    EXPECT_FALSE(t.setRegistered(true));
    EXPECT_FALSE(t.isRegistered());
    GlobalHotkey z(QKeySequence("Alt+Z"));
    EXPECT_TRUE(z.setRegistered(true));
    GlobalHotkey none(QKeySequence("Alt+F36"));
    EXPECT_FALSE(none.setRegistered(true));

    s.sim->setAvailable(false);  // no system-wide grabs at all (Wayland)
    GlobalHotkey x(QKeySequence("Alt+X"));
    EXPECT_FALSE(x.setRegistered(true));
}

TEST(GlobalHotkey, MappingReplacesTheTranslatedKey)
{
    SimInstalled s;
    const NativeShortcut mapped(0x1234, kNativeAlt | kNativeKeypad);
    GlobalHotkey::addGlobalMapping(QKeySequence("Alt+Num+9"), mapped);
    GlobalHotkey h(QKeySequence("Alt+Num+9"), true);
    EXPECT_EQ(h.currentNativeShortcut(), mapped);
    EXPECT_TRUE(s.sim->grabs().count({0x1234, kNativeAlt}));  // the keypad flag is not grabbed
    QSignalSpy pressed(&h, &GlobalHotkey::activated);
    s.sim->press(0x1234, kNativeAlt);
    EXPECT_EQ(pressed.count(), 1);
}
