#include "UacManage.h"

#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

UacManage* makeMicrophones()
{
    return new UacManage(UsbDeviceManager::instance(), VideoDeviceManage::Instance());
}

constinit vn::Installed<UacManage> g_installed{"UacManage", &makeMicrophones};

}  // namespace

UacManage* UacManage::Instance()
{
    return g_installed.get();
}

vn::Installed<UacManage>& UacManage::installed()
{
    return g_installed;
}

UacManage::UacManage(UsbDeviceManager* manager, VideoDeviceManage* registry, QObject* parent)
    : QObject(parent), registry_(registry)
{
    attachUsbManager(manager);
}

void UacManage::attachUsbManager(UsbDeviceManager* manager)
{
    if (manager_ || !manager)
        return;
    manager_ = manager;
    initialize();
    connect(manager_, &UsbDeviceManager::micAddedSig, this, &UacManage::onMicAdded);
}

void UacManage::initialize()
{
    if (manager_)
        connect(manager_, &UsbDeviceManager::micStaChanged, this, &UacManage::onMicStaChanged);
}

quint32 UacManage::micIndexOf(quint32 deviceIndex)
{
    if (micLookup_)
        return micLookup_->getMicIndexByDeviceIndex(deviceIndex);
    if (!manager_)
        return 0;
    VnUsbDevice usb;
    VnMicDevice mic;
    if (manager_->getDeviceByIndex(deviceIndex, usb) != 0 || manager_->getMicDeviceByUsb(usb, mic) != 0)
        return 0;
    return mic.index;
}

std::shared_ptr<UsbMicCtrl> UacManage::getUacAsyncCtrl(const QString&, quint32 deviceIndex)
{
    if (!manager_)
        return {};
    const quint32 micIndex = micIndexOf(deviceIndex);
    VnMicDevice mic;
    manager_->getMicDeviceByIndex(micIndex, mic);
    return manager_->getUsbMicCtrl(mic);
}

void UacManage::initUac(const QString& deviceKey, quint32 deviceIndex)
{
    if (!getUacAsyncCtrl(deviceKey, deviceIndex)) {
        qInfo() << "UacManage::initUac - micCtrl not ready, add to pending list:" << deviceKey
                << "deviceIndex:" << deviceIndex;
        pending_.append({deviceKey, deviceIndex});
        return;
    }
    readAll(deviceKey, deviceIndex, "UacManage::initUac");
}

void UacManage::readAll(const QString& deviceKey, quint32 deviceIndex, const char* who)
{
    sendGetMicIsMute(deviceKey, deviceIndex);
    sendGetMicDecibelsLevel(deviceKey, deviceIndex);
    auto ctrl = getUacAsyncCtrl(deviceKey, deviceIndex);
    if (!ctrl)
        return;
    float minDb = 0.0f, maxDb = 0.0f, stepDb = 0.0f;
    if (ctrl->getAudioDeviceVolumeRange(minDb, maxDb, stepDb) != 0)
        return;
    qInfo().noquote() << who << ", gainRange: minDb:" << minDb << "| maxDb:" << maxDb << "| stepDb:" << stepDb;
    if (deviceControl_)
        deviceControl_->setDeviceMicGainRangeConfig(deviceKey, minDb, maxDb);
}

void UacManage::tryInitPendingDevices()
{
    const auto snapshot = pending_;
    QList<QPair<QString, quint32>> still;
    for (const auto& entry : snapshot) {
        if (!getUacAsyncCtrl(entry.first, entry.second)) {
            still.append(entry);
            continue;
        }
        qInfo() << "UacManage::tryInitPendingDevices - init device:" << entry.first << "deviceIndex:" << entry.second;
        readAll(entry.first, entry.second, "UacManage::tryInitPendingDevices");
    }
    pending_ = still;
    if (!pending_.isEmpty())
        qInfo() << "UacManage::tryInitPendingDevices - still pending:" << pending_.size() << "devices";
}

void UacManage::onMicAdded(quint16, quint16, QString, quint32, quint32)
{
    if (pending_.isEmpty())
        return;
    qInfo() << "UacManage::onMicAdded - mic device ready, try init pending devices";
    tryInitPendingDevices();
}

template <typename T, typename Report>
void UacManage::readMic(const QString& deviceKey, quint32 deviceIndex, int (UsbMicCtrl::*read)(T&),
                        const char* failText, const char* gotText, Report report)
{
    auto ctrl = getUacAsyncCtrl(deviceKey, deviceIndex);
    if (!ctrl)
        return;
    T value{};
    // A failed read reports nothing: the registry keeps the last known state.
    if (((*ctrl).*read)(value) != 0) {
        qWarning() << failText << deviceKey;
        return;
    }
    qInfo() << gotText << value;
    if (deviceControl_)
        report(*deviceControl_, value);
}

void UacManage::sendGetMicIsMute(const QString& deviceKey, quint32 deviceIndex)
{
    readMic(deviceKey, deviceIndex, &UsbMicCtrl::getAudioDeviceMute,
            "UacManage::sendGetMicIsMute, read failed, deviceKey:", "UacManage::sendGetMicIsMute,isMute:",
            [&](UacDeviceControl& control, int isMute) { control.setDeviceMicIsMuteConfig(deviceKey, isMute != 0); });
}

void UacManage::sendGetMicDecibelsLevel(const QString& deviceKey, quint32 deviceIndex)
{
    readMic(
        deviceKey, deviceIndex, &UsbMicCtrl::getAudioDeviceVolumeDb,
        "UacManage::getAudioDeviceVolumeDb, read failed, deviceKey:", "UacManage::getAudioDeviceVolumeDb, levelDb:",
        [&](UacDeviceControl& control, float levelDb) { control.setDeviceMicGainConfig(deviceKey, levelDb, 0.0f); });
}

void UacManage::sendSetMicIsMute(const QString& deviceKey, quint32 deviceIndex, bool mute)
{
    auto ctrl = getUacAsyncCtrl(deviceKey, deviceIndex);
    if (!ctrl)
        return;
    ctrl->setAudioDeviceMute(mute);
    qInfo() << "to UacManage::sendSetMicIsMute,isMute:" << (mute ? "true" : "false");
    if (deviceControl_)
        deviceControl_->setDeviceMicIsMuteConfig(deviceKey, mute);
}

void UacManage::sendSetMicDecibelsLevel(const QString& deviceKey, quint32 deviceIndex, float db)
{
    auto ctrl = getUacAsyncCtrl(deviceKey, deviceIndex);
    if (!ctrl)
        return;
    ctrl->setAudioDeviceVolumeDb(db);
    qInfo() << "to UacManage::setAudioDeviceVolumeDb, dbVal:" << db;
    ctrl.reset();
    sendGetMicDecibelsLevel(deviceKey, deviceIndex);
}

void UacManage::sendSetMicVolume(const QString& deviceKey, quint32 deviceIndex, float volume)
{
    auto ctrl = getUacAsyncCtrl(deviceKey, deviceIndex);
    if (!ctrl)
        return;
    const float v = volume > 1.0f ? volume / 100.0f : volume;
    ctrl->setAudioDeviceVolumeScalar(v);
    qInfo() << "to UacManage::sendSetMicVolume,volumeLevel:" << v;
    ctrl.reset();
    sendGetMicDecibelsLevel(deviceKey, deviceIndex);
}

void UacManage::onMicStaChanged(quint32 micIndex, bool muted, float volume, float db)
{
    if (!manager_)
        return;
    VnMicDevice mic;
    if (manager_->getMicDeviceByIndex(micIndex, mic) != 0) {
        qWarning() << "UacManage::initialize - Failed to get mic device by index:" << micIndex;
        return;
    }
    VnUsbDevice usb;
    if (manager_->getUsbDeviceByMic(mic, usb) != 0) {
        qWarning() << "UacManage::initialize - Failed to get usb device by mic:" << QString::fromStdString(mic.name);
        return;
    }
    const QString key = VideoDeviceManage::generateUniqueSn(
        usb.vendorId, usb.productId, QString::fromStdString(usb.serialNumber), usb.realProductId);
    if (!registry_ || !registry_->findVideoDeviceByKey(key)) {
        qWarning() << "UacManage::initialize - Device not found for key:" << key;
        return;
    }
    const float roundedDb = static_cast<float>(std::round(double(db) * 10.0) / 10.0);
    qInfo() << "UacManage::micStaChanged - deviceKey:" << key << "| muted:" << (muted ? "true" : "false")
            << "| vol:" << volume << "| db:" << db << "| roundedDb:" << roundedDb;
    if (!deviceControl_)
        return;
    deviceControl_->setDeviceMicIsMuteConfig(key, muted);
    deviceControl_->setDeviceMicGainConfig(key, roundedDb, volume);
}

int UacManage::linearToDbInt(float linear)
{
    const double l = std::clamp(double(linear), 0.0, 1.0);
    return static_cast<int>(std::round(l * 6.0 - 3.0));
}

float UacManage::dbIntToLinear(int db)
{
    const int d = std::clamp(db, -3, 3);
    const float linear = float(d + 3) / 6.0f;
    return std::min(1.0f, static_cast<float>(std::ceil(double(linear) * 100.0) / 100.0));
}
