#include "LivePlatformService.h"

#include <QPointer>

namespace LivePlatform {

namespace {
QPointer<LivePlatformService>& slot()
{
    static QPointer<LivePlatformService> service;
    return service;
}
}  // namespace

LivePlatformService* LivePlatformService::installed()
{
    return slot().data();
}

void LivePlatformService::install(LivePlatformService* service)
{
    slot() = service;
}

}  // namespace LivePlatform
