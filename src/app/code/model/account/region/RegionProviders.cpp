#include "RegionProviders.h"

#include "CloudSettings.h"

HostedRegionProvider::HostedRegionProvider(const QString& baseUrl, const QString& webHost, const QString& privacyPath,
                                           const QString& termsPath)
    : baseUrl_(baseUrl), webHost_(webHost), privacyPath_(privacyPath), termsPath_(termsPath)
{}

RegionCompliance HostedRegionProvider::compliance() const
{
    return {webHost_ + privacyPath_, webHost_ + termsPath_};
}

DomesticRegionProvider::DomesticRegionProvider(const CloudSettings& settings)
    : HostedRegionProvider(settings.domesticApiHost, settings.domesticWebHost,
                           QStringLiteral("/pages/vantrelstudio-privacy-cn"),
                           QStringLiteral("/pages/vantrelstudio-user-agreement-cn"))
{}

GlobalRegionProvider::GlobalRegionProvider(const CloudSettings& settings)
    : HostedRegionProvider(settings.globalApiHost, settings.globalWebHost,
                           QStringLiteral("/pages/vantrelstudio-privacy"), QStringLiteral("/pages/vantrelstudio-terms"))
{}
