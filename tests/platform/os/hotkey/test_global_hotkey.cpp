// The system-wide hotkey class over the simulated windowing system: native keys,
// shared grabs, one press per hold, refused grabs and mappings.

#include "GlobalHotkey.h"
#include "VnSimHotkeyBackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <X11/keysym.h>

using vn::os::GlobalHotkey;
using vn::os::kNativeAlt;
using vn::os::kNativeControl;
using vn::os::kNativeKeypad;
using vn::os::kNativeShift;
using vn::os::NativeShortcut;

namespace {

// Puts a fresh simulated backend in place for one test and takes it out in the destructor. Tests
// declare it before their hotkeys: locals are destroyed in reverse order, so the hotkeys go while
// the simulation is still installed.
struct SimInstalled {
    std::shared_ptr<vn::sim::SimHotkeyBackend> sim = std::make_shared<vn::sim::SimHotkeyBackend>();
    SimInstalled() { vn::os::setHotkeyBackend(sim); }
    ~SimInstalled() { vn::os::setHotkeyBackend(nullptr); }
};

// The temporary hotkey is built without asking for registration, so the translation can be read
// without taking a grab.
NativeShortcut nativeOf(const char* text)
{
    return GlobalHotkey(QKeySequence(QString::fromLatin1(text))).currentNativeShortcut();
}

}  // namespace

TEST(GlobalHotkey, NativeShortcutsOfTheTableSequences)
{
    SimInstalled s;
    // Letters are expected as lower-case keysyms although the sequence text is upper case. Keypad
    // keys carry both their own keysym and the keypad flag: Num+7 is 0xFFB7, the keypad digits
    // starting at 0xFFB0.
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
    // An empty sequence and a function key past F35 both have to come out as invalid, not as a
    // shortcut that could be grabbed.
    EXPECT_FALSE(nativeOf("").isValid());
    EXPECT_FALSE(nativeOf("Alt+F36").isValid());
}

// Against X11's own keysym table.
TEST(GlobalHotkey, KeysymsOfTheX11Table)
{
    const quint32 fKeys[] = {XK_F1,  XK_F2,  XK_F3,  XK_F4,  XK_F5,  XK_F6,  XK_F7,  XK_F8,  XK_F9,
                             XK_F10, XK_F11, XK_F12, XK_F13, XK_F14, XK_F15, XK_F16, XK_F17, XK_F18,
                             XK_F19, XK_F20, XK_F21, XK_F22, XK_F23, XK_F24, XK_F25, XK_F26, XK_F27,
                             XK_F28, XK_F29, XK_F30, XK_F31, XK_F32, XK_F33, XK_F34, XK_F35};
    // The loop pairs entries by position, index i with Qt::Key_F1 + i, so a missing entry would
    // shift all later ones. Index 11, for example, compares F12 with XK_F12.
    static_assert(std::size(fKeys) == Qt::Key_F35 - Qt::Key_F1 + 1);
    for (int i = 0; i < int(std::size(fKeys)); ++i)
        EXPECT_EQ(GlobalHotkey::keysymOf(Qt::Key(Qt::Key_F1 + i)), fKeys[i]) << "F" << i + 1;
    const quint32 keypadDigits[] = {XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4,
                                    XK_KP_5, XK_KP_6, XK_KP_7, XK_KP_8, XK_KP_9};
    // The keypad modifier alone decides between the two digit rows: Key_0 with it is XK_KP_0, and
    // without it XK_0, as the next table checks.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(GlobalHotkey::keysymOf(Qt::KeypadModifier | Qt::Key(Qt::Key_0 + i)), keypadDigits[i]) << "KP_" << i;
    // Key_Enter gives XK_KP_Enter with or without the keypad modifier, while Key_Return stays
    // XK_Return.
    const struct {
        QKeyCombination key;
        quint32 keysym;
    } others[] = {
        {Qt::KeypadModifier | Qt::Key_Plus, XK_KP_Add},
        {Qt::KeypadModifier | Qt::Key_Minus, XK_KP_Subtract},
        {Qt::KeypadModifier | Qt::Key_Asterisk, XK_KP_Multiply},
        {Qt::KeypadModifier | Qt::Key_Slash, XK_KP_Divide},
        {Qt::KeypadModifier | Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_0, XK_0},
        {Qt::Key_9, XK_9},
        {Qt::Key_A, XK_a},
        {Qt::Key_Z, XK_z},
        {Qt::Key_Equal, XK_equal},
        {Qt::Key_Space, XK_space},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_PageUp, XK_Page_Up},
        {Qt::Key_PageDown, XK_Page_Down},
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
    };
    for (const auto& o : others)
        EXPECT_EQ(GlobalHotkey::keysymOf(o.key), o.keysym) << QKeySequence(o.key).toString().toStdString();
    // Zero is the answer for a key that has no keysym.
    EXPECT_EQ(GlobalHotkey::keysymOf(Qt::Key(Qt::Key_F35 + 1)), 0u);
}

// Both sequences translate to '=' with Alt, so the two hotkeys have to share one grab, and each
// press has to reach both of them. The grab lives until the last hotkey using it is unregistered.
TEST(GlobalHotkey, SharedNativeKeyIsGrabbedOnceAndReachesBothHotkeys)
{
    SimInstalled s;
    GlobalHotkey a(QKeySequence("Alt+="));
    GlobalHotkey b(QKeySequence("Alt++"));
    EXPECT_FALSE(a.isRegistered());
    ASSERT_TRUE(a.setRegistered(true));
    ASSERT_TRUE(b.setRegistered(true));
    // The second registration succeeds without another call to the backend; a count of 2 would
    // mean the shared key was grabbed twice.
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
    // Still the one press from before: the modifiers have to match exactly, so Alt+Shift does not
    // set off an Alt hotkey.
    EXPECT_EQ(pa.count(), 1);

    // Dropping one hotkey must not take the key away from the other. The grab count stays at 1
    // here and falls to 0 only after b is unregistered too.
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
    // Alt goes up before the arrow key, as often happens with real typing. The release that
    // follows names only the key, so it has to be matched to the earlier press and not to the
    // modifiers held at that moment.
    s.sim->setHeldModifiers(0);
    EXPECT_FALSE(GlobalHotkey::modifiersHeld(kNativeAlt));
    s.sim->release(0xFF52);
    EXPECT_EQ(released.count(), 1);
}

TEST(GlobalHotkey, RefusedOrImpossibleGrabsFail)
{
    SimInstalled s;
    // Only this one combination is taken, so Alt+T is refused while Alt+Z below can still be
    // registered.
    s.sim->takeByOtherClient('t', kNativeAlt);
    GlobalHotkey t(QKeySequence("Alt+T"));
    EXPECT_FALSE(t.setRegistered(true));
    // A refused grab leaves the hotkey unregistered, so the state agrees with the returned false.
    EXPECT_FALSE(t.isRegistered());
    GlobalHotkey z(QKeySequence("Alt+Z"));
    EXPECT_TRUE(z.setRegistered(true));
    // This sequence has no valid native shortcut, so there is nothing to grab and registration
    // fails even with the backend available.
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
    // The mapping is added before the hotkey exists, because the constructor below registers at
    // once and has to grab the mapped key.
    GlobalHotkey::addGlobalMapping(QKeySequence("Alt+Num+9"), mapped);
    GlobalHotkey h(QKeySequence("Alt+Num+9"), true);
    EXPECT_EQ(h.currentNativeShortcut(), mapped);
    EXPECT_TRUE(s.sim->grabs().count({0x1234, kNativeAlt}));  // the keypad flag is not grabbed
    QSignalSpy pressed(&h, &GlobalHotkey::activated);
    // The press comes without the keypad flag and must still reach a hotkey whose native shortcut
    // includes it.
    s.sim->press(0x1234, kNativeAlt);
    EXPECT_EQ(pressed.count(), 1);
}
