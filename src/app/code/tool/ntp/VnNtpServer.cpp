#include "VnNtpServer.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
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
    delete socket_;
    socket_ = nullptr;
}

qint64 VnNtpServer::lastExchangeMsFor(const QString& peer)
{
    QMutexLocker guard(&s_lastExchangeLock);
    return s_lastExchangeMs.value(peer, -1);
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
    const double t = double(wall_.nowMs()) / 1000.0 + utcOffsetSec_;
    const double deviceTime = getDouble(request.constData() + 24);

    const QByteArray reply = replyFor(request, t);
    socket_->writeDatagram(reply, dgram.senderAddress(), quint16(dgram.senderPort()));

    const QString peer = dgram.senderAddress().toString();
    const qint64 now = steady_.nowMs();
    qint64 previous = -1;
    {
        QMutexLocker guard(&s_lastExchangeLock);
        previous = s_lastExchangeMs.value(peer, -1);
        s_lastExchangeMs.insert(peer, now);
    }
    const qint64 since = previous < 0 ? -1 : now - previous;
    const qint64 diffMs = clockDiffMs(t, deviceTime);
    // Any host can send datagrams: at most kLogBurst exchange lines per window, the rest counted.
    if (logWindowStartMs_ < 0 || now - logWindowStartMs_ >= kLogWindowMs) {
        if (notLogged_ > 0)
            qInfo().noquote() << QStringLiteral("[NTP-SYNC] %1 exchanges not logged in the last %2 s")
                                     .arg(notLogged_)
                                     .arg((now - logWindowStartMs_) / 1000);
        logWindowStartMs_ = now;
        loggedInWindow_ = 0;
        notLogged_ = 0;
    }
    if (loggedInWindow_ >= kLogBurst) {
        ++notLogged_;
        return;
    }
    ++loggedInWindow_;
    qInfo().noquote() << QStringLiteral("[NTP-SYNC] exchange with %1 | sinceLastMs=%2 | deviceClockDiffMs=%3")
                             .arg(peer)
                             .arg(since)
                             .arg(diffMs);
}
