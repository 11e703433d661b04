#pragma once

#include "RelayPortalOAuth.h"

namespace LivePlatform {

// Instagram: a Facebook login whose code the relay portal exchanges; the business
// account comes with the exchange or through the user's first page (whose token then
// replaces the user's); live videos are created under that account through the Graph
// API. The account id is kept across runs.
class InstagramOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 5184000;
    static QString scope()
    {
        return QStringLiteral(
            "instagram_basic,instagram_content_publish,instagram_manage_comments,pages_show_list,pages_read_engagement");
    }

    explicit InstagramOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                            RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Instagram"); }
    void fetchStreamInfo() override;
    void refreshToken() override;

    const QString& instagramAccountId() const { return instagramAccountId_; }
    QString callbackUrl() const;

protected:
    QUrl authorizationUrl() const override;
    QString pollUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void onLinkLoaded(const QMap<QString, QString>& items) override;

private:
    void fetchUserInfo();
    void handlePagesReply(QNetworkReply* reply);
    void handleBusinessAccountReply(QNetworkReply* reply, const QString& pageToken);
    void completeLogin();
    void createLiveVideo();
    void fetchLiveStreamInfo();
    QNetworkReply* graphGet(const QString& path, const QString& token);

    const LiveEndpoints endpoints_;
    static inline const QString kAppIdItem = QStringLiteral("instagram.appId");
    static inline const QString kAppSecretItem = QStringLiteral("instagram.appSecret");
    QString appId_;
    QString appSecret_;
    QString instagramAccountId_;
};

}  // namespace LivePlatform
