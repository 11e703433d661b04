#pragma once

#include "VnClock.h"
#include "lib_vlink.h"

#include <QList>
#include <QNetworkInterface>
#include <QString>

#include <memory>

class VnNetDevice;

// Static helpers of the network-camera registry.
class NetDeviceHelper {
public:
    static bool isLocalNetOk();
    // Up, running, multicast-capable interfaces with a non-loopback IPv4 address, in the
    // system's order. Loopback joins them only with NetLinkSettings::loopbackDiscovery().
    static QList<QNetworkInterface> getValidMultiInterfaces();
    // Whether peer is within the IPv4 network of an address of the interface that holds
    // local (the interface a socket bound to local receives on).
    static bool isOnNetworkOf(const QHostAddress& local, const QHostAddress& peer);
    // A free TCP port on address, 65535 when none can be bound.
    static quint16 getUsefulPort(const QString& address);
    // The all-zero packet info every request is sent with (reset on each call).
    static lib_vlink_packet_info_s* createReqPacketInfo();
    static std::shared_ptr<VnNetDevice>
    getNetDeviceFromResInfo(const lib_vlink_device_discovery_probe_resp_info_s* info);

    // Milliseconds of the link's clock: monotonic, so the connection and expiry limits
    // do not move with the wall clock. Tests install a ManualClock.
    static qint64 getMsNow();
    static vn::Clock clock();
    static void setClock(vn::Clock clock);
};
