#include "RelayPortalOAuth.h"

#include "RelayReplies.h"
#include "VnClockTimer.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QUuid>

namespace LivePlatform {

RelayPortalOAuth::RelayPortalOAuth(QObject* parent, RelayMember member, RelayTimings timings, vn::Clock clock)
    : OAuthBase(parent, clock), member_(std::move(member)), timings_(timings)
{
    pollTimer_ = new vn::ClockTimer(clock, this);
    connect(pollTimer_, &vn::ClockTimer::timeout, this, &RelayPortalOAuth::onPollTimer);
    loginTimer_ = new vn::ClockTimer(clock, this);
    loginTimer_->setSingleShot(true);
    connect(loginTimer_, &vn::ClockTimer::timeout, this, &RelayPortalOAuth::onLoginTimeout);
}

QString RelayPortalOAuth::generateCodeVerifier()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr quint64 kCount = sizeof(kChars) - 1;
    QString verifier;
    verifier.reserve(64);
    while (verifier.size() < 64) {
        const quint64 v = QRandomGenerator::system()->generate64() & 0x7f;
        if (v < kCount)
            verifier += QLatin1Char(kChars[v]);
    }
    return verifier;
}

QString RelayPortalOAuth::generateCodeChallenge(const QString& verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString RelayPortalOAuth::newUuidState()
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

QString RelayPortalOAuth::newHexState()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

bool RelayPortalOAuth::isPolling() const
{
    return pollTimer_->isActive();
}

void RelayPortalOAuth::startLogin()
{
    if (state() == Authorizing || loginPending_)
        return;
    loginPending_ = true;
    QPointer<RelayPortalOAuth> self(this);
    prepareLogin([self](bool ok) {
        if (!self || !self->loginPending_)
            return;
        if (ok) {
            self->beginAttempt();
            return;
        }
        self->loginPending_ = false;
        self->reportLoginFailure(self->missingConfigText());
    });
}

void RelayPortalOAuth::beginAttempt()
{
    loginPending_ = false;
    openLoginAttempt();
    codeTaken_ = false;
    setState(Authorizing);
    pollCount_ = 0;
    openBrowser();
    pollTimer_->start(timings_.pollIntervalMs);
    loginTimer_->start(timings_.loginTimeoutMs);
}

void RelayPortalOAuth::logout()
{
    loginPending_ = false;
    forgetLoginAttempt();
    stopPolling();
    OAuthBase::logout();
}

void RelayPortalOAuth::openBrowser()
{
    state_ = member_.stateForm == RelayMember::StateForm::Hex64 ? newHexState() : newUuidState();
    if (member_.pkce)
        codeVerifier_ = generateCodeVerifier();
    const QUrl url = authorizationUrl();
    // The query carries the state, which releases the code: never logged.
    if (member_.logsLoginSteps)
        qInfo().noquote() << member_.logTag << "Opening browser for authorization:" << url.toString(QUrl::RemoveQuery);
    QDesktopServices::openUrl(url);
}

void RelayPortalOAuth::startPolling()
{
    pollTimer_->start(timings_.pollIntervalMs);
}

void RelayPortalOAuth::stopPolling()
{
    pollTimer_->stop();
    loginTimer_->stop();
}

void RelayPortalOAuth::onPollTimer()
{
    const int n = pollCount_++;
    if (n < timings_.maxPolls)
        pollForAuthorizationCode();
    else
        endAttempt(QStringLiteral("Login timed out"));
}

void RelayPortalOAuth::onLoginTimeout()
{
    endAttempt(QStringLiteral("Login timed out"));
}

void RelayPortalOAuth::pollForAuthorizationCode()
{
    QNetworkReply* reply = trackLogin(httpGet(pollUrl() + QStringLiteral("?state=") + state_, {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handlePollReply(reply); });
}

void RelayPortalOAuth::handlePollReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrentLogin(reply) || codeTaken_)
        return;
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QByteArray body = reply->readAll();
    QString code;
    if (member_.plainTextPoll) {
        code = relay::plainPollCode(body).value_or(QString());
    } else {
        const relay::PollReply r = relay::pollReply(body);
        if (r.kind == relay::PollReply::Error) {
            endAttempt(r.text);
            return;
        }
        code = r.text;
    }
    if (code.isEmpty())
        return;
    codeTaken_ = true;
    stopPolling();
    if (member_.logsLoginSteps)
        qInfo().noquote() << member_.logTag << "Authorization code received";
    exchangeCodeForToken(code);
}

void RelayPortalOAuth::endAttempt(const QString& error)
{
    if (!closeLoginOutcome())
        return;
    stopPolling();
    dropGrant();
    reportLoginFailure(error);
}

void RelayPortalOAuth::onAuthorizationTimedOut()
{
    // The base reports this attempt's one failure; nothing of the attempt goes on.
    closeLoginOutcome();
    stopPolling();
    dropGrant();
}

void RelayPortalOAuth::finishLogin(const OAuthCredentials& credentials, bool fetchStream)
{
    if (succeedLogin(credentials) && fetchStream)
        fetchStreamInfo();
}

void RelayPortalOAuth::failLogin(const QString& error)
{
    endAttempt(error);
}

void RelayPortalOAuth::onReply(QNetworkReply* reply, Step step, const QString& errorPrefix,
                               std::function<void(const QByteArray&)> read)
{
    connect(reply, &QNetworkReply::finished, this, [this, reply, step, errorPrefix, read = std::move(read)] {
        reply->deleteLater();
        if (step == Step::Login && !isCurrentLogin(reply))
            return;
        if (reply->error() != QNetworkReply::NoError) {
            failStep(step, errorPrefix + replyError(reply));
            return;
        }
        read(reply->readAll());
    });
}

void RelayPortalOAuth::failStep(Step step, const QString& error)
{
    if (step == Step::Login)
        failLogin(error);
    else if (step == Step::Stream)
        failStreamInfo(error);
    else
        failTokenRefresh(error);
}

QString RelayPortalOAuth::relayUrl(const QString& origin, const QString& rest) const
{
    return origin + QStringLiteral("/authuser/api/") + platformKey() + rest;
}

QUrl RelayPortalOAuth::authorizationPage(const QString& page, const QString& clientParam, const QString& client,
                                         const QString& redirect, const QString& scope) const
{
    QUrl url(page);
    QUrlQuery q;
    q.addQueryItem(clientParam, client);
    q.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    q.addQueryItem(QStringLiteral("scope"), scope);
    q.addQueryItem(QStringLiteral("state"), state_);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    if (member_.pkce) {
        q.addQueryItem(QStringLiteral("code_challenge"), generateCodeChallenge(codeVerifier_));
        q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    }
    url.setQuery(q);
    return url;
}

QNetworkReply* RelayPortalOAuth::postCodeToRelay(const QString& tokenUrl, const QString& code, const QString& redirect)
{
    QMap<QString, QString> form{{"code", code}, {"redirect_uri", redirect}};
    if (member_.pkce)
        form.insert(QStringLiteral("code_verifier"), codeVerifier_);
    return trackLogin(httpPostForm(tokenUrl, form, {}));
}

QString RelayPortalOAuth::replyError(QNetworkReply* reply)
{
    QString text = reply->errorString();
    const QUrl url = reply->url();
    if (!url.hasQuery())
        return text;
    const QString bare = url.toString(QUrl::RemoveQuery);
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        text.replace(form, bare);
    for (const QString& query :
         {url.query(QUrl::FullyEncoded), url.query(QUrl::PrettyDecoded), url.query(QUrl::FullyDecoded)})
        if (!query.isEmpty())
            text.remove(query);
    return text;
}

}  // namespace LivePlatform
