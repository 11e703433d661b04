#pragma once

#include "LineTaskObjet.h"
#include "UVCParameter.h"
#include "UvcKind.h"
#include "VnInstalled.h"
#include "VnMutex.h"
#include "VnNetDevice.h"
#include "lib_vlink.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class QUdpSocket;
class UvcAsyncCtrl;
struct ResImageParamDto;

namespace vn {
class ClockTimer;
}

// The process-wide registry of the network cameras: discovery by multicast probe from
// every usable IPv4 interface, one VnNetDevice per answering camera with its network
// device index (bit 31 set), expiry of silent cameras, the 100 ms supply tick of every
// camera's state machine, and the registry signals, each emitted from a task of its
// own queue. Lives on the GUI thread; getNetDevice, getNetDevices, begin/endScan and
// isNetDevice may be called from any thread.
class NetDeviceManager : public LineTaskObjet {
    Q_OBJECT
public:
    // The process's registry: the one the start-up installed (made on the first call when
    // make-on-first-use is on, and then deleted by a post routine of the application
    // object); null once it was taken down.
    static NetDeviceManager* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<NetDeviceManager>& installed();
    NetDeviceManager();
    ~NetDeviceManager() override;
    static bool isNetDevice(quint32 index) { return (index >> 31) != 0; }
    // Cameras found but never linked that are kept; the least recently seen go first.
    static constexpr int kMaxUnlinkedFound = 32;
    // A known camera moves to a new address only after its old one has not answered for
    // this long while the new one did, and never while its link is alive.
    static constexpr qint64 kMoveQuietMs = 3000;
    // Other addresses reported per camera; further ones are refused without a report.
    static constexpr int kMaxConflictReports = 8;
    // New cameras of one scan logged one by one; the scan's summary line counts the rest.
    static constexpr int kLoggedNewPerScan = 16;
    // Linked cameras remembered once dropped, so a later scan keeps the quiet rule for them.
    static constexpr int kMaxLostRemembered = 64;
    // Addresses outside the local network logged when their answers are dropped.
    static constexpr int kMaxOffLinkLogged = 256;

    void initialize(quint16 ntpPort);
    // 0 started, -1 no usable network, -2 a scan runs.
    int beginScanNetDevice();
    void endScanNetDevice();
    std::shared_ptr<VnNetDevice> getNetDevice(quint32 index) const;
    QList<std::shared_ptr<VnNetDevice>> getNetDevices() const;
    std::shared_ptr<UvcAsyncCtrl> getUvcAsyncCtrl(std::shared_ptr<VnNetDevice> device);
    // Binds a saved camera's id to the MAC address it was verified with: answers for that
    // id, or under its name (the one it is announced with), from another MAC are refused and
    // reported (deviceImpostorSig), never linked. An empty mac takes the binding away. With
    // an empty id the camera is bound by its name alone (its MAC was learnt over USB before
    // its id was known); a binding by id under that name replaces it.
    void bindCamera(const QString& deviceId, const QString& mac, const QString& name);
    // The address a saved camera without a binding was saved with, by the name it is
    // announced with: an answer from there takes that name over from a camera at another
    // address whose link is not verified. An empty address takes it away.
    void setSavedAddress(const QString& name, const QString& address);
    // The MAC the host's neighbour table holds for the camera's address, when traffic of the
    // current control connection confirmed it; empty otherwise.
    QString linkMacOf(quint32 index) const;
    // The local addresses on which linked, verified cameras were found.
    QList<QHostAddress> verifiedCameraInterfaces() const;
    // The addresses of the linked, verified cameras themselves.
    QList<QHostAddress> verifiedCameraAddresses() const;
    void onNetDeviceArrived(int instanceNo, std::shared_ptr<VnNetDevice> device);
    bool setExpireThresholdSec(quint32 sec);
    quint32 getExpireThresholdSec() const { return expireThresholdMs_ / 1000; }
    quint16 ntpPort() const { return ntpPort_; }

    int sendMulticastPacket(lib_vlink_init_info info, const unsigned char* data, quint16 len);
    int sendTcpPacket(lib_vlink_init_info info, const unsigned char* data, quint16 len);
    // Scan and expiry steps of the supply tick, without ticking the cameras.
    void onTimerSupply(quint64 nowMs);
    // Drops every camera without a connected control socket.
    void clearNetDevice();

    // Stream push and time sync of one camera. The push starts block the calling thread
    // until the camera answers or the timeout passes: never call them on the GUI thread.
    // startRistPush: 0 started; -1 no such camera; -2 not verified; -3 no acknowledgement;
    // -4 acknowledgement unreadable; -5 refused; -6 not time-synchronised.
    int startRistPush(quint32 index, quint32 fps, quint32 width, quint32 height, quint32 videoBitrate,
                      quint32 timeoutMs);
    // 0 request queued; -1 no such camera; -2 not verified.
    int stopRistPush(quint32 index);
    // 0 verification restarted (or already verified); -1 no such camera.
    int retryVerify(quint32 index);
    // Tells the camera to sync its clock with the local time server.
    void setNtpInfo(quint32 index);
    // 0 ok; -1 arguments refused; -2 no such camera or not verified; -3 no reply in time;
    // -4 reply not a JSON object; -5 refused.
    int startVntpPush(quint32 index, const QString& url, quint32 fps, quint32 width, quint32 height, quint32 bitrate,
                      quint32 timeoutMs);
    int stopVntpPush(quint32 index, quint32 timeoutMs);

    // The UvcKind and UVCParameter a network image-parameter reply reports.
    static std::pair<UvcKind, UVCParameter> toUvcParam(const ResImageParamDto& dto);

signals:
    void deviceScanBeginSig(quint64 tid);
    void deviceScanEndSig(quint64 tid, bool autoFlag);
    void deviceAddedSig(QString deviceModel, QString deviceId, quint32 index);
    void deviceRemovedSig(QString deviceModel, QString deviceId, quint32 index);
    void connStaChgSig(QString deviceName, quint32 index, int from, int to);
    void ntpSyncedSig(QString deviceName, quint32 index);
    void deviceInfoChgSig(quint32 index);
    void cmdRespRecvSig(quint32 index, int cmd, QByteArray json);
    void uvcParamRecvSig(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source);
    // Another address answered with a known camera's id and was refused: once per camera
    // and address. bound: the camera is bound to its MAC.
    void deviceConflictSig(QString deviceName, quint32 index, QString knownAddress, QString otherAddress, bool bound);
    // An answer for a bound camera came from a host with another MAC and was refused: once
    // per camera and address. deviceName is the bound camera's name.
    void deviceImpostorSig(QString deviceName, QString otherAddress, QString otherMac);

public slots:
    void onUdpReadyRead();
    void createSeedTimer();
    void onSeedTimerOut();
    void scanNetDevice();

private:
    bool isIndexIdle(quint32 index) const VN_REQUIRES(devicesMutex_);
    void checkScanDevice(quint64 now);
    void clearExpiredDevice();
    void clearUnconnected() VN_REQUIRES(devicesMutex_);
    // The number of cameras dropped.
    int trimUnlinked() VN_REQUIRES(devicesMutex_);
    void dropDevices(const QList<std::shared_ptr<VnNetDevice>>& gone) VN_REQUIRES(devicesMutex_);
    void installCallbacks(VnNetDevice& device);
    void releaseDiscovery(quint32 number);
    // What an answer is weighed against: the camera as last heard.
    struct KnownCamera {
        QString deviceId;
        QString deviceName;
        quint32 index = 0;  // 0 once dropped
        QString address;
        qint64 lastSeenMs = 0;
        bool alive = false;  // its link is up or being made
    };
    // Whether an answer for a known camera from address may update it (and move it there).
    bool acceptAnswerAddress(const KnownCamera& known, const QString& address, qint64 now) VN_REQUIRES(devicesMutex_);
    // Whether the datagram being parsed came from the network of the interface it reached.
    bool answerFromLocalNetwork(int instanceNo);
    // Whether an answer from address may stand for the camera with that id: true when the
    // id is not bound or the host at address has the bound MAC.
    bool answerMatchesBinding(const VnNetDevice& device) VN_REQUIRES(devicesMutex_);
    // The binding of the camera by its id, or else by its name; null when there is none.
    struct Binding;
    Binding* bindingOf(const VnNetDevice& device) VN_REQUIRES(bindingsMutex_);
    Binding* bindingOf(const QString& deviceId, const QString& deviceName) VN_REQUIRES(bindingsMutex_);
    // Whether the host at the far end of the device's control link is its bound camera.
    VnNetDevice::LinkPeer linkPeerOf(VnNetDevice& device);
    // Reports an answer or link from another MAC than the binding's, once per address.
    void reportImpostor(Binding& binding, const VnNetDevice& device, const QString& mac) VN_REQUIRES(bindingsMutex_);
    // Drops the cameras with that id at other addresses whose link is not verified when the
    // answer comes from the address its record was saved with.
    void yieldToSavedAddress(const VnNetDevice& device) VN_REQUIRES(devicesMutex_);

    // A known camera's answers from other addresses: the one that may take over once the
    // old address stays silent, and those already reported.
    struct AddressClaim {
        QString address;
        qint64 sinceMs = 0;
        QSet<QString> reported;
    };
    // What the discovery sockets of one scan received; written as one line once the scan
    // has ended and its last socket is released.
    struct ScanTally {
        quint64 tid = 0;
        bool ended = false;
        int sockets = 0;
        int answers = 0;
        int added = 0;
        int known = 0;
        int surplus = 0;
        int readdressed = 0;
    };
    ScanTally* tallyOf(int instanceNo);
    void closeTally(quint64 serial, bool ended);
    struct Binding {
        QString mac;
        QString name;
        QSet<QString> reported;
    };

    mutable vn::RecursiveMutex devicesMutex_;
    vn::ClockTimer* seedTimer_ = nullptr;
    QList<std::shared_ptr<VnNetDevice>> devices_ VN_GUARDED_BY(devicesMutex_);
    quint32 nextDeviceNo_ VN_GUARDED_BY(devicesMutex_) = 1;
    // By camera id; kept for the linked cameras of lost_.
    QHash<QString, AddressClaim> claims_ VN_GUARDED_BY(devicesMutex_);
    // Linked cameras dropped by a scan or the expiry sweep, by id: their address and when
    // it was last heard.
    QHash<QString, KnownCamera> lost_ VN_GUARDED_BY(devicesMutex_);
    // Taken last: the link check asks for the bindings under a camera's state lock.
    mutable vn::Mutex bindingsMutex_;
    QHash<QString, Binding> bindings_ VN_GUARDED_BY(bindingsMutex_);
    // By name: cameras bound before their id is known.
    QHash<QString, Binding> nameBindings_ VN_GUARDED_BY(bindingsMutex_);
    // By name: the address of a saved camera without a binding.
    QHash<QString, QString> savedAddresses_ VN_GUARDED_BY(bindingsMutex_);
    QSet<QString> offLinkLogged_;
    quint32 nextInstanceNo_ = 1;
    QMap<quint32, QUdpSocket*> udpSockets_;
    QMap<quint32, lib_vlink_t*> vlinkInstances_;
    std::atomic_bool inScanning_{false};
    std::atomic<quint16> scanProbesLeft_{0};
    quint64 lastProbeMs_ = 0;
    quint64 deviceScanTid_ = 0;
    quint64 lastExpireCheckMs_ = 0;
    quint32 expireThresholdMs_ = 300000;
    quint16 ntpPort_ = 0;
    // Sender of the datagram being parsed: where a discovery answer really came from.
    QHostAddress answerSender_;
    // GUI thread only: the scan each discovery socket belongs to, the tallies of the scans
    // still listening, and the cameras whose arrival was logged.
    quint64 scanSerial_ = 0;
    QHash<quint32, quint64> probeScan_;
    QMap<quint64, ScanTally> scanTallies_;
    QSet<quint32> loggedArrivals_;
};
