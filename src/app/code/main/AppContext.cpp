#include "AppContext.h"

#include "RunGuard.h"
#include "TitleExpandWindow.h"
#include "UsbDeviceManager.h"
#include "VnApplication.h"

#include <QQmlComponent>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QUrl>

AppContext::AppContext(int& argc, char** argv) : argc(argc), argv(argv) {}

AppContext::~AppContext() = default;
