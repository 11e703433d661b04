#include "VnApi.h"

#include "CloudSettings.h"

namespace VnApi {

QString ipCheckUrl()
{
    return CloudSettings::instance().ipCheckOrigin + kIpCheckPath;
}

QString globalApiHost()
{
    return CloudSettings::instance().globalApiHost;
}

QString domesticApiHost()
{
    return CloudSettings::instance().domesticApiHost;
}

QString defaultApiHost()
{
    return globalApiHost();
}

}  // namespace VnApi
