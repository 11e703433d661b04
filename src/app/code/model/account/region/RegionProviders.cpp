#include "RegionProviders.h"

#include "CloudSettings.h"

DomesticRegionProvider::DomesticRegionProvider(const CloudSettings& settings)
    : baseUrl_(settings.domesticApiHost), webHost_(settings.domesticWebHost)
{}

RegionCompliance DomesticRegionProvider::compliance() const
{
    return {webHost_ + QStringLiteral("/pages/vantrelstudio-privacy-cn"),
            webHost_ + QStringLiteral("/pages/vantrelstudio-user-agreement-cn")};
}

GlobalRegionProvider::GlobalRegionProvider(const CloudSettings& settings)
    : baseUrl_(settings.globalApiHost), webHost_(settings.globalWebHost)
{}

RegionCompliance GlobalRegionProvider::compliance() const
{
    return {webHost_ + QStringLiteral("/pages/vantrelstudio-privacy"),
            webHost_ + QStringLiteral("/pages/vantrelstudio-terms")};
}
