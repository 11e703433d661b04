#pragma once

#include "VnClock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

namespace vn {
class ClockTimer;
}
class QHostAddress;
class QNetworkDatagram;
class QUdpSocket;

// Local UDP time service for the network cameras. A 32-byte request carries the
// device's transmit time (little-endian double seconds) in bytes 24..31; the 32-byte
// reply carries T, that time, T, T, with T the host's local wall-clock time in seconds
// since 1970 counted as if local time were UTC. Only requests that arrive on an
// interface facing cameras (one holding an address on which a camera was found) from a
// sender on that interface's network are answered, at most kBurst at once per sender and
// one more each kRefillMs, and at most kTotalPerSecond in any second for all senders; a
// verified camera's own address is answered within its own allowance before that shared cap,
// and its answers do not count toward it. The log gets one summary line per
// interval, not a line per datagram, written when the interval ends even when nothing follows (and at the end). Lives
// on the GUI thread.
class VnNtpServer : public QObject {
    Q_OBJECT
public:
    // T is read from `wall`; the interval between exchanges from `steady`.
    explicit VnNtpServer(QObject* parent = nullptr, vn::Clock wall = vn::Clock::wall(), vn::Clock steady = {});
    ~VnNtpServer() override;

    // The local addresses on which network cameras were found; asked per request. Until
    // one is set, no interface faces cameras.
    using CameraAddresses = std::function<QList<QHostAddress>()>;
    void setCameraAddresses(CameraAddresses source) { cameraAddresses_ = std::move(source); }
    // The addresses of the verified cameras themselves; asked per request.
    void setVerifiedCameras(CameraAddresses source) { verifiedCameras_ = std::move(source); }

    // The steady-clock time of the peer's last exchange; -1 when none.
    static qint64 lastExchangeMsFor(const QString& peer);

    quint16 localPort_ = 0;
    qint32 utcOffsetSec_ = 0;

    static constexpr int kPacketSize = 32;
    // Senders whose last exchange is kept; the one with the oldest exchange goes first.
    static constexpr int kMaxPeers = 256;
    // Shortest interval between two summary lines of the log.
    static constexpr qint64 kSummaryIntervalMs = 60000;
    // Answers to one sender: at most kBurst at once, one more each kRefillMs; the state
    // of at most kMaxSenders senders is kept (the one seen longest ago goes first).
    static constexpr int kBurst = 4;
    static constexpr qint64 kRefillMs = 1000;
    static constexpr int kMaxSenders = 256;
    // Answers to all senders together in any window of kTotalWindowMs.
    static constexpr int kTotalPerSecond = 32;
    static constexpr qint64 kTotalWindowMs = 1000;

    // Whether `sender` lies in the network of one of the address entries (address and
    // netmask); an entry without a netmask only matches its own address.
    static bool onLocalNetwork(const QList<QNetworkAddressEntry>& entries, const QHostAddress& sender);
    // Number of senders whose last exchange is kept.
    static int peerCount();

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
    void writeSummary(qint64 now);
    // Whether the request came in on an interface facing cameras from its network.
    bool fromCameraNetwork(int interfaceIndex, const QHostAddress& sender, qint64 now);
    void readInterfaces(qint64 now);
    // Whether the sender is one of the verified cameras.
    bool fromVerifiedCamera(const QHostAddress& sender) const;
    // Takes one answer from the sender's allowance; false when none is left.
    bool takeAnswer(const QHostAddress& sender, qint64 now);
    static qint64 notePeer(const QString& peer, qint64 now);
    // Whether the answers to all senders leave room for one more now; noteTotal counts it.
    bool totalRoom(qint64 now) const;
    void noteTotal(qint64 now);

    static constexpr qint64 kInterfacesRefreshMs = 10000;
    // An interface not yet known is looked for at most this often.
    static constexpr qint64 kUnknownInterfaceRefreshMs = 1000;
    struct Allowance {
        int left = kBurst;
        qint64 sinceMs = 0;  // of the last refill
        qint64 seenMs = 0;
    };
    CameraAddresses cameraAddresses_;
    CameraAddresses verifiedCameras_;
    QHash<int, QList<QNetworkAddressEntry>> interfaces_;  // by interface index
    qint64 interfacesReadMs_ = 0;
    bool interfacesRead_ = false;
    QHash<QString, Allowance> allowances_;
    // Times of the last kTotalPerSecond answers, oldest first.
    std::array<qint64, kTotalPerSecond> totalTimes_{};
    int totalNext_ = 0;
    int totalCount_ = 0;
    qint64 answered_ = 0;
    qint64 refused_ = 0;
    qint64 limited_ = 0;
    qint64 lastSummaryMs_ = 0;
    bool summaryLogged_ = false;
    QString lastExchange_;  // of the interval, for its summary
    vn::ClockTimer* summaryTimer_ = nullptr;

    QUdpSocket* socket_ = nullptr;
    vn::Clock wall_;
    vn::Clock steady_;

    static QHash<QString, qint64> s_lastExchangeMs;
    static QMutex s_lastExchangeLock;
};
