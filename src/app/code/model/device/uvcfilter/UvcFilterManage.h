#pragma once

#include "DeviceCapabilityConfig.h"
#include "DeviceType.h"
#include "FilterModel.h"
#include "SerialTaskRunner.h"
#include "UVCParameter.h"
#include "UvcAsyncCtrl.h"
#include "UvcKind.h"
#include "VideoDeviceInfo.h"
#include "VnClock.h"
#include "VnInstalled.h"
#include "VnMutex.h"
#include "VnUsbDevice.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class NetDeviceManager;
class UsbDeviceManager;
class UsbUvcCtrl;
class VideoDeviceManage;

namespace vn {
class ClockTimer;
}

// The capture side as the image-parameter service asks it.
class UvcCaptureSource {
public:
    virtual ~UvcCaptureSource() = default;
    virtual bool isVideoStreamRunning(quint32 deviceIndex) = 0;
    // Camera index of the device's capture record; empty when there is none.
    virtual std::optional<quint32> cameraIndexOf(const QString& deviceKey) = 0;
    virtual void forceReopenVideoCapturer(quint32 cameraIndex) = 0;
};

// Reads, announces and writes the image parameters of USB and network cameras.
// GUI thread, except the reads handed to the serial runner.
class UvcFilterManage : public QObject {
    Q_OBJECT
public:
    struct PendingUvcParam {
        qint64 value = 0;
        bool isAuto = false;
    };

    struct Options {
        // Write stamps and the notification and reopen timers.
        vn::Clock clock;
        // VideoDeviceManage::Instance() when null.
        VideoDeviceManage* registry = nullptr;
        // USB: 0 when the manager holds a device with the index, -1 otherwise.
        std::function<int(quint32 index, VnUsbDevice& out)> usbDeviceByIndex;
        // A new asynchronous channel of the device.
        std::function<std::shared_ptr<UvcAsyncCtrl>(const VnUsbDevice& device)> usbAsyncCtrl;
        // The device's synchronous control object; null when it cannot be made.
        std::function<std::shared_ptr<UsbUvcCtrl>(const VnUsbDevice& device)> usbSyncCtrl;
        // Network: the connected camera's channel; asks an unconnected one to connect and answers null.
        std::function<std::shared_ptr<UvcAsyncCtrl>(quint32 index)> netAsyncCtrl;
        // Model tables; the process's when empty.
        std::function<bool(DeviceType, DeviceCapability)> hasCapability;
        std::function<bool(DeviceType)> isSonix;
    };

    // Lock commands that follow a user's change.
    using HidLockSender = std::function<void(const QString& deviceKey, FilterParamKey key, bool lock, qint64 value)>;
    using ExtLockSender = std::function<void(FilterParamKey key, quint32 deviceIndex, bool lock)>;

    // Value of a remembered-value look-up that found nothing.
    static constexpr qint64 kNoValue = std::numeric_limits<qint64>::min();
    static constexpr int kEchoWindowMs = 800;
    static constexpr int kNotifyDebounceMs = 200;
    static constexpr int kSonixCommitReopenMs = 300;
    static constexpr int kSonixResetReopenMs = 800;

    // The process's service: the one the start-up installed (made by create() over the
    // process's USB and network managers on the first call when make-on-first-use is on);
    // null once the start-up took it down.
    static UvcFilterManage* Instance();
    static UvcFilterManage* instance() { return Instance(); }
    // Where the start-up installs the service it owns.
    static vn::Installed<UvcFilterManage>& installed();
    // A service over the given managers (either may be null), their reports attached.
    static std::unique_ptr<UvcFilterManage> create(UsbDeviceManager* usb, NetDeviceManager* net);
    // Options over the given managers (either may be null).
    static Options managerOptions(UsbDeviceManager* usb, NetDeviceManager* net);

    explicit UvcFilterManage(Options options, QObject* parent = nullptr);
    ~UvcFilterManage() override;

    // Queued connections of the managers' reports to the receive slots.
    void attachUsbManager(UsbDeviceManager* usb);
    void attachNetManager(NetDeviceManager* net);
    // Installs the registry neighbour and forwards the parameter signals to the registry.
    void attachRegistry(VideoDeviceManage* registry);
    void setLockSenders(HidLockSender hid, ExtLockSender ext);
    // Set once; later calls are ignored. Capture starts reach onVideoCapturerStarted.
    void installCaptureSource(std::shared_ptr<UvcCaptureSource> source);

    static FilterParamKey keyByUvcKind(UvcKind kind);
    static FilterParamKey getFilterParamKeyByNetKind(int netKind);
    static QString keyName(FilterParamKey key);
    QList<FilterParamKey> uvcParamKeys() const { return uvcParamKeys_; }

    // Reads.
    std::shared_ptr<UvcAsyncCtrl> getUvcAsyncCtrl(const QString& deviceKey, ConnectedType type, quint32 deviceIndex);
    void loadUvcParamsByUsbAsyncCtrl(const QString& deviceKey, ConnectedType type, quint32 deviceIndex);
    void sendGetUvc(const std::shared_ptr<UvcAsyncCtrl>& ctrl, FilterParamKey key);
    void getUvcParamsByNetAsyncCtrl(const QString& deviceKey, quint32 deviceIndex, FilterParamKey key);
    void loadSingleUvcParamByUsbDevice(const QString& deviceKey, quint32 deviceIndex, FilterParamKey key);
    std::optional<FilterParam> findFilterParamByKey(const QString& deviceKey, FilterParamKey key) const;
    bool isParamAuto(const QString& deviceKey, FilterParamKey key) const;
    qint64 rememberUvcValue(quint32 deviceIndex, FilterParamKey key, qint64 value, qint64 result);
    void markSelfUvcWrite(quint32 deviceIndex, FilterParamKey key);
    void flushUvcControlNotify(quint32 deviceIndex);
    void snapshotUvcParams(const char* reason);
    void diffUvcSnapshot(quint32 deviceIndex, const QHash<FilterParamKey, FilterParam>& snapshot, const char* reason);
    bool snapshotRunning() const;

    // Writes.
    void changeUvcParam(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto);
    void setUvcParamsByUsbAsyncCtrl(const QString& deviceKey, quint32 deviceIndex, ConnectedType type,
                                    FilterParamKey key, qint64 value, bool isAuto);
    void reapplyPendingUvcParams(const QString& deviceKey, quint32 deviceIndex, ConnectedType type);
    // Values the user set in an earlier run: written like pending writes once the device's
    // stream starts (at once when it runs already); a value already pending is kept.
    void restoreUvcParams(const QString& deviceKey, const QMap<FilterParamKey, PendingUvcParam>& values);
    QMap<FilterParamKey, PendingUvcParam> pendingUvcParams(const QString& deviceKey) const
    {
        return pendingUvcParams_.value(deviceKey);
    }
    void resetUvc(const QString& deviceKey);
    void commitSonixParam(const QString& deviceKey, FilterParamKey key);
    void commitSonixReset(const QString& deviceKey);
    void scheduleSonixReopen(const QString& deviceKey, int delayMs);

    // Filter presets.
    static std::optional<Filter> matchFilter(QList<Filter> filters, const QHash<FilterParamKey, FilterParam>& params);
    static std::optional<Filter> findFilterByKey(const QList<Filter>& filters, FilterKey key);
    void applyFilter(const QString& deviceKey, FilterKey key);
    void changeCurrentFilter(const QString& deviceKey, FilterKey key);
    static void updatedFiltersByUvcKey(QList<Filter>& filters, FilterKey filterKey, FilterParamKey paramKey,
                                       const FilterParam& param);
    // The preset lists of the model preset files in folder, by model. A file without a
    // usable "filters" array adds nothing; a preset or value with an unknown key is skipped.
    static QMap<DeviceType, QList<Filter>> readTypeFilters(const QString& folder);
    // Reads them and announces them with sigAllTypeFiltersLoaded.
    void loadAllTypeFilters(const QString& folder);

public slots:
    void onUsbUvcParamRecv(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source);
    void onNetUvcParamRecv(quint32 index, UvcKind kind, UVCParameter param, UvcParamSource source);
    void onUsbUvcControlChanged(quint32 deviceIndex, int uvcControlId);
    // Stream-start hook: pending writes, then a snapshot.
    void onVideoCapturerStarted(bool ok, quint32 index);

signals:
    void sigAllTypeFiltersLoaded(QMap<DeviceType, QList<Filter>> allTypeDefaultFilters);
    void sigDevicePackageSnChanged(QString deviceKey, QString packageSn);
    void sigUvcParamsMapLoaded(QString deviceKey, QHash<FilterParamKey, FilterParam> uvcParamsMap);
    void sigCurrentFilterChanged(QString deviceKey, FilterKey currentFilter);
    void sigUvcParamChanged(QString deviceKey, FilterParamKey filterParamKey, FilterParam filterParam);
    // A value the user set (page, preset, reset, hotkey, remote), as it is sent to the device.
    void sigUvcParamChosen(QString deviceKey, FilterParamKey filterParamKey, qint64 value, bool isAuto);

private:
    VideoDeviceManage* registry() const;
    // The record of the camera at index when it is connected over link; otherwise none,
    // after logging notFound or wrongLink.
    std::optional<VideoDeviceInfo> recordOver(quint32 index, ConnectedType link, const char* notFound,
                                              const char* wrongLink) const;
    // The single-shot timer in slot, made on the first call to run onTimeout.
    vn::ClockTimer* singleShotTimer(vn::ClockTimer*& slot, std::function<void()> onTimeout);
    bool hasCapability(DeviceType type, DeviceCapability cap) const;
    bool isSonix(DeviceType type) const;
    // Replaces a reported exposure range by the model's table range and converts the value.
    void applyEvRange(DeviceType type, UVCParameter& param) const;
    void syncLock(const QString& deviceKey, quint32 deviceIndex, DeviceType type, FilterParamKey key,
                  const FilterParam& param);
    static UVCParameter readSync(UsbUvcCtrl& ctrl, FilterParamKey key, bool* handled);
    void reopenSonix(const QString& deviceKey);

    Options options_;
    QList<FilterParamKey> uvcParamKeys_;
    SerialTaskRunner serialRunner_;
    QHash<QString, vn::ClockTimer*> sonixReopenTimers_;
    QHash<QString, QMap<FilterParamKey, PendingUvcParam>> pendingUvcParams_;
    std::shared_ptr<UvcCaptureSource> reapplyHookSource_;
    QHash<quint32, vn::ClockTimer*> uvcNotifyTimers_;
    QHash<quint32, QSet<FilterParamKey>> pendingUvcNotifies_;
    vn::Mutex selfUvcWriteMutex_;
    QHash<quint32, QHash<FilterParamKey, qint64>> selfUvcWriteMs_ VN_GUARDED_BY(selfUvcWriteMutex_);
    // Remembered values and the snapshot flag, shared with the reads in flight.
    struct Remembered;
    std::shared_ptr<Remembered> remembered_;
    HidLockSender hidLock_;
    ExtLockSender extLock_;
};

// QML holder of one UVC parameter.
class UVCParamVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(qint64 min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(qint64 max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(qint64 val READ val WRITE setVal NOTIFY valChanged)
    Q_PROPERTY(qint64 def READ def WRITE setDef NOTIFY defChanged)
    Q_PROPERTY(qint64 step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(qint64 flags READ flags WRITE setFlags NOTIFY flagsChanged)
    Q_PROPERTY(qint64 progress READ progress WRITE setProgress NOTIFY progressChanged)
public:
    explicit UVCParamVM(QObject* parent = nullptr) : QObject(parent) {}

    void updateData(const UVCParameter& param);

    qint64 result() const { return p_.result; }
    qint64 min() const { return p_.min; }
    qint64 max() const { return p_.max; }
    qint64 val() const { return p_.val; }
    qint64 def() const { return p_.def; }
    qint64 step() const { return p_.step; }
    qint64 flags() const { return p_.flags; }
    qint64 progress() const { return p_.progress; }
    void setResult(qint64 v);
    void setMin(qint64 v);
    void setMax(qint64 v);
    void setVal(qint64 v);
    void setDef(qint64 v);
    void setStep(qint64 v);
    void setFlags(qint64 v);
    void setProgress(qint64 v);

signals:
    void resultChanged(qint64 result);
    void minChanged(qint64 min);
    void maxChanged(qint64 max);
    void valChanged(qint64 val);
    void defChanged(qint64 def);
    void stepChanged(qint64 step);
    void flagsChanged(qint64 flags);
    void progressChanged(qint64 progress);

private:
    UVCParameter p_;
};
