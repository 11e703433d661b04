#pragma once

// The remote-control receivers that are plugged in, as the upper layers see them: one
// entry per receiver with its index, a display name and a connected flag. Follows the
// receiver signals of the USB device manager and announces each change.

#include "VnInstalled.h"
#include "VnUsbDevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <mutex>
#include <optional>

class UsbDeviceManager;

struct RemoteDeviceInfo {
    quint32 index = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;  // the path id of the receiver's HID interface
    QString displayName;   // "Remote N", N = entries before the addition + 1
    QString version;       // nothing fills it
    bool isConnected = true;
};

class RemoteDeviceManage : public QObject {
    Q_OBJECT
public:
    // The process's registry: the one the start-up installed over the process's device
    // manager (made on the first call, GUI thread, when make-on-first-use is on).
    static RemoteDeviceManage& Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<RemoteDeviceManage>& installed();

    // Follows `manager` and lists the receivers it already has.
    explicit RemoteDeviceManage(UsbDeviceManager* manager);

    // Any thread.
    QList<RemoteDeviceInfo> getRemoteDevices() const;
    int getRemoteDeviceCount() const;
    bool hasRemoteDevice() const;
    std::optional<RemoteDeviceInfo> findDeviceBySn(const QString& sn) const;
    std::optional<RemoteDeviceInfo> findDeviceByIndex(quint32 index) const;

signals:
    void deviceAdded(const RemoteDeviceInfo& info);
    void deviceRemoved(const QString& serialNumber);
    void deviceCountChanged(int count);

public slots:
    void onRemoteAdded(quint16 vid, quint16 pid, QString sn, quint32 index);
    void onRemoteRemoved(quint16 vid, quint16 pid, QString sn, quint32 index);

private:
    void initExistingDevices();
    void toGetRemoteHidData(const VnRemoteDevice& device);

    UsbDeviceManager* manager_;
    mutable std::mutex mutex_;
    QList<RemoteDeviceInfo> devices_;  // under mutex_, in order of addition
};
