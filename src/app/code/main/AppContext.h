#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <memory>

class AnalyticsManager;
class AuthManager;
class DeviceCapabilityConfig;
class DeviceControlManage;
class DeviceCtrlConfigHelper;
class DeviceModuleManage;
class LatencyStatusVM;
class Lut3dCdcManage;
namespace LivePlatform {
class LivePlatformManager;
}
class QQmlComponent;
class QQmlEngine;
class QSurfaceFormat;
class QTranslator;
class QUrl;
class ThirdPartyKeyService;
class RegionManager;
class RunGuardMac;
class TitleExpandWindow;
class NetworkManage;
class NetworkStatusVM;
class UacManage;
class UsbDeviceManager;
class UsbHelperManage;
class UvcExtConfigManage;
class UvcFilterManage;
class VideoDeviceManage;
class VnApplication;
class VnDeviceUpgradeManager;

// What the start-up steps create, in the order they create it; members are destroyed
// in reverse order. VnApplication::Instance() answers `app`.
struct AppContext {
    AppContext(int& argc, char** argv);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    int& argc;
    char** argv;

    std::unique_ptr<RunGuardMac> guard;
    std::unique_ptr<QSurfaceFormat> format;
    std::unique_ptr<VnApplication> app;
    // The OBS host (VnOBSApp); destroyed after the translator, before the application.
    std::unique_ptr<QObject> obsApp;
    // No parent; deleted by the about-to-quit handler, never on a start-up failure.
    QQmlEngine* engine = nullptr;
    QString logFolder;
    // The account and cloud services, installed behind their accessors.
    std::unique_ptr<RegionManager> regions;
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<AnalyticsManager> analytics;
    // The per-model device tables, installed behind their accessors.
    std::unique_ptr<DeviceCapabilityConfig> capabilityTable;
    std::unique_ptr<DeviceCtrlConfigHelper> controlModesTable;
    std::unique_ptr<DeviceModuleManage> deviceModules;
    // The device services, installed behind their accessors.
    std::unique_ptr<UsbDeviceManager> usbManager;
    std::unique_ptr<VnDeviceUpgradeManager> deviceUpgrades;
    std::unique_ptr<VideoDeviceManage> registry;
    std::unique_ptr<DeviceControlManage> deviceControl;
    std::unique_ptr<UvcFilterManage> uvcFilter;
    std::unique_ptr<NetworkManage> hostNetwork;
    std::unique_ptr<UsbHelperManage> usbHelper;
    std::unique_ptr<UacManage> microphones;
    std::unique_ptr<UvcExtConfigManage> uvcExtConfig;
    std::unique_ptr<Lut3dCdcManage> colourLink;
    // The developer overlays' view models, installed behind their accessors.
    std::unique_ptr<NetworkStatusVM> networkStatus;
    std::unique_ptr<LatencyStatusVM> latencyStatus;
    // Lives until the process ends.
    TitleExpandWindow* titleWindow = nullptr;
    // The live platforms' app credentials and manager, installed behind their accessors.
    std::unique_ptr<ThirdPartyKeyService> thirdPartyKeys;
    std::unique_ptr<LivePlatform::LivePlatformManager> livePlatforms;
    std::unique_ptr<QTranslator> translator;
    // The root document; the start-up failure tests' build may point it elsewhere.
    QString rootDocument = QStringLiteral("qrc:/qml/Page/Main.qml");
    std::unique_ptr<QUrl> url;
    std::unique_ptr<QQmlComponent> component;
    // Created by the component; never deleted here.
    QQuickWindow* window = nullptr;
    QPointer<QQuickWindow> shownWindow;
    // Exit code of the event loop.
    int rc = 0;
};
