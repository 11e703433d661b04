#pragma once

#include "IRegionProvider.h"

struct CloudSettings;

// The providers keep the origins of the settings they were made with.
class DomesticRegionProvider : public IRegionProvider {
public:
    explicit DomesticRegionProvider(const CloudSettings& settings);
    RegionType regionType() const override { return RegionType::Domestic; }
    QString baseUrl() const override { return baseUrl_; }
    QList<AuthMethod> supportedAuthMethods() const override { return {AuthMethod::Phone}; }
    AuthMethod defaultAuthMethod() const override { return AuthMethod::Phone; }
    QString loginQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/LoginDlgCn.qml"); }
    QString registerQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/RegisterDlgCn.qml"); }
    RegionCompliance compliance() const override;

private:
    QString baseUrl_;
    QString webHost_;
};

class GlobalRegionProvider : public IRegionProvider {
public:
    explicit GlobalRegionProvider(const CloudSettings& settings);
    RegionType regionType() const override { return RegionType::Global; }
    QString baseUrl() const override { return baseUrl_; }
    QList<AuthMethod> supportedAuthMethods() const override
    {
        return {AuthMethod::Email, AuthMethod::Google, AuthMethod::Apple};
    }
    AuthMethod defaultAuthMethod() const override { return AuthMethod::Email; }
    QString loginQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/LoginDlgGlobal.qml"); }
    QString registerQmlPage() const override { return QStringLiteral("qrc:/qml/View/Account/RegisterDlgGlobal.qml"); }
    RegionCompliance compliance() const override;

private:
    QString baseUrl_;
    QString webHost_;
};
