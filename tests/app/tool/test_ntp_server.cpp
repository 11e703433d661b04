// Runs with TZ=Asia/Shanghai (set by CTest), so the host offset is +28800 s.
#include "VnNtpServer.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sched.h>
#include <unistd.h>
#include <vector>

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

// Cameras found on the loopback interface: it faces cameras.
void camerasOnLoopback(VnNtpServer& server)
{
    server.setCameraAddresses([] { return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}; });
}

}  // namespace

TEST(VnNtpServer, ShanghaiOffsetAndReplyCheckedByIndependentClient)
{
    ASSERT_EQ(qgetenv("TZ"), "Asia/Shanghai");
    VnNtpServer server;
    camerasOnLoopback(server);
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
    camerasOnLoopback(server);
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
    camerasOnLoopback(server);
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
    camerasOnLoopback(server);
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
    camerasOnLoopback(server);
    const int senders = VnNtpServer::kMaxPeers + 300;
    // Spaced so that all of them stay within the answers to all senders a second.
    const qint64 step = VnNtpServer::kTotalWindowMs / VnNtpServer::kTotalPerSecond + 1;
    const qint64 span = senders * step;
    QList<QString> addresses;
    for (int i = 0; i < senders; ++i) {
        const QString a = QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250);
        addresses << a;
        steady.advance(step);
        ASSERT_EQ(exchange(server.localPort_, request(1.0), QHostAddress(a)).size(), 32) << a.toStdString();
        ASSERT_LE(VnNtpServer::peerCount(), VnNtpServer::kMaxPeers);
    }
    EXPECT_EQ(VnNtpServer::peerCount(), VnNtpServer::kMaxPeers);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.first()), -1);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.at(senders - VnNtpServer::kMaxPeers - 1)), -1);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.at(senders - VnNtpServer::kMaxPeers)),
              base + (senders - VnNtpServer::kMaxPeers + 1) * step);
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor(addresses.last()), base + span);
    EXPECT_EQ(log.count("[NTP-SYNC]"), 1);

    // The rest of the first interval, with nothing after it.
    steady.advance(VnNtpServer::kSummaryIntervalMs - span);
    EXPECT_EQ(log.count("[NTP-SYNC]"), 1);
    steady.advance(span);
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

// 500 requests from one sender at once get kBurst answers, and one more after kRefillMs.
// The requests go in batches, each followed by one from a sender of its own: once that one
// is answered, the batch before it has been read.
TEST(VnNtpServer, BurstFromOneSenderGetsTheBound)
{
    vn::test::LogCapture log;
    vn::ManualClock wall(1700000000000), steady(qint64(1) << 51);
    VnNtpServer server(nullptr, wall, steady);
    camerasOnLoopback(server);
    QUdpSocket forged;
    ASSERT_TRUE(forged.bind(QHostAddress("127.0.9.9"), 0));
    const int total = 500, batch = 25;
    int answers = 0;
    const auto drain = [&] {
        while (forged.hasPendingDatagrams()) {
            forged.receiveDatagram();
            ++answers;
        }
    };
    for (int sent = 0; sent < total; sent += batch) {
        for (int i = 0; i < batch; ++i)
            forged.writeDatagram(request(1.0), QHostAddress::LocalHost, server.localPort_);
        const QHostAddress marker(QStringLiteral("127.0.8.%1").arg(1 + sent / batch));
        ASSERT_EQ(exchange(server.localPort_, request(1.0), marker).size(), 32) << sent;
        drain();
    }
    EXPECT_EQ(answers, VnNtpServer::kBurst);
    steady.advance(VnNtpServer::kRefillMs);
    for (int i = 0; i < 3; ++i)
        forged.writeDatagram(request(1.0), QHostAddress::LocalHost, server.localPort_);
    ASSERT_EQ(exchange(server.localPort_, request(1.0), QHostAddress("127.0.8.200")).size(), 32);
    drain();
    EXPECT_EQ(answers, VnNtpServer::kBurst + 1);
    steady.advance(VnNtpServer::kSummaryIntervalMs);
    EXPECT_EQ(log.count(QStringLiteral("| limited=%1").arg(total + 3 - VnNtpServer::kBurst - 1)), 1)
        << log.messages().join('\n').toStdString();
}

// Spoofed senders, each one request and so each within its own allowance: in any second all
// of them together get at most kTotalPerSecond answers, and the next second opens only once a
// full second has passed since the first answer.
TEST(VnNtpServer, SpoofedSendersGetAtMostTheTotalCapASecond)
{
    vn::ManualClock wall(1700000000000), steady(qint64(1) << 50);
    VnNtpServer server(nullptr, wall, steady);
    camerasOnLoopback(server);
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    const auto spoof = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto s = std::make_unique<QUdpSocket>();
            const int n = int(senders.size());
            if (!s->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(20 + n / 200).arg(1 + n % 200)), 0))
                return false;
            s->writeDatagram(request(1.0), QHostAddress::LocalHost, server.localPort_);
            senders.push_back(std::move(s));
        }
        return true;
    };
    const auto answered = [&] {
        int n = 0;
        for (const auto& s : senders)
            while (s->hasPendingDatagrams()) {
                s->receiveDatagram();
                ++n;
            }
        return n;
    };
    // Loopback has queued a request once it is written: the server has read them all once
    // its socket holds none (its answers are queued at their senders by then).
    auto* socket = server.findChild<QUdpSocket*>();
    ASSERT_NE(socket, nullptr);
    const auto handled = [&] { return vn::test::waitUntil([&] { return !socket->hasPendingDatagrams(); }); };
    ASSERT_TRUE(spoof(3 * VnNtpServer::kTotalPerSecond));
    ASSERT_TRUE(handled());
    steady.advance(VnNtpServer::kTotalWindowMs - 1);
    ASSERT_TRUE(spoof(VnNtpServer::kTotalPerSecond));
    ASSERT_TRUE(handled());
    EXPECT_EQ(answered(), VnNtpServer::kTotalPerSecond);
    // A full second after the first answers there is room again.
    steady.advance(1);
    EXPECT_EQ(exchange(server.localPort_, request(1.0), QHostAddress("127.0.19.1")).size(), 32);
}

// 150 spoofed senders asking 10 times a second each keep the shared cap full, every second;
// a verified camera asking once a second, after them, gets every answer, and the others still
// get no more than the cap.
TEST(VnNtpServer, VerifiedCameraAnsweredThroughSpoofedSenders)
{
    vn::ManualClock wall(1700000000000), steady(qint64(1) << 53);
    VnNtpServer server(nullptr, wall, steady);
    camerasOnLoopback(server);
    const QHostAddress camera("127.0.40.1");
    server.setVerifiedCameras([camera] { return QList<QHostAddress>{camera}; });
    auto* socket = server.findChild<QUdpSocket*>();
    ASSERT_NE(socket, nullptr);
    const auto handled = [&] { return vn::test::waitUntil([&] { return !socket->hasPendingDatagrams(); }); };
    std::vector<std::unique_ptr<QUdpSocket>> spoofed;
    for (int i = 0; i < 150; ++i) {
        auto s = std::make_unique<QUdpSocket>();
        ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.41.%1").arg(1 + i)), 0));
        spoofed.push_back(std::move(s));
    }
    int spoofAnswers = 0;
    const auto drainSpoofed = [&] {
        for (const auto& s : spoofed)
            while (s->hasPendingDatagrams()) {
                s->receiveDatagram();
                ++spoofAnswers;
            }
    };
    const int seconds = 10;
    int cameraAnswers = 0;
    for (int second = 0; second < seconds; ++second) {
        for (int tenth = 0; tenth < 10; ++tenth) {
            for (const auto& s : spoofed)
                s->writeDatagram(request(1.0), QHostAddress::LocalHost, server.localPort_);
            ASSERT_TRUE(handled());
            drainSpoofed();
            if (tenth == 0 && exchange(server.localPort_, request(1.0), camera, 1000).size() == 32)
                ++cameraAnswers;
            steady.advance(100);
        }
    }
    EXPECT_EQ(cameraAnswers, seconds);
    EXPECT_LE(spoofAnswers, seconds * VnNtpServer::kTotalPerSecond);
}

// Loopback faces cameras only when a camera was found on one of its addresses.
TEST(VnNtpServer, NoAnswerWithoutACameraOnTheInterface)
{
    const struct {
        const char* what;
        QList<QHostAddress> cameras;
        bool set;
        bool answered;
    } cases[] = {
        {"no source", {}, false, false},
        {"no camera", {}, true, false},
        {"a camera elsewhere", {QHostAddress("192.0.2.1")}, true, false},
        {"a camera on loopback", {QHostAddress("192.0.2.1"), QHostAddress("127.0.0.1")}, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        vn::test::LogCapture log;
        VnNtpServer server;
        if (c.set)
            server.setCameraAddresses([cams = c.cameras] { return cams; });
        QUdpSocket client;
        ASSERT_TRUE(client.bind(QHostAddress(QStringLiteral("127.0.7.%1").arg(++n)), 0));
        client.writeDatagram(request(1.0), QHostAddress::LocalHost, server.localPort_);
        // The summary follows the answer, if any, which loopback has delivered by then.
        ASSERT_TRUE(
            log.waitFor(QStringLiteral("| answered=%1 | refused=%2").arg(int(c.answered)).arg(int(!c.answered))))
            << c.what;
        EXPECT_EQ(client.hasPendingDatagrams(), c.answered) << c.what;
    }
}

namespace {

int runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = p.readAll();
    return p.exitCode();
}

// Three namespaces: the server's (A), the cameras' (B) on one veth and another network
// (C) on a second; the calling thread works in A while it lives.
class ThreeNamespaces {
public:
    ThreeNamespaces()
    {
        const QString id = QString::number(QCoreApplication::applicationPid());
        for (const char* n : {"A", "B", "C"})
            names_ << QStringLiteral("vnNtp%1%2").arg(QLatin1String(n), id);
        for (const QString& n : names_) {
            if (runTool("ip", {"netns", "add", n}) != 0)
                return;
            made_ << n;
        }
        const QString& a = names_[0];
        const QString& b = names_[1];
        const QString& c = names_[2];
        const QString cam = "vnc" + id, other = "vno" + id;
        const QList<QStringList> steps = {
            {"link", "add", "a" + cam, "netns", a, "type", "veth", "peer", "name", "b" + cam, "netns", b},
            {"link", "add", "a" + other, "netns", a, "type", "veth", "peer", "name", "c" + other, "netns", c},
            {"-n", a, "addr", "add", "10.77.0.1/24", "dev", "a" + cam},
            {"-n", a, "addr", "add", "10.78.0.1/24", "dev", "a" + other},
            {"-n", b, "addr", "add", "10.77.0.2/24", "dev", "b" + cam},
            {"-n", c, "addr", "add", "10.78.0.2/24", "dev", "c" + other},
            {"-n", a, "link", "set", "a" + cam, "up"},
            {"-n", a, "link", "set", "a" + other, "up"},
            {"-n", b, "link", "set", "b" + cam, "up"},
            {"-n", c, "link", "set", "c" + other, "up"},
            {"-n", a, "link", "set", "lo", "up"},
            // The other network reaches the cameras' address of the server through it.
            {"-n", c, "route", "add", "10.77.0.0/24", "via", "10.78.0.1"},
        };
        for (const QStringList& step : steps) {
            QByteArray out;
            if (runTool("ip", step, &out) != 0) {
                error_ = step.join(' ') + ": " + QString::fromUtf8(out);
                return;
            }
        }
        own_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int fd = ::open(QStringLiteral("/run/netns/%1").arg(a).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        entered_ = own_ >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!entered_)
            error_ = QStringLiteral("setns failed");
    }
    ~ThreeNamespaces()
    {
        if (entered_)
            ::setns(own_, CLONE_NEWNET);
        if (own_ >= 0)
            ::close(own_);
        for (const QString& n : made_)
            runTool("ip", {"netns", "del", n});
    }
    bool made() const { return made_.size() == 3; }
    bool ready() const { return entered_; }
    QString error() const { return error_; }
    // One request from the namespace to address:port, sent and not waited for.
    int send(int ns, const QString& address, quint16 port) const
    {
        return runTool("ip", {"netns", "exec", names_[ns], "python3", "-c",
                              QStringLiteral("import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
                                             "s.sendto(bytes(32), ('%1', %2))")
                                  .arg(address)
                                  .arg(port)});
    }

private:
    QStringList names_, made_;
    int own_ = -1;
    bool entered_ = false;
    QString error_;
};

}  // namespace

// A camera was found on the first interface: requests that arrive on the second one,
// for either of the server's addresses, are not answered; the camera's are.
TEST(VnNtpServer, NoAnswerOnAnInterfaceNotFacingCameras)
{
    ThreeNamespaces ns;
    VN_REQUIRE_OR_SKIP(ns.made(), "network namespaces (ip netns add, as root)");
    ASSERT_TRUE(ns.ready()) << ns.error().toStdString();
    vn::test::LogCapture log;
    vn::ManualClock wall(1700000000000), steady(qint64(1) << 52);
    VnNtpServer server(nullptr, wall, steady);
    server.setCameraAddresses([] { return QList<QHostAddress>{QHostAddress("10.77.0.1")}; });
    ASSERT_NE(server.localPort_, 0);
    // The first request is summed up at once; the rest when the interval ends.
    ASSERT_EQ(ns.send(2, "10.78.0.1", server.localPort_), 0);
    ASSERT_TRUE(log.waitFor("[NTP-SYNC] no exchange | answered=0 | refused=1"))
        << log.messages().join('\n').toStdString();
    ASSERT_EQ(ns.send(2, "10.77.0.1", server.localPort_), 0);
    ASSERT_EQ(ns.send(1, "10.77.0.1", server.localPort_), 0);
    ASSERT_TRUE(vn::test::waitUntil([&] { return VnNtpServer::lastExchangeMsFor("10.77.0.2") >= 0; }));
    steady.advance(VnNtpServer::kSummaryIntervalMs);
    EXPECT_TRUE(log.contains("[NTP-SYNC] exchange with 10.77.0.2 | sinceLastMs=-1 | deviceClockDiffMs="));
    EXPECT_TRUE(log.contains("| answered=1 | refused=1 (not from a camera network) | limited=0"))
        << log.messages().join('\n').toStdString();
    EXPECT_EQ(VnNtpServer::lastExchangeMsFor("10.78.0.2"), -1);
}
