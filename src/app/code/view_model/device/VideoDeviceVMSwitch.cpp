// Connection switching of the camera list: USB and Wi-Fi toggles, the reconnect of an
// offline Wi-Fi camera by scan with its guard timer, and the USB arrival notices.
#include "VideoDeviceManage.h"
#include "VideoDeviceVM.h"
#include "VnClockTimer.h"

#include <QDebug>

namespace {

// Compared with the state of a network link, whereas the kResult values are passed to report as
// its type. That kResultNotInRegistry is also 6 has no meaning; the two are never compared.
constexpr int kVerifiedState = 6;
constexpr int kResultOk = 0;
constexpr int kResultNoNetwork = 5;
constexpr int kResultNotInRegistry = 6;
constexpr int kResultReconnectFailed = 10;

}  // namespace

// Single way out for the results of switching and reconnecting. The deviceIndex stays 0 unless the
// caller has a verified link to take it from.
void VideoDeviceVM::report(const QString& deviceKey, bool isConnected, int type, quint32 deviceIndex)
{
    registry_->connectedWithWirelessResult(isConnected, deviceKey, true, deviceIndex, false, type);
}

// Only raises dialogs and switches nothing itself. A camera already connected over Wi-Fi leads to
// the USB dialog, and a wireless camera with connection type 0 leads to the wireless tips.
void VideoDeviceVM::onUsbDeviceAdded(QString deviceKey, ConnectedSta sta, ConnectedType connectedType,
                                     bool isWirelessDev)
{
    if (connectedType == WIFI_CONNECTED && sta == CONNECTED_STA_CONNECTED) {
        qInfo() << "[VideoDeviceVM] USB arrival of a Wi-Fi camera, deviceKey:" << deviceKey;
        emit sigShowUsbConnectedDlg(deviceKey);
    }
    if (isWirelessDev && connectedType == ConnectedType(0)) {
        qInfo() << "[VideoDeviceVM] wireless camera not in the list, deviceKey:" << deviceKey;
        emit sigShowWirelessConnectTipsDlg(deviceKey);
    }
}

void VideoDeviceVM::toggleConnectedType(const QString& deviceKey)
{
    const auto device = deviceKey.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(deviceKey);
    if (!device) {
        report(deviceKey, false, kResultNotInRegistry);
        return;
    }
    switch (device->connectedType()) {
    case USB_CONNECTED:
        registry_->setWirelessConnectionTimedOut(deviceKey, false);
        toggleToWireless(device->deviceKey(), USB_CONNECTED);
        break;
    case WIFI_CONNECTED:
        // The network link is dropped only once the registry confirms the switch to USB; otherwise
        // the Wi-Fi connection stays and the user is told USB is not connected. The key passed on
        // is empty here, while disConnect passes the real one.
        if (registry_->sureSwitchToUsb(device->deviceKey()))
            peers_->disconnectNetDev(device->productName(), device->deviceSn(), QString());
        else
            emit sigShowUsbNotConnectedDlg(deviceKey);
        break;
    default: break;
    }
}

// Connects over Wi-Fi without a scan. The connectedType argument is only logged and does not
// affect the path taken.
void VideoDeviceVM::toggleToWireless(const QString& deviceKey, ConnectedType connectedType)
{
    if (deviceKey.isEmpty() || !registry_->findVideoDeviceByKey(deviceKey)) {
        qWarning() << "[VideoDeviceVM] toggleToWireless: device not in the registry, key:" << deviceKey
                   << "| connectedType:" << int(connectedType);
        return;
    }
    qInfo() << "[VideoDeviceVM] toggleToWireless key:" << deviceKey << "| connectedType:" << int(connectedType);
    if (const auto link = peers_->netLink(deviceKey); link && link->state == kVerifiedState) {
        const bool sameNet = peers_->isSameNetAsComputer(deviceKey);
        // A verified link is reused at once if the computer is not on Wi-Fi, or is on the camera's
        // network. A computer on a different Wi-Fi network falls through to the check below, as
        // does a link that is not verified.
        if (!peers_->isComputerUseWifi() || sameNet) {
            report(deviceKey, true, kResultOk, link->deviceIndex);
            return;
        }
    }
    const auto validation = peers_->canConnectWirelessWithoutPwd(deviceKey);
    if (validation.ok)
        peers_->connectedWirelessWithoutPwd(deviceKey);
    else
        report(deviceKey, false, validation.type);
}

bool VideoDeviceVM::sureSwitchToUsb(const QString& deviceKey)
{
    return registry_->sureSwitchToUsb(deviceKey);
}

// Clears the timed-out mark before anything else, so a new attempt does not start with the result
// of the last one. A link in any state goes straight to toggleToWireless; only a camera without
// one needs a scan.
void VideoDeviceVM::refreshConnect(const QString& deviceKey)
{
    registry_->setWirelessConnectionTimedOut(deviceKey, false);
    const auto device = deviceKey.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(deviceKey);
    if (!device) {
        report(deviceKey, false, kResultNotInRegistry);
        return;
    }
    if (peers_->netLink(deviceKey))
        toggleToWireless(deviceKey, device->connectedType());
    else
        scanThenConnect(deviceKey, device->connectedType());
}

// Resets everything a waiting reconnect owns, and may be called when none is waiting. It clears
// pendingKey_ and pendingType_, so callers that still need them copy them first.
void VideoDeviceVM::endPendingReconnect()
{
    disconnect(scanEndConnection_);
    scanEndConnection_ = {};
    guardTimer_->stop();
    pendingKey_.clear();
    pendingType_ = ConnectedType(0);
}

void VideoDeviceVM::scanThenConnect(const QString& deviceKey, ConnectedType connectedType)
{
    // A repeated request for the same camera joins the current wait and does not restart the guard
    // timer. A request for another camera replaces the wait.
    if (!pendingKey_.isEmpty() && pendingKey_ == deviceKey)
        return;
    endPendingReconnect();
    if (registry_->beginScanDeviceResult() == -1) {
        report(deviceKey, false, kResultNoNetwork);
        return;
    }
    pendingKey_ = deviceKey;
    pendingType_ = connectedType;
    scanEndConnection_ =
        connect(peers_, &DevicePagePeers::deviceScanEnd, this, &VideoDeviceVM::onRefreshScanEnd, Qt::QueuedConnection);
    guardTimer_->start(kRefreshGuardMs);
}

void VideoDeviceVM::onRefreshScanEnd(qulonglong, bool)
{
    // A queued call that was already posted is still delivered after the connection is cut, so a
    // scan end can arrive when nothing is waiting.
    if (pendingKey_.isEmpty())
        return;
    // Only the first scan end counts. If it finds a link that is not yet verified, neither branch
    // below runs: the key and the guard timer stay, and onRefreshGuardTimeout settles the outcome.
    disconnect(scanEndConnection_);
    scanEndConnection_ = {};
    const auto link = peers_->netLink(pendingKey_);
    if (!link) {
        const QString key = pendingKey_;
        endPendingReconnect();
        report(key, false, kResultReconnectFailed);
    } else if (link->state == kVerifiedState) {
        const QString key = pendingKey_;
        const ConnectedType type = pendingType_;
        endPendingReconnect();
        toggleToWireless(key, type);
    }
}

void VideoDeviceVM::onRefreshGuardTimeout()
{
    const QString key = pendingKey_;
    endPendingReconnect();
    if (key.isEmpty())
        return;
    const auto device = registry_->findVideoDeviceByKey(key);
    // The camera may have connected by another route during the wait, in which case no failure is
    // reported.
    if (device && device->connectedSta() == CONNECTED_STA_CONNECTED)
        return;
    report(key, false, kResultReconnectFailed);
}
