// The program in a private network namespace with a simulated USB camera and vn-devsim's
// Wi-Fi camera (its record saved first): both cameras' image parameters reach their
// registry records, and a device mode sent after configuration reaches each camera and
// is stored only after the camera's reply.

#include "VnProgramRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

const QByteArray kUsbKey = "278_12943_VNSIM4720001";

// Device keys of the records that received an image parameter.
QSet<QString> keysWithParameters(const QByteArray& out)
{
    static const QRegularExpression line(
        QStringLiteral("\\[UvcApply\\] write into device model \\| deviceKey: \"([^\"]+)\""));
    QSet<QString> keys;
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        keys.insert(it.next().captured(1));
    return keys;
}

// The program and vn-devsim in a private network namespace; extra variables go to the program.
struct UvcRun {
    vn::test::ProgramHome home;
    vn::test::ProgramRun program{home, VN_APP_BINARY};
    QString saved = home.appDataDir() + "/wiressDeviceListConfig.json";
    QByteArray out;

    bool start(const QMap<QString, QString>& extra = {})
    {
        home.setEnv("VN_NETCAM_LOOPBACK", "1");
        home.setScenario("gimbal-camera");
        for (auto it = extra.begin(); it != extra.end(); ++it)
            home.setEnv(it.key(), it.value());
        program.setNetworkNamespace(
            {{VN_DEVSIM, "--name", "Uvc Cam", "--id", "UVC-1", "--save-record", saved}, "vn-devsim: ready", {}});
        return program.start();
    }

    // The Wi-Fi camera's key is the one its saved record has.
    QString wifiKey() const
    {
        QFile f(saved);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QStringList keys = QJsonDocument::fromJson(f.readAll()).object().keys();
        for (const QString& k : keys)
            if (k != QString::fromUtf8(kUsbKey))
                return k;
        return QString();
    }

    bool waitFor(const std::function<bool()>& done)
    {
        program.waitFor(
            [&] {
                out = program.output();
                return done();
            },
            60000);
        out = program.output();
        return done();
    }

    void stop() { EXPECT_TRUE(program.stop(20000)); }
};

// Offset of the first line of `out` from `from` on that matches, or -1.
qsizetype lineAt(const QByteArray& out, const QString& pattern, qsizetype from = 0)
{
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromUtf8(out), from);
    return m.hasMatch() ? m.capturedStart() : -1;
}

}  // namespace

TEST(UvcFilterProgram, BothCamerasParametersReachTheirRecords)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    UvcRun run;
    ASSERT_TRUE(run.start());
    const auto bothLoaded = [&] {
        const QSet<QString> keys = keysWithParameters(run.out);
        const QString wifi = run.wifiKey();
        return keys.contains(QString::fromUtf8(kUsbKey)) && !wifi.isEmpty() && keys.contains(wifi) &&
               run.out.contains("onNetUvcParamRecv:");
    };
    EXPECT_TRUE(run.waitFor(bothLoaded)) << run.wifiKey().toStdString() << "\n" << run.out.toStdString();
    std::cout << "cameras with parameters: "
              << QStringList(keysWithParameters(run.out).values()).join(' ').toStdString() << std::endl;
    EXPECT_TRUE(run.out.contains("[UvcSet] reapply hook connected")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("[UvcLoad] loadUvcParamsByUsbAsyncCtrl, deviceKey: \"" + kUsbKey + "\""));
    run.stop();
}

// The USB camera's first mode report (0) ends its configuration; mode 1 then goes out
// through device control, the simulated camera answers the set, and only the read-back
// reply moves the stored mode.
TEST(UvcFilterProgram, DeviceModeReachesTheUsbCameraAndIsStoredAfterTheReply)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    UvcRun run;
    ASSERT_TRUE(run.start({{"VN_DEVICE_MODE_AFTER_CONFIG", "1"}}));
    const QString usb = QString::fromUtf8(kUsbKey);
    const QString key = QRegularExpression::escape(usb);
    const QString stored = QStringLiteral("VN_DEVICE_MODE_AFTER_CONFIG: registry mode deviceKey= %1 mode= 1$").arg(key);
    EXPECT_TRUE(run.waitFor([&] { return lineAt(run.out, stored) >= 0; })) << run.out.toStdString();

    const qsizetype sent = lineAt(
        run.out, QStringLiteral("VN_DEVICE_MODE_AFTER_CONFIG: sendSetDeviceMode deviceKey= %1 mode= 1$").arg(key));
    ASSERT_GE(sent, 0) << run.out.toStdString();
    const qsizetype setReply = lineAt(run.out, "CMD_SET_DEVICE_MODE_VAL isSucced\\.code: 32 ", sent);
    ASSERT_GT(setReply, sent) << run.out.toStdString();
    const qsizetype getReply = lineAt(run.out, "CMD_GET_DEVICE_MODE_VAL isSucced\\.deviceMode: 1 ", setReply);
    ASSERT_GT(getReply, setReply) << run.out.toStdString();
    // The first stored mode after the send is the camera's answer, not the request.
    const QString any = QStringLiteral("VN_DEVICE_MODE_AFTER_CONFIG: registry mode deviceKey= %1 mode= ").arg(key);
    EXPECT_GT(lineAt(run.out, any), getReply) << run.out.toStdString();
    EXPECT_EQ(lineAt(run.out, any), lineAt(run.out, stored));
    run.stop();
}

// The same over Wi-Fi: vn-devsim's first mode report (0) ends the camera's network
// configuration, mode 1 goes out through device control, and the stored mode follows
// the camera's read-back answer.
TEST(UvcFilterProgram, DeviceModeReachesTheWifiCameraAndIsStoredAfterTheReply)
{
    VN_REQUIRE_OR_SKIP(vn::test::canMakeNetworkNamespace(), "network namespaces (unshare -n, as root)");
    UvcRun run;
    ASSERT_TRUE(run.start({{"VN_DEVICE_MODE_AFTER_CONFIG", "1"}}));
    QString wifi;
    ASSERT_TRUE(run.waitFor([&] { return !(wifi = run.wifiKey()).isEmpty(); })) << run.out.toStdString();
    const QString key = QRegularExpression::escape(wifi);
    const QString stored = QStringLiteral("VN_DEVICE_MODE_AFTER_CONFIG: registry mode deviceKey= %1 mode= 1$").arg(key);
    EXPECT_TRUE(run.waitFor([&] { return lineAt(run.out, stored) >= 0; })) << run.out.toStdString();

    const qsizetype init = lineAt(run.out, "initNetConfigByIndex, deviceIndex: ");
    ASSERT_GE(init, 0) << run.out.toStdString();
    const qsizetype sent = lineAt(
        run.out, QStringLiteral("VN_DEVICE_MODE_AFTER_CONFIG: sendSetDeviceMode deviceKey= %1 mode= 1$").arg(key));
    ASSERT_GT(sent, init) << run.out.toStdString();
    const QString any = QStringLiteral("VN_DEVICE_MODE_AFTER_CONFIG: registry mode deviceKey= %1 mode= ").arg(key);
    EXPECT_EQ(lineAt(run.out, any, sent), lineAt(run.out, stored));
    run.stop();
}
