// Runs with TZ=Asia/Shanghai (set by CTest), so the host offset is +28800 s.
#include "VnNtpServer.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

QByteArray request(double deviceTime, int size = 32)
{
    QByteArray r(size, '\x5a');
    if (size >= 32) {
        quint64 bits;
        std::memcpy(&bits, &deviceTime, 8);
        qToLittleEndian(bits, r.data() + 24);
    }
    return r;
}

double slot(const QByteArray& reply, int i)
{
    const quint64 bits = qFromLittleEndian<quint64>(reply.constData() + 8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// One exchange from a client bound to `from`; empty when no reply came.
QByteArray exchange(quint16 port, const QByteArray& req, const QHostAddress& from = QHostAddress::LocalHost,
                    int waitMs = 3000)
{
    QUdpSocket client;
    if (!client.bind(from, 0))
        return {};
    client.writeDatagram(req, QHostAddress::LocalHost, port);
    if (!vn::test::waitUntil([&] { return client.hasPendingDatagrams(); }, waitMs))
        return {};
    return client.receiveDatagram().data();
}

}  // namespace

TEST(VnNtpServer, ShanghaiOffsetAndReplyCheckedByIndependentClient)
{
    ASSERT_EQ(qgetenv("TZ"), "Asia/Shanghai");
    VnNtpServer server;
    ASSERT_NE(server.localPort_, 0);
    EXPECT_EQ(server.utcOffsetSec_, 28800);

    QProcess py;
    py.start("python3", {VN_TEST_SOURCE_DIR "/ntp_client.py", QString::number(server.localPort_), "1234.5"});
    ASSERT_TRUE(vn::test::waitUntil([&] { return py.state() == QProcess::NotRunning; }, 10000));
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(out.value(0), "ok") << out.join(' ').toStdString();
    EXPECT_LT(std::abs(out.value(1).toDouble()), 2.0) << "T is local wall-clock seconds";
    EXPECT_EQ(out.value(2), "1234.5");
}

TEST(VnNtpServer, ClockDifferenceAndPerPeerBookkeeping)
{
    vn::test::LogCapture log;
    vn::ManualClock wall(1700000000000), steady(5000);
    VnNtpServer server(nullptr, wall, steady);
    const double localNow = 1700000000.0 + 28800;
    // The exchange map is process-wide, so this test uses addresses no other test uses.
    const QHostAddress cam1("127.0.0.3"), cam2("127.0.0.4");
    // A device 10 s behind the host.
    QByteArray reply = exchange(server.localPort_, request(localNow - 10.0), cam1);
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(slot(reply, 0), localNow);
    EXPECT_EQ(slot(reply, 0), slot(reply, 2));
    EXPECT_EQ(slot(reply, 0), slot(reply, 3));
    EXPECT_EQ(slot(reply, 1), localNow - 10.0);
    ASSERT_TRUE(log.waitFor("[NTP-SYNC] exchange with 127.0.0.3 | sinceLastMs=-1 | deviceClockDiffMs=10000"));
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.3"), 5000);

    // A device ahead of the host gives a negative difference; the second exchange
    // of the same peer reports the interval.
    wall.advance(1250);  // whole binary fractions keep every value below exact
    steady.advance(1250);
    reply = exchange(server.localPort_, request(localNow + 3600.0), cam1);
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(slot(reply, 0), localNow + 1.25);
    ASSERT_TRUE(log.waitFor("[NTP-SYNC] exchange with 127.0.0.3 | sinceLastMs=1250 | deviceClockDiffMs=-3598750"));
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.3"), 6250);

    // Another address keeps its own entry.
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.4"), -1);
    reply = exchange(server.localPort_, request(localNow), cam2);
    ASSERT_EQ(reply.size(), 32);
    ASSERT_TRUE(log.waitFor("exchange with 127.0.0.4 | sinceLastMs=-1"));
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.4"), 6250);
}

// A flood of requests is answered in full but logs at most ten exchanges per 10 s; the count of
// the others comes with the first exchange of the next window.
TEST(VnNtpServer, RequestFloodLogsTenExchangesPerWindow)
{
    vn::test::LogCapture log;
    vn::ManualClock wall(1700000000000), steady(90000);
    VnNtpServer server(nullptr, wall, steady);
    const QHostAddress cam("127.0.0.6");
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(exchange(server.localPort_, request(1.0), cam).size(), 32) << i;
        steady.advance(20);  // 4 s in all
    }
    EXPECT_EQ(log.count("[NTP-SYNC] exchange with 127.0.0.6"), 10);
    EXPECT_EQ(log.count("exchanges not logged"), 0);
    steady.advance(6000);
    ASSERT_EQ(exchange(server.localPort_, request(1.0), cam).size(), 32);
    ASSERT_TRUE(log.waitFor("[NTP-SYNC] 190 exchanges not logged in the last 10 s"));
    ASSERT_TRUE(log.waitFor("[NTP-SYNC] exchange with 127.0.0.6 | sinceLastMs=6020 |"));
    EXPECT_EQ(log.count("[NTP-SYNC] exchange with 127.0.0.6"), 11);
}

TEST(VnNtpServer, ShortDatagramsDroppedLongOnesAnswered)
{
    vn::test::LogCapture log;
    VnNtpServer server;
    for (int size : {0, 1, 24, 31})
        EXPECT_TRUE(exchange(server.localPort_, request(1.0, size), QHostAddress::LocalHost, 300).isEmpty()) << size;
    EXPECT_EQ(log.count("[NTP-SYNC]"), 0);
    const QByteArray reply = exchange(server.localPort_, request(42.25, 100));
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(slot(reply, 1), 42.25);
}

// The device time comes from any sender: every double gives a defined difference.
TEST(VnNtpServer, ClockDifferenceDefinedForEveryDeviceTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
    const struct {
        double t, d;
        qint64 expected;
    } cases[] = {
        {100.0, 90.0, 10000},  {0.0, 0.0015, -1}, {0.0, -0.0019, 1}, {1.7e9, nan, 0},
        {1.7e9, -inf, max},    {1.7e9, inf, min}, {0.0, -1e300, max}, {0.0, 1e300, min},
        {inf, inf, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VnNtpServer::clockDiffMs(c.t, c.d), c.expected) << c.t << " " << c.d;
}

TEST(VnNtpServer, NotANumberDeviceTimeAnsweredAndLoggedAsZero)
{
    vn::test::LogCapture log;
    VnNtpServer server;
    QByteArray req(32, '\0');
    const quint64 nanBits = 0x7ff8dead0000beefULL;  // a NaN with a payload
    qToLittleEndian(nanBits, req.data() + 24);
    const QByteArray reply = exchange(server.localPort_, req, QHostAddress("127.0.0.5"));
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(qFromLittleEndian<quint64>(reply.constData() + 8), nanBits) << "copied bit for bit";
    EXPECT_TRUE(log.waitFor("[NTP-SYNC] exchange with 127.0.0.5 | sinceLastMs=-1 | deviceClockDiffMs=0"));
    EXPECT_TRUE(VnNtpServer::replyFor(QByteArray(31, '\0'), 1.0).isEmpty());
}
