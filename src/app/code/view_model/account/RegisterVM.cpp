#include "RegisterVM.h"

#include "AnalyticsEvents.h"
#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "RegionManager.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QJsonObject>

namespace {

const QString kGlobalRegisterPage = QStringLiteral("qrc:/qml/View/Account/RegisterDlgGlobal.qml");

}  // namespace

RegisterVM::RegisterVM(QObject* parent) : RegisterVM(vn::Clock::steady(), kCountdownIntervalMs, parent) {}

RegisterVM::RegisterVM(vn::Clock clock, int countdownIntervalMs, QObject* parent)
    : QObject(parent), countdownIntervalMs_(countdownIntervalMs)
{
    connectAuthSignals();
    timer_ = new vn::ClockTimer(clock, this);
    connect(timer_, &vn::ClockTimer::timeout, this, &RegisterVM::onSmsCountdownTick);
}

void RegisterVM::connectAuthSignals()
{
    AuthManager* auth = AuthManager::Instance();
    connect(auth, &AuthManager::registerSucceeded, this, &RegisterVM::onRegisterSucceeded);
    connect(auth, &AuthManager::smsCodeSent, this, &RegisterVM::onSmsCodeSent);
    connect(auth, &AuthManager::emailCodeSent, this, &RegisterVM::onSmsCodeSent);
    connect(auth, &AuthManager::registerFailed, this, &RegisterVM::onRegisterFailed);
    connect(auth, &AuthManager::smsCodeFailed, this, &RegisterVM::onSmsCodeFailed);
    connect(auth, &AuthManager::emailCodeFailed, this, &RegisterVM::onSmsCodeFailed);
}

QString RegisterVM::registerPageUrl() const
{
    const IRegionProvider* provider = RegionManager::Instance()->provider();
    return provider ? provider->registerQmlPage() : kGlobalRegisterPage;
}

QString RegisterVM::privacyPolicyUrl() const
{
    const IRegionProvider* provider = RegionManager::Instance()->provider();
    return provider ? provider->compliance().privacyPolicyUrl : QString();
}

QString RegisterVM::termsOfServiceUrl() const
{
    const IRegionProvider* provider = RegionManager::Instance()->provider();
    return provider ? provider->compliance().termsOfServiceUrl : QString();
}

VN_VM_SETTER(RegisterVM, setIsLoading, const bool&, isLoading_, isLoadingChanged)
VN_VM_SETTER(RegisterVM, setIsSmsCodeSending, const bool&, isSmsCodeSending_, isSmsCodeSendingChanged)
VN_VM_SETTER(RegisterVM, setSmsCountdown, const int&, smsCountdown_, smsCountdownChanged)
VN_VM_SETTER(RegisterVM, setAgreedToTerms, const bool&, agreedToTerms_, agreedToTermsChanged)

void RegisterVM::registerAccount(RegisterRequest request, const char* analyticsMethod)
{
    setIsLoading(true);
    AnalyticsManager::Instance()->track(AnalyticsEvents::kRegisterAttempt,
                                        QJsonObject{{QStringLiteral("method"), QLatin1String(analyticsMethod)}});
    AuthManager::Instance()->registerAccount(request);
}

void RegisterVM::registerWithPhone(const QString& phone, const QString& password, const QString& smsCode,
                                   const QString&)
{
    RegisterRequest r;
    r.method = AuthMethod::Phone;
    r.phone = phone;
    r.password = password;
    r.verifyCode = smsCode;
    registerAccount(r, "phone_sms");
}

void RegisterVM::registerWithEmail(const QString& email, const QString& password, const QString& verifyCode,
                                   const QString&)
{
    RegisterRequest r;
    r.method = AuthMethod::Email;
    r.email = email;
    r.password = password;
    r.verifyCode = verifyCode;
    registerAccount(r, "email_password");
}

void RegisterVM::sendSmsCode(const QString& phone)
{
    setIsSmsCodeSending(true);
    AuthManager::Instance()->sendSmsCode(phone, 1);
}

void RegisterVM::sendEmailCode(const QString& email)
{
    AuthManager::Instance()->sendEmailCode(email, 1);
}

void RegisterVM::navigateToLogin()
{
    emit navigateToLoginPage();
}

void RegisterVM::onRegisterSucceeded(UserInfo)
{
    setIsLoading(false);
    emit registerCompleted();
}

void RegisterVM::onRegisterFailed(AuthError)
{
    setIsLoading(false);
}

void RegisterVM::onSmsCodeSent()
{
    setIsSmsCodeSending(false);
    setSmsCountdown(kCountdownSeconds);
    timer_->start(countdownIntervalMs_);
}

void RegisterVM::onSmsCodeFailed(AuthError)
{
    setIsSmsCodeSending(false);
}

void RegisterVM::onSmsCountdownTick()
{
    setSmsCountdown(smsCountdown_ - 1);
    if (smsCountdown_ < 1)
        timer_->stop();
}
