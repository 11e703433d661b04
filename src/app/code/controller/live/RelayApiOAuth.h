#pragma once

#include "RelayPortalOAuth.h"
#include "RelayReplies.h"

namespace LivePlatform {

// What tells Douyin, TikTok and X apart once the relay has exchanged the code.
struct RelayApi {
    QString shownName;  // the platform in the texts ("X")
    qint64 defaultExpiresIn = 0;
    QString clientItem;  // secure-store items of the app's client id and secret (none: empty)
    QString secretItem;
    bool openIdIsUser = false;  // the exchange's "open_id" names the user
    relay::Envelope (*userReply)(const QByteArray&) = nullptr;
    // The user's id and name from the user-information payload, and the log's name for it.
    void (*readUser)(const QJsonObject& data, OAuthCredentials& creds) = nullptr;
    QString userNameLabel;
    relay::Envelope (*streamReply)(const QByteArray&) = nullptr;
    QString noStreamText;  // a failed lookup without a text of its own
    QString pushHint;      // after "No push URL/stream key returned from <shownName>"
    relay::Refresh (*refreshReply)(const QByteArray&) = nullptr;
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
    RelayApiOAuth(QObject* parent, RelayMember member, RelayApi api, const LiveEndpoints& endpoints,
                  RelayTimings timings, vn::Clock clock);

    QString pollUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void onLinkLoaded(const QMap<QString, QString>& items) override;

    // The platform's requests of the user information, the push URL and the refresh.
    virtual QNetworkReply* requestUserInfo() = 0;
    virtual QNetworkReply* requestStreamInfo() = 0;
    virtual QNetworkReply* requestRefresh() = 0;
    virtual QString streamBroadcastId() const { return {}; }

    // The store items loadCredentials reads.
    QStringList appItems() const;
    void fetchLiveStreamInfo();
    QMap<QString, QString> bearer() const;
    const QString& appClient() const { return client_; }
    const QString& appSecret() const { return secret_; }

    const LiveEndpoints endpoints_;

private:
    void fetchUserInfo();

    RelayApi api_;
    QString client_;
    QString secret_;
};

}  // namespace LivePlatform
