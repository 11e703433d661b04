#include "NetDeviceStartup.h"

#include "AppContext.h"
#include "ApplicationEnd.h"
#include "FileStoreManager.h"
#include "NetDeviceManager.h"
#include "NetLinkSettings.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"
#include "VnInstalled.h"
#include "VnNetDevice.h"

#include <QDebug>
#include <QSettings>

namespace netdevice {

namespace {

void readLinkSettings()
{
    const QString path = FileStoreManager::getConfigPath() + QStringLiteral("netDevice.ini");
    // QSettings opens by path: a pipe or a folder in its place is set aside first.
    if (FileStoreManager::checkSettingsFile(path, 1 << 16)) {
        QSettings settings(path, QSettings::IniFormat);
        if (settings.contains(QStringLiteral("linkKey"))) {
            // The value itself is never logged.
            if (!NetLinkSettings::setLinkKey(settings.value(QStringLiteral("linkKey")).toString().toUtf8()))
                qWarning() << "netDevice.ini: linkKey is not 16 bytes, the default key stays";
        }
    }
    if (qEnvironmentVariableIntValue("VN_NETCAM_LOOPBACK") == 1) {
        NetLinkSettings::setLoopbackDiscovery(true);
        qInfo() << "VN_NETCAM_LOOPBACK: discovery includes the loopback interface";
    }
}

// The registry's view of the link.
class RegistryLinkAdapter : public RegistryNetLink {
public:
    explicit RegistryLinkAdapter(NetDeviceManager* mgr) : mgr_(mgr) {}
    int beginScanNetDevice() override { return mgr_->beginScanNetDevice(); }
    QList<RegistryNetCamera> netDevices() override
    {
        QList<RegistryNetCamera> out;
        for (const auto& d : mgr_->getNetDevices())
            // The name the cameras are announced with (deviceAddedSig), which records match.
            out.append({d->deviceModel(), d->deviceName(), d->index(), d->deviceId()});
        return out;
    }
    std::optional<int> deviceState(quint32 index) override
    {
        auto d = mgr_->getNetDevice(index);
        return d ? std::optional<int>(d->getState()) : std::nullopt;
    }
    void connectManually(quint32 index) override
    {
        if (auto d = mgr_->getNetDevice(index))
            d->connectManually();
    }
    void bindCamera(const QString& id, const QString& mac, const QString& name) override
    {
        mgr_->bindCamera(id, mac, name);
    }
    QString linkMac(quint32 index) override { return mgr_->linkMacOf(index); }
    QString linkAddress(quint32 index) override
    {
        auto d = mgr_->getNetDevice(index);
        return d ? d->ipTo() : QString();
    }
    void setSavedAddress(const QString& name, const QString& address) override { mgr_->setSavedAddress(name, address); }

private:
    NetDeviceManager* mgr_;
};

}  // namespace

vn::startup::Step networkLink(AppContext& ctx)
{
    return {kNetworkLink, [&ctx] {
                vn::installOwned(ctx.netDevices, std::make_unique<NetDeviceManager>());
                vn::startup::atApplicationEnd([&ctx] { vn::uninstallOwned(ctx.netDevices); });
                return true;
            }};
}

vn::startup::Step networkDiscovery(AppContext&)
{
    return {kNetworkDiscovery, [] {
                readLinkSettings();
                NetDeviceManager* mgr = NetDeviceManager::instance();
                mgr->initialize(VnApplication::Instance()->getNtpPort());
                // The time server answers on the interfaces of linked, verified cameras only.
                VnApplication::Instance()->ntpServer().setCameraAddresses([] {
                    NetDeviceManager* link = NetDeviceManager::instance();
                    return link ? link->verifiedCameraInterfaces() : QList<QHostAddress>();
                });
                VnApplication::Instance()->ntpServer().setVerifiedCameras([] {
                    NetDeviceManager* link = NetDeviceManager::instance();
                    return link ? link->verifiedCameraAddresses() : QList<QHostAddress>();
                });
                // The registry makes the start-up scan once it has the link.
                VideoDeviceManage* reg = VideoDeviceManage::Instance();
                QObject::connect(mgr, &NetDeviceManager::deviceAddedSig, reg, &VideoDeviceManage::onNetDeviceAdded);
                QObject::connect(mgr, &NetDeviceManager::deviceRemovedSig, reg, &VideoDeviceManage::onNetDeviceRemoved);
                QObject::connect(mgr, &NetDeviceManager::connStaChgSig, reg,
                                 &VideoDeviceManage::onNetDeviceStateChanged);
                reg->installNetLink(std::make_shared<RegistryLinkAdapter>(mgr));
                return true;
            }};
}

}  // namespace netdevice
