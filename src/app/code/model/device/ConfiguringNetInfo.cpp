/*
 * Keeps what is known of each tried network in a map keyed by SSID, so a later entry for the same
 * name replaces the earlier one.
 */
#include "ConfiguringNetInfo.h"

void ConfiguringNetInfo::setSsidConfig(const QString& ssid, bool isSaved, bool isEncrypted, const QString& psk)
{
    if (ssid.isEmpty()) {
        return;
    }
    ssidConfigs.insert(ssid, SsidConfigInfo{isSaved, isEncrypted, psk});
}

bool ConfiguringNetInfo::getSsidConfig(const QString& ssid, SsidConfigInfo& out) const
{
    auto it = ssidConfigs.constFind(ssid);
    // A miss leaves `out` untouched, so the result must be tested first.
    if (it == ssidConfigs.constEnd()) {
        return false;
    }
    out = it.value();
    return true;
}

void ConfiguringNetInfo::clearSsidConfig(const QString& ssid) { ssidConfigs.remove(ssid); }

void ConfiguringNetInfo::clearAllSsidConfig() { ssidConfigs.clear(); }

QList<QString> ConfiguringNetInfo::getConfiguredSsidList() const { return ssidConfigs.keys(); }
