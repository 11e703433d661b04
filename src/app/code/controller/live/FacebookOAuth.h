#pragma once

#include "FacebookTarget.h"
#include "GraphReplies.h"
#include "RelayPortalOAuth.h"

namespace LivePlatform {

// Facebook: the code arrives at the maker's API server of the region, which also
// exchanges it; profile, pages and groups come from the Graph API as publishing targets,
// and a live video on the selected target gives the push URL. The selected target is
// kept across runs (its token in the secure store).
class FacebookOAuth : public RelayPortalOAuth {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultExpiresIn = 5184000;
    static QString scope() { return QStringLiteral("publish_video,openid,public_profile,pages_show_list"); }
    static QString liveTitle() { return QStringLiteral("VANTREL Studio Live Stream"); }

    explicit FacebookOAuth(QObject* parent, const LiveEndpoints& endpoints = LiveEndpoints::instance(),
                           RelayTimings timings = {}, vn::Clock clock = vn::Clock::wall());

    QString platformName() const override { return QStringLiteral("Facebook"); }
    void startLogin() override;
    // Keeps the list and the selection in memory; target replies still on the way are
    // dropped.
    void logout() override;
    void fetchStreamInfo() override;
    void refreshToken() override;

    const QList<FacebookTarget>& targets() const { return targets_; }
    const FacebookTarget& selectedTarget() const { return selectedTarget_; }
    void setSelectedTarget(const FacebookTarget& target);
    void createLiveVideo(const QString& title, const QString& description);

    QString tokenUrl() const;
    QString pollUrl() const override;
    QString refreshUrl() const;
    QString callbackUrl() const;
    QString oauthHost() const;

signals:
    void targetsReady(const QList<LivePlatform::FacebookTarget>& targets);
    void liveVideoCreated(const QString& streamUrl);
    void liveVideoFailed(const QString& error);

protected:
    QUrl authorizationUrl() const override;
    void exchangeCodeForToken(const QString& code) override;
    void onLinkLoaded(const QMap<QString, QString>& items) override;
    QStringList extraSecretFields() const override { return {QStringLiteral("targetToken")}; }

private:
    // A reply of the maker's API server with a token: `take` gets it, else the step fails
    // with the answer's text or `noTokenText`.
    void postForToken(QNetworkReply* reply, Step step, const QString& errorPrefix, const QString& noTokenText,
                      std::function<void(const graph::MakerToken&)> take);
    void fetchUserInfo();
    void fetchPages();
    void fetchGroups();
    void handleTargetsReply(QNetworkReply* reply, FacebookTargetType type);
    void finishTargetFetching();
    void handleCreateLiveVideoReply(QNetworkReply* reply);
    QNetworkReply* graphGet(const QString& path, const QString& token);
    void saveSelectedTarget();
    void loadSelectedTarget(const QString& token);

    const LiveEndpoints endpoints_;
    static inline const QString kClientIdItem = QStringLiteral("facebook.clientId");
    QString clientId_;
    QList<FacebookTarget> targets_;
    FacebookTarget selectedTarget_;
    qint32 pendingTargetFetches_ = 0;
    quint64 targetRound_ = 0;  // the login whose target replies count
};

}  // namespace LivePlatform
