/*
 * Connects the Wi-Fi models' abstract peers to the program's singleton services. Calls go straight
 * to the service that handles them and hold no state here, while the constructor links the
 * services' signals to the signals the models listen to. Host Wi-Fi values thus travel both ways:
 * the hub announces name and encryption, and the models hand their conclusions back to
 * NetworkManage.
 */
#include "WirelessProgram.h"

#include "HidConfigManage.h"
#include "NetConfigManage.h"
#include "NetworkManage.h"
#include "NetworkUtils.h"
#include "UsbDeviceManager.h"
#include "VnGlobalSignalSlot.h"

#include <QNetworkInformation>

// The links run signal to signal, so a service's emission is repeated as this object's own with no
// slot between. Qt drops them when this object is destroyed.
WirelessProgramPeers::WirelessProgramPeers()
{
    NetConfigManage* net = NetConfigManage::Instance();
    connect(net, &NetConfigManage::sigStartDisconnecting, this, &WirelessPeers::startDisconnecting);
    connect(net, &NetConfigManage::sigFinishDisconnecting, this, &WirelessPeers::finishDisconnecting);
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    connect(hub, &VnGlobalSignalSlot::wifiNameReady, this, &WirelessPeers::wifiNameReady);
    connect(hub, &VnGlobalSignalSlot::wifiEncryptReady, this, &WirelessPeers::wifiEncryptReady);
    // Without a backend (no NetworkManager on the bus) reachability reads as false.
    QNetworkInformation::loadDefaultBackend();
}

// Without a USB manager the list is empty, so callers need no null case of their own.
QList<VnUsbDevice> WirelessProgramPeers::usbDevices()
{
    UsbDeviceManager* usb = UsbDeviceManager::instance();
    return usb ? usb->getVnUsbDevices() : QList<VnUsbDevice>();
}

bool WirelessProgramPeers::connectedWithWireless(const QString& key, const QString& ssid, const QString& bssid,
                                                 const QString& psk, bool isEncrypted, bool isSaved)
{
    return NetConfigManage::Instance()->connectedWithWireless(key, ssid, bssid, psk, isEncrypted, isSaved);
}

WirelessPeers::Validation WirelessProgramPeers::canConnectWirelessWithoutPwd(const QString& key)
{
    const WirelessConnectValidationResult r = NetConfigManage::Instance()->canConnectWirelessWithoutPwd(key);
    // Carries over the verdict and its reason code, replacing the default type 6 of Validation.
    return {r.ok, r.type};
}

bool WirelessProgramPeers::connectedWirelessWithoutPwd(const QString& key)
{
    return NetConfigManage::Instance()->connectedWirelessWithoutPwd(key);
}

void WirelessProgramPeers::updateConnStaByProductName(const QString& productName)
{
    NetConfigManage::Instance()->updateConnStaByProductName(productName);
}

bool WirelessProgramPeers::generateIsSameNetAsComputer(const QString& key)
{
    return NetConfigManage::Instance()->generateIsSameNetAsComputer(key);
}

void WirelessProgramPeers::refreshIsSameNetAsComputer(const QString& key)
{
    NetConfigManage::Instance()->refreshIsSameNetAsComputer(key);
}

void WirelessProgramPeers::cancelDisconnect(const QString& key)
{
    NetConfigManage::Instance()->cancelDisconnect(key);
}

// The SSID history is asked of the camera through the HID configuration, not through
// NetConfigManage like the other calls that take a camera key.
void WirelessProgramPeers::sendGetSsidHistory(const QString& key, const QString& ssid)
{
    HidConfigManage::Instance()->sendGetSsidHistory(key, ssid);
}

QString WirelessProgramPeers::hostWifiName()
{
    return NetworkManage::Instance()->hostWifiName();
}

// Read afresh on each call. WirelessNetworkModel asks whenever it recomputes the host state.
bool WirelessProgramPeers::isWiredConnected()
{
    return NetworkUtils::instance()->isWiredConnected();
}

bool WirelessProgramPeers::isNetworkReachable()
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    // The instance is null when no backend was loaded. Only Online counts, so a machine that
    // reaches just its local network or site reads as not reachable.
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

void WirelessProgramPeers::getHostNetwork()
{
    NetworkManage::Instance()->getHostNetwork();
}

// Receives what WirelessNetworkModel derived from the Wi-Fi name or was given through its
// property.
void WirelessProgramPeers::setHostIsComputerUseWifi(bool use)
{
    NetworkManage::Instance()->setIsComputerUseWifi(use);
}

void WirelessProgramPeers::setHostIsComputerWifiEncrypt(bool encrypted)
{
    NetworkManage::Instance()->setIsComputerWifiEncrypt(encrypted);
}
