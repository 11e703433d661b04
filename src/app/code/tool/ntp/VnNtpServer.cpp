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

#include <cmath>
#include <cstring>
#include <limits>

QHash<QString, qint64> VnNtpServer::s_lastExchangeMs;
QMutex VnNtpServer::s_lastExchangeLock;

namespace {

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
    if (answered_ > 0 || refused_ > 0)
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

bool VnNtpServer::senderAllowed(const QHostAddress& sender, qint64 now)
{
    if (!entriesRead_ || now - entriesReadMs_ >= kInterfacesRefreshMs) {
        localEntries_.clear();
        for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces())
            if (itf.flags().testFlag(QNetworkInterface::IsUp))
                localEntries_ << itf.addressEntries();
        entriesReadMs_ = now;
        entriesRead_ = true;
    }
    return onLocalNetwork(localEntries_, sender);
}

qint64 VnNtpServer::notePeer(const QString& peer, qint64 now)
{
    QMutexLocker guard(&s_lastExchangeLock);
    const qint64 previous = s_lastExchangeMs.value(peer, -1);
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
    const bool allowed = senderAllowed(from, now);
    if (allowed) {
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
    } else {
        ++refused_;
    }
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
    summaryTimer_->stop();
    qInfo().noquote() << QStringLiteral("[NTP-SYNC] %1 | answered=%2 | refused=%3 (not on a local network)")
                             .arg(lastExchange_.isEmpty() ? QStringLiteral("no exchange") : lastExchange_)
                             .arg(answered_)
                             .arg(refused_);
    lastExchange_.clear();
    answered_ = 0;
    refused_ = 0;
    lastSummaryMs_ = now;
    summaryLogged_ = true;
}
