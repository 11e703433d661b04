#include "NetDeviceStartup.h"

#include "AppContext.h"
#include "FileStoreManager.h"
#include "NetDeviceManager.h"
#include "NetLinkSettings.h"
#include "VnApplication.h"

#include <QDebug>
#include <QSettings>

namespace netdevice {

namespace {

void readLinkSettings()
{
    QSettings settings(FileStoreManager::getConfigPath() + QStringLiteral("/netDevice.ini"), QSettings::IniFormat);
    if (settings.contains(QStringLiteral("linkKey"))) {
        // The value itself is never logged.
        if (!NetLinkSettings::setLinkKey(settings.value(QStringLiteral("linkKey")).toString().toUtf8()))
            qWarning() << "netDevice.ini: linkKey is not 16 bytes, the default key stays";
    }
    if (qEnvironmentVariableIntValue("VN_NETCAM_LOOPBACK") == 1) {
        NetLinkSettings::setLoopbackDiscovery(true);
        qInfo() << "VN_NETCAM_LOOPBACK: discovery includes the loopback interface";
    }
}

}  // namespace

vn::startup::Step networkDiscovery(AppContext&)
{
    return {kNetworkDiscovery, [] {
                readLinkSettings();
                NetDeviceManager* mgr = NetDeviceManager::instance();
                mgr->initialize(VnApplication::Instance()->getNtpPort());
                if (NetLinkSettings::loopbackDiscovery())
                    mgr->enqueueTask([mgr] { qInfo() << "loopback scan:" << mgr->beginScanNetDevice(); });
                return true;
            }};
}

}  // namespace netdevice
