/*
 * Answers questions about the host's IPv4 interfaces and supplies the clock, request info and
 * device objects that discovery uses. The interface filter decides both whether a scan may begin
 * and which interfaces are probed. The clock sits in an atomic, so replacing it does not tear a
 * concurrent read. The request info is one shared object, which makes its pointer short-lived.
 */
#include "NetDeviceHelper.h"

#include "NetLinkSettings.h"
#include "VnNetDevice.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<vn::Clock> g_clock{vn::Clock()};
lib_vlink_packet_info_s g_reqInfo{};

bool usableAddress(const QHostAddress& ip, bool allowLoopback)
{
    return ip.protocol() == QAbstractSocket::IPv4Protocol && (allowLoopback || !ip.isLoopback());
}

}  // namespace

bool NetDeviceHelper::isLocalNetOk()
{
    return !getValidMultiInterfaces().isEmpty();
}

QList<QNetworkInterface> NetDeviceHelper::getValidMultiInterfaces()
{
    const bool loopback = NetLinkSettings::loopbackDiscovery();
    QList<QNetworkInterface> out;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        const auto flags = itf.flags();
        const bool isLoop = flags.testFlag(QNetworkInterface::IsLoopBack);
        if (isLoop && !loopback)
            continue;
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        if (!isLoop && !flags.testFlag(QNetworkInterface::CanMulticast))
            continue;
        for (const QNetworkAddressEntry& e : itf.addressEntries()) {
            if (usableAddress(e.ip(), isLoop)) {
                // One usable address is enough; leaving the loop here keeps an interface with
                // several addresses from being listed twice.
                out << itf;
                break;
            }
        }
    }
    return out;
}

bool NetDeviceHelper::isOnNetworkOf(const QHostAddress& local, const QHostAddress& peer)
{
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.ip() == local; }))
            continue;
        return std::any_of(entries.begin(), entries.end(), [&](const QNetworkAddressEntry& e) {
            return e.ip().protocol() == QAbstractSocket::IPv4Protocol && peer.isInSubnet(e.ip(), e.prefixLength());
        });
    }
    return false;
}

quint16 NetDeviceHelper::getUsefulPort(const QString& address)
{
    QTcpServer server;
    // Port 0 lets the system choose. The port is released again before the return, so another
    // process can take it before the caller binds it.
    if (server.listen(QHostAddress(address), 0)) {
        const quint16 port = server.serverPort();
        qDebug() << "随机可用端口：" << port;
        server.close();
        return port;
    }
    qDebug() << "绑定失败：" << server.errorString();
    return 65535;
}

lib_vlink_packet_info_s* NetDeviceHelper::createReqPacketInfo()
{
    // Earlier callers hold this same object, so a pointer from a previous call sees the reset too.
    g_reqInfo = lib_vlink_packet_info_s{};
    return &g_reqInfo;
}

std::shared_ptr<VnNetDevice>
NetDeviceHelper::getNetDeviceFromResInfo(const lib_vlink_device_discovery_probe_resp_info_s* info)
{
    if (!info)
        return nullptr;
    auto device = std::make_shared<VnNetDevice>();
    device->fillFromDiscovery(*info, getMsNow());
    return device;
}

qint64 NetDeviceHelper::getMsNow()
{
    return g_clock.load().nowMs();
}

vn::Clock NetDeviceHelper::clock()
{
    return g_clock.load();
}

void NetDeviceHelper::setClock(vn::Clock clock)
{
    g_clock.store(clock);
}
