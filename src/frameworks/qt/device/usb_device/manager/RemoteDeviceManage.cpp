#include "RemoteDeviceManage.h"

#include "UsbDeviceManager.h"

#include <QDebug>

namespace {

RemoteDeviceManage* makeRegistry()
{
    return new RemoteDeviceManage(UsbDeviceManager::instance());
}

constinit vn::Installed<RemoteDeviceManage> g_installed{"RemoteDeviceManage", &makeRegistry};

}  // namespace

RemoteDeviceManage& RemoteDeviceManage::Instance()
{
    return *g_installed.get();
}

vn::Installed<RemoteDeviceManage>& RemoteDeviceManage::installed()
{
    return g_installed;
}

RemoteDeviceManage::RemoteDeviceManage(UsbDeviceManager* manager) : manager_(manager)
{
    if (!manager_)
        return;
    connect(manager_, &UsbDeviceManager::remoteAddedSig, this, &RemoteDeviceManage::onRemoteAdded);
    connect(manager_, &UsbDeviceManager::remoteRemovedSig, this, &RemoteDeviceManage::onRemoteRemoved);
    initExistingDevices();
}

void RemoteDeviceManage::initExistingDevices()
{
    for (const VnRemoteDevice& d : manager_->getVnRemoteDevices())
        onRemoteAdded(d.vendorId, d.productId, QString::fromStdString(d.path), d.index);
}

void RemoteDeviceManage::onRemoteAdded(quint16 vid, quint16 pid, QString sn, quint32 index)
{
    RemoteDeviceInfo entry;
    int size = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const RemoteDeviceInfo& d : std::as_const(devices_)) {
            if (d.index == index) {
                qDebug() << "[RemoteDeviceManage] Device already exists, index:" << index;
                return;
            }
        }
        entry.index = index;
        entry.vendorId = vid;
        entry.productId = pid;
        entry.serialNumber = sn;
        entry.displayName = QStringLiteral("Remote %1").arg(devices_.size() + 1);
        entry.isConnected = true;
        devices_.append(entry);
        size = int(devices_.size());
        qInfo() << "[RemoteDeviceManage] Remote device added:"
                << "sn:" << sn << "index:" << index << "total:" << size;
    }
    emit deviceAdded(entry);
    emit deviceCountChanged(size);

    VnRemoteDevice device(vid, pid, sn.toStdString(), 0);
    device.index = index;
    toGetRemoteHidData(device);
}

void RemoteDeviceManage::toGetRemoteHidData(const VnRemoteDevice& device)
{
    const QString path = QString::fromStdString(device.path);
    if (manager_ && manager_->getRemoteHidCtrl(device))
        qDebug() << "[RemoteDeviceManage] HID controller obtained for device:" << path;
    else
        qWarning() << "[RemoteDeviceManage] Failed to get HID controller for device:" << path;
}

void RemoteDeviceManage::onRemoteRemoved(quint16, quint16, QString, quint32 index)
{
    QString sn;
    int size = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (qsizetype i = 0; i < devices_.size(); ++i) {
            if (devices_[i].index == index) {
                sn = devices_[i].serialNumber;
                devices_.removeAt(i);
                break;
            }
        }
        size = int(devices_.size());
        if (sn.isEmpty()) {
            qWarning() << "[RemoteDeviceManage] Device not found for removal, index:" << index;
            return;
        }
        qInfo() << "[RemoteDeviceManage] Remote device removed:"
                << "sn:" << sn << "index:" << index << "remaining:" << size;
    }
    emit deviceRemoved(sn);
    emit deviceCountChanged(size);
}

QList<RemoteDeviceInfo> RemoteDeviceManage::getRemoteDevices() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

int RemoteDeviceManage::getRemoteDeviceCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(devices_.size());
}

bool RemoteDeviceManage::hasRemoteDevice() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !devices_.isEmpty();
}

std::optional<RemoteDeviceInfo> RemoteDeviceManage::findDeviceBySn(const QString& sn) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const RemoteDeviceInfo& d : devices_) {
        if (d.serialNumber == sn)
            return d;
    }
    return std::nullopt;
}

std::optional<RemoteDeviceInfo> RemoteDeviceManage::findDeviceByIndex(quint32 index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const RemoteDeviceInfo& d : devices_) {
        if (d.index == index)
            return d;
    }
    return std::nullopt;
}
