/*
 * Keeps the registry of network cameras and discovers them with multicast probes. A 100 ms timer
 * supplies the devices, expires silent ones and drives a scan as a series of passes, where a pass
 * opens a UDP socket and a vlink instance per usable IPv4 address under one shared number.
 * Datagrams are fed to the instance of their socket, and an arriving camera is checked by sender,
 * network and MAC binding before it is merged or added. devicesMutex_ guards the camera list and
 * bindingsMutex_ the bindings and saved addresses; where both are needed, the device lock comes
 * first. Signals are emitted from tasks given to enqueueTask.
 */
#include "NetDeviceManager.h"

#include "NetDeviceDto.h"
#include "NetDeviceHelper.h"
#include "NetDeviceRespHandler.h"
#include "NetDeviceState.h"
#include "NetLinkSettings.h"
#include "NetUvcAsyncCtrl.h"
#include "VnClockTimer.h"
#include "VnNetDevice.h"
#include "VnNetJson.h"
#include "VnNetworkPlatform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <cstring>

namespace {

const QHostAddress kDiscoveryGroup(QStringLiteral("224.0.0.251"));
constexpr quint16 kDiscoveryPort = 2022;
constexpr int kSupplyIntervalMs = 100;
constexpr int kDiscoveryListenMs = 10000;

// Plain function, as the library takes a C callback; info.user_id carries the instance number by
// which the registry finds the sending socket.
void multicastSendCb(lib_vlink_init_info info, const uint8_t* frame, uint16_t len)
{
    NetDeviceManager::instance()->sendMulticastPacket(info, frame, len);
}

// Times are stored unsigned but compared signed, so a subtraction near the clock's start goes
// negative instead of wrapping: at 300 ms, 300 - 500 gives -200 rather than a huge number that
// would make a limit look long past.
qint64 signedMs(quint64 ms)
{
    return static_cast<qint64>(ms);
}

NetDeviceManager* makeRegistry()
{
    auto* made = new NetDeviceManager();
    // Goes with the application object, while its event dispatcher still runs.
    qAddPostRoutine([] { NetDeviceManager::installed().uninstall(); });
    return made;
}

constinit vn::Installed<NetDeviceManager> g_installed{"NetDeviceManager", &makeRegistry};

}  // namespace

NetDeviceManager* NetDeviceManager::instance()
{
    return g_installed.get();
}

vn::Installed<NetDeviceManager>& NetDeviceManager::installed()
{
    return g_installed;
}

NetDeviceManager::NetDeviceManager() : LineTaskObjet(nullptr)
{
    // Registration lets these types travel as arguments of queued signal connections.
    qRegisterMetaType<UvcKind>("UvcMsgKind");
    qRegisterMetaType<UvcParamSource>("UvcParamSource");
    qRegisterMetaType<UVCParameter>("UVCParameter");
}

NetDeviceManager::~NetDeviceManager()
{
    inScanning_ = false;
    // The instances are closed while their sockets still exist. Clearing udpSockets_ afterwards
    // only empties the map; the sockets are children of this object and go with it.
    for (lib_vlink_t* inst : std::as_const(vlinkInstances_))
        lib_vlink_exit(inst);
    vlinkInstances_.clear();
    udpSockets_.clear();
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    devices_.clear();
    VnNetDevice::logHeldBackLinkLines(NetDeviceHelper::getMsNow(), true);
}

void NetDeviceManager::initialize(quint16 ntpPort)
{
    ntpPort_ = ntpPort;
    qInfo() << "ntpPort_:" << ntpPort;
    enqueueTask([this] { createSeedTimer(); });
}

void NetDeviceManager::createSeedTimer()
{
    // A second initialize updates the port but keeps the running timer, so the supply work is not
    // done twice per tick.
    if (seedTimer_)
        return;
    seedTimer_ = new vn::ClockTimer(NetDeviceHelper::clock(), this);
    connect(seedTimer_, &vn::ClockTimer::timeout, this, &NetDeviceManager::onSeedTimerOut);
    seedTimer_->start(kSupplyIntervalMs);
}

void NetDeviceManager::onSeedTimerOut()
{
    const quint64 now = static_cast<quint64>(NetDeviceHelper::getMsNow());
    {
        vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
        // Iterates over a copy: the mutex is recursive, so a device's work may re-enter the
        // registry on this thread and change devices_. The copy also keeps a camera alive if it is
        // dropped meanwhile.
        const auto devices = devices_;
        for (const auto& device : devices)
            device->onTimerSupply(now);
    }
    // The clock is read again because supplying the devices may have taken time. The device lock
    // is already released here; the steps below take it themselves where they need it.
    onTimerSupply(static_cast<quint64>(NetDeviceHelper::getMsNow()));
}

void NetDeviceManager::onTimerSupply(quint64 now2)
{
    VnNetDevice::logHeldBackLinkLines(static_cast<qint64>(now2));
    // Expiry runs on the first tick more than 10 s after the last check: with a check at 5000, a
    // tick at 15000 does nothing and one at 15100 runs it.
    if (signedMs(lastExpireCheckMs_) < signedMs(now2) - 10000) {
        lastExpireCheckMs_ = now2;
        clearExpiredDevice();
    }
    checkScanDevice(now2);
}

// Arms a scan and returns without sending; the probes go out on later timer ticks. Returns 0 when
// armed, -1 without a usable interface and -2 while a scan is running, in which case the running
// scan and the camera list are left as they are.
int NetDeviceManager::beginScanNetDevice()
{
    if (!NetDeviceHelper::isLocalNetOk()) {
        qInfo() << "NetDeviceHelper::isLocalNetOk false";
        return -1;
    }
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    qInfo() << "to beginScanNetDevice";
    if (inScanning_) {
        qInfo() << "NetDeviceHelper inScanning_";
        return -2;
    }
    // Cameras without a TCP connection are forgotten first, so those still present are announced
    // again by this scan.
    clearUnconnected();
    // Zero means that no probe has gone out yet; checkScanDevice opens the tally and announces the
    // scan on seeing it.
    lastProbeMs_ = 0;
    scanProbesLeft_ = 10;
    inScanning_ = true;
    return 0;
}

// Only lowers the flag. The next timer tick sees probes left over, reports the end as incomplete
// and discards them.
void NetDeviceManager::endScanNetDevice()
{
    qInfo() << "to endScanNetDevice";
    inScanning_ = false;
}

// Advances the scan by at most one probe pass per tick. Both branches require probes left, so a
// finished or stopped scan reports its end once and then stays quiet until beginScanNetDevice
// refills the count.
void NetDeviceManager::checkScanDevice(quint64 now)
{
    if (inScanning_ && scanProbesLeft_ > 0) {
        if (lastProbeMs_ == 0) {
            // A new serial separates this scan's counts from those of an earlier scan whose
            // sockets may still be listening. The start time serves as the scan's id in its
            // signals and its summary line.
            scanTallies_[++scanSerial_].tid = now;
            enqueueTask([this, now] {
                deviceScanTid_ = now;
                qInfo() << "deviceScanBeginSig deviceScanTid_:" << deviceScanTid_;
                emit deviceScanBeginSig(deviceScanTid_);
            });
        }
        // Passes are more than 500 ms apart. After a pass at 1000, the tick at 1500 is too early
        // (1000 < 1000 fails) and one at 1600 probes, so ten passes span about 5.4 s with ticks
        // every 100 ms.
        if (signedMs(lastProbeMs_) < signedMs(now) - 500) {
            --scanProbesLeft_;
            lastProbeMs_ = now;
            scanNetDevice();
        }
        if (scanProbesLeft_ == 0) {
            // The end is announced right after the last probe, while the sockets go on listening
            // for late answers. The serial is copied because scanSerial_ may belong to a newer
            // scan when the task runs.
            enqueueTask([this, serial = scanSerial_] {
                inScanning_ = false;
                qInfo() << "deviceScanEndSig deviceScanTid_:" << deviceScanTid_;
                emit deviceScanEndSig(deviceScanTid_, true);
                closeTally(serial, true);
            });
        }
    } else if (!inScanning_ && scanProbesLeft_ > 0) {
        // A scan stopped early still reports its end, with false for completeness, and its tally
        // is closed in the same way.
        enqueueTask([this, serial = scanSerial_] {
            qInfo() << "deviceScanEndSig deviceScanTid_:" << deviceScanTid_;
            emit deviceScanEndSig(deviceScanTid_, false);
            closeTally(serial, true);
        });
        // Without this, the next ticks would report the same stop again.
        scanProbesLeft_ = 0;
    }
}

// Sends one probe from each usable IPv4 address. The sockets of successive passes overlap, as a
// socket listens for 10 s while passes follow about 600 ms apart: two addresses and ten passes can
// mean 20 open sockets.
void NetDeviceManager::scanNetDevice()
{
    const bool loopback = NetLinkSettings::loopbackDiscovery();
    for (const QNetworkInterface& itf : NetDeviceHelper::getValidMultiInterfaces()) {
        const bool isLoop = itf.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || (ip.isLoopback() && !(loopback && isLoop)))
                continue;
            auto* socket = new QUdpSocket(this);
            // Local multicast: no system proxy look-up (and no proxy thread behind it).
            socket->setProxy(QNetworkProxy::NoProxy);
            // Port 0 gives the socket a port of its own, so a new pass does not collide with
            // sockets of earlier passes on the same address. An address that cannot be bound is
            // skipped and the pass goes on.
            if (!socket->bind(ip, 0)) {
                socket->deleteLater();
                continue;
            }
            // A TTL of 1 keeps the probe on the local network, as routers do not forward it.
            socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
            socket->setMulticastInterface(itf);
            connect(socket, &QUdpSocket::readyRead, this, &NetDeviceManager::onUdpReadyRead);
            // The same number keys the socket, the vlink instance and the tally entry, and travels
            // as user_id into the send callback. It must not be 0, which onUdpReadyRead takes to
            // mean an unknown socket.
            const quint32 number = nextInstanceNo_;
            udpSockets_.insert(number, socket);
            // A pass outside a scan reports on its own once its sockets are released.
            if (!scanTallies_.contains(scanSerial_))
                scanTallies_[scanSerial_].ended = true;
            ++scanTallies_[scanSerial_].sockets;
            probeScan_.insert(number, scanSerial_);

            lib_vlink_init_info info{};
            info.user_id = number;
            info.send_cb = &multicastSendCb;
            info.log_cb = nullptr;
            info.dispatch_cb = nullptr;
            info.crypto_enable = 1;
            info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
            const NetLinkSettings::Key key = NetLinkSettings::linkKey();
            // Copies as many bytes as the library's key field holds, so linkKey must supply at
            // least that many.
            std::memcpy(info.key, key.data(), sizeof info.key);
            info.response_cb = &NetDeviceRespHandler::onResponse;
            lib_vlink_t* inst = lib_vlink_create(&info);
            // Wiped only after lib_vlink_create has returned; earlier, the instance would be
            // created with a zeroed key.
            std::memset(info.key, 0, sizeof info.key);
            // On failure the socket stays registered until its release timer fires, so the tally
            // stays balanced; onUdpReadyRead meanwhile just drains it.
            if (!inst) {
                qCritical() << "vlink 创建失败";
            } else {
                lib_vlink_start(inst);
                vlinkInstances_.insert(number, inst);
                lib_vlink_send_device_discovery_probe_set_cmd(inst, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON,
                                                              NetDeviceHelper::createReqPacketInfo());
            }
            // The timer uses the link's clock, so an installed manual clock governs the listening
            // time as well.
            auto* release = new vn::ClockTimer(NetDeviceHelper::clock(), this);
            release->setSingleShot(true);
            connect(release, &vn::ClockTimer::timeout, this, [this, number, release] {
                releaseDiscovery(number);
                // Deferred deletion, because the timer is still emitting the signal that runs this
                // lambda.
                release->deleteLater();
            });
            release->start(kDiscoveryListenMs);
            ++nextInstanceNo_;
        }
    }
}

// Ends the listening of one socket and instance. Entries are taken out of the maps as they are
// released, so a repeated call with the same number finds nothing to do.
void NetDeviceManager::releaseDiscovery(quint32 number)
{
    if (QUdpSocket* socket = udpSockets_.take(number)) {
        // Deletion is deferred, so the socket is cut off first; otherwise a readyRead could still
        // reach the registry for a number it no longer knows.
        socket->disconnect(this);
        socket->deleteLater();
    }
    if (lib_vlink_t* inst = vlinkInstances_.take(number))
        lib_vlink_exit(inst);
    if (auto it = probeScan_.find(number); it != probeScan_.end()) {
        const quint64 serial = *it;
        probeScan_.erase(it);
        if (auto t = scanTallies_.find(serial); t != scanTallies_.end())
            --t->sockets;
        // Passing false marks nothing as ended; the summary appears here only if the scan's end
        // was reported before and this was its last socket.
        closeTally(serial, false);
    }
}

// Finds the scan that an instance's probe belongs to, or null once either is gone. The pointer
// refers into scanTallies_, so it must not be kept past a change to that container.
NetDeviceManager::ScanTally* NetDeviceManager::tallyOf(int instanceNo)
{
    const auto it = probeScan_.constFind(static_cast<quint32>(instanceNo));
    if (it == probeScan_.constEnd())
        return nullptr;
    const auto t = scanTallies_.find(*it);
    return t == scanTallies_.end() ? nullptr : &*t;
}

void NetDeviceManager::closeTally(quint64 serial, bool ended)
{
    const auto it = scanTallies_.find(serial);
    if (it == scanTallies_.end())
        return;
    // The end of the scan and the release of its last socket may come in either order, so the flag
    // is kept once set and the summary waits for both. Normally the end comes first, with the
    // sockets still open, and the final release prints the line.
    it->ended = it->ended || ended;
    if (!it->ended || it->sockets > 0)
        return;
    const ScanTally& t = *it;
    qInfo().noquote() << QStringLiteral("discovery scan %1: %2 answers, %3 new cameras (%4 not logged), %5 from known "
                                        "cameras, %6 unlinked cameras dropped as surplus, %7 answers readdressed")
                             .arg(t.tid)
                             .arg(t.answers)
                             .arg(t.added)
                             .arg(std::max(0, t.added - kLoggedNewPerScan))
                             .arg(t.known)
                             .arg(t.surplus)
                             .arg(t.readdressed);
    // Comes last because t refers to this entry. With the entry gone, a further close of the same
    // serial returns early and the summary is not printed twice.
    scanTallies_.erase(it);
}

// Here user_id is a discovery instance number. Returns -1 when its socket has been released; 0
// says that the datagram was given to the socket, not that it reached anyone.
int NetDeviceManager::sendMulticastPacket(lib_vlink_init_info info, const unsigned char* data, quint16 len)
{
    QUdpSocket* socket = udpSockets_.value(info.user_id);
    if (!socket)
        return -1;
    qDebug() << "localAddress:" << socket->localAddress() << ", localPort:" << socket->localPort();
    socket->writeDatagram(reinterpret_cast<const char*>(data), len, kDiscoveryGroup, kDiscoveryPort);
    return 0;
}

int NetDeviceManager::sendTcpPacket(lib_vlink_init_info info, const unsigned char* data, quint16 len)
{
    // Unlike in the multicast path, user_id is a camera index here. The shared pointer keeps the
    // camera alive during the write, even if the registry drops it meanwhile.
    const std::shared_ptr<VnNetDevice> device = getNetDevice(info.user_id);
    if (!device || !device->tcpSocket())
        return -1;
    device->tcpSocket()->write(reinterpret_cast<const char*>(data), len);
    return 0;
}

void NetDeviceManager::onUdpReadyRead()
{
    auto* socket = qobject_cast<QUdpSocket*>(sender());
    // Searches the map by value to turn the sending socket back into its number, with 0 standing
    // for not found.
    const quint32 number = udpSockets_.key(socket, 0);
    if (!socket || number == 0) {
        qDebug() << "Socket is deleted.";
        return;
    }
    lib_vlink_t* inst = vlinkInstances_.value(number);
    if (!inst) {
        qDebug() << "VlinkIns is null.";
        // Datagrams are discarded rather than left queued, since QUdpSocket does not emit
        // readyRead again while one is pending unread.
        while (socket->hasPendingDatagrams())
            socket->readDatagram(nullptr, 0);
        return;
    }
    while (socket->hasPendingDatagrams()) {
        QByteArray datagram(static_cast<qsizetype>(socket->pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 n = socket->readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
        // An empty or failed read gives the library nothing to parse; the loop moves on to the
        // next datagram.
        if (n <= 0)
            continue;
        // Holds the sender only while the library handles this datagram, so that
        // onNetDeviceArrived can compare it with the address in the answer. It is cleared
        // afterwards so that it is not attributed to a later arrival.
        answerSender_ = from;
        lib_vlink_receive_stream(inst, reinterpret_cast<const uint8_t*>(datagram.constData()), static_cast<size_t>(n));
        answerSender_.clear();
        // Handling the answer may have released this instance, and inst would then point to a
        // closed one.
        if (!vlinkInstances_.contains(number))
            break;
    }
}

// Walks devices_ without locking, so the caller must hold devicesMutex_, as onNetDeviceArrived
// does.
bool NetDeviceManager::isIndexIdle(quint32 index) const
{
    for (const auto& device : devices_)
        if (device->index() == index)
            return false;
    return true;
}

// Takes in one discovery answer. It is counted, given its real sender address and filtered; then
// it either refreshes the camera with the same id or becomes a new entry with a fresh index. A
// rejected answer leaves the known camera untouched, so it does not count as a sign of life.
void NetDeviceManager::onNetDeviceArrived(int instanceNo, std::shared_ptr<VnNetDevice> device)
{
    if (!device)
        return;
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    // Every answer of a scan is counted in its summary line, new cameras are logged below.
    qDebug() << "onNetDeviceArrived:" << device->deviceModel() << device->deviceId() << device->deviceName();
    ScanTally* tally = tallyOf(instanceNo);
    if (tally)
        ++tally->answers;
    const qint64 now = NetDeviceHelper::getMsNow();
    // The control link goes to the address the answer came from, not to an address an
    // answer may name for someone else.
    if (answerSender_.protocol() == QAbstractSocket::IPv4Protocol) {
        const QString sender = answerSender_.toString();
        if (device->ipTo() != sender) {
            (!tally || tally->readdressed++ == 0 ? qWarning() : qDebug())
                << "discovery answer names" << device->ipTo() << "but came from" << sender << "- using the sender";
            device->setIpTo(sender);
        }
    }
    // Must follow the address correction above, because the binding check looks up the MAC of
    // ipTo.
    if (!answerFromLocalNetwork(instanceNo) || !answerMatchesBinding(*device))
        return;
    // Runs before the search by id: if it drops the entry at the old address, the answer passes
    // the loop below and is added as a new camera.
    yieldToSavedAddress(*device);
    for (const auto& known : std::as_const(devices_)) {
        if (known->deviceId() == device->deviceId()) {
            const int state = known->getState();
            // A link being set up counts as alive too, so an answer from elsewhere cannot move the
            // camera in the middle of a handshake.
            const bool alive = known->isTcpConnected() || state == NetDeviceState::Connecting ||
                               state == NetDeviceState::Verifying || state == NetDeviceState::Verified;
            if (!acceptAnswerAddress(
                    {known->deviceId(), known->deviceName(), known->index(), known->ipTo(), known->lastSeenMs(), alive},
                    device->ipTo(), now))
                return;
            // Merging into the existing object keeps its index, so whoever refers to the camera by
            // index need not look it up again.
            known->mergeInfo(device, now);
            if (tally)
                ++tally->known;
            const quint32 index = known->index();
            enqueueTask([this, index] {
                qDebug() << "deviceInfoChgSig index:" << index;
                emit deviceInfoChgSig(index);
            });
            return;
        }
    }
    // A linked camera dropped by a scan keeps its address until the quiet rule moves it.
    if (auto lost = lost_.find(device->deviceId()); lost != lost_.end()) {
        if (!acceptAnswerAddress(*lost, device->ipTo(), now))
            return;
        lost_.erase(lost);
    }
    quint32 index = 0;
    do {
        quint32 n = nextDeviceNo_++;
        // The top bit keeps camera indexes apart from small instance numbers and makes them
        // nonzero: 5 becomes 0x80000005. The loop matters after the counter wraps, when a number
        // may still belong to a listed camera.
        index = n | 0x80000000u;
    } while (!isIndexIdle(index));
    device->setIndex(index);
    device->setLastSeenMs(now);
    // Records the local address and port that heard the camera. If the socket was released in the
    // meantime, these fields keep the values they had.
    if (QUdpSocket* socket = udpSockets_.value(static_cast<quint32>(instanceNo))) {
        device->setIpFrom(socket->localAddress().toString());
        device->setDiscoveryPort(socket->localPort());
    }
    installCallbacks(*device);
    devices_.append(device);
    const QString model = device->deviceModel();
    const QString name = device->deviceName();
    // Every new camera is counted, but only the first kLoggedNewPerScan of a scan are logged at
    // info level. Remembering the index lets the removal be logged at the same level.
    const bool logged = !tally || tally->added++ < kLoggedNewPerScan;
    if (logged)
        loggedArrivals_.insert(index);
    enqueueTask([this, model, name, index, logged] {
        (logged ? qInfo() : qDebug()) << "deviceAddedSig deviceName:" << name;
        emit deviceAddedSig(model, name, index);
    });
    // Done after the arrival was queued and the camera appended. The newcomer carries the latest
    // time, so older unlinked cameras go before it.
    const int surplus = trimUnlinked();
    if (tally)
        tally->surplus += surplus;
}

// Decides whether a camera may be taken at the address an answer came from. Its current address is
// accepted at once; a different one is only recorded as a claim and wins after the camera has no
// live link and the old address has been silent for kMoveQuietMs. The caller must hold
// devicesMutex_, which covers claims_.
bool NetDeviceManager::acceptAnswerAddress(const KnownCamera& known, const QString& address, qint64 now)
{
    if (address.isEmpty() || address == known.address) {
        // An answer from the current address cancels a pending claim, so a rival has to start its
        // waiting time over. The list of reported addresses is kept, which avoids repeated
        // warnings.
        if (auto it = claims_.find(known.deviceId); it != claims_.end())
            it->address.clear();
        return true;
    }
    AddressClaim& claim = claims_[known.deviceId];
    // An address is reported once per camera, up to kMaxConflictReports addresses. Past that limit
    // answers are still judged, just without a report.
    if (!claim.reported.contains(address) && claim.reported.size() < kMaxConflictReports) {
        claim.reported.insert(address);
        // A nonzero index means a listed camera, for which a conflict signal makes sense. Entries
        // from lost_ carry 0 and are only logged.
        if (known.index != 0) {
            qWarning().noquote() << "discovery conflict: camera" << known.deviceId << "at" << known.address
                                 << "also answered from" << address << "- not linked";
            const QString name = known.deviceName;
            const quint32 index = known.index;
            const QString at = known.address;
            bool bound = false;
            {
                // The lock covers just the lookup, and only a bool leaves the block, because the
                // binding may change or vanish once the lock is released.
                vn::LockGuard<vn::Mutex> bindingsLock(bindingsMutex_);
                bound = bindingOf(known.deviceId, known.deviceName) != nullptr;
            }
            enqueueTask(
                [this, name, index, at, address, bound] { emit deviceConflictSig(name, index, at, address, bound); });
        } else {
            qInfo().noquote() << "camera" << known.deviceId << "last at" << known.address << "answered from" << address
                              << "- not linked while its old address may still answer";
        }
    }
    // Clearing the claim means that time spent waiting during a live link does not count; the
    // window starts anew with the next answer after the link is gone.
    if (known.alive) {
        claim.address.clear();
        return false;
    }
    // A claim from yet another address restarts the window, so two rivals answering in turn keep
    // resetting each other and neither is accepted.
    if (claim.address != address) {
        claim.address = address;
        claim.sinceMs = now;
        return false;
    }
    // The old address must have stayed silent for the whole window since the new one spoke.
    if (known.lastSeenMs >= claim.sinceMs || now - claim.sinceMs < kMoveQuietMs)
        return false;
    qInfo().noquote() << "camera" << known.deviceId << "moves from" << known.address << "to" << address;
    claim.address.clear();
    return true;
}

// Drops answers routed in from another network. It returns true when there is nothing to compare,
// that is, without an IPv4 sender or after the socket was released.
bool NetDeviceManager::answerFromLocalNetwork(int instanceNo)
{
    if (answerSender_.protocol() != QAbstractSocket::IPv4Protocol)
        return true;
    QUdpSocket* socket = udpSockets_.value(static_cast<quint32>(instanceNo));
    if (!socket || NetDeviceHelper::isOnNetworkOf(socket->localAddress(), answerSender_))
        return true;
    const QString from = answerSender_.toString();
    // Each sender is logged once, and the set stops growing at kMaxOffLinkLogged; further senders
    // are dropped without a warning.
    if (!offLinkLogged_.contains(from) && offLinkLogged_.size() < kMaxOffLinkLogged) {
        offLinkLogged_.insert(from);
        qWarning().noquote() << "discovery answer from" << from << "outside the network of"
                             << socket->localAddress().toString() << "- dropped";
    }
    return false;
}

NetDeviceManager::Binding* NetDeviceManager::bindingOf(const VnNetDevice& device)
{
    return bindingOf(device.deviceId(), device.deviceName());
}

// Looks up by id first, then by the name stored in the id bindings, then among bindings made by
// name alone. The caller must hold bindingsMutex_ for as long as it uses the returned pointer,
// since it refers into the containers.
NetDeviceManager::Binding* NetDeviceManager::bindingOf(const QString& deviceId, const QString& deviceName)
{
    // The saved list finds its cameras by the name they are announced with: another id under
    // a bound camera's name stands for that camera too.
    auto it = bindings_.find(deviceId);
    if (it == bindings_.end())
        it = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) { return b.name == deviceName; });
    if (it != bindings_.end())
        return &*it;
    const auto byName = nameBindings_.find(deviceName);
    return byName == nameBindings_.end() ? nullptr : &*byName;
}

// Reports a foreign address once per binding, up to a limit, so a device that answers each probe
// does not flood the log or the listeners. It changes binding.reported, so bindingsMutex_ must be
// held.
void NetDeviceManager::reportImpostor(Binding& binding, const VnNetDevice& device, const QString& mac)
{
    const QString from = device.ipTo();
    if (binding.reported.contains(from) || binding.reported.size() >= kMaxConflictReports)
        return;
    binding.reported.insert(from);
    qWarning().noquote() << "discovery conflict: camera" << device.deviceId() << "bound to" << binding.mac
                         << "answered from" << from << mac << "- not linked";
    const QString name = binding.name;
    enqueueTask([this, name, from, mac] { emit deviceImpostorSig(name, from, mac); });
}

// Lets an answer through if the camera is unbound or the neighbour table shows the bound MAC for
// its address. An unknown MAC rejects this answer but starts a resolve, so a later probe of the
// same scan can succeed.
bool NetDeviceManager::answerMatchesBinding(const VnNetDevice& device)
{
    vn::LockGuard<vn::Mutex> lock(bindingsMutex_);
    Binding* binding = bindingOf(device);
    if (!binding)
        return true;
    const std::string address = device.ipTo().toStdString();
    const auto neighbours = vn::os::network::neighbourBackend();
    // Only a first sifting: the entry may be stale; the link itself is checked again.
    const QString mac = QString::fromStdString(neighbours->macOf(address));
    // An exact comparison; bindCamera stores the MAC in lower case, so the neighbour table has to
    // deliver it in lower case as well.
    if (mac == binding->mac)
        return true;
    if (mac.isEmpty()) {
        // Not in the neighbour table yet: the next answer decides.
        qDebug() << "discovery answer for bound camera" << device.deviceId() << "from" << device.ipTo()
                 << "- MAC not known yet";
        neighbours->resolve(address);
        return false;
    }
    reportImpostor(*binding, device, mac);
    return false;
}

// Checks the peer of an established control link more strictly than a discovery answer. A stale or
// missing entry gives Unconfirmed and asks for resolution, so the caller can try again; only a
// confirmed, different MAC gives Refused and is reported.
VnNetDevice::LinkPeer NetDeviceManager::linkPeerOf(VnNetDevice& device)
{
    vn::LockGuard<vn::Mutex> lock(bindingsMutex_);
    Binding* binding = bindingOf(device);
    if (!binding)
        return VnNetDevice::LinkPeer::Accepted;
    const std::string address = device.ipTo().toStdString();
    const auto neighbours = vn::os::network::neighbourBackend();
    // The entry must have been confirmed by this connection's own traffic (or be reachable).
    const auto entry = neighbours->entryOf(address, device.msSinceConnectStart());
    const QString mac = QString::fromStdString(entry.mac);
    if (!entry.fresh || mac.isEmpty()) {
        qDebug() << "control link to bound camera" << device.deviceId() << "at" << device.ipTo()
                 << "- neighbour entry not confirmed yet";
        neighbours->resolve(address);
        return VnNetDevice::LinkPeer::Unconfirmed;
    }
    if (mac == binding->mac)
        return VnNetDevice::LinkPeer::Accepted;
    qWarning().noquote() << "control link to camera" << device.deviceId() << "at" << device.ipTo() << "reached" << mac
                         << "- not the bound" << binding->mac;
    reportImpostor(*binding, device, mac);
    return VnNetDevice::LinkPeer::Refused;
}

void NetDeviceManager::setSavedAddress(const QString& name, const QString& address)
{
    vn::LockGuard<vn::Mutex> lock(bindingsMutex_);
    if (name.isEmpty())
        return;
    // An empty address forgets the saved one, while a new address replaces the old, so a name has
    // at most one.
    if (address.isEmpty())
        savedAddresses_.remove(name);
    else
        savedAddresses_.insert(name, address);
}

// Lets a camera that answers from its saved address replace entries with the same id at other
// addresses, without the quiet period. It applies only to unbound cameras, as a binding already
// decides by MAC. The caller must hold devicesMutex_.
void NetDeviceManager::yieldToSavedAddress(const VnNetDevice& device)
{
    {
        // Released at the end of this block, before links are dropped, because the link check in
        // linkPeerOf takes the same mutex.
        vn::LockGuard<vn::Mutex> lock(bindingsMutex_);
        const auto saved = savedAddresses_.constFind(device.deviceName());
        if (saved == savedAddresses_.constEnd() || *saved != device.ipTo() || bindingOf(device))
            return;
    }
    // A verified link is the camera working where it is now: a claim on the address it was
    // saved with never drops it (the claim is weighed as any other address then).
    QList<std::shared_ptr<VnNetDevice>> others;
    for (const auto& known : std::as_const(devices_))
        if (known->deviceId() == device.deviceId() && known->ipTo() != device.ipTo() &&
            !(known->getState() == NetDeviceState::Verified && known->isTcpConnected()))
            others << known;
    if (others.isEmpty())
        return;
    for (const auto& other : std::as_const(others)) {
        qWarning().noquote() << "camera" << device.deviceId() << "answered from its saved address" << device.ipTo()
                             << "- the camera at" << other->ipTo() << "is dropped";
        other->dropConnection();
    }
    dropDevices(others);
    // Must follow dropDevices, which has just remembered linked cameras in lost_ with their old
    // address. Left there, that record would make the present answer wait out the quiet period.
    lost_.remove(device.deviceId());
    claims_.remove(device.deviceId());
}

// Sets or removes the MAC a camera must have. Without an id the binding is kept by name; an empty
// MAC removes the binding instead, and an empty id with an empty name does nothing.
void NetDeviceManager::bindCamera(const QString& deviceId, const QString& mac, const QString& name)
{
    vn::LockGuard<vn::Mutex> lock(bindingsMutex_);
    if (deviceId.isEmpty()) {
        if (name.isEmpty())
            return;
        if (mac.isEmpty()) {
            nameBindings_.remove(name);
            return;
        }
        Binding& b = nameBindings_[name];
        // A changed MAC makes the earlier reports meaningless, so addresses may be reported again.
        // Binding the same MAC once more keeps them and stays quiet.
        if (b.mac != mac.toLower())
            b.reported.clear();
        b.mac = mac.toLower();
        b.name = name;
        qInfo().noquote() << "camera" << name << "bound by its name to" << b.mac;
        return;
    }
    if (mac.isEmpty()) {
        bindings_.remove(deviceId);
        return;
    }
    // A binding by id takes over from one made by name alone, so the two cannot disagree about the
    // same camera.
    if (!name.isEmpty())
        nameBindings_.remove(name);
    Binding& b = bindings_[deviceId];
    if (b.mac != mac.toLower())
        b.reported.clear();
    b.mac = mac.toLower();
    b.name = name;
    qInfo().noquote() << "camera" << deviceId << "bound to" << b.mac;
}

// Gives the MAC at the far end of a connected camera's link. The result is empty if the camera is
// unknown or not connected, or if the neighbour entry was not confirmed during this connection.
QString NetDeviceManager::linkMacOf(quint32 index) const
{
    const auto device = getNetDevice(index);
    if (!device || device->ipTo().isEmpty() || !device->isTcpConnected())
        return {};
    const auto entry =
        vn::os::network::neighbourBackend()->entryOf(device->ipTo().toStdString(), device->msSinceConnectStart());
    return entry.fresh ? QString::fromStdString(entry.mac) : QString();
}

// Lists the local addresses through which verified, connected cameras were found. Two cameras
// heard on the same interface give the same address twice.
QList<QHostAddress> NetDeviceManager::verifiedCameraInterfaces() const
{
    QList<QHostAddress> out;
    for (const auto& d : getNetDevices())
        if (d->getState() == NetDeviceState::Verified && d->isTcpConnected() && !d->ipFrom().isEmpty())
            out << QHostAddress(d->ipFrom());
    return out;
}

// The counterpart for the far end: the cameras' own addresses, taken from a snapshot of the list,
// so a link may have changed by the time the caller uses them.
QList<QHostAddress> NetDeviceManager::verifiedCameraAddresses() const
{
    QList<QHostAddress> out;
    for (const auto& d : getNetDevices())
        if (d->getState() == NetDeviceState::Verified && d->isTcpConnected() && !d->ipTo().isEmpty())
            out << QHostAddress(d->ipTo());
    return out;
}

// Returns how many cameras were dropped. It works on devices_ without locking, so the caller must
// hold devicesMutex_.
int NetDeviceManager::trimUnlinked()
{
    // Anyone on the network can answer a probe with invented ids: only so many cameras
    // nobody has linked are kept.
    QList<std::shared_ptr<VnNetDevice>> unlinked;
    for (const auto& device : std::as_const(devices_))
        if (!device->linkTried() && !device->isTcpConnected())
            unlinked << device;
    if (unlinked.size() <= kMaxUnlinkedFound)
        return 0;
    std::stable_sort(unlinked.begin(), unlinked.end(),
                     [](const auto& a, const auto& b) { return a->lastSeenMs() < b->lastSeenMs(); });
    // The list is sorted oldest first, so cutting it at the surplus leaves exactly those to drop:
    // with three more than kMaxUnlinkedFound, the three heard from longest ago.
    unlinked.resize(unlinked.size() - kMaxUnlinkedFound);
    qDebug() << "more than" << kMaxUnlinkedFound << "unlinked cameras found: dropping" << unlinked.size();
    dropDevices(unlinked);
    return static_cast<int>(unlinked.size());
}

// Connects a camera to the registry before it is listed. The callbacks capture a plain this
// pointer, so the registry must outlive any call a camera makes through them. Their arguments are
// copied into the tasks.
void NetDeviceManager::installCallbacks(VnNetDevice& device)
{
    device.setLinkPeerCheck([this](VnNetDevice& d) { return linkPeerOf(d); });
    device.setConnStaChgCallback([this](QString name, quint32 index, int from, int to) {
        enqueueTask([this, name, index, from, to] {
            qInfo() << "connStaChgSig deviceName and index:" << name << index << ", from:" << from << ", to:" << to;
            emit connStaChgSig(name, index, from, to);
        });
    });
    device.setNtpSyncedCallback([this](QString name, quint32 index) {
        enqueueTask([this, name, index] {
            qInfo() << "ntpSyncedSig deviceName and index:" << name << index;
            emit ntpSyncedSig(name, index);
        });
    });
    device.setCmdRespRecvCallback([this](quint32 index, int cmd, QByteArray json) {
        qDebug() << "cmdRespRecvSig index:" << index << ", cmd:" << cmd;
        // Image parameters are parsed at once and leave as uvcParamRecvSig instead of
        // cmdRespRecvSig. If parsing fails, the response is logged and no signal is sent.
        if (cmd == static_cast<int>(NetDeviceResp::GetImageParam)) {
            ResImageParamDto dto;
            if (jsonByteArrayToObj(json, dto) != 0) {
                qCritical() << "jsonByteArrayToObj err";
                return;
            }
            enqueueTask([this, index, dto] {
                const auto [kind, param] = toUvcParam(dto);
                qDebug() << "uvcParamRecvSig index:" << index << ", kind:" << static_cast<int>(kind);
                emit uvcParamRecvSig(index, kind, param, UvcParamSource::Default);
            });
            return;
        }
        enqueueTask([this, index, cmd, json] { emit cmdRespRecvSig(index, cmd, json); });
    });
}

// Maps a camera's image parameter to the UVC form. Codes 6 and 7 share WhiteBalance, and 11 and 12
// share Exposure; result 1 marks the first of each pair, with the value repeated in flags. So
// kind_ 6 with curVal_ 1 gives result 1 and flags 1, while kind_ 7 with curVal_ 4600 gives val
// 4600 and zero in both.
std::pair<UvcKind, UVCParameter> NetDeviceManager::toUvcParam(const ResImageParamDto& dto)
{
    UvcKind kind = UvcKind::None;
    qint64 result = 0;
    qint64 flags = 0;
    switch (dto.kind_) {
    case 1: kind = UvcKind::Brightness; break;
    case 2: kind = UvcKind::Contrast; break;
    case 3: kind = UvcKind::Hue; break;
    case 4: kind = UvcKind::Saturation; break;
    case 5: kind = UvcKind::Sharpness; break;
    case 6:
        kind = UvcKind::WhiteBalance;
        result = 1;
        flags = dto.curVal_;
        break;
    case 7: kind = UvcKind::WhiteBalance; break;
    case 8: kind = UvcKind::BacklightCompensation; break;
    case 9: kind = UvcKind::Gain; break;
    case 10: kind = UvcKind::PowerLineFrequency; break;
    case 11:
        kind = UvcKind::Exposure;
        result = 1;
        flags = dto.curVal_;
        break;
    case 12: kind = UvcKind::Exposure; break;
    // An unknown code keeps UvcKind::None; the ranges are still filled in below, so the receiver
    // has to look at the kind first.
    default: break;
    }
    UVCParameter p;
    p.min = dto.minVal_;
    p.max = dto.maxVal_;
    p.val = dto.curVal_;
    p.def = dto.defVal_;
    p.result = result;
    p.flags = flags;
    return {kind, p};
}

// The shared pointer stays valid after the lock is released, even if the camera is dropped, so
// holding one does not prove that it is still listed. Null means that no listed camera has this
// index.
std::shared_ptr<VnNetDevice> NetDeviceManager::getNetDevice(quint32 index) const
{
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    for (const auto& device : devices_)
        if (device->index() == index)
            return device;
    return nullptr;
}

// Returns a copy, so callers can iterate without the lock; the cameras themselves are shared, not
// copied.
QList<std::shared_ptr<VnNetDevice>> NetDeviceManager::getNetDevices() const
{
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    return devices_;
}

std::shared_ptr<UvcAsyncCtrl> NetDeviceManager::getUvcAsyncCtrl(std::shared_ptr<VnNetDevice> device)
{
    return std::make_shared<NetUvcAsyncCtrl>(std::move(device));
}

bool NetDeviceManager::setExpireThresholdSec(quint32 sec)
{
    // Widened before multiplying: in 32 bits, 4295000 s would wrap to 32704 ms and pass the check
    // below. Accepted values run from 30 to 300 s inclusive; others leave the current threshold in
    // place.
    const quint64 ms = static_cast<quint64>(sec) * 1000;
    if (ms < 30000 || ms > 300000)
        return false;
    expireThresholdMs_ = static_cast<quint32>(ms);
    return true;
}

// Takes cameras off the list and queues their removal signals. Those that were ever tried for a
// link are remembered in lost_ with their address, so a later answer from elsewhere still has to
// wait. It closes no connection, and the caller must hold devicesMutex_ and pass a list separate
// from devices_.
void NetDeviceManager::dropDevices(const QList<std::shared_ptr<VnNetDevice>>& gone)
{
    for (const auto& device : gone) {
        devices_.removeOne(device);
        if (device->linkTried()) {
            lost_.insert(device->deviceId(),
                         {device->deviceId(), device->deviceName(), 0, device->ipTo(), device->lastSeenMs(), false});
            // Keeps the memory bounded by forgetting the camera heard from longest ago, together
            // with its claim. The claim goes first, because the key is read from the entry about
            // to be erased.
            if (lost_.size() > kMaxLostRemembered) {
                auto oldest = std::min_element(lost_.begin(), lost_.end(), [](const auto& a, const auto& b) {
                    return a.lastSeenMs < b.lastSeenMs;
                });
                claims_.remove(oldest.key());
                lost_.erase(oldest);
            }
        } else {
            // A camera nobody tried to link has no address worth defending, so its claim goes with
            // it.
            claims_.remove(device->deviceId());
        }
        // The task holds the shared pointer, so the camera's names and index can still be read
        // after it has left the list.
        enqueueTask([this, device] {
            // Logged as its arrival was.
            (loggedArrivals_.remove(device->index()) ? qInfo() : qDebug())
                << "deviceRemovedSig deviceName:" << device->deviceName();
            emit deviceRemovedSig(device->deviceModel(), device->deviceName(), device->index());
        });
    }
}

void NetDeviceManager::clearNetDevice()
{
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    clearUnconnected();
}

// Collects first and drops afterwards, because dropDevices changes the list being walked. Both
// callers hold devicesMutex_.
void NetDeviceManager::clearUnconnected()
{
    QList<std::shared_ptr<VnNetDevice>> gone;
    for (const auto& device : std::as_const(devices_))
        if (!device->isTcpConnected())
            gone << device;
    dropDevices(gone);
}

// Drops cameras that are neither connected nor connecting and have been silent longer than the
// threshold. At 30 s and a time of 100000, one last seen at 69999 goes and one seen at 70000
// stays.
void NetDeviceManager::clearExpiredDevice()
{
    vn::LockGuard<vn::RecursiveMutex> lock(devicesMutex_);
    const qint64 now = NetDeviceHelper::getMsNow();
    QList<std::shared_ptr<VnNetDevice>> gone;
    for (const auto& device : std::as_const(devices_)) {
        if (!device->isTcpConnected() && device->getState() != NetDeviceState::Connecting &&
            device->lastSeenMs() < now - static_cast<qint64>(expireThresholdMs_))
            gone << device;
    }
    dropDevices(gone);
}
