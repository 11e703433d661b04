/*
 * Gives AppContext its constructor and destructor in a place where the classes its members own are
 * fully defined, as the header only declares them.
 */
#include "AppContext.h"

#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "BeautyFilterManager.h"
#include "CloudSettings.h"
#include "DesktopShell.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "DeviceModuleConfig.h"
#include "EvHelper.h"
#include "LatencyStats.h"
#include "LatencyStatusVM.h"
#include "LiveEndpoints.h"
#include "LivePlatformManager.h"
#include "Lut3dCdcManage.h"
#include "MediatorController.h"
#include "NetConfigManage.h"
#include "NetworkManage.h"
#include "NetworkStatusVM.h"
#include "NetworkUtils.h"
#include "PerfMonitor.h"
#include "PowerAssertion.h"
#include "PreviewConfigManager.h"
#include "RegionManager.h"
#include "RemoteControl.h"
#include "RemoteDeviceManage.h"
#include "RemoteInterpret.h"
#include "RunGuard.h"
#include "ThirdPartyKeyService.h"
#include "TimeStrUtils.h"
#include "TitleExpandWindow.h"
#include "UacManage.h"
#include "UsbDeviceManager.h"
#include "UsbHelperManage.h"
#include "UsbUvcMsgHandler.h"
#include "UvcExtConfigManage.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"
#include "VnDeviceUpgradeManager.h"
#include "VnDeviceViewController.h"
#include "VnDeviceViewNeighbours.h"
#include "VnModelManager.h"

#include <QQmlComponent>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QUrl>

// argc stays a reference to the caller's variable, which must outlive the context.
AppContext::AppContext(int& argc, char** argv) : argc(argc), argv(argv) {}

// Defaulted here and not in the header because std::unique_ptr can delete only a complete type; a
// new owned member needs its class's header included above. Raw pointers such as engine and window
// are not deleted.
AppContext::~AppContext() = default;
