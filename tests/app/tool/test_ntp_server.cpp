// Runs with TZ=Asia/Shanghai (set by CTest), so the host offset is +28800 s.
#include "VnNtpServer.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAddressEntry>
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
    // of the same peer, a summary interval later, reports the interval.
    wall.advance(1250);  // whole binary fractions keep every value below exact
    steady.advance(VnNtpServer::kSummaryIntervalMs + 1250);
    reply = exchange(server.localPort_, request(localNow + 3600.0), cam1);
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(slot(reply, 0), localNow + 1.25);
    ASSERT_TRUE(log.waitFor("[NTP-SYNC] exchange with 127.0.0.3 | sinceLastMs=61250 | deviceClockDiffMs=-3598750"));
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.3"), 66250);

    // Another address keeps its own entry.
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.4"), -1);
    reply = exchange(server.localPort_, request(localNow), cam2);
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("127.0.0.4"), 66250);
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

// Only senders inside an interface's network are answered.
TEST(VnNtpServer, LocalNetworkRule)
{
    const struct {
        const char* address;
        const char* netmask;  // empty: no netmask known
        const char* sender;
        bool expected;
    } cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.77", true},
        {"192.168.1.10", "255.255.255.0", "192.168.1.255", true},
        {"192.168.1.10", "255.255.255.0", "192.168.2.1", false},
        {"192.168.1.10", "255.255.255.0", "::ffff:192.168.1.5", true},
        {"10.0.0.2", "255.0.0.0", "10.255.0.1", true},
        {"10.0.0.2", "255.0.0.0", "11.0.0.1", false},
        {"172.16.5.1", "255.255.240.0", "172.16.15.254", true},
        {"172.16.5.1", "255.255.240.0", "172.16.16.1", false},
        {"127.0.0.1", "255.0.0.0", "127.5.6.7", true},
        {"127.0.0.1", "255.0.0.0", "8.8.8.8", false},
        {"192.168.1.10", "255.255.255.255", "192.168.1.11", false},
        {"192.168.1.10", "", "192.168.1.10", true},
        {"192.168.1.10", "", "192.168.1.11", false},
        {"fe80::1", "ffff:ffff:ffff:ffff::", "fe80::abcd", true},
        {"fe80::1", "ffff:ffff:ffff:ffff::", "2001:db8::1", false},
        {"fe80::1", "ffff:ffff:ffff:ffff::", "192.168.1.77", false},
    };
    for (const auto& c : cases) {
        QNetworkAddressEntry e;
        e.setIp(QHostAddress(QString::fromLatin1(c.address)));
        if (*c.netmask)
            e.setNetmask(QHostAddress(QString::fromLatin1(c.netmask)));
        EXPECT_EQ(VnNtpServer::onLocalNetwork({e}, QHostAddress(QString::fromLatin1(c.sender))), c.expected)
            << c.address << "/" << c.netmask << " " << c.sender;
    }
    EXPECT_FALSE(VnNtpServer::onLocalNetwork({}, QHostAddress("127.0.0.1")));
}

// Many senders on loopback: every one answered, the table bounded with the oldest out,
// and one log line per summary interval counting what came since the last one, written
// when the interval ends even when no datagram follows.
TEST(VnNtpServer, ManySendersKeepTheTableAndTheLogBounded)
{
    vn::test::LogCapture log;
    // Later than any exchange of the tests before, whose entries go out first.
    const qint64 base = qint64(1) << 50;
    vn::ManualClock wall(1700000000000), steady(base);
    VnNtpServer server(nullptr, wall, steady);
    const int senders = VnNtpServer::kMaxPeers + 300;
    QList<QString> addresses;
    for (int i = 0; i < senders; ++i) {
        const QString a = QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250);
        addresses << a;
        steady.advance(1);
        ASSERT_EQ(exchange(server.localPort_, request(1.0), QHostAddress(a)).size(), 32) << a.toStdString();
        ASSERT_LE(VnNtpServer::peerCount(), VnNtpServer::kMaxPeers);
    }
    EXPECT_EQ(VnNtpServer::peerCount(), VnNtpServer::kMaxPeers);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.first()), -1);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.at(senders - VnNtpServer::kMaxPeers - 1)), -1);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.at(senders - VnNtpServer::kMaxPeers)),
              base + senders - VnNtpServer::kMaxPeers + 1);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.last()), base + senders);
    EXPECT_EQ(log.count("[NTP-SYNC]"), 1);

    // The rest of the first interval, with nothing after it.
    steady.advance(VnNtpServer::kSummaryIntervalMs - senders);
    EXPECT_EQ(log.count("[NTP-SYNC]"), 1);
    steady.advance(senders);
    ASSERT_TRUE(log.waitFor(
        QStringLiteral("[NTP-SYNC] exchange with %1 | sinceLastMs=-1 | deviceClockDiffMs=").arg(addresses.last())));
    EXPECT_EQ(log.count(QStringLiteral("| answered=%1 | refused=0").arg(senders - 1)), 1);
    EXPECT_EQ(log.count("[NTP-SYNC]"), 2);

    steady.advance(VnNtpServer::kSummaryIntervalMs);
    ASSERT_EQ(exchange(server.localPort_, request(1.0), QHostAddress(addresses.last())).size(), 32);
    ASSERT_TRUE(log.waitFor(QStringLiteral("[NTP-SYNC] exchange with %1 | sinceLastMs=%2 | deviceClockDiffMs=")
                                .arg(addresses.last())
                                .arg(2 * VnNtpServer::kSummaryIntervalMs)));
    EXPECT_EQ(log.count("[NTP-SYNC]"), 3);
}
