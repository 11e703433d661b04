#pragma once

#include "LineTaskObjet.h"
#include "NetDeviceResp.h"
#include "VnMutex.h"
#include "lib_vlink.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>

class NetDeviceState;
class QTcpSocket;

// One Wi-Fi camera found on the local network: what its discovery answer said, its TCP
// control connection with its lib_vlink instance, and its connection state machine.
// Lives on the GUI thread; all work on the connection runs as tasks of its own queue.
// getState, isNtpSynced, getRistPushUrl, getRistPlayUrl and waitAck may be called from
// any thread.
class VnNetDevice : public LineTaskObjet {
    Q_OBJECT
public:
    using CmdRespCallback = std::function<void(quint32 index, int resp, QByteArray json)>;
    using ConnStaCallback = std::function<void(QString name, quint32 index, int from, int to)>;
    using NtpSyncedCallback = std::function<void(QString name, quint32 index)>;
    // Whether the host at the other end of the control link may stand for this camera:
    // 1 yes, 0 not known yet (its neighbour entry is not confirmed), -1 no.
    enum class LinkPeer {
        Refused = -1,
        Unconfirmed = 0,
        Accepted = 1
    };
    using LinkPeerCheck = std::function<LinkPeer(VnNetDevice& device)>;

    VnNetDevice();
    ~VnNetDevice() override;

    void setCmdRespRecvCallback(CmdRespCallback cb) { cmdRespRecvCallback_ = std::move(cb); }
    void setConnStaChgCallback(ConnStaCallback cb) { connStaChgCallback_ = std::move(cb); }
    void setNtpSyncedCallback(NtpSyncedCallback cb) { ntpSyncedCallback_ = std::move(cb); }
    void setLinkPeerCheck(LinkPeerCheck check) { linkPeerCheck_ = std::move(check); }
    // The check of the link's peer; Accepted when none is installed.
    LinkPeer checkLinkPeer();
    // Milliseconds since the current control connection was started.
    qint64 msSinceConnectStart() const;

    bool isNtpSynced() const { return ntpSynced_.load(); }
    int getState() const;
    void switchState(std::shared_ptr<NetDeviceState> next);
    // True when verified; otherwise logs that the heartbeat is not verified.
    bool verifiedOrLog() const;
    // Queues `task`, which runs only if the device is verified by then.
    template <class F> void enqueueVerified(F task)
    {
        enqueueTask([this, task = std::move(task)] {
            if (verifiedOrLog())
                task();
        });
    }

    // Queue the state event.
    void connectManually();
    void disconnectManually();
    void onVerifyResp(bool ok);
    void onHeartbeatResp();

    // New socket and protocol instance, connection started; runs at once.
    void connectTruly();
    // Queue a send or close task.
    void verify();
    void heartbeat();
    void disconnectTruly();
    void closeConn();
    // Closes the control socket now, its signals still connected.
    void closeSocket();
    // Cuts the control socket's signals, aborts it and clears the connected flag now.
    void dropConnection();

    void onCmdResp(NetDeviceResp resp, QByteArray json);
    void onCmdRespSetRistPushStart(const QByteArray& json);
    void onCmdRespSetRistPushStop(const QByteArray& json);
    void onCmdRespSetNtpTimeSync(const QByteArray& json);
    // Blocks until a reply with that code arrives or timeoutMs pass; empty when none.
    // Not for the device's own thread.
    QByteArray waitAck(NetDeviceResp resp, quint32 timeoutMs);
    // The two halves of waitAck, so a waiter can be in place before its request leaves:
    // armAck registers it (dropping a stored reply); awaitAck waits for the reply, and
    // with disarm ends the wait and takes the reply out.
    void armAck(NetDeviceResp resp);
    QByteArray awaitAck(NetDeviceResp resp, quint32 timeoutMs, bool disarm = true);
    // Held by a blocking push call for its whole run: one such call per camera at a time.
    vn::Mutex& pushCallMutex() { return pushCallMutex_; }
    void setRistPushStartMs(qint64 ms) { ristPushStartMs_ = ms; }
    qint64 ristPushStartMs() const { return ristPushStartMs_.load(); }

    QString getRistPushUrl();
    QString getRistPlayUrl() const;

    int mergeInfo(std::shared_ptr<VnNetDevice> fresh, qint64 nowMs);
    void onTimerSupply(quint64 nowMs);
    // Logs how many link-library lines were held back in windows over by `nowMs` (all with `all`).
    static void logHeldBackLinkLines(qint64 nowMs, bool all = false);
    void fillFromDiscovery(const lib_vlink_device_discovery_probe_resp_info_s& info, qint64 nowMs);

    quint32 index() const { return index_; }
    void setIndex(quint32 index) { index_ = index; }
    QString deviceId() const { return deviceId_; }
    QString deviceName() const { return deviceName_; }
    QString deviceModel() const { return deviceModel_; }
    QString ipTo() const { return ipTo_; }
    void setIpTo(const QString& ip) { ipTo_ = ip; }
    quint16 port() const { return port_; }
    void setPort(quint16 port) { port_ = port; }
    QString ipFrom() const { return ipFrom_; }
    void setIpFrom(const QString& ip) { ipFrom_ = ip; }
    quint16 discoveryPort() const { return discoveryPort_; }
    void setDiscoveryPort(quint16 port) { discoveryPort_ = port; }
    qint64 lastSeenMs() const { return lastSeenMs_; }
    void setLastSeenMs(qint64 ms) { lastSeenMs_ = ms; }
    bool isTcpConnected() const { return tcpConnected_.load(); }
    // Whether a link to the camera was ever begun (its socket and link instance made).
    bool linkTried() const { return linkTried_.load(); }
    int lastSocketError() const { return lastSocketError_; }
    int ristStreamId() const { return ristStreamId_; }
    QString ristPushUrl() const { return ristPushUrl_; }
    int batteryLevel() const { return batteryLevel_; }
    QString wifiSsid() const;
    // The control connection's protocol instance (device thread), null before the
    // first attempt or when it could not be made.
    lib_vlink_t* vlinkInstance() const { return vlinkIns_; }
    QTcpSocket* tcpSocket() const { return tcpSocket_; }

public slots:
    void onConnected();
    void onDisconnected();
    void onReadyRead();

private:
    template <class F> void deliver(F&& f);
    std::shared_ptr<NetDeviceState> currentState() const;
    void releaseConnection();
    void bindToInterface();
    // Sends a command without record on the protocol instance, if there is one.
    void sendBare(int (*send)(lib_vlink_t*, lib_vlink_data_type_e, const lib_vlink_packet_info_s*));
    void readWaitingBytes();

    quint32 index_ = 0;
    mutable vn::RecursiveMutex stateMutex_;
    QString deviceId_;
    QString deviceName_;
    QString deviceModel_;
    QString ipTo_;
    quint16 port_ = 0;
    QString ipFrom_;
    quint16 discoveryPort_ = 0;
    quint16 ristPort_ = 0;
    std::atomic<qint64> ristPushStartMs_{0};
    int ristStreamId_ = -1;
    QString ristPushUrl_;
    int32_t batteryLevel_ = 0;
    int32_t chargeStatus_ = 0;
    int32_t uvcIsUsing_ = 0;
    int32_t recordIsUsing_ = 0;
    int32_t rtmpStreamPushIsUsing_ = 0;
    int32_t ristStreamPushIsUsing_ = 0;
    int32_t rtspStreamPushIsUsing_ = 0;
    int32_t networkCmdTransferIsConnected_ = 0;
    std::array<char, 64> wifiSsid_{};
    int32_t wifiRssi_ = 0;
    int32_t isApModeOpen_ = 0;
    qint64 lastSeenMs_ = 0;
    std::atomic_bool tcpConnected_{false};
    std::atomic_bool linkTried_{false};
    std::atomic_bool ntpSynced_{false};
    std::shared_ptr<NetDeviceState> state_ VN_GUARDED_BY(stateMutex_);
    QTcpSocket* tcpSocket_ = nullptr;
    lib_vlink_t* vlinkIns_ = nullptr;
    int lastSocketError_ = -1;
    vn::Mutex pushCallMutex_;
    vn::Mutex ackMutex_;
    std::condition_variable ackCond_;
    QMap<NetDeviceResp, bool> ackWaiting_ VN_GUARDED_BY(ackMutex_);
    QMap<NetDeviceResp, QByteArray> ackReplies_ VN_GUARDED_BY(ackMutex_);
    CmdRespCallback cmdRespRecvCallback_;
    ConnStaCallback connStaChgCallback_;
    NtpSyncedCallback ntpSyncedCallback_;
    LinkPeerCheck linkPeerCheck_;
    qint64 connectStartMs_ = 0;
};
