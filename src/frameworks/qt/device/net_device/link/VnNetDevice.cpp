#include "VnNetDevice.h"

#include "NetDeviceDto.h"
#include "NetDeviceHelper.h"
#include "NetDeviceManager.h"
#include "NetDeviceRespHandler.h"
#include "NetDeviceState.h"
#include "NetLinkSettings.h"
#include "VnLogLimiter.h"
#include "VnNetJson.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr lib_vlink_identity_verify_info_s kIdentity = {"0.0.1", "macOS"};

void sendCb(lib_vlink_init_info info, const uint8_t* frame, uint16_t len)
{
    NetDeviceManager::instance()->sendTcpPacket(info, frame, len);
}

// Never destroyed: the registry reports the last counts from its own destructor.
VnLogLimiter& vlinkLogLimiter()
{
    static auto* limiter = new VnLogLimiter;
    return *limiter;
}

void logHeldBack(const std::vector<VnLogLimiter::HeldBack>& due)
{
    for (const VnLogLimiter::HeldBack& h : due)
        qWarning().noquote() << QStringLiteral("vlinkLogCb: %1 more like \"%2\" in %3 s")
                                    .arg(h.count)
                                    .arg(QString::fromStdString(h.shape))
                                    .arg((h.windowMs + 500) / 1000);
}

// A camera sending malformed frames makes the library log one line each: of each kind of
// line only the first few of every window are written, the rest counted.
void vlinkLogCb(lib_vlink_log_level_e level, const char* text)
{
    const QString line = QString::fromUtf8(text ? text : "").trimmed();
    std::vector<VnLogLimiter::HeldBack> due;
    const bool pass = vlinkLogLimiter().admit(line.toStdString(), NetDeviceHelper::getMsNow(), &due);
    logHeldBack(due);
    if (!pass)
        return;
    if (level <= LIB_VLINK_LOG_ERR)
        qCritical().noquote() << "vlinkLogCb:" << line;
    else if (level == LIB_VLINK_LOG_WARNING)
        qWarning().noquote() << "vlinkLogCb:" << line;
    else if (level <= LIB_VLINK_LOG_INFO)
        qInfo().noquote() << "vlinkLogCb:" << line;
    else
        qDebug().noquote() << "vlinkLogCb:" << line;
}

template <size_t N> QString fieldText(const char (&f)[N])
{
    return QString::fromUtf8(f, static_cast<qsizetype>(strnlen(f, N)));
}

}  // namespace

void VnNetDevice::logHeldBackLinkLines(qint64 nowMs, bool all)
{
    std::vector<VnLogLimiter::HeldBack> due;
    vlinkLogLimiter().takeDue(nowMs, &due, all);
    logHeldBack(due);
}

VnNetDevice::VnNetDevice() : LineTaskObjet(nullptr)
{
    vn::LockGuard<vn::RecursiveMutex> lock(stateMutex_);
    state_ = std::make_shared<NetDeviceStateInit>(this);
}

VnNetDevice::~VnNetDevice()
{
    if (vlinkIns_) {
        lib_vlink_exit(vlinkIns_);
        vlinkIns_ = nullptr;
    }
    if (tcpSocket_) {
        if (tcpSocket_->thread() == QThread::currentThread()) {
            tcpSocket_->disconnect();
            delete tcpSocket_;
        } else {
            tcpSocket_->deleteLater();
        }
        tcpSocket_ = nullptr;
    }
    vn::LockGuard<vn::RecursiveMutex> lock(stateMutex_);
    state_.reset();
}

QString VnNetDevice::wifiSsid() const
{
    return QString::fromUtf8(wifiSsid_.data(), static_cast<qsizetype>(strnlen(wifiSsid_.data(), wifiSsid_.size())));
}

std::shared_ptr<NetDeviceState> VnNetDevice::currentState() const
{
    vn::LockGuard<vn::RecursiveMutex> lock(stateMutex_);
    return state_;
}

// Runs one state operation with the state lock held and the state pinned, so a switch
// made meanwhile on another thread can neither interleave nor free the running state.
template <class F> void VnNetDevice::deliver(F&& f)
{
    vn::LockGuard<vn::RecursiveMutex> lock(stateMutex_);
    const std::shared_ptr<NetDeviceState> state = state_;
    if (state)
        f(*state);
}

int VnNetDevice::getState() const
{
    vn::LockGuard<vn::RecursiveMutex> lock(stateMutex_);
    return state_ ? state_->getState() : 0;
}

void VnNetDevice::switchState(std::shared_ptr<NetDeviceState> next)
{
    vn::LockGuard<vn::RecursiveMutex> lock(stateMutex_);
    const int from = state_ ? state_->getState() : 0;
    state_ = std::move(next);
    if (state_) {
        const std::shared_ptr<NetDeviceState> entered = state_;
        entered->onEnter();
    }
    const int to = state_ ? state_->getState() : 0;
    qDebug() << "State from:" << from << ", to:" << to;
    if (to != NetDeviceState::Verified && ntpSynced_.exchange(false)) {
        qInfo() << "ntpSynced reset by state change, deviceName:" << deviceName_ << ", index:" << index_
                << ", sta:" << to;
    }
    if (connStaChgCallback_) {
        qInfo() << "switchState,deviceInfo:" << deviceId_ << deviceName_ << deviceModel_;
        connStaChgCallback_(deviceName_, index_, from, to);
    }
}

void VnNetDevice::connectManually()
{
    enqueueTask([this] { deliver([](NetDeviceState& s) { s.connectManually(); }); });
}

void VnNetDevice::disconnectManually()
{
    enqueueTask([this] { deliver([](NetDeviceState& s) { s.disconnectManually(); }); });
}

void VnNetDevice::onVerifyResp(bool ok)
{
    enqueueTask([this, ok] { deliver([ok](NetDeviceState& s) { s.onVerifyResp(ok); }); });
}

void VnNetDevice::onHeartbeatResp()
{
    enqueueTask([this] { deliver([](NetDeviceState& s) { s.onHeartbeatResp(); }); });
}

void VnNetDevice::onTimerSupply(quint64 nowMs)
{
    // A tick that comes late (this thread was busy) must not judge a deadline before what
    // already arrived: bytes waiting on the socket are read first, and the tick takes its
    // turn behind the work queued so far, such as the answer they carry.
    readWaitingBytes();
    enqueueTask([this, nowMs] { deliver([nowMs](NetDeviceState& s) { s.onTimerSupply(nowMs); }); });
}

void VnNetDevice::readWaitingBytes()
{
    if (!tcpSocket_ || tcpSocket_->thread() != QThread::currentThread() ||
        tcpSocket_->state() != QAbstractSocket::ConnectedState)
        return;
    pollfd p{static_cast<int>(tcpSocket_->socketDescriptor()), POLLIN, 0};
    if (p.fd >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN))
        tcpSocket_->waitForReadyRead(0);  // reads them now and emits readyRead
}

void VnNetDevice::releaseConnection()
{
    if (tcpSocket_) {
        tcpSocket_->disconnect();
        tcpSocket_->abort();
        tcpSocket_->deleteLater();
        tcpSocket_ = nullptr;
    }
    if (vlinkIns_) {
        lib_vlink_exit(vlinkIns_);
        vlinkIns_ = nullptr;
    }
}

VnNetDevice::LinkPeer VnNetDevice::checkLinkPeer()
{
    return linkPeerCheck_ ? linkPeerCheck_(*this) : LinkPeer::Accepted;
}

qint64 VnNetDevice::msSinceConnectStart() const
{
    return NetDeviceHelper::getMsNow() - connectStartMs_;
}

void VnNetDevice::connectTruly()
{
    releaseConnection();
    connectStartMs_ = NetDeviceHelper::getMsNow();
    tcpConnected_ = false;
    linkTried_ = true;
    tcpSocket_ = new QTcpSocket(nullptr);
    qDebug() << "this thread:" << thread() << ", tcpSocket thread:" << tcpSocket_->thread();
    tcpSocket_->setProxy(QNetworkProxy::NoProxy);
    connect(tcpSocket_, &QTcpSocket::connected, this, &VnNetDevice::onConnected);
    connect(tcpSocket_, &QTcpSocket::disconnected, this, &VnNetDevice::onDisconnected);
    connect(tcpSocket_, &QTcpSocket::readyRead, this, &VnNetDevice::onReadyRead);
    QTcpSocket* socket = tcpSocket_;
    connect(tcpSocket_, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        lastSocketError_ = static_cast<int>(error);
        qWarning() << "[VnNetDevice] tcp control socket error:" << socket->errorString() << "code=" << error;
    });
    if (!ipFrom_.isEmpty()) {
        if (tcpSocket_->bind(QHostAddress(ipFrom_), 0)) {
            qInfo() << "[T1] control socket bound to local ip" << ipFrom_;
            bindToInterface();
        } else {
            qWarning() << "[T1] bind control socket to" << ipFrom_ << "failed:" << tcpSocket_->errorString()
                       << "- fallback to default route";
        }
    }
    lastSocketError_ = -1;
    tcpSocket_->connectToHost(ipTo_, port_, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    qInfo() << "[T1-diag] control target device ip =" << ipTo_ << "port =" << port_
            << ", local bind ipFrom =" << ipFrom_;
    qInfo() << "[T1-diag] control socket source IP =" << tcpSocket_->localAddress().toString()
            << "(bound ipFrom =" << ipFrom_ << ", expect the WiFi interface)";

    lib_vlink_init_info info{};
    info.user_id = index_;
    info.reserved = 0;
    info.send_cb = &sendCb;
    info.log_cb = &vlinkLogCb;
    const NetLinkSettings::Key key = NetLinkSettings::linkKey();
    std::memcpy(info.key, key.data(), sizeof info.key);
    info.crypto_enable = 1;
    info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
    info.dispatch_cb = nullptr;
    info.response_cb = &NetDeviceRespHandler::onResponse;
    vlinkIns_ = lib_vlink_create(&info);
    std::memset(info.key, 0, sizeof info.key);
    if (!vlinkIns_) {
        qCritical() << "vlink 创建失败";
        return;
    }
    lib_vlink_start(vlinkIns_);
}

// Ties the socket to the interface that holds ipFrom_ (SO_BINDTODEVICE needs
// CAP_NET_RAW; without it the address bind alone stays).
void VnNetDevice::bindToInterface()
{
    const QHostAddress from(ipFrom_);
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& e : itf.addressEntries()) {
            if (e.ip() != from)
                continue;
            if (itf.index() <= 0)
                return;
            const QByteArray name = itf.name().toLocal8Bit();
            const int fd = static_cast<int>(tcpSocket_->socketDescriptor());
            if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name.constData(),
                                       static_cast<socklen_t>(name.size())) != 0) {
                qWarning() << "[T1] setsockopt SO_BINDTODEVICE failed, errno =" << errno;
            }
            return;
        }
    }
}

void VnNetDevice::onConnected()
{
    qDebug() << "onConnected:" << deviceId_;
    if (tcpSocket_) {
        qInfo() << "[T1-diag] control socket connected, deviceId =" << deviceId_
                << ", peer =" << tcpSocket_->peerAddress().toString() << ":" << tcpSocket_->peerPort()
                << ", local =" << tcpSocket_->localAddress().toString() << ":" << tcpSocket_->localPort()
                << ", ipTo =" << ipTo_ << ":" << port_;
    }
    tcpConnected_ = true;
    enqueueTask([this] { deliver([](NetDeviceState& s) { s.onConnected(); }); });
}

void VnNetDevice::onDisconnected()
{
    qDebug() << "onDisconnected:" << deviceId_;
    tcpConnected_ = false;
    enqueueTask([this] { deliver([](NetDeviceState& s) { s.onDisconnected(); }); });
}

void VnNetDevice::onReadyRead()
{
    if (!tcpSocket_)
        return;
    const QByteArray bytes = tcpSocket_->readAll();
    if (bytes.isEmpty() || !vlinkIns_)
        return;
    // In pieces the library takes, so a large read is never refused whole.
    lib_vlink_receive_stream(vlinkIns_, reinterpret_cast<const uint8_t*>(bytes.constData()),
                             static_cast<size_t>(bytes.size()));
}

void VnNetDevice::verify()
{
    enqueueTask([this] {
        if (!vlinkIns_)
            return;
        lib_vlink_send_identity_verify_set_cmd(vlinkIns_, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON,
                                               NetDeviceHelper::createReqPacketInfo(), &kIdentity);
    });
}

bool VnNetDevice::verifiedOrLog() const
{
    if (getState() == NetDeviceState::Verified)
        return true;
    qDebug() << "heartbeat not verified";
    return false;
}

void VnNetDevice::heartbeat()
{
    enqueueVerified([this] { sendBare(&lib_vlink_send_heart_beat_get_cmd); });
}

void VnNetDevice::disconnectTruly()
{
    enqueueVerified([this] {
        qInfo() << "disconnectTruly";
        sendBare(&lib_vlink_send_disconnect_set_cmd);
    });
}

void VnNetDevice::sendBare(int (*send)(lib_vlink_t*, lib_vlink_data_type_e, const lib_vlink_packet_info_s*))
{
    if (vlinkIns_)
        send(vlinkIns_, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, NetDeviceHelper::createReqPacketInfo());
}

void VnNetDevice::closeConn()
{
    enqueueVerified([this] {
        qInfo() << "closeConn";
        closeSocket();
    });
}

void VnNetDevice::closeSocket()
{
    if (tcpSocket_)
        tcpSocket_->close();
}

void VnNetDevice::dropConnection()
{
    if (tcpSocket_) {
        tcpSocket_->disconnect();
        tcpSocket_->abort();
    }
    tcpConnected_ = false;
}

void VnNetDevice::onCmdResp(NetDeviceResp resp, QByteArray json)
{
    switch (resp) {
    case NetDeviceResp::SetNtpTimeSyncStart: onCmdRespSetNtpTimeSync(json); break;
    case NetDeviceResp::SetRistPushStop: onCmdRespSetRistPushStop(json); break;
    case NetDeviceResp::SetRistPushStart: onCmdRespSetRistPushStart(json); break;
    default: break;
    }
    if (cmdRespRecvCallback_)
        cmdRespRecvCallback_(index_, static_cast<int>(resp), json);
    vn::LockGuard<vn::Mutex> lock(ackMutex_);
    if (ackWaiting_.value(resp, false)) {
        ackReplies_.insert(resp, json);
        ackCond_.notify_all();
    }
}

void VnNetDevice::onCmdRespSetRistPushStart(const QByteArray& json)
{
    ResStartStreamPushDto dto;
    if (jsonByteArrayToObj(json, dto) != 0) {
        qCritical() << "jsonByteArrayToObj err";
        return;
    }
    if (dto.code_ == LIB_VLINK_STATUS_SUCCESS) {
        ristStreamId_ = dto.streamId_;
        ristPushUrl_ = dto.pushUrl_;
    }
}

void VnNetDevice::onCmdRespSetRistPushStop(const QByteArray&)
{
    ristStreamId_ = -1;
    ristPushUrl_.clear();
}

void VnNetDevice::onCmdRespSetNtpTimeSync(const QByteArray& json)
{
    ResStatusDto dto;
    if (jsonByteArrayToObj(json, dto) != 0) {
        qCritical() << "onCmdRespSetNtpTimeSync jsonByteArrayToObj err, index:" << index_;
        return;
    }
    if (!dto.status_) {
        qWarning() << "ntp sync failed(ignored), deviceName:" << deviceName_ << ", index:" << index_
                   << ", ntpSynced stays:" << (ntpSynced_.load() ? "true" : "false");
        return;
    }
    if (!ntpSynced_.exchange(true)) {
        qInfo() << "ntp sync succeeded(first), deviceName:" << deviceName_ << ", index:" << index_;
        if (ntpSyncedCallback_)
            ntpSyncedCallback_(deviceName_, index_);
    }
}

QByteArray VnNetDevice::waitAck(NetDeviceResp resp, quint32 timeoutMs)
{
    armAck(resp);
    return awaitAck(resp, timeoutMs);
}

void VnNetDevice::armAck(NetDeviceResp resp)
{
    vn::LockGuard<vn::Mutex> lock(ackMutex_);
    ackWaiting_.insert(resp, true);
    ackReplies_.remove(resp);
}

QByteArray VnNetDevice::awaitAck(NetDeviceResp resp, quint32 timeoutMs, bool disarm)
{
    vn::UniqueLock lock(ackMutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ackReplies_.contains(resp)) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        ackCond_.wait_until(lock.native(), deadline);
    }
    if (!disarm)
        return ackReplies_.take(resp);
    ackWaiting_.insert(resp, false);
    return ackReplies_.take(resp);
}

QString VnNetDevice::getRistPushUrl()
{
    if (!verifiedOrLog())
        return {};
    QUdpSocket socket;
    // A local port probe: no proxy look-up.
    socket.setProxy(QNetworkProxy::NoProxy);
    if (!socket.bind(QHostAddress(ipFrom_), 0))
        return {};
    ristPort_ = socket.localPort();
    socket.close();
    return QStringLiteral("rist://%1:%2").arg(ipFrom_).arg(ristPort_);
}

QString VnNetDevice::getRistPlayUrl() const
{
    if (!verifiedOrLog())
        return {};
    return QStringLiteral("rist://@%1:%2").arg(ipFrom_).arg(ristPort_);
}

int VnNetDevice::mergeInfo(std::shared_ptr<VnNetDevice> fresh, qint64 nowMs)
{
    lastSeenMs_ = nowMs;
    if (!fresh)
        return 0;
    ipTo_ = fresh->ipTo_;
    port_ = fresh->port_;
    batteryLevel_ = fresh->batteryLevel_;
    chargeStatus_ = fresh->chargeStatus_;
    uvcIsUsing_ = fresh->uvcIsUsing_;
    recordIsUsing_ = fresh->recordIsUsing_;
    rtmpStreamPushIsUsing_ = fresh->rtmpStreamPushIsUsing_;
    ristStreamPushIsUsing_ = fresh->ristStreamPushIsUsing_;
    rtspStreamPushIsUsing_ = fresh->rtspStreamPushIsUsing_;
    networkCmdTransferIsConnected_ = fresh->networkCmdTransferIsConnected_;
    wifiSsid_ = fresh->wifiSsid_;
    wifiRssi_ = fresh->wifiRssi_;
    isApModeOpen_ = fresh->isApModeOpen_;
    return 0;
}

void VnNetDevice::fillFromDiscovery(const lib_vlink_device_discovery_probe_resp_info_s& info, qint64 nowMs)
{
    deviceId_ = fieldText(info.device_id);
    deviceName_ = fieldText(info.device_name);
    deviceModel_ = fieldText(info.device_model);
    ipTo_ = fieldText(info.src_ip);
    port_ = 2023;
    batteryLevel_ = info.battery_level;
    chargeStatus_ = info.charge_status;
    uvcIsUsing_ = info.uvc_is_using;
    recordIsUsing_ = info.record_is_using;
    rtmpStreamPushIsUsing_ = info.rtmp_stream_push_is_using;
    ristStreamPushIsUsing_ = info.rist_stream_push_is_using;
    rtspStreamPushIsUsing_ = info.rtsp_stream_push_is_using;
    networkCmdTransferIsConnected_ = info.network_cmd_transfer_is_connected;
    static_assert(sizeof info.wifi_ssid == 64);
    std::memcpy(wifiSsid_.data(), info.wifi_ssid, wifiSsid_.size());
    wifiSsid_.back() = '\0';
    wifiRssi_ = info.wifi_rssi;
    isApModeOpen_ = info.is_ap_mode_open;
    lastSeenMs_ = nowMs;
}
