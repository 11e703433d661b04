/*
 * Answers time requests on a UDP socket and logs a periodic summary of what came in. A datagram
 * passes the interface and subnet check, then the shared cap unless it comes from a verified
 * camera, then the sender's own allowance; only then is a reply sent and the exchange noted.
 * Limits and intervals run on steady_, while the time sent comes from wall_. The allowances,
 * counters and interface table have no lock, so everything that touches them must stay on one
 * thread; the static exchange times are shared by all instances and guarded by a mutex.
 */
#include "VnNtpServer.h"

#include "VnClockTimer.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimeZone>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

QHash<QString, qint64> VnNtpServer::s_lastExchangeMs;
QMutex VnNtpServer::s_lastExchangeLock;

namespace {

// Copies the bits through an integer because the position in the packet need not be aligned for a
// double and the byte order must not depend on the host. 1.0 is written as 00 00 00 00 00 00 F0
// 3F.
void putDouble(char* at, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, at);
}

double getDouble(const char* at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

VnNtpServer::VnNtpServer(QObject* parent, vn::Clock wall, vn::Clock steady)
    : QObject(parent), socket_(new QUdpSocket(this)), wall_(wall), steady_(steady)
{
    summaryTimer_ = new vn::ClockTimer(steady_, this);
    summaryTimer_->setSingleShot(true);
    connect(summaryTimer_, &vn::ClockTimer::timeout, this, [this] { writeSummary(steady_.nowMs()); });
    // Port 0 lets the system pick a free port. When the bind fails, localPort_ stays 0 and
    // readyRead is never connected, so no request is handled.
    if (!socket_->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        qCritical() << "Bind err.";
        return;
    }
    utcOffsetSec_ = QDateTime::currentDateTime().offsetFromUtc();
    qInfo() << "utcOffsetSec_:" << utcOffsetSec_;
    localPort_ = socket_->localPort();
    qInfo() << "localPort_:" << localPort_;
    connect(socket_, &QUdpSocket::readyRead, this, &VnNtpServer::onDataRecv);
}

VnNtpServer::~VnNtpServer()
{
    // Counts gathered since the last summary would otherwise be lost with the object.
    if (answered_ > 0 || refused_ > 0 || limited_ > 0)
        writeSummary(steady_.nowMs());
    delete socket_;
    socket_ = nullptr;
}

qint64 VnNtpServer::lastExchangeMsFor(const QString& peer)
{
    QMutexLocker guard(&s_lastExchangeLock);
    return s_lastExchangeMs.value(peer, -1);
}

int VnNtpServer::peerCount()
{
    QMutexLocker guard(&s_lastExchangeLock);
    return int(s_lastExchangeMs.size());
}

bool VnNtpServer::onLocalNetwork(const QList<QNetworkAddressEntry>& entries, const QHostAddress& sender)
{
    bool ok = false;
    const quint32 v4 = sender.toIPv4Address(&ok);
    const QHostAddress from = ok ? QHostAddress(v4) : sender;
    for (const QNetworkAddressEntry& e : entries) {
        if (e.ip().protocol() != from.protocol())
            continue;
        if (e.prefixLength() < 0 ? e.ip() == from : from.isInSubnet(e.ip(), e.prefixLength()))
            return true;
    }
    return false;
}

void VnNtpServer::readInterfaces(qint64 now)
{
    // Cleared first so that interfaces that went down or vanished drop out. The keys are the
    // indexes that datagrams carry.
    interfaces_.clear();
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces())
        if (itf.flags().testFlag(QNetworkInterface::IsUp))
            interfaces_.insert(itf.index(), itf.addressEntries());
    interfacesReadMs_ = now;
    interfacesRead_ = true;
}

bool VnNtpServer::fromCameraNetwork(int interfaceIndex, const QHostAddress& sender, qint64 now)
{
    // Index 0 means that the datagram does not tell its interface; it is refused, since no network
    // can be checked for it.
    if (interfaceIndex <= 0 || !cameraAddresses_)
        return false;
    // Interfaces come and go: the table is read again now and then, and sooner for an
    // interface it does not hold.
    if (!interfacesRead_ || now - interfacesReadMs_ >= kInterfacesRefreshMs ||
        (!interfaces_.contains(interfaceIndex) && now - interfacesReadMs_ >= kUnknownInterfaceRefreshMs))
        readInterfaces(now);
    const auto it = interfaces_.constFind(interfaceIndex);
    if (it == interfaces_.constEnd())
        return false;
    const QList<QHostAddress> cameras = cameraAddresses_();
    const bool facing =
        std::any_of(it->cbegin(), it->cend(), [&](const QNetworkAddressEntry& e) { return cameras.contains(e.ip()); });
    return facing && onLocalNetwork(*it, sender);
}

bool VnNtpServer::fromVerifiedCamera(const QHostAddress& sender) const
{
    if (!verifiedCameras_)
        return false;
    // Both sides are reduced to plain IPv4 where possible, so a mapped address equals its plain
    // form.
    bool ok = false;
    const quint32 v4 = sender.toIPv4Address(&ok);
    const QHostAddress from = ok ? QHostAddress(v4) : sender;
    const QList<QHostAddress> cameras = verifiedCameras_();
    return std::any_of(cameras.cbegin(), cameras.cend(), [&](const QHostAddress& c) {
        bool cv4 = false;
        const quint32 c4 = c.toIPv4Address(&cv4);
        return (cv4 ? QHostAddress(c4) : c) == from;
    });
}

// Works as a token bucket filled on demand, without a timer. Four answers at 0 ms empty it; a
// request at 2500 ms earns 2 refills, moves sinceMs to 2000 and leaves 1 after its own answer. The
// remaining 500 ms count toward the next refill.
bool VnNtpServer::takeAnswer(const QHostAddress& sender, qint64 now)
{
    const QString key = sender.toString();
    auto it = allowances_.find(key);
    if (it == allowances_.end()) {
        if (allowances_.size() >= kMaxSenders) {
            auto oldest = allowances_.begin();
            for (auto a = allowances_.begin(); a != allowances_.end(); ++a)
                if (a->seenMs < oldest->seenMs)
                    oldest = a;
            allowances_.erase(oldest);
        }
        it = allowances_.insert(key, Allowance{kBurst, now, now});
    }
    Allowance& a = *it;
    a.seenMs = now;
    // A time earlier than sinceMs gives no refill instead of taking answers away.
    const qint64 refills = std::max<qint64>(0, now - a.sinceMs) / kRefillMs;
    if (refills > 0) {
        a.left = int(std::min<qint64>(kBurst, a.left + refills));
        a.sinceMs = a.left == kBurst ? now : a.sinceMs + refills * kRefillMs;
    }
    // sinceMs is untouched here, so a sender that keeps asking while empty does not put off its
    // next refill.
    if (a.left == 0)
        return false;
    if (a.left == kBurst)
        a.sinceMs = now;  // the refill counts from the first answer taken
    --a.left;
    return true;
}

// Until the ring has filled once, totalCount_ decides, because the unused slots hold no real
// times. If the 32 kept answers start at 5000 ms, one more fails at 5900 and passes at 6000.
bool VnNtpServer::totalRoom(qint64 now) const
{
    // The next slot holds the oldest of the last kTotalPerSecond answers.
    return totalCount_ < kTotalPerSecond || now - totalTimes_[size_t(totalNext_)] >= kTotalWindowMs;
}

void VnNtpServer::noteTotal(qint64 now)
{
    // Overwrites the slot that totalRoom has just compared, so call it only after totalRoom has
    // returned true for the same request.
    totalTimes_[size_t(totalNext_)] = now;
    totalNext_ = (totalNext_ + 1) % kTotalPerSecond;
    totalCount_ = std::min(totalCount_ + 1, kTotalPerSecond);
}

qint64 VnNtpServer::notePeer(const QString& peer, qint64 now)
{
    QMutexLocker guard(&s_lastExchangeLock);
    const qint64 previous = s_lastExchangeMs.value(peer, -1);
    // Only a new peer can push another out; a known one just has its time replaced.
    if (previous < 0 && s_lastExchangeMs.size() >= kMaxPeers) {
        auto oldest = s_lastExchangeMs.begin();
        for (auto it = s_lastExchangeMs.begin(); it != s_lastExchangeMs.end(); ++it)
            if (it.value() < oldest.value())
                oldest = it;
        s_lastExchangeMs.erase(oldest);
    }
    s_lastExchangeMs.insert(peer, now);
    return previous;
}

void VnNtpServer::onDataRecv()
{
    while (socket_->hasPendingDatagrams())
        handleDatagram(socket_->receiveDatagram());
}

QByteArray VnNtpServer::replyFor(const QByteArray& request, double serverTime)
{
    if (request.size() < kPacketSize)
        return {};  // carries no device time: nothing past its end is read
    // The buffer can start uninitialized because the four 8-byte writes cover all 32 bytes. The
    // device time is copied as raw bytes, so the device gets back exactly the bits it sent.
    QByteArray reply(kPacketSize, Qt::Uninitialized);
    char* out = reply.data();
    putDouble(out + 0, serverTime);
    std::memcpy(out + 8, request.constData() + 24, 8);
    putDouble(out + 16, serverTime);
    putDouble(out + 24, serverTime);
    return reply;
}

qint64 VnNtpServer::clockDiffMs(double serverTime, double deviceTime)
{
    // Any sender chooses the device time: keep the conversion defined for every double.
    const double ms = (serverTime - deviceTime) * 1000.0;
    if (std::isnan(ms))
        return 0;
    // The bound is 2^63, which a double holds exactly while the largest qint64 does not.
    // Converting a value at or past it would be undefined, hence >= here.
    if (ms >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (ms <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(ms);
}

void VnNtpServer::handleDatagram(const QNetworkDatagram& dgram)
{
    const QByteArray request = dgram.data();
    if (request.size() < kPacketSize)
        return;  // dropped
    const qint64 now = steady_.nowMs();
    const QHostAddress from = dgram.senderAddress();
    const bool cameraNetwork = fromCameraNetwork(dgram.interfaceIndex(), from, now);
    // A verified camera is answered within its own allowance, whatever the other senders ask.
    const bool camera = cameraNetwork && fromVerifiedCamera(from);
    // The order matters: senders outside the camera networks get no entry in allowances_, and
    // takeAnswer comes last because it spends an answer, so a request stopped by the shared cap
    // costs its sender nothing.
    if (!cameraNetwork) {
        ++refused_;
    } else if ((!camera && !totalRoom(now)) || !takeAnswer(from, now)) {
        ++limited_;
    } else {
        if (!camera)
            noteTotal(now);
        // With the wall clock at 1700000000500 ms and an offset of 28800 s, t is 1700028800.5.
        const double t = double(wall_.nowMs()) / 1000.0 + utcOffsetSec_;
        const double deviceTime = getDouble(request.constData() + 24);
        socket_->writeDatagram(replyFor(request, t), from, quint16(dgram.senderPort()));
        ++answered_;
        const QString peer = from.toString();
        const qint64 previous = notePeer(peer, now);
        lastExchange_ = QStringLiteral("exchange with %1 | sinceLastMs=%2 | deviceClockDiffMs=%3")
                            .arg(peer)
                            .arg(previous < 0 ? -1 : now - previous)
                            .arg(clockDiffMs(t, deviceTime));
    }
    // The first datagram is summarized at once. After a summary at 10000 ms, a datagram at 25000
    // starts the timer for the remaining 45000 ms, and later ones leave the running timer alone.
    if (summaryLogged_ && now - lastSummaryMs_ < kSummaryIntervalMs) {
        // Counted; written when the interval ends, whether or not more datagrams come.
        if (!summaryTimer_->isActive())
            summaryTimer_->start(int(lastSummaryMs_ + kSummaryIntervalMs - now));
        return;
    }
    writeSummary(now);
}

// One line per interval: the latest exchange and what came since the last line.
void VnNtpServer::writeSummary(qint64 now)
{
    // A datagram can get here after the interval has ended but before the timer fires; left
    // running, the timer would write a second line right after this one.
    summaryTimer_->stop();
    qInfo().noquote() << QStringLiteral(
                             "[NTP-SYNC] %1 | answered=%2 | refused=%3 (not from a camera network) | limited=%4")
                             .arg(lastExchange_.isEmpty() ? QStringLiteral("no exchange") : lastExchange_)
                             .arg(answered_)
                             .arg(refused_)
                             .arg(limited_);
    lastExchange_.clear();
    answered_ = 0;
    refused_ = 0;
    limited_ = 0;
    lastSummaryMs_ = now;
    summaryLogged_ = true;
}
