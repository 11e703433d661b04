#pragma once

#include <QObject>
#include <QString>

// The upgrade entry points of the HID configuration service as the upgrade dialog's
// view model uses them. Lives on the GUI thread; the program's implementation forwards
// the service's signals.
class FirmwareUpgradePeers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Each answers whether the upgrade was handed to the upgrade framework.
    virtual bool upgradeFirmware(const QString& deviceKey) = 0;
    virtual bool upgradeFirmwareOffline(const QString& deviceKey, const QString& filePath) = 0;
    virtual bool upgradeFirmwareOfflineDir(const QString& deviceKey, const QString& dirPath) = 0;
    virtual void cancelUpgrade(const QString& deviceKey) = 0;

signals:
    void upgradeProgressChanged(QString deviceKey, int progress);
    void upgradeStatusChanged(QString deviceKey, int status);
    // Why the upgrade failed, before its status report of the failure.
    void upgradeFailed(QString deviceKey, int why);
    // A USB device appeared while the framework has no upgrade running.
    void failedUpgradeDuringUpgrade();
};
