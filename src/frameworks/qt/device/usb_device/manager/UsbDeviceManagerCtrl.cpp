// Control objects of the registered devices: UVC and microphone caches, the UVC
// facade, Sonix controllers and the relays of their change reports.

#include "SimpleTimedMutexLocker.h"
#include "SonixCameraCtrlFactory.h"
#include "SonixLib.h"
#include "UsbDeviceManager.h"
#include "UsbDeviceManagerLife.h"
#include "UsbMicCtrlMac.h"
#include "UsbSupportDeviceUtils.h"
#include "UsbUvcAsyncCtrl.h"
#include "UsbUvcMsgHandler.h"
#include "VnSlowCallGuard.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>

#include <unordered_map>

#define REGISTRY_LOCK(name) \
    SimpleTimedMutexLocker<std::recursive_mutex> registryLock(&registryMutex_, __FILE__, name, __LINE__)

std::shared_ptr<UsbUvcCtrl> UsbDeviceManager::getUsbUvcCtrl(const VnUsbDevice& device, UvcCreateError* error)
{
    VnSlowCallGuard guard("UsbDeviceManager::getUsbUvcCtrl", 100);
    if (error)
        *error = 0;
    {
        REGISTRY_LOCK("getUsbUvcCtrl");
        if (auto it = uvcCtrls_.find(device); it != uvcCtrls_.end())
            return it->second;
        if (auto it = uvcCreateFailAtMs_.find(device);
            it != uvcCreateFailAtMs_.end() && options_.clock.nowMs() - it->second <= 499) {
            if (error)
                *error = -1;
            return nullptr;
        }
    }

    long code = 0;
    QElapsedTimer watch;
    watch.start();
    std::shared_ptr<UsbUvcCtrl> ctrl = options_.uvcCtrlFactory(device, &code);
    const qint64 ms = watch.elapsed();
    if (error)
        *error = code;
    if (ms >= 100)
        qWarning().nospace() << "[耗时] UsbDeviceManager::getUsbUvcCtrl | createOne(MFCreateDeviceSource, 锁外) => "
                             << ms << "ms, vid=" << device.vendorId << " pid=" << device.productId
                             << " index=" << device.index;
    if (!ctrl) {
        REGISTRY_LOCK("getUsbUvcCtrl");
        uvcCreateFailAtMs_[device] = options_.clock.nowMs();
        return nullptr;
    }
    {
        REGISTRY_LOCK("getUsbUvcCtrl");
        uvcCreateFailAtMs_.erase(device);
    }

    const quint32 index = device.index;
    ctrl->setControlChangeCallback([life = life_, this, index](UvcControlId id) {
        std::shared_lock<std::shared_mutex> gate(life->gate);
        if (!life->alive)
            return;
        qInfo() << "[UvcNotify] recv from MF thread | deviceIndex:" << index << "| uvcControlId:" << id;
        enqueueTask([this, index, id] {
            qInfo() << "[UvcNotify] emit uvcControlChanged | deviceIndex:" << index << "| uvcControlId:" << id;
            emit uvcControlChanged(index, qint32(id));
        });
    });
    qInfo().nospace() << "getUsbUvcCtrl: system change monitor supported="
                      << (ctrl->isSystemChangeMonitorSupported() ? "true" : "false") << ", vid=" << device.vendorId
                      << " pid=" << device.productId << " index=" << index;
    qInfo().nospace() << "getUsbUvcCtrl: create new uvc ctrl, vid=" << device.vendorId << ", pid=" << device.productId
                      << ", index=" << index;

    std::shared_ptr<UsbUvcCtrl> other;
    {
        REGISTRY_LOCK("getUsbUvcCtrl");
        if (auto it = uvcCtrls_.find(device); it != uvcCtrls_.end()) {
            other = it->second;
        } else if (!usbDevices_.contains(device)) {
            qWarning().nospace() << "getUsbUvcCtrl: device detached during createOne, not cached, vid="
                                 << device.vendorId << ", pid=" << device.productId;
            return ctrl;
        } else {
            uvcCtrls_[device] = ctrl;
            return ctrl;
        }
    }
    ctrl.reset();  // the loser goes outside the lock
    return other;
}

void UsbDeviceManager::invalidateUvcCtrl(const VnUsbDevice& device)
{
    std::shared_ptr<UsbUvcCtrl> taken;
    {
        REGISTRY_LOCK("invalidateUvcCtrl");
        if (auto it = uvcCtrls_.find(device); it != uvcCtrls_.end()) {
            taken = std::move(it->second);
            uvcCtrls_.erase(it);
        }
    }
    if (taken)
        qWarning().nospace() << "invalidateUvcCtrl: drop cached uvc ctrl, vid=" << device.vendorId
                             << ", pid=" << device.productId << ", index=" << device.index;
}

std::shared_ptr<UvcAsyncCtrl> UsbDeviceManager::getUvcAsyncCtrl(const VnUsbDevice& device)
{
    return std::make_shared<UsbUvcAsyncCtrl>(device, uvcHandler_);
}

std::shared_ptr<UsbMicCtrl> UsbDeviceManager::getUsbMicCtrl(const VnMicDevice& device)
{
    VnSlowCallGuard guard("UsbDeviceManager::getUsbMicCtrl", 100);
    if (device.index == 0)
        return nullptr;
    {
        REGISTRY_LOCK("getUsbMicCtrl");
        if (auto it = micCtrls_.find(device); it != micCtrls_.end())
            return it->second;
    }

    bool ok = false;
    const uint deviceId = QString::fromStdString(device.path).toUInt(&ok, 10);
    MicStateCallback callback = [life = life_, this](quint32 index, bool muted, float volScalar, float volDb) {
        std::shared_lock<std::shared_mutex> gate(life->gate);
        if (!life->alive)
            return;
        enqueueTask([this, index, muted, volScalar, volDb] {
            qInfo() << "micStaChanged, index:" << index << ", muted:" << (muted ? "true" : "false")
                    << ", volScalar:" << volScalar << ", volDb:" << volDb;
            emit micStaChanged(index, muted, volScalar, volDb);
        });
    };
    QElapsedTimer watch;
    watch.start();
    std::unique_ptr<UsbMicCtrl> made = options_.micCtrlFactory(device.index, ok ? deviceId : 0, std::move(callback));
    const qint64 ms = watch.elapsed();
    if (ms >= 100)
        qWarning().nospace() << "[耗时] UsbDeviceManager::getUsbMicCtrl | 构造 mic ctrl（锁外） => " << ms
                             << "ms, micIndex=" << device.index;
    if (!made || !made->isInitialized())
        return nullptr;

    std::shared_ptr<UsbMicCtrl> ctrl(std::move(made));
    std::shared_ptr<UsbMicCtrl> other;
    {
        REGISTRY_LOCK("getUsbMicCtrl");
        if (auto it = micCtrls_.find(device); it != micCtrls_.end()) {
            other = it->second;
        } else if (!micDevices_.contains(device)) {
            qWarning().nospace() << "getUsbMicCtrl: mic removed during create, not cached, micIndex=" << device.index;
            return ctrl;
        } else {
            micCtrls_[device] = ctrl;
            return ctrl;
        }
    }
    ctrl.reset();
    return other;
}

std::shared_ptr<SonixCameraCtrl> UsbDeviceManager::getSonixCameraCtrl(const VnUsbDevice& device)
{
    // The table is written only before discovery starts: read without the lock.
    if (!UsbSupportDeviceUtils::isSupportSonix(supportDevices_, device.vendorId, device.productId))
        return nullptr;
    const bool upgrade = UsbSupportDeviceUtils::isUpgradeFailed(supportDevices_, device.vendorId, device.productId);
    const std::string itemKey = std::to_string(device.locationId);

    bool enumerate = false;
    {
        REGISTRY_LOCK("getSonixCameraCtrl");
        const qint64 now = options_.clock.nowMs();
        if (sonixDevices_.find(itemKey) == sonixDevices_.end() && now - lastSonixEnumMs_ >= 500) {
            lastSonixEnumMs_ = now;
            enumerate = true;
        }
    }
    if (enumerate)
        refreshSonixDevices();

    VnScDevice_t scDevice;
    {
        REGISTRY_LOCK("getSonixCameraCtrl");
        auto it = sonixDevices_.find(itemKey);
        if (it == sonixDevices_.end()) {
            QStringList keys;
            for (const auto& [key, value] : sonixDevices_)
                keys << QString::fromStdString(key);
            qWarning().nospace().noquote()
                << "[Sonix] 查不到设备 vid=" << device.vendorId << " pid=" << device.productId
                << " | 查询 itemKey=" << QString::fromStdString(itemKey) << " | 已枚举 " << sonixDevices_.size()
                << " 个: " << keys.join(QStringLiteral(" , "));
            return nullptr;
        }
        scDevice = it->second;
    }
    VnSlowCallGuard guard("UsbDeviceManager::getSonixCameraCtrl createOne（锁外）", 100);
    std::unique_ptr<SonixCameraCtrl> ctrl = SonixCameraCtrlFactory::createOne(scDevice, upgrade);
    return ctrl ? std::shared_ptr<SonixCameraCtrl>(std::move(ctrl)) : nullptr;
}

QString UsbDeviceManager::getCorePath(const VnUsbDevice&)
{
    return QString();
}

void UsbDeviceManager::refreshSonixDevices()
{
    std::unordered_map<std::string, VnScDevice_t> found;
    if (SonixLib::enumDevices(found) != 0)
        found.clear();
    REGISTRY_LOCK("refreshSonixDevices");
    sonixDevices_.clear();
    for (const auto& [key, value] : found)
        sonixDevices_[key] = value;
}

void UsbDeviceManager::onUvcParamRecv(const VnUsbDevice& device, UvcKind kind, UVCParameter param,
                                      UvcParamSource source)
{
    qDebug() << "VnUsbDevice:" << device.index << ", UvcMsgKind:" << quint16(kind) << ", UVCParameter:" << param.val
             << param.flags << ", source:" << quint8(source);
    const quint32 index = device.index;
    enqueueTask([this, index, kind, param, source] { emit uvcParamRecvSig(index, kind, param, source); });
}
