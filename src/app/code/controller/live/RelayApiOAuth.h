#pragma once

#include "RelayPortalOAuth.h"
#include "RelayReplies.h"

namespace LivePlatform {

// What tells Douyin, TikTok and X apart once the relay has exchanged the code.
struct RelayApi {
    RelayMember member{};
    qint64 defaultExpiresIn = 0;
    QString shownName{};  // the platform in the texts ("X")
    // The authorisation page (an origin of LiveEndpoints and a path), its client
    // parameter and the scope.
    QString LiveEndpoints::*authOrigin = nullptr;
    QString authPath{};
    QString clientParam{};
    QString scope{};
    QStringList appItems{};     // secure-store items of the app's client id and secret
    bool openIdIsUser = false;  // the exchange's "open_id" names the user
    // The reader of the platform's answers (user information, push URL, refresh).
    relay::Envelope (*envelope)(const QByteArray&) = nullptr;
    // The user's name in the user-information payload (by path), when it has none.
    QStringList userNamePath{};
    QString defaultUserName{};
    QString noStreamText =
        QStringLiteral("Failed to get stream info. Please ensure you have live streaming permission.");
    QString pushHint{};  // after "No push URL/stream key returned from <shownName>"
    // Readers of their own instead of the envelope's.
    relay::Envelope (*streamReply)(const QByteArray&) = nullptr;
    relay::Refresh (*refreshReply)(const QByteArray&) = nullptr;
    void (*readUser)(const QJsonObject& data, OAuthCredentials& creds) = nullptr;
};

// The members whose code goes to the relay portal's token endpoint and whose user
// information, push URL and refresh come from the platform's API (Douyin, TikTok, X).
class RelayApiOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    void fetchStreamInfo() override;
    void refreshToken() override;

    QString callbackUrl() const;

protected:
    // Reads the stored link.
    RelayApiOAuth(QObject* parent, RelayApi api, const LiveEndpoints& endpoints, RelayTimings timings, vn::Clock clock);

    QUrl authorizationUrl() const override;
    QString pollUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void onLinkLoaded(const QMap<QString, QString>& items) override;

    // The platform's requests of the user information, the push URL and the refresh.
    virtual QNetworkReply* requestUserInfo() = 0;
    virtual QNetworkReply* requestStreamInfo() = 0;
    virtual QNetworkReply* requestRefresh() = 0;
    virtual QString streamBroadcastId() const { return {}; }

    void fetchLiveStreamInfo();
    QMap<QString, QString> bearer() const;
    const QString& appClient() const { return client_; }
    const QString& appSecret() const { return secret_; }

    const LiveEndpoints endpoints_;

private:
    void fetchUserInfo();
    void readUser(const QJsonObject& data, OAuthCredentials& creds) const;

    RelayApi api_;
    QString client_;
    QString secret_;
};

}  // namespace LivePlatform
