#pragma once

#include "FirmwareUpgradePeers.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class VideoDeviceManage;

// Why an upgrade is refused before it starts.
enum class FirmwareUpgradeErrType : quint8 {
    BatteryLow = 1,
};

// The firmware-upgrade dialog and the offline section of the device page: locks one
// device as the target, starts online, single-file and package-folder upgrades, follows
// the progress and status reports, and vets offline firmware before it is written.
// GUI thread.
class FirmwareUpgradeVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(int upgradeStatusNum READ upgradeStatusNum NOTIFY upgradeStatusChanged)
    Q_PROPERTY(int upgradeProgress READ upgradeProgress NOTIFY upgradeProgressChanged)
    Q_PROPERTY(QString upgradingDeviceKey READ upgradingDeviceKey NOTIFY upgradingDeviceKeyChanged)
    // The translation key of why the upgrade failed; empty when the reason is not known.
    Q_PROPERTY(QString upgradeFailureKey READ upgradeFailureKey NOTIFY upgradeFailureKeyChanged)
public:
    enum Status : quint8 {
        Idle = 0,
        Upgrading = 1,
        Succeeded = 2,
        InFailed = 3,
    };
    Q_ENUM(Status)

    FirmwareUpgradeVM(VideoDeviceManage* registry, FirmwareUpgradePeers* peers, QObject* parent = nullptr);

    int upgradeStatusNum() const { return status_; }
    int upgradeProgress() const { return progress_; }
    QString upgradingDeviceKey() const { return upgradingKey_; }
    QString upgradeFailureKey() const { return failureKey_; }
    // The key of a failure reason (the session's UpgradeFailure number); empty for none or unknown.
    static QString failureKeyOf(int why);

    Q_INVOKABLE int offlineUpgradeFileCount(const QString& deviceKey) const;
    Q_INVOKABLE QVariantMap inspectOfflineFirmware(const QString& deviceKey, const QString& filePath) const;
    Q_INVOKABLE QVariantMap inspectOfflineFirmwareDir(const QString& deviceKey, const QString& dirPath) const;
    Q_INVOKABLE void setUpgradeDevice(const QString& deviceKey);
    Q_INVOKABLE void startUpgrade(const QString& deviceKey);
    Q_INVOKABLE void startOfflineUpgrade(const QString& deviceKey, const QString& filePath);
    Q_INVOKABLE void startOfflineUpgradeFromDir(const QString& deviceKey, const QString& dirPath);
    Q_INVOKABLE void changeUpgradeStatusNum(const QString& deviceKey, int status);
    Q_INVOKABLE void cancelUpgrade();
    Q_INVOKABLE void initUpgradeStatus();

    // The verdict a package JSON gives on its own (no device): the "fileCount", and the
    // target product id when "device"."pid" reads as a non-zero 16-bit hexadecimal number.
    struct PackageJson {
        bool parsed = false;
        QString error;
        int fileCount = 0;
        bool hasPid = false;
        quint16 pid = 0;
        QString pidError;  // empty, "missing" or the trimmed text that did not read
    };
    static PackageJson readPackageJson(const QByteArray& bytes);

public slots:
    void onUpgradeProgressChanged(const QString& deviceKey, int progress);
    void onUpgradeStatusChanged(const QString& deviceKey, int status);
    void onUpgradeFailed(const QString& deviceKey, int why);

signals:
    void upgradeFailureKeyChanged();
    void upgradeStatusChanged();
    void upgradeProgressChanged();
    void upgradingDeviceKeyChanged();
    void sigShowFirmwareUpgradeAbnormalInfo(QString deviceKey, FirmwareUpgradeErrType err);
    void sigShowFirmwareUpgradeAbnormalDlg(QString deviceKey, QString errTips = QString());

private:
    void lock(const QString& deviceKey);
    bool validateUpgrade(const QString& deviceKey);
    // The checks before an offline upgrade from `path`: a path, a firmware file count that
    // `fits`, then validateUpgrade. A failed one is logged with its text and sets InFailed.
    bool offlineReady(const QString& deviceKey, const QString& path, const char* emptyText, bool (*fits)(int),
                      const char* typeText);
    void setStatus(int status);
    void setFailureKey(const QString& key);
    void applyStatus(int status);
    // Hands an upgrade to the service: the session may end before the call returns, so its
    // reports wait until the status the accepted start gives (`accepted`) is set.
    bool handOver(const std::function<bool()>& start, int accepted, int refused);
    bool acceptReport(const QString& deviceKey, const char* what) const;
    void fillModelVerdict(QVariantMap& verdict, quint16 pid, const QString& deviceKey) const;
    void onAbnormalInfo(const QString& deviceKey, FirmwareUpgradeErrType err);

    VideoDeviceManage* registry_;
    QPointer<FirmwareUpgradePeers> peers_;
    QString upgradingKey_;
    int status_ = Idle;
    int progress_ = 0;
    QString failureKey_;
    bool starting_ = false;
    int startReport_ = -1;
};
