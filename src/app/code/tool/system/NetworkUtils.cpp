/*
 * Answers questions about the machine's network: whether an interface is usable, and which Wi-Fi
 * is active and protected. The direct methods query on the caller's thread; the async ones queue a
 * NetworkTask, which calls the same methods on a pool thread and passes the answer to an installed
 * sink. Two locks are shared, one for the sinks and one for handing a task to the pool.
 */
#include "NetworkUtils.h"

#include "NetworkTask.h"
#include "VnNetworkPlatform.h"

#include <QDebug>
#include <QMutex>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace {
// Guards both sinks below, which are replaced by setSinks and read from pool threads.
QMutex g_sinkMutex;
std::function<void(const QString&)> g_wifiNameSink;
std::function<void(bool)> g_wifiEncryptSink;
}  // namespace

namespace {

NetworkUtils* makeUtils()
{
    return new NetworkUtils();
}

// constinit demands initialisation at compile time, so the holder is ready before the constructor
// of any static object runs.
constinit vn::Installed<NetworkUtils> g_installed{"NetworkUtils", &makeUtils};

}  // namespace

NetworkUtils* NetworkUtils::instance()
{
    return g_installed.get();
}

vn::Installed<NetworkUtils>& NetworkUtils::installed()
{
    return g_installed;
}

// Copies the interface into plain values, so interfaceCounts can decide without touching the
// system.
NetworkUtils::InterfaceInfo NetworkUtils::describe(const QNetworkInterface& iface)
{
    InterfaceInfo info;
    info.name = iface.name();
    info.hardwareAddress = iface.hardwareAddress();
    const auto flags = iface.flags();
    info.up = flags.testFlag(QNetworkInterface::IsUp);
    info.running = flags.testFlag(QNetworkInterface::IsRunning);
    info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    info.type = iface.type();
    for (const QNetworkAddressEntry& e : iface.addressEntries())
        info.addresses.append(e.ip());
    return info;
}

bool NetworkUtils::interfaceCounts(const InterfaceInfo& info)
{
    if (!info.up || !info.running || info.loopback)
        return false;
    if (info.type == QNetworkInterface::Virtual || info.type == QNetworkInterface::Unknown)
        return false;
    // Lower-casing first makes the prefix match in whichever case the address is written.
    if (info.hardwareAddress.toLower().startsWith(QStringLiteral("00:15:5d")))
        return false;
    const QString name = info.name.toLower();
    // Name fragments match anywhere, so "virbr0" and "docker0" are both rejected.
    for (const char* part : {"vir", "docker", "veth", "vmnet"}) {
        if (name.contains(QLatin1String(part)))
            return false;
    }
    for (const QHostAddress& a : info.addresses) {
        const auto proto = a.protocol();
        if ((proto == QAbstractSocket::IPv4Protocol || proto == QAbstractSocket::IPv6Protocol) && !a.isLinkLocal())
            return true;
    }
    return false;
}

bool NetworkUtils::isWiredConnected()
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (interfaceCounts(describe(iface)))
            return true;
    }
    return false;
}

QString NetworkUtils::connectedWifiName()
{
    const auto net = vn::os::network::wifiBackend()->activeWifi();
    // No active Wi-Fi and a name made of blanks both give an empty string.
    return net ? QString::fromStdString(net->ssid).trimmed() : QString();
}

bool NetworkUtils::isWifiEncrypt()
{
    const auto net = vn::os::network::wifiBackend()->activeWifi();
    // A network with a blank name is treated as no network, in line with connectedWifiName.
    if (!net || QString::fromStdString(net->ssid).trimmed().isEmpty())
        return false;
    return net->isProtected();
}

namespace {

// A task is made and handed to the pool under this lock and taken under it again where it
// runs: the pool's own hand-over is a lock inside QtCore that the race detector cannot see.
std::mutex g_taskHandOver;

void startTask(NetworkTask::TaskType type)
{
    std::lock_guard<std::mutex> lock(g_taskHandOver);
    QThreadPool::globalInstance()->start(new NetworkTask(type));
}

}  // namespace

void NetworkUtils::asyncGetWifiName()
{
    startTask(NetworkTask::WifiName);
}

void NetworkUtils::asyncCheckWifiEncrypt()
{
    startTask(NetworkTask::WifiEncrypt);
}

NetworkTask::NetworkTask(TaskType type) : type_(type)
{
    // The pool deletes the task after run, so nobody may keep or delete the pointer once it is
    // started.
    setAutoDelete(true);
}

void NetworkTask::setSinks(std::function<void(const QString&)> wifiNameReady,
                           std::function<void(bool)> wifiEncryptReady)
{
    // Both sinks change under one lock, so they are replaced as a pair.
    QMutexLocker lock(&g_sinkMutex);
    g_wifiNameSink = std::move(wifiNameReady);
    g_wifiEncryptSink = std::move(wifiEncryptReady);
}

void NetworkTask::run()
{
    {
        // Taken and released at once: the task waits until startTask has finished and then sees
        // all it wrote, while the slow query below runs without holding up other starts.
        std::lock_guard<std::mutex> handedOver(g_taskHandOver);
    }
    if (type_ == WifiEncrypt) {
        const bool encrypted = NetworkUtils::instance()->isWifiEncrypt();
        std::function<void(bool)> sink;
        {
            QMutexLocker lock(&g_sinkMutex);
            // Copied under the lock but called outside it, so a sink may itself call setSinks
            // without deadlock and a slow sink blocks nobody.
            sink = g_wifiEncryptSink;
        }
        if (sink)
            sink(encrypted);
        return;
    }
    const QString name = NetworkUtils::instance()->connectedWifiName();
    qInfo() << "computer connectedWifiName:" << name;
    std::function<void(const QString&)> sink;
    {
        QMutexLocker lock(&g_sinkMutex);
        sink = g_wifiNameSink;
    }
    // An empty name is delivered too, which tells the receiver that no Wi-Fi is connected.
    if (sink)
        sink(name);
}
