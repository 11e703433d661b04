#pragma once

#include "LiveTypes.h"
#include "VnClock.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vn {
class ClockTimer;
}

namespace LivePlatform {

// One live platform's link: state, credentials, stream target and the last error.
// Non-secret fields live in platform_auth.json (one member per platform key, written
// atomically); tokens and the stream key live in the secure store. GUI thread only.
class OAuthBase : public QObject {
    Q_OBJECT
public:
    static constexpr int kAuthTimeoutMs = 60000;
    static constexpr int kTransferTimeoutMs = 15000;
    static QString secretService() { return QStringLiteral("com.vantrel.studio2.live"); }

    // The clock gives the watchdog's time and "now" (milliseconds since the epoch).
    explicit OAuthBase(QObject* parent, vn::Clock clock = vn::Clock::wall());
    ~OAuthBase() override;

    virtual QString platformName() const = 0;
    virtual void startLogin() = 0;
    virtual void logout();
    virtual void refreshToken();
    virtual void fetchStreamInfo() = 0;

    OAuthState state() const { return state_; }
    // False while the stored link is still being read from the secure store (see linkLoaded).
    bool isLinkLoaded() const { return linkLoaded_; }
    const OAuthCredentials& credentials() const { return credentials_; }
    const StreamInfo& streamInfo() const { return streamInfo_; }
    QString errorString() const { return error_; }
    // A linked token past its expiry that no refresh replaced: the link needs a refresh.
    void markTokenExpired()
    {
        if (state_ == LoggedIn)
            setState(TokenExpired);
    }

    QString platformKey() const { return platformName().toLower(); }
    QString credentialsFilePath() const;
    // The secure-store account of one secret field ("youtube.accessToken").
    QString secretAccount(const QString& field) const { return platformKey() + QLatin1Char('.') + field; }

    // The form body: entries in key order, keys and values percent-encoded (all but
    // the unreserved characters).
    static QByteArray formBody(const QMap<QString, QString>& form);

signals:
    void stateChanged(LivePlatform::OAuthState state);
    void loginSucceeded();
    void loginFailed(const QString& error);
    void streamInfoReady(const LivePlatform::StreamInfo& info);
    void streamInfoFailed(const QString& error);
    void tokenRefreshed();
    void tokenRefreshFailed(const QString& error);
    // The stored link was read after the constructor returned (a store that can wait is
    // read on a worker); the state now is the stored one.
    void linkLoaded();

protected slots:
    void onAuthTimeout();

protected:
    void setState(OAuthState state);
    void setError(const QString& error) { error_ = error; }
    void setCredentials(const OAuthCredentials& credentials);
    void saveCredentials();
    // Reads the stored link and the further store items named (accounts of
    // secretService()): at once from a store that answers at once, else on a worker with
    // the result applied on this object's thread and linkLoaded emitted.
    void loadCredentials(const QStringList& items = {});
    // Once the stored link is applied: by account, the further items and the
    // extraSecretFields of a stored link (empty when the store has none).
    virtual void onLinkLoaded(const QMap<QString, QString>& items) { Q_UNUSED(items) }
    void clearCredentials();
    void setStreamInfo(const StreamInfo& info);
    void saveStreamInfo();
    // A further non-secret field of this platform's member in the links file (a null
    // value removes it), and a further secret in the secure store (empty removes it; a
    // refused value is kept by the caller in memory only). Both go with clearCredentials.
    void saveLinkField(const QString& name, const QJsonValue& value);
    QJsonValue linkField(const QString& name) const;
    bool saveSecretField(const QString& field, const QString& value);
    QString secretField(const QString& field) const;
    // The fields saveSecretField keeps for this platform.
    virtual QStringList extraSecretFields() const { return {}; }

    // One login attempt at a time: the replies of its steps carry its number (trackLogin),
    // it reports one outcome, and tokens it saved (storeGrant) go again unless it
    // completes. A new attempt leaves the earlier one's replies behind.
    void openLoginAttempt();
    bool loginOutcomeOpen() const { return outcomeOpen_; }
    void storeGrant(const OAuthCredentials& credentials);
    // False when the outcome was reported already; else the attempt has none open now.
    bool closeLoginOutcome() { return std::exchange(outcomeOpen_, false); }
    // Forgets the attempt (a logout): no outcome open, no saved tokens of its own.
    void forgetLoginAttempt() { outcomeOpen_ = grantStored_ = false; }
    // Removes the tokens the attempt saved.
    void dropGrant();
    // The attempt's outcome: logged in with the credentials saved (false when the outcome
    // was reported already), or failed with the error.
    bool succeedLogin(const OAuthCredentials& credentials);
    void reportLoginFailure(const QString& error);
    QNetworkReply* trackLogin(QNetworkReply* reply);
    bool isCurrentLogin(QNetworkReply* reply) const;

    // The ends of a stream-target request and of a refresh that failed or succeeded.
    void failStreamInfo(const QString& error);
    void publishStreamInfo(const StreamInfo& info);
    void failTokenRefresh(const QString& error);
    // False, with "Not authenticated" reported, unless the link is logged in.
    bool requireLoggedIn();

    QNetworkReply* httpGet(const QString& url, const QMap<QString, QString>& headers);
    // A GET with the token in the "Authorization" header ("Bearer <token>").
    QNetworkReply* bearerGet(const QString& url, const QString& token);
    QNetworkReply* httpPost(const QString& url, const QByteArray& body, const QMap<QString, QString>& headers);
    QNetworkReply* httpPostForm(const QString& url, const QMap<QString, QString>& form,
                                const QMap<QString, QString>& headers);

    // Called when the watchdog ends an attempt, before the state and the signal.
    virtual void onAuthorizationTimedOut() {}

    vn::Clock clock() const { return clock_; }
    qint64 nowSecs() const { return clock_.nowMs() / 1000; }
    QNetworkAccessManager* network() const { return network_; }

private:
    QNetworkRequest request(const QString& url, const QByteArray& contentType,
                            const QMap<QString, QString>& headers) const;

    OAuthState state_ = NotLoggedIn;
    bool linkLoaded_ = false;
    quint64 linkChanges_ = 0;  // changes of the link in memory (login, logout, stream target)
    quint64 attempt_ = 0;
    bool outcomeOpen_ = false;  // the attempt has not reported its outcome
    bool grantStored_ = false;  // this attempt's tokens are saved
    OAuthCredentials credentials_;
    StreamInfo streamInfo_;
    QString error_;
    QNetworkAccessManager* network_ = nullptr;
    vn::ClockTimer* authTimer_ = nullptr;
    vn::Clock clock_;
};

}  // namespace LivePlatform
