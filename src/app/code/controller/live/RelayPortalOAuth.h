#pragma once

#include "LiveEndpoints.h"
#include "OAuthBase.h"

#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace LivePlatform {

// The poll interval, the login timer and the poll budget of one member.
struct RelayTimings {
    int pollIntervalMs = 1000;
    int loginTimeoutMs = 120000;
    int maxPolls = 120;
};

// What tells the members of the relay family apart.
struct RelayMember {
    enum class StateForm {
        Uuid,   // lower-case version-4 UUID
        Hex64,  // 64 random bits in lower-case hexadecimal, no leading zeros
    };
    QString name;    // "Douyin"
    QString logTag;  // "[DouyinOAuth]"
    StateForm stateForm = StateForm::Uuid;
    bool pkce = false;           // a verifier per attempt, its challenge on the authorisation
    bool plainTextPoll = false;  // the relay answers with the bare code or "not exists"
    bool logsLoginSteps = true;  // the browser and code lines
};

// The login through the system browser and the relay portal: the platform sends the
// browser back to the relay with the code; the application polls the relay for it by
// the attempt's state. Each attempt has one outcome; polls belong to their attempt and
// are ignored once it has taken its code or ended. GUI thread only.
class RelayPortalOAuth : public OAuthBase {
    Q_OBJECT
public:
    static constexpr int kKuaishouLoginTimeoutMs = 60000;

    QString platformName() const override { return member_.name; }

    void startLogin() override;
    void logout() override;

    bool isPolling() const;
    int pollCount() const { return pollCount_; }

    // PKCE (RFC 7636, S256): 64 characters of the unreserved set; base64url of the
    // SHA-256 digest, without padding.
    static QString generateCodeVerifier();
    static QString generateCodeChallenge(const QString& verifier);
    static QString newUuidState();
    static QString newHexState();

protected:
    RelayPortalOAuth(QObject* parent, RelayMember member, RelayTimings timings, vn::Clock clock);

    // The authorisation page of the current attempt (state and verifier are set).
    virtual QUrl authorizationUrl() const = 0;
    virtual QString pollUrl() const = 0;
    virtual void exchangeCodeForToken(const QString& code) = 0;
    // Runs before an attempt begins (Kuaishou's app credentials); `done(false)` fails the
    // login with missingConfigText().
    virtual void prepareLogin(std::function<void(bool)> done) { done(true); }
    virtual QString missingConfigText() const { return {}; }

    const QString& attemptState() const { return state_; }
    const QString& codeVerifier() const { return codeVerifier_; }
    const RelayMember& member() const { return member_; }

    void openBrowser();
    void pollForAuthorizationCode();
    void handlePollReply(QNetworkReply* reply);
    void startPolling();
    void stopPolling();

    // The stream set-up follows unless the member waits for the caller to ask for it.
    void finishLogin(const OAuthCredentials& credentials, bool fetchStream = true);
    void failLogin(const QString& error);
    // The reply's error text without the URL's query (which may carry secrets).
    static QString replyError(QNetworkReply* reply);

    // What a reply answers: a login step (dropped once its attempt is over, fails the
    // login), a stream-target lookup or a refresh.
    enum class Step {
        Login,
        Stream,
        Refresh,
    };
    // Once the reply is done: a transfer error ends the step with `errorPrefix` and the
    // error text; else `read` gets the body.
    void onReply(QNetworkReply* reply, Step step, const QString& errorPrefix,
                 std::function<void(const QByteArray&)> read);
    // Ends the step with the error (failLogin, failStreamInfo or failTokenRefresh).
    void failStep(Step step, const QString& error);
    // "<origin>/authuser/api/<platform key><rest>" of a relay portal.
    QString relayUrl(const QString& origin, const QString& rest) const;
    // The authorisation page with the client, the redirect, scope, state and the code
    // response type, then the challenge of the attempt's verifier with PKCE.
    QUrl authorizationPage(const QString& page, const QString& clientParam, const QString& client,
                           const QString& redirect, const QString& scope) const;
    // The code (and the attempt's verifier with PKCE) to the relay's token endpoint, as a
    // step of the open login.
    QNetworkReply* postCodeToRelay(const QString& tokenUrl, const QString& code, const QString& redirect);

private slots:
    void onPollTimer();
    void onLoginTimeout();

private:
    void beginAttempt();
    void endAttempt(const QString& error);
    void onAuthorizationTimedOut() override;

    RelayMember member_;
    RelayTimings timings_;
    vn::ClockTimer* pollTimer_ = nullptr;
    vn::ClockTimer* loginTimer_ = nullptr;
    int pollCount_ = 0;
    QString state_;
    QString codeVerifier_;
    bool loginPending_ = false;  // from startLogin until the attempt runs or failed
    bool codeTaken_ = false;     // the attempt's code went to the exchange
};

}  // namespace LivePlatform
