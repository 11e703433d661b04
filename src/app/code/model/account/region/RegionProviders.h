#pragma once

#include "IRegionProvider.h"

struct CloudSettings;

// A region served by one API host, with its privacy and terms pages on one web host.
// The providers keep the origins of the settings they were made with.
class HostedRegionProvider : public IRegionProvider {
public:
    QString baseUrl() const override { return baseUrl_; }
    RegionCompliance compliance() const override;

protected:
    HostedRegionProvider(const QString& baseUrl, const QString& webHost, const QString& privacyPath,
                         const QString& termsPath);

private:
    QString baseUrl_;
    QString webHost_;
    QString privacyPath_;
    QString termsPath_;
};

class DomesticRegionProvider : public HostedRegionProvider {
public:
    explicit DomesticRegionProvider(const CloudSettings& settings);
    RegionType regionType() const override { return RegionType::Domestic; }
    QList<AuthMethod> supportedAuthMethods() const override { return {AuthMethod::Phone}; }
    AuthMethod defaultAuthMethod() const override { return AuthMethod::Phone; }
    QString loginQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/LoginDlgCn.qml"); }
    QString registerQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/RegisterDlgCn.qml"); }
};

class GlobalRegionProvider : public HostedRegionProvider {
public:
    explicit GlobalRegionProvider(const CloudSettings& settings);
    RegionType regionType() const override { return RegionType::Global; }
    QList<AuthMethod> supportedAuthMethods() const override
    {
        return {AuthMethod::Email, AuthMethod::Google, AuthMethod::Apple};
    }
    AuthMethod defaultAuthMethod() const override { return AuthMethod::Email; }
    QString loginQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/LoginDlgGlobal.qml"); }
    QString registerQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/RegisterDlgGlobal.qml"); }
};
