// The hotkey manager: its switches in the settings store, the rows, and the three
// registration states over the simulated windowing system and offscreen windows.

#include "DeviceHotkey.h"
#include "FakeHotkeyServices.h"
#include "HotkeyManager.h"
#include "VnSimHotkeyBackend.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Build this before any manager: the manager reads its switches and registers its hotkeys while it
// is constructed, so the settings path and the simulated backend must already be in place. Tests
// declare the manager after the fixture, so it is destroyed while the backend is still set.
struct Fixture {
    vn::test::PrivateHome home;
    std::shared_ptr<vn::sim::SimHotkeyBackend> sim = std::make_shared<vn::sim::SimHotkeyBackend>();
    std::shared_ptr<FakeHotkeyServices> fake = std::make_shared<FakeHotkeyServices>();

    Fixture()
    {
        // QSettings applies a path only to objects created afterwards, so this has to precede the
        // first one; otherwise the tests would read and write the user's real configuration.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.configHome());
        vn::os::setHotkeyBackend(sim);
        fake->devices = {makeCamera("ptz", 1, 0x0102, true)};
        fake->controlledKey = QStringLiteral("ptz");
    }
    // The backend is set for the whole process, so it is taken out again before the next test
    // installs its own.
    ~Fixture() { vn::os::setHotkeyBackend(nullptr); }

    std::unique_ptr<HotkeyManager> make() { return std::make_unique<HotkeyManager>(HotkeyManager::Options{fake}); }
    QString settingsPath() const { return home.configHome() + "/vantrel/vantrel_app_studio.conf"; }
    QByteArray settingsText() const
    {
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes the switches as an earlier run would have left them. The QSettings object is flushed
    // when it goes out of scope, so the file is complete when this returns; call it before make().
    void store(bool open, bool global)
    {
        QSettings s(QStringLiteral("vantrel"), QStringLiteral("vantrel_app_studio"));
        s.setValue("isHotkeyOpenV2", open);
        s.setValue("isGlobalUsedV2", global);
    }
    // Counts the hotkeys that currently have a window shortcut. The cast is unchecked and relies
    // on each hotkey of the manager being a DeviceHotkey.
    int shortcuts(const HotkeyManager& m) const
    {
        int n = 0;
        for (HotkeyBase* h : m.hotkeys())
            n += static_cast<DeviceHotkey*>(h)->shortcut() != nullptr;
        return n;
    }
};

// The sim layout: a key's code is its keysym, the plus sign shares the equals key.
constexpr quint32 kKeyT = 't';
constexpr quint32 kKeyUp = 0xFF52;

}  // namespace

TEST(HotkeyManager, FirstStartHasBothSwitchesOffTenRowsAndNothingRegistered)
{
    Fixture f;
    auto m = f.make();
    EXPECT_FALSE(m->isHotketOpen());
    EXPECT_FALSE(m->isGlobalUsed());
    EXPECT_EQ(m->hotkeys().size(), 47);
    const QVariantList rows = m->hotkeyRows();
    // The 47 hotkeys are shown as ten rows. A row with a range stands for a series of number keys:
    // 9 in the first for the devices, 8 in the last for the presets, and 0 in the rows between.
    ASSERT_EQ(rows.size(), 10);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].toMap().value("range").toInt(), i == 0 ? 9 : i == 9 ? 8 : 0) << i;
    // The display text uses the full-width plus and minus signs, so a comparison with the ASCII
    // characters would fail.
    EXPECT_EQ(rows[0].toMap().value("shortcut").toString(), QString::fromUtf8("Ctrl\uFF0BAlt\uFF0BN"));
    EXPECT_EQ(rows[2].toMap().value("shortcut").toString(), QString::fromUtf8("Alt\uFF0B\uFF0D"));
    EXPECT_EQ(rows[4].toMap().value("labelKey").toString(), "KeyUp");
    EXPECT_TRUE(f.sim->grabs().empty());
    EXPECT_EQ(f.shortcuts(*m), 0);

    // Global on while hotkeys are off: nothing changes, is written or signalled.
    QSignalSpy global(m.get(), &HotkeyManager::sigGlobalUsed);
    m->setGlobalUsed(true);
    EXPECT_FALSE(m->isGlobalUsed());
    EXPECT_EQ(global.count(), 0);
    // The settings file must not even be created, neither by constructing the manager nor by the
    // refused switch.
    EXPECT_FALSE(QFile::exists(f.settingsPath()));
}

TEST(HotkeyManager, SwitchingOffWritesGlobalFalseAndSignalsItFirst)
{
    Fixture f;
    auto m = f.make();
    QStringList order;
    QObject::connect(m.get(), &HotkeyManager::sigGlobalUsed, [&](bool v) { order << QString("global %1").arg(v); });
    QObject::connect(m.get(), &HotkeyManager::sigHotketOpen, [&](bool v) { order << QString("open %1").arg(v); });
    m->setHotketOpen(true);
    m->setHotketOpen(true);  // unchanged: nothing
    EXPECT_EQ(order, QStringList{"open 1"});
    // Global use was never on here, yet switching off still signals it as false, and before the
    // open switch, so a listener hears of both in a fixed order.
    m->setHotketOpen(false);
    EXPECT_EQ(order, (QStringList{"open 1", "global 0", "open 0"}));
    const QByteArray text = f.settingsText();
    EXPECT_TRUE(text.contains("isGlobalUsedV2=false")) << text.constData();
    EXPECT_TRUE(text.contains("isHotkeyOpenV2=false")) << text.constData();
}

TEST(HotkeyManager, StoredSwitchesRegisterGloballyWithoutAWindowAndSkipDuplicateNativeKeys)
{
    Fixture f;
    f.store(true, true);
    auto m = f.make();
    EXPECT_TRUE(m->isHotketOpen());
    EXPECT_TRUE(m->isGlobalUsed());
    EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty());
    // "Alt++" shares the key of "Alt+=" and "Alt+Shift++" that of "Alt+Shift+=".
    EXPECT_EQ(f.sim->grabCalls(), 45);
    // As many grab calls as grabs held: of the 47 hotkeys the two that share a native key are left
    // out before the windowing system is asked, not refused by it.
    EXPECT_EQ(f.sim->grabs().size(), 45u);
    int registered = 0;
    for (HotkeyBase* h : m->hotkeys())
        registered += static_cast<DeviceHotkey*>(h)->globalHotkey() != nullptr;
    EXPECT_EQ(registered, 45);
    EXPECT_TRUE(f.sim->grabs().count({'=', vn::os::kNativeAlt}));
    EXPECT_TRUE(f.sim->grabs().count({0xFFAB, vn::os::kNativeAlt}));                           // KP_Add
    EXPECT_TRUE(f.sim->grabs().count({0xFFB3, vn::os::kNativeAlt | vn::os::kNativeControl}));  // KP_3

    // Alt+T toggles once per press, however long it is held.
    f.sim->press(kKeyT, vn::os::kNativeAlt);
    f.sim->press(kKeyT, vn::os::kNativeAlt);
    f.sim->release(kKeyT);
    // The fixture's camera has no control settings, so the toggle sends mode 1; a second toggle
    // from the held key would have added another line.
    EXPECT_EQ(f.fake->calls, QStringList{"mode ptz 1"});

    // Releasing gives up the grabs but leaves the user's switch on.
    m->release();
    EXPECT_TRUE(f.sim->grabs().empty());
    EXPECT_TRUE(m->isGlobalUsed());
}

TEST(HotkeyManager, AGrabHeldByAnotherClientFailsThatHotkeyOnly)
{
    Fixture f;
    // Capturing starts before the manager is made, because the failed registration is logged
    // during its construction.
    vn::test::LogCapture log;
    f.sim->takeByOtherClient(kKeyT, vn::os::kNativeAlt);
    f.store(true, true);
    auto m = f.make();
    EXPECT_EQ(log.count("Hotkey registration failed:", QtWarningMsg), 1);
    EXPECT_TRUE(log.contains("tracking"));
    // One of the usual 45 is missing; the failure does not stop the remaining hotkeys from being
    // registered.
    EXPECT_EQ(f.sim->grabs().size(), 44u);
    f.sim->press(kKeyT, vn::os::kNativeAlt);
    EXPECT_TRUE(f.fake->calls.isEmpty());
}

TEST(HotkeyManager, HeldArrowRepeatsAfterTheFirstDelayThenFasterUntilReleased)
{
    Fixture f;
    f.store(true, true);
    auto m = f.make();
    // The position in the hotkey table is fixed here, so the identifier is checked next to catch a
    // reordered table before the timing is measured.
    auto* up = static_cast<DeviceHotkey*>(m->hotkeys().at(26));
    ASSERT_EQ(up->uid(), "Up");
    QElapsedTimer clock;
    clock.start();
    f.sim->press(kKeyUp, vn::os::kNativeAlt);
    // The first move happens within the press itself, without waiting for a timer.
    ASSERT_EQ(f.fake->calls.size(), 1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return f.fake->calls.size() == 2; }, 3000));
    const qint64 second = clock.elapsed();
    ASSERT_TRUE(vn::test::waitUntil([&] { return f.fake->calls.size() == 3; }, 3000));
    const qint64 third = clock.elapsed();
    // The lower bounds allow 5 ms for a timer that fires slightly early. The upper bound on the
    // second gap is what shows that repeats come faster than the first delay.
    EXPECT_GE(second, DeviceHotkey::kFirstRepeatMs - 5);
    EXPECT_GE(third - second, DeviceHotkey::kRepeatMs - 5);
    EXPECT_LT(third - second, DeviceHotkey::kFirstRepeatMs);
    for (const QString& c : f.fake->calls)
        EXPECT_EQ(c, "move ptz 0 1");

    // The release stops it at once.
    f.sim->release(kKeyUp);
    EXPECT_FALSE(up->repeating());
    // Later counts are relative to this one, so the checks don't depend on how many repeats a slow
    // run let through.
    const qsizetype released = f.fake->calls.size();

    // Alt let go with the key still down: the next tick stops without acting.
    f.sim->press(kKeyUp, vn::os::kNativeAlt);
    EXPECT_EQ(f.fake->calls.size(), released + 1);
    f.sim->setHeldModifiers(0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !up->repeating(); }, 3000));
    // The one extra move is the press itself; the tick that found Alt released added none.
    EXPECT_EQ(f.fake->calls.size(), released + 1);

    // Unregistering during a hold stops the timer too.
    f.sim->release(kKeyUp);
    f.sim->press(kKeyUp, vn::os::kNativeAlt);
    EXPECT_TRUE(up->repeating());
    // The key is still down here, so only the unregistering can have ended the repeat.
    up->unRegisterHotkey();
    EXPECT_FALSE(up->repeating());
}

TEST(HotkeyManager, WindowShortcutsRepeatOnArrowsOnlyAndFollowTheFocusWindow)
{
    Fixture f;
    f.store(true, false);
    QWindow first;
    first.show();
    first.requestActivate();
    // The window has to hold the focus before the manager is made, since the shortcuts are
    // attached to the focus window during construction.
    ASSERT_TRUE(vn::test::waitUntil([&] { return QGuiApplication::focusWindow() == &first; }));
    auto m = f.make();
    EXPECT_TRUE(f.sim->grabs().empty());
    // All 47, not 45: the hotkeys that share a native key are skipped only for global grabs.
    EXPECT_EQ(f.shortcuts(*m), 47);

    // Sends a press and release with the auto-repeat flag, which QTest::keyClick cannot set.
    // Synchronous delivery means the calls can be checked right after it returns.
    auto key = [&](QWindow* w, Qt::Key k, bool repeat) {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            w, QEvent::KeyPress, k, Qt::AltModifier, QString(), repeat);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            w, QEvent::KeyRelease, k, Qt::AltModifier, QString(), repeat);
    };
    QTest::keyClick(&first, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(f.fake->calls, QStringList{"mode ptz 1"});
    key(&first, Qt::Key_T, true);  // auto-repeat: the tracking shortcut ignores it
    EXPECT_EQ(f.fake->calls.size(), 1);
    f.fake->calls.clear();
    QTest::keyClick(&first, Qt::Key_Left, Qt::AltModifier);
    key(&first, Qt::Key_Left, true);
    key(&first, Qt::Key_Left, true);
    // One click and two repeats give three moves, whereas the tracking key above acted on the
    // click alone.
    EXPECT_EQ(f.fake->calls, (QStringList{"move ptz 2 1", "move ptz 2 1", "move ptz 2 1"}));

    QWindow second;
    second.show();
    second.requestActivate();
    ASSERT_TRUE(vn::test::waitUntil([&] { return QGuiApplication::focusWindow() == &second; }));
    // The parent of a shortcut tells which window it belongs to. All of them must have moved, so
    // one left on the first window, or missing, fails this.
    auto allOn = [&](QWindow* w) {
        for (HotkeyBase* h : m->hotkeys()) {
            QShortcut* s = static_cast<DeviceHotkey*>(h)->shortcut();
            if (!s || s->parent() != w)
                return false;
        }
        return true;
    };
    // The move follows the focus change through the event loop, so it is waited for.
    ASSERT_TRUE(vn::test::waitUntil([&] { return allOn(&second); }));

    // Global mode takes them out of the window.
    m->setGlobalUsed(true);
    EXPECT_EQ(f.shortcuts(*m), 0);
    EXPECT_EQ(f.sim->grabs().size(), 45u);
}

TEST(HotkeyManager, ShortcutWithoutAnyWindowIsNotMade)
{
    Fixture f;
    // A window still focused from another test would give the shortcut a place to go and make the
    // check below meaningless.
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    DeviceHotkey h("tracking", "KeyAiFollow", QKeySequence("Alt+T"), QString(), false, false, [] {});
    vn::test::LogCapture log;
    // Without a window this must return quietly: no shortcut and no log message, as it is not a
    // registration failure.
    h.registerShortcut(nullptr);
    EXPECT_EQ(h.shortcut(), nullptr);
    EXPECT_TRUE(log.messages().isEmpty());
}

namespace {

// Inode, type with permissions, and device number together identify a node: a replacement changes
// the inode, and changed permissions show in the mode. All zero means the path could not be
// examined.
struct NodeState {
    ino_t ino = 0;
    mode_t mode = 0;
    dev_t rdev = 0;
    bool operator==(const NodeState&) const = default;
};

NodeState nodeState(const QString& path)
{
    struct stat st {};
    // lstat does not follow links, so a node swapped for a link would show up as the link itself.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mode, st.st_rdev};
}

}  // namespace

// The store replaced, while the manager runs, by a link to a device, a folder or a pipe of
// the test's own: each switch writes nothing there, leaves node and link alone, is logged
// once with the store's path and still takes effect.
TEST(HotkeyManager, SwitchesAreNotSavedThroughALinkToADeviceAFolderOrAPipe)
{
    Fixture f;
    // Creates the settings file, which the first round of the loop needs for its remove to
    // succeed.
    f.store(false, false);
    auto m = f.make();
    const QString nodes = f.home.path() + "/nodes";
    ASSERT_TRUE(QDir().mkpath(nodes + "/folder"));
    ASSERT_EQ(::mknod(QFile::encodeName(nodes + "/device").constData(), S_IFCHR | 0600, makedev(1, 3)), 0)
        << "making a device node needs root";
    // Opening a pipe for writing normally blocks until a reader appears, and there is none, so a
    // save that simply opened the store would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(nodes + "/pipe").constData(), 0600), 0);
    bool open = false;
    for (const char* name : {"device", "folder", "pipe"}) {
        SCOPED_TRACE(name);
        const QString target = nodes + "/" + name;
        // From the second round on this path is the link of the round before; remove deletes the
        // link, not the node it points to.
        ASSERT_TRUE(QFile::remove(f.settingsPath()));
        ASSERT_TRUE(QFile::link(target, f.settingsPath()));
        const NodeState before = nodeState(target);
        // A new capture in each round, so the count of one applies to that switch alone.
        vn::test::LogCapture log;
        // The value must change each time because an unchanged switch does nothing. The rounds go
        // on, off, on; the off in the folder round sets both switches, and the failure is still
        // logged once.
        open = !open;
        m->setHotketOpen(open);
        EXPECT_EQ(m->isHotketOpen(), open);
        EXPECT_EQ(log.count("Saving " + f.settingsPath() + " failed ("), 1) << log.messages().join('\n').toStdString();
        EXPECT_EQ(nodeState(target), before);
        EXPECT_EQ(QFileInfo(f.settingsPath()).symLinkTarget(), target);
    }
    // These listings also look for leftovers such as a temporary file, in the folder, beside the
    // nodes and beside the store. The System filter is needed for the device and the pipe to be
    // listed at all.
    EXPECT_TRUE(QDir(nodes + "/folder").isEmpty());
    EXPECT_EQ(QDir(nodes).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"device", "folder", "pipe"}));
    EXPECT_EQ(QDir(QFileInfo(f.settingsPath()).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList{"vantrel_app_studio.conf"});

    // A regular file in its place again: the next switch is saved as QSettings reads it.
    ASSERT_TRUE(QFile::remove(f.settingsPath()));
    // After three rounds the switch is on, so this turns it off, and saving works again in the
    // same manager without a restart.
    m->setHotketOpen(!open);
    QSettings s(QStringLiteral("vantrel"), QStringLiteral("vantrel_app_studio"));
    EXPECT_EQ(s.value("isHotkeyOpenV2").toBool(), !open);
    EXPECT_EQ(s.value("isGlobalUsedV2").toBool(), false);
}

// The store as QSettings writes it: other keys and groups survive a switch, and the
// switches read back through QSettings.
TEST(HotkeyManager, TheStoreKeepsWhatQSettingsWroteBesideTheSwitches)
{
    Fixture f;
    {
        // The inner scope ends the object and so writes the file before the manager reads it.
        QSettings s(QStringLiteral("vantrel"), QStringLiteral("vantrel_app_studio"));
        s.setValue("isHotkeyOpenV2", true);
        s.setValue("isGlobalUsedV2", true);
        s.setValue("aOther", 7);
        s.setValue("group/key", "value");
    }
    auto m = f.make();
    EXPECT_TRUE(m->isHotketOpen());
    EXPECT_TRUE(m->isGlobalUsed());
    m->setGlobalUsed(false);
    QSettings s(QStringLiteral("vantrel"), QStringLiteral("vantrel_app_studio"));
    EXPECT_EQ(s.value("isHotkeyOpenV2").toBool(), true);
    EXPECT_EQ(s.value("isGlobalUsedV2").toBool(), false);
    EXPECT_EQ(s.value("aOther").toInt(), 7);
    EXPECT_EQ(s.value("group/key").toString(), "value");
    // The whole text is compared, so a lost key, a changed group or an extra line fails, not just
    // a wrong switch. Keys without a group belong under General, where QSettings looks for them.
    EXPECT_EQ(f.settingsText(),
              "[General]\naOther=7\nisGlobalUsedV2=false\nisHotkeyOpenV2=true\n\n[group]\nkey=value\n");
}
