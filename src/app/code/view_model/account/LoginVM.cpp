#include "LoginVM.h"

#include "AnalyticsEvents.h"
#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "RegionManager.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QJsonObject>

namespace {

const QString kGlobalLoginPage = QStringLiteral("qrc:/qml/View/Account/LoginDlgGlobal.qml");

}  // namespace

LoginVM::LoginVM(QObject* parent) : LoginVM(vn::Clock::steady(), kCountdownIntervalMs, parent) {}

LoginVM::LoginVM(vn::Clock clock, int countdownIntervalMs, QObject* parent)
    : QObject(parent), countdownIntervalMs_(countdownIntervalMs), smsTimer_(new vn::ClockTimer(clock, this)),
      resetTimer_(new vn::ClockTimer(clock, this))
{
    connectAuthSignals();
    connect(smsTimer_, &vn::ClockTimer::timeout, this, &LoginVM::onSmsCountdownTick);
    connect(resetTimer_, &vn::ClockTimer::timeout, this, [this] {
        setResetSmsCountdown(resetSmsCountdown_ - 1);
        if (resetSmsCountdown_ < 1)
            resetTimer_->stop();
    });
    AuthManager* auth = AuthManager::Instance();
    connect(auth, &AuthManager::resetCodeSent, this, [this] {
        setResetSmsCountdown(kCountdownSeconds);
        resetTimer_->start(countdownIntervalMs_);
    });
    connect(auth, &AuthManager::resetPasswordSucceeded, this, [this] {
        setIsResetLoading(false);
        emit resetPasswordCompleted();
    });
    connect(auth, &AuthManager::resetPasswordFailed, this, [this] { setIsResetLoading(false); });
    if (const IRegionProvider* provider = RegionManager::Instance()->provider())
        setCurrentAuthMethod(static_cast<int>(provider->defaultAuthMethod()));
}

void LoginVM::connectAuthSignals()
{
    AuthManager* auth = AuthManager::Instance();
    connect(auth, &AuthManager::stateChanged, this, &LoginVM::onAuthStateChanged);
    connect(auth, &AuthManager::loginSucceeded, this, &LoginVM::onLoginSucceeded);
    connect(auth, &AuthManager::loginFailed, this, &LoginVM::onLoginFailed);
    connect(auth, &AuthManager::smsCodeSent, this, &LoginVM::onSmsCodeSent);
    connect(auth, &AuthManager::emailCodeSent, this, &LoginVM::onSmsCodeSent);
    connect(auth, &AuthManager::smsCodeFailed, this, &LoginVM::onSmsCodeFailed);
    connect(auth, &AuthManager::emailCodeFailed, this, &LoginVM::onSmsCodeFailed);
}

QString LoginVM::loginPageUrl() const
{
    const IRegionProvider* provider = RegionManager::Instance()->provider();
    return provider ? provider->loginQmlPage() : kGlobalLoginPage;
}

QList<int> LoginVM::supportedMethods() const
{
    QList<int> out;
    if (const IRegionProvider* provider = RegionManager::Instance()->provider())
        for (AuthMethod m : provider->supportedAuthMethods())
            out << static_cast<int>(m);
    return out;
}

VN_VM_SETTER(LoginVM, setAuthState, const int&, authState_, authStateChanged)
VN_VM_SETTER(LoginVM, setCurrentAuthMethod, const int&, currentAuthMethod_, currentAuthMethodChanged)
VN_VM_SETTER(LoginVM, setIsLoading, const bool&, isLoading_, isLoadingChanged)
VN_VM_SETTER(LoginVM, setIsSmsCodeSending, const bool&, isSmsCodeSending_, isSmsCodeSendingChanged)
VN_VM_SETTER(LoginVM, setSmsCountdown, const int&, smsCountdown_, smsCountdownChanged)
VN_VM_SETTER(LoginVM, setIsResetLoading, const bool&, isResetLoading_, isResetLoadingChanged)
VN_VM_SETTER(LoginVM, setResetSmsCountdown, const int&, resetSmsCountdown_, resetSmsCountdownChanged)

void LoginVM::login(LoginRequest request, const char* analyticsMethod)
{
    setIsLoading(true);
    AnalyticsManager::Instance()->track(AnalyticsEvents::kLoginAttempt,
                                        QJsonObject{{QStringLiteral("method"), QLatin1String(analyticsMethod)}});
    AuthManager::Instance()->login(request);
}

void LoginVM::loginWithPhone(const QString& phone, const QString& password)
{
    LoginRequest r;
    r.method = AuthMethod::Phone;
    r.phone = phone;
    r.password = password;
    login(r, "phone_pwd");
}

void LoginVM::loginWithPhoneCode(const QString& phone, const QString& code)
{
    LoginRequest r;
    r.method = AuthMethod::Phone;
    r.phone = phone;
    r.verifyCode = code;
    login(r, "phone_code");
}

void LoginVM::loginWithEmailCode(const QString& email, const QString& code)
{
    LoginRequest r;
    r.method = AuthMethod::Email;
    r.email = email;
    r.verifyCode = code;
    login(r, "email_code");
}

void LoginVM::loginWithEmail(const QString& email, const QString& password)
{
    LoginRequest r;
    r.method = AuthMethod::Email;
    r.email = email;
    r.password = password;
    login(r, "email_pwd");
}

void LoginVM::sendSmsCode(const QString& phone)
{
    setIsSmsCodeSending(true);
    AuthManager::Instance()->sendSmsCode(phone, 2);
}

void LoginVM::sendEmailCode(const QString& email)
{
    setIsSmsCodeSending(true);
    AuthManager::Instance()->sendEmailCode(email, 2);
}

void LoginVM::sendCodeForReset(const QString& identifier, bool isPhone)
{
    AuthManager::Instance()->sendCodeForResetPassword(identifier, isPhone);
}

void LoginVM::resetForgotPassword(bool isPhone, const QString& identifier, const QString& newPassword,
                                  const QString& code)
{
    setIsResetLoading(true);
    AuthManager::Instance()->resetForgotPassword(isPhone, identifier, newPassword, code);
}

void LoginVM::startOAuthLogin(int method)
{
    AuthManager::Instance()->startOAuth(static_cast<AuthMethod>(static_cast<quint8>(method)));
}

void LoginVM::cancelOAuthLogin()
{
    AuthManager::Instance()->cancelOAuth();
}

void LoginVM::switchAuthMethod(int method)
{
    setCurrentAuthMethod(method);
}

void LoginVM::navigateToRegister()
{
    emit navigateToRegisterPage();
}

void LoginVM::onAuthStateChanged(AuthState newState, AuthState)
{
    setAuthState(static_cast<int>(newState));
}

void LoginVM::onLoginSucceeded(UserInfo)
{
    setIsLoading(false);
    emit loginCompleted();
}

void LoginVM::onLoginFailed(AuthError)
{
    setIsLoading(false);
}

void LoginVM::onSmsCodeSent()
{
    setIsSmsCodeSending(false);
    setSmsCountdown(kCountdownSeconds);
    smsTimer_->start(countdownIntervalMs_);
    AnalyticsManager::Instance()->track(AnalyticsEvents::kSmsCodeSent);
}

void LoginVM::onSmsCodeFailed(AuthError)
{
    setIsSmsCodeSending(false);
}

void LoginVM::onSmsCountdownTick()
{
    setSmsCountdown(smsCountdown_ - 1);
    if (smsCountdown_ < 1)
        smsTimer_->stop();
}
