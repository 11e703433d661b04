/*
 * Keeps the computer's Wi-Fi state current by polling. A timer calls the query, whose default form
 * starts two tasks on the thread pool; the answers come back as hub signals connected to the
 * setters, which store a value and announce it when it differs from the last one.
 */
#include "NetworkManage.h"

#include "NetworkTask.h"
#include "VnGlobalSignalSlot.h"

#include <QThreadPool>

namespace {

NetworkManage* makeMonitor()
{
    return new NetworkManage(NetworkManage::Options{});
}

constinit vn::Installed<NetworkManage> g_installed{"NetworkManage", &makeMonitor};

}  // namespace

NetworkManage* NetworkManage::Instance()
{
    return g_installed.get();
}

vn::Installed<NetworkManage>& NetworkManage::installed()
{
    return g_installed;
}

NetworkManage::NetworkManage(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), pollTimer_(options_.clock, this)
{
    // A caller's own query replaces the two tasks. After this block the function is set either
    // way, so getHostNetwork() calls it without a check.
    if (!options_.query) {
        options_.query = [] {
            QThreadPool::globalInstance()->start(new NetworkTask(NetworkTask::WifiName));
            QThreadPool::globalInstance()->start(new NetworkTask(NetworkTask::WifiEncrypt));
        };
    }
    VnGlobalSignalSlot* hub = VnGlobalSignalSlot::instance();
    connect(hub, &VnGlobalSignalSlot::wifiNameReady, this, &NetworkManage::setHostWifiName);
    connect(hub, &VnGlobalSignalSlot::wifiEncryptReady, this, &NetworkManage::setIsComputerWifiEncrypt);
    connect(&pollTimer_, &vn::ClockTimer::timeout, this, &NetworkManage::getHostNetwork);
    pollTimer_.start(5000);
}

void NetworkManage::setHostWifiName(const QString& name)
{
    if (name != hostWifiName_) {
        hostWifiName_ = name;
        emit hostWifiNameChanged(name);
    }
    // Runs even when the name is unchanged, so a flag set separately is brought back in line: an
    // empty name means the computer is not on Wi-Fi.
    setIsComputerUseWifi(!name.isEmpty());
}

void NetworkManage::setIsComputerUseWifi(bool use)
{
    if (use == isComputerUseWifi_)
        return;
    isComputerUseWifi_ = use;
    emit isComputerUseWifiChanged(use);
}

void NetworkManage::setIsComputerWifiEncrypt(bool encrypted)
{
    if (encrypted == isComputerWifiEncrypt_)
        return;
    isComputerWifiEncrypt_ = encrypted;
    emit isComputerWifiEncryptChanged(encrypted);
}

void NetworkManage::getHostNetwork()
{
    options_.query();
}
