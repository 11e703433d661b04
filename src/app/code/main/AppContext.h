#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <memory>

class AnalyticsManager;
class AudioVM;
class AppConfig;
class AvDeviceManager;
class AvGlobalProperties;
class AuthManager;
class BeautyFilterManager;
struct CloudSettings;
class DeviceCapabilityConfig;
class DeviceControlManage;
class DeviceCtrlConfigHelper;
class DeviceModuleManage;
class DeviceUpgradeHelper;
class EvHelper;
class FramePoolManager;
class HidConfigManage;
class LanguageManagerV2;
class LatencyStats;
class MacVirtualCamera;
class LatencyStatusVM;
class Lut3dCdcManage;
namespace LivePlatform {
struct LiveEndpoints;
class LivePlatformManager;
}
class GlobalSettingManage;
class MediatorController;
class RistStreamStats;
class VnMediaController;
class QQmlComponent;
class QQmlEngine;
class QSurfaceFormat;
class QTranslator;
class QUrl;
class ThirdPartyKeyService;
class UIToAVConverter;
class RegionManager;
class RemoteControl;
class RemoteDeviceManage;
class RemoteInterpretRegistry;
class RenderFailureNotifier;
class RunGuardMac;
class TimeStrUtils;
class TitleExpandWindow;
class WindowPlaces;
class NetConfigManage;
class NetDeviceManager;
class NetworkManage;
class PreviewConfigManager;
class NetworkUtils;
class PerfMonitor;
class PresetPosManage;
class NetworkStatusVM;
class ObsInjectPacer;
class UacManage;
class UsbDeviceManager;
class UsbHelperManage;
class UsbUvcMsgHandler;
class UvcExtConfigManage;
class UvcFilterManage;
class VideoDeviceManage;
class VnGlobalSignalSlot;
class VnApplication;
class VnAppModels;
class VnDeviceUpgradeManager;
class VnDeviceViewController;
class VnDeviceViewServices;
class VnModelManager;
class VnOBSManager;
namespace vcam_startup {
struct Managers;
}
namespace sonix {
class CameraManager;
}
namespace vn::os {
class DesktopShell;
class PowerAssertion;
}  // namespace vn::os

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
    // The signal hub, made while the application is made and installed behind its accessor;
    // taken down last of all.
    std::unique_ptr<VnGlobalSignalSlot> signalHub;
    // The developer switches, made while the application is made and installed behind
    // their accessor; taken down after everything else.
    std::unique_ptr<AppConfig> appConfig;
    // The virtual camera's clock and managers, and the camera, installed behind its
    // accessor; destroyed near the end of the shutdown list, the camera first.
    std::unique_ptr<vcam_startup::Managers> vcamManagers;
    std::unique_ptr<MacVirtualCamera> virtualCamera;
    std::unique_ptr<VnApplication> app;
    // The AV property store and the UI-to-AV converter, installed behind their accessors;
    // destroyed at the end of the shutdown list.
    std::unique_ptr<AvGlobalProperties> avProperties;
    std::unique_ptr<UIToAVConverter> avConverter;
    // The OBS host (VnOBSApp); destroyed after the translator, before the application.
    std::unique_ptr<QObject> obsApp;
    // No parent; deleted by the about-to-quit handler, never on a start-up failure.
    QQmlEngine* engine = nullptr;
    QString logFolder;
    // The swap-chain failure watch over the message chain; taken down near the end.
    std::unique_ptr<RenderFailureNotifier> renderFailure;
    // The platform backends and the tool services, installed behind their accessors.
    std::unique_ptr<vn::os::DesktopShell> desktopShell;
    std::unique_ptr<vn::os::PowerAssertion> powerAssertion;
    std::unique_ptr<TimeStrUtils> timeTexts;
    std::unique_ptr<NetworkUtils> networkQuestions;
    // The account and cloud services, installed behind their accessors.
    std::unique_ptr<CloudSettings> cloudSettings;
    std::unique_ptr<RegionManager> regions;
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<AnalyticsManager> analytics;
    // The per-model device tables, installed behind their accessors.
    std::unique_ptr<DeviceCapabilityConfig> capabilityTable;
    std::unique_ptr<DeviceCtrlConfigHelper> controlModesTable;
    std::unique_ptr<PreviewConfigManager> previewConfig;
    std::unique_ptr<DeviceModuleManage> deviceModules;
    // The PTZ preset service, readied on first use; taken down last.
    std::unique_ptr<PresetPosManage> presetPositions;
    // The device services, installed behind their accessors.
    std::unique_ptr<UsbUvcMsgHandler> uvcWorker;
    std::unique_ptr<RemoteInterpretRegistry> remoteDecoders;
    std::unique_ptr<UsbDeviceManager> usbManager;
    std::unique_ptr<RemoteDeviceManage> remoteReceivers;
    std::unique_ptr<VnDeviceUpgradeManager> deviceUpgrades;
    // The upgrade session, bound on first use; taken down right after its coordinator.
    std::unique_ptr<DeviceUpgradeHelper> upgradeSession;
    // The Sonix library's camera list, installed behind its accessor; made before the USB
    // discovery, destroyed after everything else.
    std::unique_ptr<sonix::CameraManager> sonixCameras;
    // The application models, the remote and the device view's forwarder to them.
    std::unique_ptr<VnModelManager> models;
    std::unique_ptr<RemoteControl> remote;
    std::unique_ptr<VnAppModels> appModels;
    std::unique_ptr<VideoDeviceManage> registry;
    // The UI language switch, installed behind its accessor; the QML singleton "LanguageManager".
    std::unique_ptr<LanguageManagerV2> languageManager;
    // The device view controller and the services it is made over.
    std::unique_ptr<VnDeviceViewServices> deviceViewServices;
    std::unique_ptr<VnDeviceViewController> deviceView;
    // The USB cameras' HID configuration and the network cameras' registry, installed behind
    // their accessors; the first taken down right before the application object, the
    // second among its post routines.
    std::unique_ptr<HidConfigManage> hidConfig;
    std::unique_ptr<NetDeviceManager> netDevices;
    // The network camera configuration, installed behind its accessor.
    std::unique_ptr<NetConfigManage> netConfig;
    std::unique_ptr<DeviceControlManage> deviceControl;
    std::unique_ptr<EvHelper> exposureSteps;
    std::unique_ptr<UvcFilterManage> uvcFilter;
    std::unique_ptr<NetworkManage> hostNetwork;
    std::unique_ptr<UsbHelperManage> usbHelper;
    std::unique_ptr<UacManage> microphones;
    // The image-parameter relay, installed behind its accessor.
    std::unique_ptr<MediatorController> mediator;
    std::unique_ptr<UvcExtConfigManage> uvcExtConfig;
    std::unique_ptr<Lut3dCdcManage> colourLink;
    // The capture and preview statistics, installed behind their accessors.
    std::unique_ptr<PerfMonitor> perfMonitor;
    std::unique_ptr<LatencyStats> latencyStats;
    // The audio page's model, installed behind its accessor; taken down before the
    // application object.
    std::unique_ptr<AudioVM> audioModel;
    // The AV device manager and the OBS scene manager, installed behind their accessors;
    // destroyed at the end of the shutdown list.
    std::unique_ptr<AvDeviceManager> avDevices;
    std::unique_ptr<VnOBSManager> obsManager;
    // The beauty settings, installed behind their accessor.
    std::unique_ptr<BeautyFilterManager> beautyFilters;
    // The effect stages' pacer into the OBS render loop; taken down near the end.
    std::unique_ptr<ObsInjectPacer> injectPacer;
    // The capture frame pools, installed behind their accessor; destroyed with the media
    // services, unless the media shutdown timed out and capture threads still use them.
    std::unique_ptr<FramePoolManager> framePools;
    bool mediaShutdownTimedOut = false;
    // The RIST statistics, the settings manager and the media controller, installed behind
    // their accessors; destroyed at the end of the shutdown list.
    std::unique_ptr<RistStreamStats> ristStatistics;
    std::unique_ptr<GlobalSettingManage> globalSettings;
    std::unique_ptr<VnMediaController> mediaController;
    // The developer overlays' view models, installed behind their accessors.
    std::unique_ptr<NetworkStatusVM> networkStatus;
    std::unique_ptr<LatencyStatusVM> latencyStatus;
    // Lives until the process ends.
    TitleExpandWindow* titleWindow = nullptr;
    // Where the secondary windows were left; a child of the engine.
    WindowPlaces* windowPlaces = nullptr;
    // The live platforms' app credentials and manager, installed behind their accessors.
    std::unique_ptr<ThirdPartyKeyService> thirdPartyKeys;
    std::unique_ptr<LivePlatform::LiveEndpoints> liveEndpoints;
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
