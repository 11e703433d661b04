#include "AppContext.h"

#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "DeviceModuleConfig.h"
#include "LatencyStatusVM.h"
#include "LivePlatformManager.h"
#include "Lut3dCdcManage.h"
#include "NetworkManage.h"
#include "NetworkStatusVM.h"
#include "RegionManager.h"
#include "RunGuard.h"
#include "ThirdPartyKeyService.h"
#include "TitleExpandWindow.h"
#include "UacManage.h"
#include "UsbDeviceManager.h"
#include "UsbHelperManage.h"
#include "UvcExtConfigManage.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"
#include "VnDeviceUpgradeManager.h"

#include <QQmlComponent>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QUrl>

AppContext::AppContext(int& argc, char** argv) : argc(argc), argv(argv) {}

AppContext::~AppContext() = default;
