// The program in a private network namespace with a simulated USB camera and vn-devsim's
// Wi-Fi camera (its record saved first): both cameras' image parameters reach their
// registry records.

#include "VnTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#ifndef VN_APP_BINARY
#error "VN_APP_BINARY names the program under test"
#endif
#ifndef VN_DEVSIM
#error "VN_DEVSIM names the vn-devsim program"
#endif

namespace {

const char kScript[] = R"(ip link set lo up || exit 3
"$1" --name "Uvc Cam" --id UVC-1 --save-record "$3" >"$2/devsim.log" 2>&1 & D=$!
until grep -q "vn-devsim: ready" "$2/devsim.log"; do kill -0 $D || exit 4; sleep 0.1; done
shift 3
"$@" & A=$!
trap 'kill -TERM $A; wait $A; kill $D; wait $D; exit 0' TERM
wait $A
kill $D
)";

const QByteArray kUsbKey = "278_12943_VNSIM4720001";

bool canMakeNamespace()
{
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        return false;
    QProcess probe;
    probe.start("unshare", {"-n", "true"});
    return probe.waitForFinished(5000) && probe.exitCode() == 0;
}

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

}  // namespace

TEST(UvcFilterProgram, BothCamerasParametersReachTheirRecords)
{
    if (!canMakeNamespace())
        GTEST_SKIP() << "network namespaces cannot be made here";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vn::test::PrivateHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CACHE_HOME", home.cacheHome());
    env.insert("XDG_STATE_HOME", home.stateHome());
    env.insert("VN_NETCAM_LOOPBACK", "1");
    env.insert("VN_SIMULATE", "gimbal-camera");
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!env.contains("TSAN_OPTIONS"))
        env.insert("TSAN_OPTIONS", "exitcode=0");
    const QString saved = home.dataHome() + "/VANTREL STUDIO/wiressDeviceListConfig.json";
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("unshare", {"-n", "sh", "-c", kScript, "sh", VN_DEVSIM, tmp.path(), saved, VN_APP_BINARY});
    QByteArray out;
    // The Wi-Fi camera's key is the one its saved record has.
    const auto wifiKey = [&] {
        QFile f(saved);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QStringList keys = QJsonDocument::fromJson(f.readAll()).object().keys();
        for (const QString& k : keys)
            if (k != QString::fromUtf8(kUsbKey))
                return k;
        return QString();
    };
    const auto bothLoaded = [&] {
        const QSet<QString> keys = keysWithParameters(out);
        const QString wifi = wifiKey();
        return keys.contains(QString::fromUtf8(kUsbKey)) && !wifi.isEmpty() && keys.contains(wifi) &&
               out.contains("onNetUvcParamRecv:");
    };
    const bool loaded = vn::test::waitUntil(
        [&] {
            out += p.readAll();
            return bothLoaded() || p.state() == QProcess::NotRunning;
        },
        60000);
    EXPECT_TRUE(loaded && bothLoaded()) << wifiKey().toStdString() << "\n" << out.toStdString();
    std::cout << "cameras with parameters: " << QStringList(keysWithParameters(out).values()).join(' ').toStdString()
              << std::endl;
    EXPECT_TRUE(out.contains("[UvcSet] reapply hook connected")) << out.toStdString();
    EXPECT_TRUE(out.contains("[UvcLoad] loadUvcParamsByUsbAsyncCtrl, deviceKey: \"" + kUsbKey + "\""));
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(20000));
}
