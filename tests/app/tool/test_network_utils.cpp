#include "NetworkTask.h"
#include "NetworkUtils.h"
#include "VnSimWifi.h"
#include "VnTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

using namespace vn::os::network;
using Info = NetworkUtils::InterfaceInfo;

namespace {

Info up(const QString& name, const QString& mac, QNetworkInterface::InterfaceType type, QList<QHostAddress> addrs)
{
    Info i;
    i.name = name;
    i.hardwareAddress = mac;
    i.up = i.running = true;
    i.type = type;
    i.addresses = std::move(addrs);
    return i;
}

struct SimWifiScope {
    std::shared_ptr<SimWifiBackend> sim = std::make_shared<SimWifiBackend>();
    std::shared_ptr<WifiBackend> previous;
    SimWifiScope() { previous = setWifiBackend(sim); }
    ~SimWifiScope() { setWifiBackend(previous); }
};

}  // namespace

TEST(NetworkUtils, InterfaceFilterTable)
{
    const QHostAddress v4("192.168.1.20"), v6("2001:db8::5"), ll6("fe80::1"), ll4("169.254.3.4");
    const auto eth = QNetworkInterface::Ethernet;
    struct Case {
        const char* name;
        Info info;
        bool counts;
    };
    Info down = up("eth0", "aa:bb:cc:00:11:22", eth, {v4});
    down.running = false;
    Info lo = up("lo", "00:00:00:00:00:00", QNetworkInterface::Loopback, {QHostAddress("127.0.0.1")});
    lo.loopback = true;
    const Case cases[] = {
        {"wired with IPv4", up("enp3s0", "aa:bb:cc:00:11:22", eth, {v4}), true},
        {"Wi-Fi with IPv4", up("wlp2s0", "aa:bb:cc:00:11:23", QNetworkInterface::Wifi, {v4}), true},
        {"IPv6 global only", up("eth1", "aa:bb:cc:00:11:24", eth, {v6}), true},
        {"link-local IPv6 only", up("eth2", "aa:bb:cc:00:11:25", eth, {ll6}), false},
        {"link-local IPv4 only", up("eth3", "aa:bb:cc:00:11:26", eth, {ll4}), false},
        {"not running", down, false},
        {"loopback", lo, false},
        {"docker bridge", up("docker0", "02:42:ac:11:00:02", eth, {v4}), false},
        {"vmnet bridge", up("vmnet8", "00:50:56:c0:00:08", eth, {v4}), false},
        {"veth", up("vethA1B2", "aa:bb:cc:00:11:27", eth, {v4}), false},
        {"libvirt", up("VirBr0", "52:54:00:00:00:01", eth, {v4}), false},
        {"Hyper-V adapter", up("eth4", "00:15:5D:01:02:03", eth, {v4}), false},
        {"virtual type", up("tun0", "", QNetworkInterface::Virtual, {v4}), false},
        {"unknown type", up("x0", "", QNetworkInterface::Unknown, {v4}), false},
        {"no address", up("eth5", "aa:bb:cc:00:11:28", eth, {}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkUtils::interfaceCounts(c.info), c.counts) << c.name;
}

// `ip -j addr` is an independent listing: per interface, whether it carries an address
// outside the link scope must agree with what the filter sees.
TEST(NetworkUtils, AddressScopeAgreesWithIpTool)
{
    const QString ip = QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin", "/usr/bin"});
    ASSERT_FALSE(ip.isEmpty()) << "iproute2 not installed (scripts/install-deps.sh installs it)";
    QProcess p;
    p.start(ip, {"-j", "addr"});
    ASSERT_TRUE(p.waitForFinished(5000));
    const QJsonArray list = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_FALSE(list.isEmpty());
    int compared = 0;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const Info info = NetworkUtils::describe(iface);
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            if (o.value("ifname").toString() != info.name)
                continue;
            bool ipHasUsable = false;
            for (const QJsonValue& a : o.value("addr_info").toArray()) {
                const QString family = a.toObject().value("family").toString();
                if ((family == "inet" || family == "inet6") && a.toObject().value("scope").toString() != "link")
                    ipHasUsable = true;
            }
            bool qtHasUsable = false;
            for (const QHostAddress& h : info.addresses)
                qtHasUsable = qtHasUsable || !h.isLinkLocal();
            EXPECT_EQ(qtHasUsable, ipHasUsable) << info.name.toStdString();
            EXPECT_EQ(info.loopback, o.value("flags").toArray().contains(QJsonValue("LOOPBACK")));
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

TEST(NetworkUtils, WifiQueriesThroughTheBackend)
{
    SimWifiScope s;
    EXPECT_EQ(NetworkUtils::instance()->connectedWifiName(), "");
    EXPECT_FALSE(NetworkUtils::instance()->isWifiEncrypt());
    s.sim->setActive(WifiNetwork{"Home Office 2", "WPA2"});
    EXPECT_EQ(NetworkUtils::instance()->connectedWifiName(), "Home Office 2");
    EXPECT_TRUE(NetworkUtils::instance()->isWifiEncrypt());
    s.sim->setActive(WifiNetwork{"Cafe", ""});
    EXPECT_FALSE(NetworkUtils::instance()->isWifiEncrypt());
}

TEST(NetworkUtils, TasksAnswerThroughTheSinksOnAPoolThread)
{
    SimWifiScope s;
    s.sim->setActive(WifiNetwork{"Lab", "WPA3"});
    std::mutex m;  // the tool sees it, so the sinks' hand-over is checked
    QStringList names;
    QList<bool> encrypt;
    bool offThread = true;
    QThread* const main = QThread::currentThread();
    NetworkTask::setSinks(
        [&](const QString& n) {
            std::lock_guard<std::mutex> l(m);
            names << n;
            offThread = offThread && QThread::currentThread() != main;
        },
        [&](bool e) {
            std::lock_guard<std::mutex> l(m);
            encrypt << e;
        });
    vn::test::LogCapture log;
    NetworkUtils::instance()->asyncGetWifiName();
    NetworkUtils::instance()->asyncGetWifiName();  // no de-duplication
    NetworkUtils::instance()->asyncCheckWifiEncrypt();
    EXPECT_TRUE(vn::test::waitUntil([&] {
        std::lock_guard<std::mutex> l(m);
        return names.size() == 2 && encrypt.size() == 1;
    }));
    {
        std::lock_guard<std::mutex> l(m);
        EXPECT_EQ(names, QStringList({"Lab", "Lab"}));
        EXPECT_TRUE(encrypt.at(0));
        EXPECT_TRUE(offThread);
    }
    EXPECT_EQ(log.count("computer connectedWifiName: \"Lab\""), 2);

    // No Wi-Fi: the empty name is still sent.
    s.sim->setActive(std::nullopt);
    NetworkUtils::instance()->asyncGetWifiName();
    EXPECT_TRUE(vn::test::waitUntil([&] {
        std::lock_guard<std::mutex> l(m);
        return names.size() == 3;
    }));
    QThreadPool::globalInstance()->waitForDone();
    NetworkTask::setSinks({}, {});
    std::lock_guard<std::mutex> l(m);
    EXPECT_EQ(names.last(), "");
}
