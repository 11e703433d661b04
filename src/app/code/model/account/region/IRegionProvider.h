/*
 * Describes one region to the rest of the program, from its API host to its login pages and legal
 * addresses.
 */
#pragma once

#include "RegionTypes.h"

#include <QList>
#include <QString>

struct RegionCompliance {
    QString privacyPolicyUrl;
    QString termsOfServiceUrl;
};

// The fixed values of one region.
class IRegionProvider {
public:
    // RegionManager destroys providers through this base type.
    virtual ~IRegionProvider() = default;
    virtual RegionType regionType() const = 0;
    // May be empty; RegionManager then uses the global host from its settings.
    virtual QString baseUrl() const = 0;
    virtual QList<AuthMethod> supportedAuthMethods() const = 0;
    virtual AuthMethod defaultAuthMethod() const = 0;
    virtual QString loginQmlPage() const = 0;
    virtual QString registerQmlPage() const = 0;
    virtual RegionCompliance compliance() const = 0;
};
