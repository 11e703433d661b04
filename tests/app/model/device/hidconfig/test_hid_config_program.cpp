// The program itself with a simulated Wi-Fi-capable camera: on its arrival the HID
// configuration asks it for its battery, and the camera's record (saved at quit)
// holds the level in tens.
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
            return out.contains("CMD_GET_BATTERY_LEVEL_VAL success.level: 73") || p.state() == QProcess::NotRunning;
        },
        40000);
    EXPECT_TRUE(answered && p.state() == QProcess::Running) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);

    // The saved device list, read by python as an independent JSON reader.
    QStringList lists;
    for (const QString& root : {home.configHome(), home.dataHome()}) {
        QDirIterator it(root, {"wiressDeviceListConfig.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            lists << it.next();
    }
    ASSERT_EQ(lists.size(), 1) << out.toStdString();
    vn::test::ChildProcess py;
    ASSERT_TRUE(py.start("/usr/bin/python3",
                         {"-c",
                          "import json,sys\n"
                          "doc=json.load(open(sys.argv[1]))\n"
                          "items=doc if isinstance(doc,list) else next(v for v in doc.values() if isinstance(v,list))\n"
                          "print([d.get('batteryLevel') for d in items if 'VNSIM4710001' in json.dumps(d)][0])",
                          lists.value(0)}));
    ASSERT_TRUE(py.waitForFinished());
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "80") << py.readAllStandardError().toStdString();
}
