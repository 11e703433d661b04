#pragma once

#include "AuthTypes.h"
#include "VnClock.h"

#include <QList>
#include <QObject>
#include <QString>

namespace vn {
class ClockTimer;
}

// Behind the sign-in dialog, the sign-in pages of both regions and the forgot-password
// dialog: sign-in requests, code sending, the two resend countdowns, the region's
// sign-in page and methods. Errors reach the user through the account view model.
// GUI thread only.
class LoginVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(int authState READ authState WRITE setAuthState NOTIFY authStateChanged)
    Q_PROPERTY(int currentAuthMethod READ currentAuthMethod WRITE setCurrentAuthMethod NOTIFY currentAuthMethodChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSmsCodeSending READ isSmsCodeSending WRITE setIsSmsCodeSending NOTIFY isSmsCodeSendingChanged)
    Q_PROPERTY(int smsCountdown READ smsCountdown WRITE setSmsCountdown NOTIFY smsCountdownChanged)
    Q_PROPERTY(bool isResetLoading READ isResetLoading WRITE setIsResetLoading NOTIFY isResetLoadingChanged)
    Q_PROPERTY(int resetSmsCountdown READ resetSmsCountdown WRITE setResetSmsCountdown NOTIFY resetSmsCountdownChanged)
    Q_PROPERTY(QString loginPageUrl READ loginPageUrl NOTIFY loginPageUrlChanged)
    Q_PROPERTY(QList<int> supportedMethods READ supportedMethods NOTIFY supportedMethodsChanged)

public:
    static constexpr int kCountdownSeconds = 59;
    static constexpr int kCountdownIntervalMs = 1000;

    explicit LoginVM(QObject* parent = nullptr);
    // Tests give their own clock and tick interval.
    LoginVM(vn::Clock clock, int countdownIntervalMs, QObject* parent = nullptr);

    int authState() const { return authState_; }
    int currentAuthMethod() const { return currentAuthMethod_; }
    bool isLoading() const { return isLoading_; }
    bool isSmsCodeSending() const { return isSmsCodeSending_; }
    int smsCountdown() const { return smsCountdown_; }
    bool isResetLoading() const { return isResetLoading_; }
    int resetSmsCountdown() const { return resetSmsCountdown_; }
    QString loginPageUrl() const;
    QList<int> supportedMethods() const;

    void setAuthState(const int& v);
    void setCurrentAuthMethod(const int& v);
    void setIsLoading(const bool& v);
    void setIsSmsCodeSending(const bool& v);
    void setSmsCountdown(const int& v);
    void setIsResetLoading(const bool& v);
    void setResetSmsCountdown(const int& v);

    Q_INVOKABLE void loginWithPhone(const QString& phone, const QString& password);
    Q_INVOKABLE void loginWithPhoneCode(const QString& phone, const QString& code);
    Q_INVOKABLE void loginWithEmailCode(const QString& email, const QString& code);
    Q_INVOKABLE void loginWithEmail(const QString& email, const QString& password);
    Q_INVOKABLE void sendSmsCode(const QString& phone);
    Q_INVOKABLE void sendEmailCode(const QString& email);
    Q_INVOKABLE void sendCodeForReset(const QString& identifier, bool isPhone);
    Q_INVOKABLE void resetForgotPassword(bool isPhone, const QString& identifier, const QString& newPassword,
                                         const QString& code);
    Q_INVOKABLE void startOAuthLogin(int method);
    Q_INVOKABLE void cancelOAuthLogin();
    Q_INVOKABLE void switchAuthMethod(int method);
    Q_INVOKABLE void navigateToRegister();

signals:
    void authStateChanged(const int& authState);
    void currentAuthMethodChanged(const int& currentAuthMethod);
    void isLoadingChanged(const bool& isLoading);
    void isSmsCodeSendingChanged(const bool& isSmsCodeSending);
    void smsCountdownChanged(const int& smsCountdown);
    void isResetLoadingChanged(const bool& isResetLoading);
    void resetSmsCountdownChanged(const int& resetSmsCountdown);
    void loginPageUrlChanged();
    void supportedMethodsChanged();
    void navigateToRegisterPage();
    void navigateToForgotPassword();
    void loginCompleted();
    void resetPasswordCompleted();

private slots:
    void onAuthStateChanged(AuthState newState, AuthState oldState);
    void onLoginSucceeded(UserInfo user);
    void onLoginFailed(AuthError error);
    void onSmsCodeSent();
    void onSmsCodeFailed(AuthError error);
    void onSmsCountdownTick();

private:
    void connectAuthSignals();
    void login(LoginRequest request, const char* analyticsMethod);

    int authState_ = 0;
    int currentAuthMethod_ = 0;
    bool isLoading_ = false;
    bool isSmsCodeSending_ = false;
    int smsCountdown_ = 0;
    bool isResetLoading_ = false;
    int resetSmsCountdown_ = 0;

    int countdownIntervalMs_;
    vn::ClockTimer* smsTimer_ = nullptr;
    vn::ClockTimer* resetTimer_ = nullptr;
};
