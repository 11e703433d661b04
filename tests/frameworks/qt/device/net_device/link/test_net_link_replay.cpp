// A camera's burst of more than 13830 bytes, replayed by socat in one write, reaches
// the registry whole: every reply in it is dispatched.

#include "NetDeviceDto.h"
#include "NetLinkTestSupport.h"
#include "VnNetJson.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace vn::test;

namespace {

// The camera's side of a link: the verify answer, then `replies` basic-info replies.
QByteArray recordedBurst(int replies)
{
    // The two ends are joined in memory: the app's frames go straight into the camera, and what
    // the camera sends is collected. The app's callback uses cam, so cam has to be declared first.
    vn::sim::VlinkLinkConfig cfg;
    const QByteArray k = testLinkKey();
    std::memcpy(cfg.key.data(), k.constData(), cfg.key.size());
    QByteArray bytes;
    vn::sim::VlinkSimCamera cam(cfg,
                                [&](const uint8_t* f, size_t n) { bytes.append(reinterpret_cast<const char*>(f), n); });
    vn::sim::VlinkAppEndpoint app(cfg, [&](const uint8_t* f, size_t n) { cam.feed(f, n); });
    const lib_vlink_identity_verify_info_s who{"0.0.1", "macOS"};
    lib_vlink_packet_info_s req{};
    // The camera's verify answer is wanted at the head of the recording, and this request makes
    // the camera produce it.
    lib_vlink_send_identity_verify_set_cmd(app.instance(), LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, &req, &who);
    lib_vlink_device_basic_info_s info{};
    // A long alias makes each reply bigger, so that sixty of them pass the limit. The last byte
    // stays zero and ends the text.
    std::memset(info.device_alias_name, 'b', sizeof info.device_alias_name - 1);
    std::strcpy(info.device_name, "Replayed");
    const lib_vlink_packet_info_s reply{0, 0, 1};
    // These replies are sent without any request, so they follow the verify answer directly.
    for (int i = 0; i < replies; ++i)
        lib_vlink_cmd_send_resp(cam.instance(), lib_vlink_cmd_get(LIB_VLINK_CMD_device_basic_info_get),
                                LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, &reply, &info);
    return bytes;
}

}  // namespace

class NetLinkReplay : public NetLinkTest {};

TEST_F(NetLinkReplay, SocatBurstAboveTheLibraryLimitIsDispatchedWhole)
{
    VN_REQUIRE_OR_SKIP(!QStandardPaths::findExecutable("socat").isEmpty(), "socat (package socat)");
    const int replies = 60;
    const QByteArray burst = recordedBurst(replies);
    // A burst below the limit would pass without testing anything.
    ASSERT_GT(burst.size(), LIB_VLINK_RECEIVE_MAX);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile f(tmp.path() + "/burst.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(burst);
    // Closing flushes the buffered bytes; socat opens the file by name and must find all of it.
    f.close();

    // Finds a free port by listening on it and letting it go, because socat has to be told a
    // number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess socat;
    socat.setProcessChannelMode(QProcess::MergedChannels);
    // -u copies in one direction only, from file to socket. The block size of 65536 lets the burst
    // leave in one write as long as it is not larger than that. The two -d options make socat
    // print the "listening on" line waited for below.
    socat.start("socat", {"-d", "-d", "-u", "-b", "65536", "OPEN:" + f.fileName(),
                          QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
    QByteArray log;
    ASSERT_TRUE(waitUntil([&] {
        log += socat.readAll();
        // The wait also ends if socat exits, so a failed start does not use up the whole timeout.
        return log.contains("listening on") || socat.state() == QProcess::NotRunning;
    })) << log.toStdString();

    QSignalSpy cmd(mgr_, &NetDeviceManager::cmdRespRecvSig);
    auto d = addCamera("replay", port);
    d->connectManually();
    // Waits for at least the expected number; the exact comparison comes after another round of
    // events, which lets a surplus reply show itself.
    ASSERT_TRUE(waitUntil([&] { return cmd.size() >= replies; })) << cmd.size();
    // Looks through the recorded changes rather than the present state, because socat closes the
    // link after the last byte and the camera may already have left Verified.
    ASSERT_TRUE(waitUntil([&] { return pairsOf(d->index()).contains({5, 6}); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(cmd.size(), replies);
    for (const auto& r : cmd) {
        ResBasicInfoDto info;
        ASSERT_EQ(jsonByteArrayToObj(r.at(2).toByteArray(), info), 0);
        EXPECT_EQ(info.deviceName_, "Replayed");
    }
    socat.waitForFinished(5000);
}
