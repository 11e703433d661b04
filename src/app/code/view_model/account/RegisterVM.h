#pragma once

#include "AuthTypes.h"
#include "VnClock.h"

#include <QObject>
#include <QString>

namespace vn {
class ClockTimer;
}

// Behind the registration dialog and the registration pages of both regions: the
// requests, the busy flags, the code's resend countdown, the region's page and its
// legal addresses. Errors reach the user through the account view model. A successful
// registration does not sign in. GUI thread only.
class RegisterVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSmsCodeSending READ isSmsCodeSending WRITE setIsSmsCodeSending NOTIFY isSmsCodeSendingChanged)
    Q_PROPERTY(int smsCountdown READ smsCountdown WRITE setSmsCountdown NOTIFY smsCountdownChanged)
    Q_PROPERTY(bool agreedToTerms READ agreedToTerms WRITE setAgreedToTerms NOTIFY agreedToTermsChanged)
    Q_PROPERTY(QString registerPageUrl READ registerPageUrl NOTIFY registerPageUrlChanged)
    Q_PROPERTY(QString privacyPolicyUrl READ privacyPolicyUrl CONSTANT)
    Q_PROPERTY(QString termsOfServiceUrl READ termsOfServiceUrl CONSTANT)

public:
    static constexpr int kCountdownSeconds = 59;
    static constexpr int kCountdownIntervalMs = 1000;

    explicit RegisterVM(QObject* parent = nullptr);
    // Tests give their own clock and tick interval.
    RegisterVM(vn::Clock clock, int countdownIntervalMs, QObject* parent = nullptr);

    bool isLoading() const { return isLoading_; }
    bool isSmsCodeSending() const { return isSmsCodeSending_; }
    int smsCountdown() const { return smsCountdown_; }
    bool agreedToTerms() const { return agreedToTerms_; }
    QString registerPageUrl() const;
    QString privacyPolicyUrl() const;
    QString termsOfServiceUrl() const;

    void setIsLoading(const bool& v);
    void setIsSmsCodeSending(const bool& v);
    void setSmsCountdown(const int& v);
    void setAgreedToTerms(const bool& v);

    // The nickname is not sent: the pages pass none.
    Q_INVOKABLE void registerWithPhone(const QString& phone, const QString& password, const QString& smsCode,
                                       const QString& nickname);
    Q_INVOKABLE void registerWithEmail(const QString& email, const QString& password, const QString& verifyCode,
                                       const QString& nickname);
    Q_INVOKABLE void sendSmsCode(const QString& phone);
    Q_INVOKABLE void sendEmailCode(const QString& email);
    Q_INVOKABLE void navigateToLogin();

signals:
    void isLoadingChanged(const bool& isLoading);
    void isSmsCodeSendingChanged(const bool& isSmsCodeSending);
    void smsCountdownChanged(const int& smsCountdown);
    void agreedToTermsChanged(const bool& agreedToTerms);
    void registerPageUrlChanged();
    void navigateToLoginPage();
    void registerCompleted();

private slots:
    void onRegisterSucceeded(UserInfo user);
    void onRegisterFailed(AuthError error);
    void onSmsCodeSent();
    void onSmsCodeFailed(AuthError error);
    void onSmsCountdownTick();

private:
    void connectAuthSignals();
    void registerAccount(RegisterRequest request, const char* analyticsMethod);

    bool isLoading_ = false;
    bool isSmsCodeSending_ = false;
    int smsCountdown_ = 0;
    bool agreedToTerms_ = false;

    int countdownIntervalMs_;
    vn::ClockTimer* timer_ = nullptr;
};
