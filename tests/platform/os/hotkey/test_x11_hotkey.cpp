// System-wide hotkeys on a real X server (Xvfb): xdotool types the keys, a second
// client holds Alt+T.

#include "GlobalHotkey.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using vn::os::GlobalHotkey;

namespace {

// Waits for xdotool to end, so the keys have been sent on return, but the application may not have
// handled them yet; callers therefore wait for the signals. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void xdotool(const QStringList& args)
{
    vn::test::ChildProcess p;
    ASSERT_TRUE(p.start("xdotool", args));
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

}  // namespace

// The remaining tests depend on real X grabs, which another Qt platform plugin would not give.
TEST(X11Hotkey, RunsOnTheXcbPlatform)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_TRUE(vn::os::hotkeyBackend()->available());
}

TEST(X11Hotkey, TypedKeyGivesOnePressAndOneRelease)
{
    GlobalHotkey t(QKeySequence("Alt+T"), true);
    ASSERT_TRUE(t.isRegistered());
    QSignalSpy pressed(&t, &GlobalHotkey::activated), released(&t, &GlobalHotkey::released);
    xdotool({"key", "alt+t"});
    // The release comes last, so once it is seen the number of presses can be checked without a
    // further wait.
    ASSERT_TRUE(vn::test::waitUntil([&] { return released.count() == 1; }));
    EXPECT_EQ(pressed.count(), 1);

    // Without Alt the key is not ours.
    xdotool({"key", "t"});
    // Serves as a marker after the bare t: if that key had been delivered too, the count below
    // would be 3 and not 2.
    xdotool({"key", "alt+t"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return released.count() == 2; }));
    EXPECT_EQ(pressed.count(), 2);
}

TEST(X11Hotkey, HeldKeyRepeatsNothingAndAltStateIsSeen)
{
    GlobalHotkey up(QKeySequence("Alt+Up"), true);
    ASSERT_TRUE(up.isRegistered());
    QSignalSpy pressed(&up, &GlobalHotkey::activated), released(&up, &GlobalHotkey::released);
    xdotool({"keydown", "alt+Up"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return pressed.count() == 1; }));
    EXPECT_TRUE(GlobalHotkey::modifiersHeld(vn::os::kNativeAlt));
    // Held past the server's auto-repeat delay (660 ms by default).
    QTest::qWait(1200);
    // Only the arrow key goes up here. Alt stays down until its own keyup, which lets the last
    // check follow the modifier separately and leaves no key held on the server.
    xdotool({"keyup", "Up"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return released.count() == 1; }));
    EXPECT_EQ(pressed.count(), 1);
    xdotool({"keyup", "alt"});
    ASSERT_TRUE(vn::test::waitUntil([] { return !GlobalHotkey::modifiersHeld(vn::os::kNativeAlt); }));
}

TEST(X11Hotkey, KeypadAndSharedKeys)
{
    GlobalHotkey kp(QKeySequence("Alt+Num+3"), true);
    GlobalHotkey plus(QKeySequence("Alt++"), true);
    GlobalHotkey equal(QKeySequence("Alt+="), true);
    ASSERT_TRUE(kp.isRegistered());
    ASSERT_TRUE(plus.isRegistered());
    ASSERT_TRUE(equal.isRegistered());
    EXPECT_EQ(plus.currentNativeShortcut(), equal.currentNativeShortcut());
    // The keypad 3 and the 3 of the digit row must stay different native keys.
    EXPECT_NE(kp.currentNativeShortcut().key, GlobalHotkey(QKeySequence("Alt+3")).currentNativeShortcut().key);
    QSignalSpy kpPressed(&kp, &GlobalHotkey::activated), eqPressed(&equal, &GlobalHotkey::activated);
    xdotool({"key", "alt+KP_3"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return kpPressed.count() == 1; }));
    xdotool({"key", "alt+equal"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return eqPressed.count() == 1; }));
}

TEST(X11Hotkey, KeyHeldByAnotherClientIsRefused)
{
    vn::test::ChildProcess other;
    ASSERT_TRUE(other.start(VN_GRAB_CLIENT));
    ASSERT_TRUE(other.waitForReadyRead(10000));
    // The client prints this only after the server has answered its grab request, so Alt+T is
    // surely taken before the attempt below.
    ASSERT_EQ(other.readAllStandardOutput().trimmed(), "grabbed");
    GlobalHotkey t(QKeySequence("Alt+T"));
    EXPECT_FALSE(t.setRegistered(true));
    GlobalHotkey z(QKeySequence("Alt+Z"));
    EXPECT_TRUE(z.setRegistered(true));
    other.terminate();
    ASSERT_TRUE(other.waitForFinished(10000));
    // The grab went with its client.
    ASSERT_TRUE(vn::test::waitUntil([&] { return t.setRegistered(true); }));
}
