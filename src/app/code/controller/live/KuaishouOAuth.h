#pragma once

#include "LiveAppCredentials.h"
#include "RelayPortalOAuth.h"

namespace LivePlatform {

// Kuaishou: the app id and secret come from the cloud once per run (held in memory
// only); after the code the open platform is asked directly, with GET requests whose
// queries carry the app credentials and tokens (never logged).
class KuaishouOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 172800;
    static QString scope() { return QStringLiteral("user_info,user_base,user_video_live"); }
    static QString missingConfig() { return QStringLiteral("Unable to load Kuaishou OAuth configuration"); }
    static RelayTimings defaultTimings() { return {1000, kKuaishouLoginTimeoutMs, 120}; }

    explicit KuaishouOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                           RelayTimings timings = defaultTimings(), vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Kuaishou"); }
    void fetchStreamInfo() override;
    void refreshToken() override;

    bool appCredentialsLoaded() const { return appCredentials_.loaded(); }
    // Calls back once: true when the app id and secret are held.
    void ensureAppCredentials(std::function<void(bool)> callback);
    QString callbackUrl() const;

protected:
    QUrl authorizationUrl() const override;
    QString pollUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void prepareLogin(std::function<void(bool)> done) override;
    QString missingConfigText() const override { return missingConfig(); }

private:
    QString openUrl(const QString& path, const QList<QPair<QString, QString>>& items) const;
    void fetchUserInfo();
    void fetchPushUrl();

    QString appId_;
    QString appSecret_;
    LiveAppCredentials appCredentials_;
    const LiveEndpoints endpoints_;
};

}  // namespace LivePlatform
