#pragma once

#include "AuthApiClient.h"
#include "AuthTypes.h"
#include "IOAuthHandler.h"
#include "TokenStorage.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>

namespace vn {
class ClockTimer;
}

// The one owner of the account session: state, token pair and user record; restores
// a stored session at start, renews the access token 300 s before it expires and
// when the cloud refuses it, signs in and out. Operations, replies and signals run on
// the GUI thread; the accessors may be called from any thread.
class AuthManager : public QObject {
    Q_OBJECT
public:
    // The process's session: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static AuthManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AuthManager>& installed();
    // clock: wall time (ms since the epoch) of the expiry tests and the refresh timer.
    explicit AuthManager(vn::Clock clock = vn::Clock::wall(), QObject* parent = nullptr);
    ~AuthManager() override;

    // "isAccountOpen" of the developer flags decides whether the session is restored.
    void initialize();
    void initialize(bool accountOpen);

    AuthState state() const;
    bool isLoggedIn() const;
    std::optional<UserInfo> currentUser() const;
    int currentUserId() const;
    QString accessToken() const;
    QMap<QString, QString> authHeaders() const;

    void refreshToken();
    void fetchUserProfile();
    void logout();

    void login(const LoginRequest& request);
    void registerAccount(const RegisterRequest& request);
    void sendSmsCode(const QString& phone, int purpose);
    void sendEmailCode(const QString& email, int purpose);
    void sendCodeForResetPassword(const QString& identifier, bool byPhone);
    void resetForgotPassword(bool byPhone, const QString& identifier, const QString& newPassword, const QString& code);
    void startOAuth(AuthMethod method);
    void cancelOAuth();
    void deleteAccount();

    // The browser sign-in in progress, or null.
    IOAuthHandler* oauthHandler() const { return oauthHandler_; }

signals:
    void stateChanged(AuthState newState, AuthState oldState);
    void userInfoUpdated(const UserInfo& user);
    void logoutCompleted();
    void loginSucceeded(const UserInfo& user);
    void loginFailed(const AuthError& error);
    void registerSucceeded(const UserInfo& user);
    void registerFailed(const AuthError& error);
    void tokenRefreshed();
    void tokenRefreshFailed(const AuthError& error);
    void smsCodeSent();
    void smsCodeFailed(const AuthError& error);
    void emailCodeSent();
    void emailCodeFailed(const AuthError& error);
    void resetCodeSent();
    void resetCodeFailed(const AuthError& error);
    void resetPasswordSucceeded();
    void resetPasswordFailed(const AuthError& error);
    void accountDeleted();
    void accountDeleteFailed(const AuthError& error);

private slots:
    void onUnauthorizedReceived();
    void onTokenRefreshTimer();

private:
    void setState(AuthState s);
    // Refreshes the session with `token` in the Refreshing state. On success the reply's
    // token and user are taken and the state is LoggedIn before `refreshed` runs; neither
    // callback runs once the manager is gone.
    void refreshSession(const QString& token, std::function<void()> refreshed,
                        std::function<void(const AuthError&)> failed);
    void parseAuthResponse(const QJsonObject& reply);
    void scheduleTokenRefresh();
    void tryRestoreSession();
    void handleLoginSuccess(const QJsonObject& reply);
    void oauthLogin(AuthMethod method, const QString& credential);
    // Signs in with `request`; a refusal sets the state back and emits loginFailed, then
    // calls `afterFailure`.
    void signIn(const LoginRequest& request, AuthApiClient::ErrorCallback afterFailure);
    void settleOAuth(IOAuthHandler* handler);
    // Clears the session in memory and stops the timer; eraseStored also clears storage.
    void dropSession(bool eraseStored);
    qint64 nowSecs() const;

    AuthState state_ = AuthState::Initial;
    mutable std::shared_mutex stateLock_;
    AuthToken token_;
    mutable std::shared_mutex tokenLock_;
    std::optional<UserInfo> user_;
    mutable std::shared_mutex userLock_;
    AuthApiClient* api_ = nullptr;
    std::unique_ptr<TokenStorage> storage_;
    vn::Clock clock_;
    vn::ClockTimer* refreshTimer_ = nullptr;
    bool refreshCapped_ = false;  // the timer holds the largest interval, not the renewal point
    AuthMethod currentMethod_ = AuthMethod::Phone;
    QPointer<IOAuthHandler> oauthHandler_;
};
