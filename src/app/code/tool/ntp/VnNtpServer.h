#pragma once

#include "VnClock.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QtGlobal>

class QNetworkDatagram;
class QUdpSocket;

// Local UDP time service for the network cameras. A 32-byte request carries the
// device's transmit time (little-endian double seconds) in bytes 24..31; the 32-byte
// reply carries T, that time, T, T, with T the host's local wall-clock time in seconds
// since 1970 counted as if local time were UTC. Lives on the GUI thread.
class VnNtpServer : public QObject {
    Q_OBJECT
public:
    // T is read from `wall`; the interval between exchanges from `steady`.
    explicit VnNtpServer(QObject* parent = nullptr, vn::Clock wall = vn::Clock::wall(), vn::Clock steady = {});
    ~VnNtpServer() override;

    // The steady-clock time of the peer's last exchange; -1 when none.
    static qint64 lastExchangeMsFor(const QString& peer);

    quint16 localPort_ = 0;
    qint32 utcOffsetSec_ = 0;

    static constexpr int kPacketSize = 32;

    // The reply (T, device time, T, T) to one request at server time T; empty when the
    // request is too short to carry the device time.
    static QByteArray replyFor(const QByteArray& request, double serverTime);
    // (serverTime - deviceTime) in milliseconds, truncated toward zero; a difference past
    // the 64-bit range saturates and one that is not a number gives 0.
    static qint64 clockDiffMs(double serverTime, double deviceTime);

private slots:
    void onDataRecv();

private:
    void handleDatagram(const QNetworkDatagram& dgram);

    QUdpSocket* socket_ = nullptr;
    vn::Clock wall_;
    vn::Clock steady_;

    // Exchange lines: at most kLogBurst per kLogWindowMs.
    static constexpr int kLogBurst = 10;
    static constexpr qint64 kLogWindowMs = 10000;
    qint64 logWindowStartMs_ = -1;
    int loggedInWindow_ = 0;
    int notLogged_ = 0;

    static QHash<QString, qint64> s_lastExchangeMs;
    static QMutex s_lastExchangeLock;
};
