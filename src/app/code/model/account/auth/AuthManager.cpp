/*
 * Keeps the user's session: state, token and user, each behind its own lock, so that the accessors
 * can hand out copies. Sign-ins, direct or through an OAuth handler, end in handleLoginSuccess,
 * while a restored or renewed session passes through refreshSession; both store the reply with
 * parseAuthResponse before the state becomes LoggedIn. scheduleTokenRefresh then arms a timer that
 * renews the token before it expires. Sessions end through dropSession, which may keep the stored
 * login for the next start. Reply callbacks hold a QPointer and do nothing once the manager is
 * gone.
 */
#include "AuthManager.h"

#include "AppConfig.h"
#include "AppleOAuthHandler.h"
#include "GoogleOAuthHandler.h"
#include "VnClockTimer.h"

#include <QDebug>

#include <limits>
#include <mutex>

namespace {

// Seconds before expiry at which the token is renewed.
constexpr qint64 kRenewAheadSecs = 300;
// The timer takes an int of milliseconds, at most 2147483647, or nearly 25 days.
constexpr qint64 kMaxTimerMs = std::numeric_limits<int>::max();

// Callbacks of a request that only tells its outcome: each emits its signal while the
// manager lives.
AuthApiClient::SuccessCallback emitting(AuthManager* manager, void (AuthManager::*done)())
{
    // The pointer turns null when the manager is destroyed, so a late reply emits nothing. The
    // reply object is ignored, as these requests succeed with {}.
    const QPointer<AuthManager> self(manager);
    return [self, done](const QJsonObject&) {
        if (self)
            emit(self.data()->*done)();
    };
}

// Failure counterpart: the signal's parameter list selects the overload, and the error is handed
// on unchanged.
AuthApiClient::ErrorCallback emitting(AuthManager* manager, void (AuthManager::*failed)(const AuthError&))
{
    const QPointer<AuthManager> self(manager);
    return [self, failed](const AuthError& e) {
        if (self)
            emit(self.data()->*failed)(e);
    };
}

AuthManager* makeAuthManager()
{
    return new AuthManager();
}

// constinit has the slot initialised at compile time, so it is valid before any dynamic
// initialiser runs.
constinit vn::Installed<AuthManager> g_installed{"AuthManager", &makeAuthManager};

}  // namespace

AuthManager* AuthManager::Instance()
{
    return g_installed.get();
}

vn::Installed<AuthManager>& AuthManager::installed()
{
    return g_installed;
}

AuthManager::AuthManager(vn::Clock clock, QObject* parent)
    : QObject(parent), api_(new AuthApiClient(this)), storage_(std::make_unique<TokenStorage>()), clock_(clock),
      refreshTimer_(new vn::ClockTimer(clock, this))
{
    // Single shot, because each renewal computes the next delay from the new expiry and arms the
    // timer again.
    refreshTimer_->setSingleShot(true);
    connect(refreshTimer_, &vn::ClockTimer::timeout, this, &AuthManager::onTokenRefreshTimer);
    connect(api_, &AuthApiClient::unauthorizedReceived, this, &AuthManager::onUnauthorizedReceived);
}

AuthManager::~AuthManager()
{
    // Handlers announce a cancellation when they go; nothing here listens any more.
    if (oauthHandler_)
        oauthHandler_->disconnect(this);
    // Children are deleted by the QObject base after this class's members are gone, so a slot run
    // by then would use destroyed state. This loop also reaches handlers that oauthHandler_ no
    // longer points to.
    for (IOAuthHandler* h : findChildren<IOAuthHandler*>(Qt::FindDirectChildrenOnly))
        h->disconnect(this);
}

qint64 AuthManager::nowSecs() const
{
    // Whole seconds, the unit in which accessExpiresAt is compared.
    return clock_.nowMs() / 1000;
}

// ---- accessors -------------------------------------------------------------------

AuthState AuthManager::state() const
{
    // State, user and token have separate locks, so two accessor calls in a row may see values
    // from before and after a change.
    std::shared_lock lock(stateLock_);
    return state_;
}

bool AuthManager::isLoggedIn() const
{
    return state() == AuthState::LoggedIn;
}

std::optional<UserInfo> AuthManager::currentUser() const
{
    std::shared_lock lock(userLock_);
    return user_;
}

// Answers 0 when there is no user and when the id is not a decimal int: "42" gives 42, while
// "3000000000" overflows and gives 0. Callers treat 0 as no known user.
int AuthManager::currentUserId() const
{
    QString text;
    {
        std::shared_lock lock(userLock_);
        if (!user_)
            return 0;
        text = user_->userId;
    }
    bool ok = false;
    const int id = text.toInt(&ok, 10);
    return ok ? id : 0;
}

QString AuthManager::accessToken() const
{
    std::shared_lock lock(tokenLock_);
    return token_.accessToken;
}

QMap<QString, QString> AuthManager::authHeaders() const
{
    const QString token = accessToken();
    // Without a token the map is empty, so no Authorization header with a bare "Bearer " goes out.
    if (token.isEmpty())
        return {};
    return {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
}

// ---- session lifecycle -----------------------------------------------------------

void AuthManager::setState(AuthState s)
{
    AuthState old;
    {
        std::unique_lock lock(stateLock_);
        // Setting the present state again emits nothing, so listeners hear real changes only.
        if (state_ == s)
            return;
        old = state_;
        state_ = s;
    }
    // Emitted after the lock is released: a slot that calls state() would otherwise wait for a
    // lock its own thread holds.
    emit stateChanged(s, old);
    qInfo().noquote() << "[AuthManager] state:" << static_cast<int>(old) << "->" << static_cast<int>(s);
}

void AuthManager::initialize()
{
    initialize(AppConfig::Instance()->isAccountOpen());
}

void AuthManager::initialize(bool accountOpen)
{
    // The stored login is left untouched here, so a later start with accounts open can still
    // restore it.
    if (!accountOpen) {
        setState(AuthState::LoggedOut);
        qInfo() << "[AuthManager] isAccountOpen=false, skip session restore";
        return;
    }
    tryRestoreSession();
}

void AuthManager::tryRestoreSession()
{
    const QString stored = storage_->loadRefreshToken();
    if (stored.isEmpty()) {
        setState(AuthState::LoggedOut);
        qInfo() << "[AuthManager] no stored token, state -> LoggedOut";
        return;
    }
    // The cached user must be in place before the renewal, which sends currentUserId(); without a
    // cache that id is 0. The sign-in method is taken from the cache too, as the server's replies
    // do not name it, and must be read before the value is moved away.
    if (auto cached = storage_->loadUserInfoCache()) {
        currentMethod_ = cached->authMethod;
        std::unique_lock lock(userLock_);
        user_ = std::move(cached);
    }
    refreshSession(
        stored,
        [this] {
            // A renewal reply brings no user, so these signals carry the cached one. The profile
            // fetch below replaces it and emits userInfoUpdated again.
            if (const auto user = currentUser()) {
                emit userInfoUpdated(*user);
                emit loginSucceeded(*user);
            }
            scheduleTokenRefresh();
            fetchUserProfile();
            qInfo() << "[AuthManager] session restored successfully";
        },
        [this](const AuthError& e) {
            // Only a refusal of the stored login erases it: offline or a failing
            // server must not cost the user the session of the next start.
            const bool refused = AuthApiClient::isCredentialRefusal(e.code);
            // For example, code 20105 erases the stored login, while a code outside the list in
            // isCredentialRefusal, such as -1, only clears the session in memory.
            dropSession(refused);
            setState(AuthState::LoggedOut);
            qWarning().noquote() << "[AuthManager] session restore failed:" << e.message;
            if (!refused)
                qWarning().noquote() << "[AuthManager] stored login kept for the next start, code:" << e.code;
        });
}

// Shared by restore and renewal. On success the token is stored and the state is LoggedIn before
// `refreshed` runs. On failure the state is still Refreshing, so `failed` must move it on, or
// later refusals would be ignored by onUnauthorizedReceived.
void AuthManager::refreshSession(const QString& token, std::function<void()> refreshed,
                                 std::function<void(const AuthError&)> failed)
{
    setState(AuthState::Refreshing);
    const QPointer<AuthManager> self(this);
    api_->refreshToken(
        currentUserId(), token,
        [self, refreshed = std::move(refreshed)](const QJsonObject& reply) {
            if (!self)
                return;
            // Stored first, so that a stateChanged listener that asks for the token on LoggedIn
            // gets the new one.
            self->parseAuthResponse(reply);
            self->setState(AuthState::LoggedIn);
            refreshed();
        },
        [self, failed = std::move(failed)](const AuthError& e) {
            if (self)
                failed(e);
        });
}

void AuthManager::parseAuthResponse(const QJsonObject& reply)
{
    // Each part is handled only when its key is present: a login reply has both, a renewal only
    // the token, which then leaves the user as it was.
    if (reply.contains(QLatin1String("token"))) {
        const AuthToken t = AuthToken::fromJson(reply.value(QLatin1String("token")).toObject());
        {
            std::unique_lock lock(tokenLock_);
            token_ = t;
        }
        // An empty token never overwrites the stored one. Storage is written after the lock is
        // released, so readers do not wait for it.
        if (!t.refreshToken.isEmpty())
            storage_->saveRefreshToken(t.refreshToken);
    }
    if (reply.contains(QLatin1String("user"))) {
        UserInfo u = UserInfo::fromJson(reply.value(QLatin1String("user")).toObject());
        // The reply does not tell how the user signed in; the method remembered from the sign-in
        // or the cache is added before the user is kept and cached.
        u.authMethod = currentMethod_;
        {
            std::unique_lock lock(userLock_);
            user_ = u;
        }
        storage_->saveUserInfoCache(u);
    }
}

void AuthManager::scheduleTokenRefresh()
{
    qint64 expiresAt;
    {
        std::shared_lock lock(tokenLock_);
        expiresAt = token_.accessExpiresAt;
    }
    // Without a known expiry no renewal is planned; one can still follow from
    // unauthorizedReceived.
    if (expiresAt <= 0)
        return;
    const qint64 remaining = expiresAt - nowSecs();
    // With 3600 seconds left the delay is 3300 seconds. With 300 or fewer left, or an expiry
    // already past, the renewal starts at once.
    if (remaining <= kRenewAheadSecs) {
        refreshToken();
        return;
    }
    const qint64 delaySecs = remaining - kRenewAheadSecs;
    // A renewal point beyond the timer's range: wait the longest interval, then re-arm.
    refreshCapped_ = delaySecs > kMaxTimerMs / 1000;
    // The limit is 2147483 whole seconds, so the product by 1000 fits an int. A token valid for 30
    // days has a delay of 2591700 seconds: the timer first waits its longest interval, then is
    // armed again for the remaining 444200 or so.
    refreshTimer_->start(refreshCapped_ ? static_cast<int>(kMaxTimerMs) : static_cast<int>(delaySecs * 1000));
    qInfo().noquote() << "[AuthManager] token refresh scheduled in" << delaySecs << "seconds";
}

void AuthManager::onTokenRefreshTimer()
{
    // Renewing makes sense only for a settled session; a timeout during a sign-in or a running
    // renewal is dropped.
    if (state() != AuthState::LoggedIn)
        return;
    // After a capped wait the renewal point is still ahead, so the delay is computed again from
    // the clock.
    if (refreshCapped_)
        scheduleTokenRefresh();
    else
        refreshToken();
}

void AuthManager::onUnauthorizedReceived()
{
    // The first refusal sets Refreshing, so further calls refused in the meantime do not each
    // start a renewal.
    if (state() != AuthState::Refreshing)
        refreshToken();
}

void AuthManager::refreshToken()
{
    // The token in memory comes first; the stored one steps in when memory holds none.
    QString token = accessToken();
    if (token.isEmpty())
        token = storage_->loadRefreshToken();
    if (token.isEmpty()) {
        setState(AuthState::LoggedOut);
        emit tokenRefreshFailed(AuthError{0, QStringLiteral("No token available"), {}});
        return;
    }
    refreshSession(
        token,
        [this] {
            emit tokenRefreshed();
            scheduleTokenRefresh();
            qInfo() << "[AuthManager] token refreshed";
        },
        [this](const AuthError& e) {
            // Both branches drop the session and emit logoutCompleted before tokenRefreshFailed
            // goes out. logout() also erases the stored login, which is of no use once the server
            // has refused it.
            if (AuthApiClient::isCredentialRefusal(e.code)) {
                logout();
            } else {
                // Not a refusal (offline, server failure): signed out here, the stored
                // login stays for the next start and no sign-out request is sent.
                dropSession(false);
                setState(AuthState::LoggedOut);
                emit logoutCompleted();
                qInfo() << "[AuthManager] logged out, stored login kept";
            }
            emit tokenRefreshFailed(e);
            qWarning().noquote() << "[AuthManager] token refresh failed:" << e.message;
        });
}

// Clears the session in memory and stops the renewal, but leaves the state alone: callers set
// LoggedOut afterwards, so its listeners already find no token and no user. The two locks are
// taken one after the other, never nested.
void AuthManager::dropSession(bool eraseStored)
{
    {
        std::unique_lock lock(tokenLock_);
        token_ = AuthToken();
    }
    {
        std::unique_lock lock(userLock_);
        user_.reset();
    }
    refreshTimer_->stop();
    refreshCapped_ = false;
    if (eraseStored)
        storage_->clearAll();
}

void AuthManager::logout()
{
    // Token and id are read before dropSession empties them. The request goes out with empty
    // callbacks: signing out here neither waits for the server nor depends on its answer.
    const QString token = accessToken();
    const int userId = currentUserId();
    if (!token.isEmpty())
        api_->logout(userId, token, {}, {});
    dropSession(true);
    setState(AuthState::LoggedOut);
    emit logoutCompleted();
    qInfo() << "[AuthManager] logged out";
}

void AuthManager::fetchUserProfile()
{
    const QString token = accessToken();
    const int userId = currentUserId();
    // Both values are needed for the request; with either missing the call ends silently.
    if (token.isEmpty() || userId == 0)
        return;
    const QPointer<AuthManager> self(this);
    api_->fetchUserProfile(
        userId, token,
        [self, token](const QJsonObject& reply) {
            if (!self)
                return;
            // A reply for a session that has ended since (signed out, or another sign-in)
            // must not bring its user back.
            if (self->accessToken() != token) {
                qInfo() << "[AuthManager] profile reply of an ended session dropped";
                return;
            }
            UserInfo u = UserInfo::fromJson(reply.value(QLatin1String("user")).toObject());
            u.authMethod = self->currentMethod_;
            {
                std::unique_lock lock(self->userLock_);
                self->user_ = u;
            }
            self->storage_->saveUserInfoCache(u);
            emit self->userInfoUpdated(u);
        },
        [self](const AuthError& e) {
            // A failed fetch is only logged; the session goes on with the user it already has.
            if (self)
                qWarning().noquote() << "[AuthManager] fetch profile failed:" << e.message;
        });
}

// ---- sign-in, registration and account operations --------------------------------

void AuthManager::handleLoginSuccess(const QJsonObject& reply)
{
    // The token and user must be stored before the state changes, because listeners of LoggedIn
    // may read them at once.
    parseAuthResponse(reply);
    setState(AuthState::LoggedIn);
    if (const auto user = currentUser()) {
        qInfo().noquote() << "[AuthManager] login succeeded"
                          << "userId:" << user->userId << "nickname:" << user->nickname << "gender:" << user->gender
                          << "country:" << user->country << "authMethod:" << static_cast<int>(user->authMethod)
                          << "region:" << static_cast<int>(user->region);
        emit userInfoUpdated(*user);
        emit loginSucceeded(*user);
    } else {
        qWarning() << "[AuthManager] login succeeded but user_ is empty";
    }
    // Comes last because a token close to expiry is renewed right here, which sets Refreshing; the
    // login signals have gone out by then.
    scheduleTokenRefresh();
}

void AuthManager::signIn(const LoginRequest& request, AuthApiClient::ErrorCallback afterFailure)
{
    setState(AuthState::LoggingIn);
    // Remembered before the request, since parseAuthResponse stamps it on the user when the reply
    // comes.
    currentMethod_ = request.method;
    const QPointer<AuthManager> self(this);
    api_->login(
        request,
        [self](const QJsonObject& reply) {
            if (self)
                self->handleLoginSuccess(reply);
        },
        [self, afterFailure](const AuthError& e) {
            if (!self)
                return;
            // Listeners of loginFailed already see LoggedOut and can start a new attempt;
            // afterFailure runs after them.
            self->setState(AuthState::LoggedOut);
            emit self->loginFailed(e);
            if (afterFailure)
                afterFailure(e);
        });
}

void AuthManager::login(const LoginRequest& request)
{
    signIn(request, [](const AuthError& e) { qWarning().noquote() << "[AuthManager] login failed:" << e.message; });
}

void AuthManager::oauthLogin(AuthMethod method, const QString& credential)
{
    // The credential travels as authCode. No further failure action is given, so loginFailed alone
    // tells the outcome.
    LoginRequest request;
    request.method = method;
    request.authCode = credential;
    signIn(request, nullptr);
}

void AuthManager::registerAccount(const RegisterRequest& request)
{
    // LoggingIn also marks a running registration. Both outcomes return to LoggedOut, as the reply
    // holds no token: the user signs in separately, and registerSucceeded carries an empty
    // UserInfo.
    setState(AuthState::LoggingIn);
    const QPointer<AuthManager> self(this);
    api_->registerAccount(
        request,
        [self](const QJsonObject&) {
            if (!self)
                return;
            self->setState(AuthState::LoggedOut);
            emit self->registerSucceeded(UserInfo());
            qInfo() << "[AuthManager] register succeeded";
        },
        [self](const AuthError& e) {
            if (!self)
                return;
            self->setState(AuthState::LoggedOut);
            emit self->registerFailed(e);
            qWarning().noquote() << "[AuthManager] register failed:" << e.message;
        });
}

void AuthManager::sendSmsCode(const QString& phone, int purpose)
{
    // Sending a code leaves the session state as it is; only the two signals tell the outcome.
    api_->sendSmsCode(phone, purpose, emitting(this, &AuthManager::smsCodeSent),
                      emitting(this, &AuthManager::smsCodeFailed));
}

void AuthManager::sendEmailCode(const QString& email, int purpose)
{
    api_->sendEmailCode(email, purpose, emitting(this, &AuthManager::emailCodeSent),
                        emitting(this, &AuthManager::emailCodeFailed));
}

void AuthManager::sendCodeForResetPassword(const QString& identifier, bool byPhone)
{
    api_->sendCodeForResetPassword(identifier, byPhone, emitting(this, &AuthManager::resetCodeSent),
                                   emitting(this, &AuthManager::resetCodeFailed));
}

void AuthManager::resetForgotPassword(bool byPhone, const QString& identifier, const QString& newPassword,
                                      const QString& code)
{
    // Id 0 and an empty token stand for a user who is not signed in; the identifier and code take
    // their place.
    api_->resetPassword(0, QString(), identifier, byPhone, newPassword, code,
                        emitting(this, &AuthManager::resetPasswordSucceeded),
                        emitting(this, &AuthManager::resetPasswordFailed));
}

void AuthManager::deleteAccount()
{
    const QPointer<AuthManager> self(this);
    // On success the session would be ended before accountDeleted is emitted. AuthApiClient
    // answers this call at once with an error, so accountDeleteFailed goes out before this method
    // returns.
    api_->deleteAccount(
        currentUserId(), accessToken(),
        [self](const QJsonObject&) {
            if (!self)
                return;
            self->logout();
            emit self->accountDeleted();
        },
        emitting(this, &AuthManager::accountDeleteFailed));
}

void AuthManager::settleOAuth(IOAuthHandler* handler)
{
    // One reaction per handler: the announcement of its destruction reaches nobody,
    // so it cannot reset a newer attempt.
    handler->disconnect(this);
    // Runs inside a signal of the handler itself, so deletion waits for the event loop; deleting
    // it here would destroy an object whose code is still on the stack.
    handler->deleteLater();
    oauthHandler_.clear();
}

void AuthManager::startOAuth(AuthMethod method)
{
    // Only Google and Apple have a handler. Other methods return below with the state and any
    // running attempt untouched.
    IOAuthHandler* handler = nullptr;
    if (method == AuthMethod::Google)
        handler = new GoogleOAuthHandler(this);
    else if (method == AuthMethod::Apple)
        handler = new AppleOAuthHandler(this);
    if (!handler) {
        qWarning().noquote() << "[AuthManager] unsupported OAuth method:" << static_cast<int>(method);
        return;
    }
    // Connected before startAuthorization, so an outcome announced during that call is not lost.
    connect(handler, &IOAuthHandler::authorizationSucceeded, this, [this, method, handler](const QString& credential) {
        settleOAuth(handler);
        // Another sign-in may have finished while the handler was waiting. If the state is
        // LoggedIn by now, the credential is dropped and that session stays.
        if (state() == AuthState::LoggingIn)
            oauthLogin(method, credential);
        else
            qInfo().noquote() << "[AuthManager] OAuth succeeded but state is" << static_cast<int>(state())
                              << "(not LoggingIn); discard idToken to avoid clobbering existing session";
    });
    connect(handler, &IOAuthHandler::authorizationFailed, this, [this, handler](const QString& message) {
        settleOAuth(handler);
        if (state() == AuthState::LoggingIn) {
            setState(AuthState::LoggedOut);
            emit loginFailed(AuthError{0, message, {}});
        } else {
            qInfo().noquote() << "[AuthManager] OAuth failed but state is" << static_cast<int>(state())
                              << "; skip state reset and error toast (another login already succeeded)";
        }
    });
    // A cancellation resets the state like a failure but emits no loginFailed, since nothing went
    // wrong.
    connect(handler, &IOAuthHandler::authorizationCancelled, this, [this, handler] {
        settleOAuth(handler);
        if (state() == AuthState::LoggingIn)
            setState(AuthState::LoggedOut);
        else
            qInfo().noquote() << "[AuthManager] OAuth cancelled but state is" << static_cast<int>(state())
                              << "; keep current state (another login already succeeded)";
    });
    // The old attempt is cancelled before the new handler is recorded. A cancellation announced
    // during this call clears oauthHandler_ and sets LoggedOut, which would undo the new attempt
    // if it came after the next two statements.
    if (oauthHandler_)
        oauthHandler_->cancelAuthorization();
    oauthHandler_ = handler;
    setState(AuthState::LoggingIn);
    // Started last, so a result that comes at once finds LoggingIn and the handler in place.
    handler->startAuthorization();
}

void AuthManager::cancelOAuth()
{
    if (!oauthHandler_)
        return;
    qInfo() << "[AuthManager] cancelOAuth: cancelling current handler";
    // The state is not set here: the authorizationCancelled slot from startOAuth settles the
    // handler and returns LoggingIn to LoggedOut.
    oauthHandler_->cancelAuthorization();
}
