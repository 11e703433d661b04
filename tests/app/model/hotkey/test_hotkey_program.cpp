// The program itself under Xvfb with the simulated gimbal camera and the hotkeys stored
// on and system-wide: xdotool types Alt+T, which toggles the camera's tracking mode; a
// second X client holding Alt+T makes only that hotkey fail to register.
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif
#ifndef VN_GRAB_CLIENT
#error "VN_GRAB_CLIENT names the X client that holds Alt+T"
#endif

namespace {

const QByteArray kKey = "278_12943_VNSIM4720001";
const QByteArray kFailed = "Hotkey registration failed:";

class ProgramRun {
public:
    ProgramRun()
    {
        QDir().mkpath(home_.configHome() + "/vantrel");
        QFile settings(home_.configHome() + "/vantrel/vantrel_app_studio.conf");
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nisHotkeyOpenV2=true\nisGlobalUsedV2=true\n");
        settings.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp_.path());
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.configHome());
        env.insert("XDG_DATA_HOME", home_.dataHome());
        env.insert("XDG_CACHE_HOME", home_.cacheHome());
        env.insert("XDG_STATE_HOME", home_.stateHome());
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (!env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
        if (!env.contains("TSAN_OPTIONS"))
            env.insert("TSAN_OPTIONS", "exitcode=0");
        env.insert("VN_SIMULATE", "gimbal-camera");
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start(VN_APP_BINARY, {});
    }
    ~ProgramRun()
    {
        if (p_.state() != QProcess::NotRunning) {
            ::kill(pid_t(p_.processId()), SIGTERM);
            p_.waitForFinished(15000);
        }
    }

    bool waitFor(const QByteArray& text, int timeoutMs = 40000, int count = 1)
    {
        return vn::test::waitUntil(
                   [&] {
                       out_ += p_.readAll();
                       return out_.count(text) >= count || p_.state() == QProcess::NotRunning;
                   },
                   timeoutMs) &&
               out_.count(text) >= count;
    }
    const QByteArray& out() const { return out_; }
    bool stop()
    {
        ::kill(pid_t(p_.processId()), SIGTERM);
        const bool finished = p_.waitForFinished(15000);
        out_ += p_.readAll();
        EXPECT_EQ(p_.exitStatus(), QProcess::NormalExit) << out_.right(3000).toStdString();
        EXPECT_EQ(p_.exitCode(), 0) << out_.right(3000).toStdString();
        return finished && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }

private:
    QTemporaryDir tmp_;
    vn::test::PrivateHome home_;
    QProcess p_;
    QByteArray out_;
};

void xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

}  // namespace

TEST(HotkeyProgram, AltTTogglesTrackingOfTheControlledCamera)
{
    ProgramRun run;
    ASSERT_TRUE(run.waitFor("[HID][ConfigInit] finish deviceKey= " + kKey)) << run.out().toStdString();
    ASSERT_TRUE(run.waitFor("EMIT controlledDeviceChanged.controlledDeviceKey: \"" + kKey + "\""))
        << run.out().toStdString();
    EXPECT_FALSE(run.out().contains(kFailed)) << run.out().toStdString();

    xdotool({"key", "alt+t"});
    ASSERT_TRUE(run.waitFor("hidCmdSendSetDeviceMode,deviceMode: 1", 15000)) << run.out().toStdString();
    // The camera's answer lands in the registry; the next press turns tracking off.
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            xdotool({"key", "alt+t"});
            return run.waitFor("hidCmdSendSetDeviceMode,deviceMode: 0", 2000);
        },
        20000))
        << run.out().toStdString();
    EXPECT_TRUE(run.stop());
}

TEST(HotkeyProgram, KeyHeldByAnotherClientFailsOnlyThatHotkey)
{
    vn::test::ChildProcess other;
    ASSERT_TRUE(other.start(VN_GRAB_CLIENT));
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readAllStandardOutput().trimmed(), "grabbed");

    ProgramRun run;
    ASSERT_TRUE(run.waitFor(kFailed)) << run.out().toStdString();
    ASSERT_TRUE(run.waitFor("EMIT controlledDeviceChanged.controlledDeviceKey: \"" + kKey + "\""))
        << run.out().toStdString();
    EXPECT_EQ(run.out().count(kFailed), 1) << run.out().toStdString();
    EXPECT_TRUE(run.out().contains("Hotkey registration failed: \"tracking\"")) << run.out().toStdString();
    EXPECT_TRUE(run.stop());
    other.terminate();
    EXPECT_TRUE(other.waitForFinished(10000));
}
