// The program itself with a simulated Wi-Fi-capable camera: on its arrival the HID
// configuration asks it for its battery, and the camera's record holds the level in
// tens.
#include "VnTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif
#ifndef VN_WIFI_SCENARIO
#error "VN_WIFI_SCENARIO names the scenario"
#endif

TEST(HidConfigProgram, WifiCameraReportsItsBatteryOnArrival)
{
    QTemporaryDir tmp;
    vn::test::PrivateHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    env.insert("VN_SIMULATE", VN_WIFI_SCENARIO);

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VN_APP_BINARY, {});
    QByteArray out;
    const bool answered = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return out.contains("[HidConfigManage] battery level in record") || p.state() == QProcess::NotRunning;
        },
        40000);
    EXPECT_TRUE(answered && p.state() == QProcess::Running) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);
    out += p.readAll();

    EXPECT_TRUE(out.contains("VnHidCmdHelper::CMD_GET_BATTERY_LEVEL_VAL success.level: 73 | ret: 0"));
    // The record the reply went into holds the level in tens.
    EXPECT_TRUE(
        out.contains("[HidConfigManage] battery level in record, deviceKey: 221_12943_VNSIM4710001 | level: 80"))
        << out.toStdString();
}
