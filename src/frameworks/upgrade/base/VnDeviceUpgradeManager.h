#pragma once

#include "BaseDeviceUpgradeController.h"
#include "DeviceType.h"
#include "VnClock.h"
#include "VnDeviceClientSevice.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnInstalled.h"

#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// The process's coordinator of firmware upgrades, keyed by device type: the cache of
// what the server offers, the three ways of starting an upgrade, the gathering of the
// firmware files and the hand-off to the controller. GUI thread; the two flags may be
// read from any thread.
class VnDeviceUpgradeManager : public QObject {
    Q_OBJECT
public:
    using ControllerFactory = std::function<BaseDeviceUpgradeController*(DeviceType)>;

    // The process's coordinator: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static VnDeviceUpgradeManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<VnDeviceUpgradeManager>& installed();

    // Tests make their own coordinators.
    explicit VnDeviceUpgradeManager(vn::Clock clock = vn::Clock::wall());
    ~VnDeviceUpgradeManager() override;

    // Who makes (and wires) the controller at hand-off: the upgrade session.
    void setControllerFactory(ControllerFactory factory);

    void setEnvAlpha() { releaseEnv_ = false; }
    void queryRemoteVer(DeviceType type, bool force);
    QString getRemoteVer(DeviceType type);
    QMap<QString, QString> getReleaseNotesI18n(DeviceType type);
    QString getReleaseNote(DeviceType type, QString language);
    void notifyRemoteInfoIfCached(DeviceType type);
    bool isNeedUpgrade(DeviceType type, const VnDeviceLocalInfo& local);
    bool isUpgradeMode() const { return upgradeMode_.load(); }
    bool isWaitingRestart() const { return waitingRestart_.load(); }
    void setWaitingRestart(bool on) { waitingRestart_.exchange(on); }
    std::shared_ptr<VnDeviceClientSevice> genClientService(DeviceType type);

    void startDeviceUpgrade(DeviceType type, const VnDeviceLocalInfo& local);
    void startDeviceUpgradeOffline(DeviceType type, const VnDeviceLocalInfo& local, const QString& filePath);
    void startLocalDeviceUpgrade(DeviceType type, const VnDeviceLocalInfo& local, QString dir, QString jsonName);
    bool initUpgradeModel(DeviceType type, VnDeviceRemoteInfo* info, const VnDeviceLocalInfo& local);
    void downloadNeedFiles(DeviceType type, VnDeviceRemoteInfo* info);
    void onUpgradeStartOrDone(bool start);
    void onCmdVerUpdAck(quint8 result);
    void releaseRemoteInfo(VnDeviceRemoteInfo* info);
    void resetLocalUpgradeState();
    void systemNeverSleep(bool on);
    void cleanupFirmwareCache();

    // Inspection (tests, logs).
    BaseDeviceUpgradeController* currentController() const { return controller_.data(); }
    // A controller handed off (of this session or an earlier one) is not destroyed yet: it
    // may still hold the device's port. sigControllersGone follows the last one's end.
    bool hasLiveController() const { return liveControllers_ > 0; }
    std::shared_ptr<VnUpgradeInfoModel> currentModel() const { return model_; }
    int retiredCount() const { return static_cast<int>(retired_.size()); }
    VnDeviceRemoteInfo* cachedRemoteInfo(DeviceType type) const;

signals:
    void sigRemoteInfoUpdated(DeviceType type);
    void sigStartOrDone(bool isStart);
    void sigDownloadFailed();
    void sigControlReleaseComplete();
    void sigControllersGone();
    void sigJsonInfoUpdated();

public slots:
    void onFileDownloadComplete(DeviceType type);
    void releaseUpgradeControl();

private:
    void storeRemoteInfo(DeviceType type, VnDeviceRemoteInfo* info);
    void onQueryReply(DeviceType type, bool ok, VnDeviceRemoteInfo* info);
    // The attempt's one failure report.
    void failAttempt();
    // A new attempt: the reports of earlier ones change nothing from now on.
    void beginAttempt();
    // The local source forgotten, then failAttempt.
    void abandonAttempt();
    // The same when no client service could be made for type.
    void noClientService(DeviceType type);
    void releaseController(BaseDeviceUpgradeController* controller);
    void onControllerGone(BaseDeviceUpgradeController* controller);

    vn::Clock clock_;
    ControllerFactory controllerFactory_;
    std::map<DeviceType, VnDeviceRemoteInfo*> cache_;
    std::map<DeviceType, qint64> queryStart_;
    QList<VnDeviceRemoteInfo*> retired_;
    std::shared_ptr<VnUpgradeInfoModel> model_;
    QPointer<BaseDeviceUpgradeController> controller_;
    QPointer<QNetworkAccessManager> manager_;
    bool releaseEnv_ = true;
    std::atomic_bool upgradeMode_{false};
    std::atomic_bool waitingRestart_{false};
    quint32 assertion_ = 0;
    bool localUpgrade_ = false;
    QString localDir_;
    QString localJsonName_;
    // Bumped by every start, so late reports of an earlier attempt are dropped.
    quint64 attempt_ = 0;
    bool attemptFailed_ = false;
    // Controllers handed off and not yet destroyed.
    int liveControllers_ = 0;
};
