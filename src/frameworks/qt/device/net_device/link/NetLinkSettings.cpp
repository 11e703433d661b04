#include "NetLinkSettings.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstring>

namespace {

constexpr char kDefaultKey[] = "QORVA-STLUP-MAZ4";
static_assert(sizeof kDefaultKey == 17);

NetLinkSettings::Key defaultKey()
{
    NetLinkSettings::Key k{};
    std::memcpy(k.data(), kDefaultKey, k.size());
    return k;
}

QMutex g_mutex;
NetLinkSettings::Key g_key = defaultKey();
std::atomic_bool g_loopback{false};

}  // namespace

NetLinkSettings::Key NetLinkSettings::linkKey()
{
    QMutexLocker lock(&g_mutex);
    return g_key;
}

bool NetLinkSettings::setLinkKey(const QByteArray& key)
{
    if (key.size() != static_cast<qsizetype>(Key().size()))
        return false;
    QMutexLocker lock(&g_mutex);
    std::memcpy(g_key.data(), key.constData(), g_key.size());
    return true;
}

void NetLinkSettings::resetLinkKey()
{
    QMutexLocker lock(&g_mutex);
    g_key = defaultKey();
}

bool NetLinkSettings::loopbackDiscovery()
{
    return g_loopback.load();
}

void NetLinkSettings::setLoopbackDiscovery(bool on)
{
    g_loopback.store(on);
}
