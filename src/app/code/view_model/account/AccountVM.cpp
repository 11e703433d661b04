#include "AccountVM.h"

#include "AuthManager.h"
#include "ProfileManager.h"
#include "RegionManager.h"
#include "RpcClient.h"
#include "RpcErrorMapper.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

AccountVM* makeAccountVM()
{
    return new AccountVM();
}

constinit vn::Installed<AccountVM> g_installed{"AccountVM", &makeAccountVM};

}  // namespace

AccountVM* AccountVM::Instance()
{
    return g_installed.get();
}

vn::Installed<AccountVM>& AccountVM::installed()
{
    return g_installed;
}

AccountVM::AccountVM(vn::Clock clock, int countdownIntervalMs, QObject* parent)
    : QObject(parent), countdownIntervalMs_(countdownIntervalMs), identifierTimer_(new vn::ClockTimer(clock, this)),
      passwordTimer_(new vn::ClockTimer(clock, this))
{
    connect(identifierTimer_, &vn::ClockTimer::timeout, this, [this] {
        setIdentifierSmsCountdown(identifierSmsCountdown_ - 1);
        if (identifierSmsCountdown_ < 1)
            identifierTimer_->stop();
    });
    connect(passwordTimer_, &vn::ClockTimer::timeout, this, [this] {
        setPasswordSmsCountdown(passwordSmsCountdown_ - 1);
        if (passwordSmsCountdown_ < 1)
            passwordTimer_->stop();
    });
    connectSignals();
    if (const auto user = AuthManager::Instance()->currentUser()) {
        qInfo().noquote() << "[AccountVM] cached user loaded"
                          << "userId:" << user->userId << "nickname:" << user->nickname << "gender:" << user->gender
                          << "country:" << user->country << "authMethod:" << static_cast<int>(user->authMethod);
        updateFromUser(*user);
    }
}

bool AccountVM::isDomestic() const
{
    const IRegionProvider* provider = RegionManager::Instance()->provider();
    return provider && provider->regionType() == RegionType::Domestic;
}

VN_VM_SETTER(AccountVM, setIsLoggedIn, bool, isLoggedIn_, isLoggedInChanged)
VN_VM_SETTER(AccountVM, setUserId, const QString&, userId_, userIdChanged)
VN_VM_SETTER(AccountVM, setNickname, const QString&, nickname_, nicknameChanged)
VN_VM_SETTER(AccountVM, setHeadimg, const QString&, headimg_, headimgChanged)
VN_VM_SETTER(AccountVM, setEmail, const QString&, email_, emailChanged)
VN_VM_SETTER(AccountVM, setPhone, const QString&, phone_, phoneChanged)
VN_VM_SETTER(AccountVM, setGender, int, gender_, genderChanged)
VN_VM_SETTER(AccountVM, setCountry, const QString&, country_, countryChanged)
VN_VM_SETTER(AccountVM, setGmail, const QString&, gmail_, gmailChanged)
VN_VM_SETTER(AccountVM, setAuthMethod, int, authMethod_, authMethodChanged)
VN_VM_SETTER(AccountVM, setHobbies, const QStringList&, hobbies_, hobbiesChanged)
VN_VM_SETTER(AccountVM, setHobbiesCfg, const QStringList&, hobbiesCfg_, hobbiesCfgChanged)
VN_VM_SETTER(AccountVM, setErrorMessage, const QString&, errorMessage_, errorMessageChanged)
VN_VM_SETTER(AccountVM, setErrorMessageKey, const QString&, errorMessageKey_, errorMessageKeyChanged)
VN_VM_SETTER(AccountVM, setIsProfileUpdating, bool, isProfileUpdating_, isProfileUpdatingChanged)
VN_VM_SETTER(AccountVM, setIdentifierSmsCountdown, int, identifierSmsCountdown_, identifierSmsCountdownChanged)
VN_VM_SETTER(AccountVM, setPasswordSmsCountdown, int, passwordSmsCountdown_, passwordSmsCountdownChanged)

void AccountVM::connectSignals()
{
    AuthManager* auth = AuthManager::Instance();
    connect(auth, &AuthManager::userInfoUpdated, this, &AccountVM::onUserInfoUpdated);
    connect(auth, &AuthManager::logoutCompleted, this, &AccountVM::onLogoutCompleted);
    connect(auth, &AuthManager::accountDeleted, this, &AccountVM::onAccountDeleted);
    connect(auth, &AuthManager::stateChanged, this, &AccountVM::onStateChanged);
    for (auto failure : {&AuthManager::loginFailed, &AuthManager::registerFailed, &AuthManager::resetCodeFailed,
                         &AuthManager::resetPasswordFailed, &AuthManager::smsCodeFailed, &AuthManager::emailCodeFailed})
        connect(auth, failure, this, &AccountVM::applyError);

    ProfileManager* profile = ProfileManager::Instance();
    connect(profile, &ProfileManager::codeSentForIdentifier, this, [this] {
        finishOperation();
        startIdentifierCountdown();
    });
    connect(profile, &ProfileManager::codeSentForPassword, this, [this] {
        finishOperation();
        startPasswordCountdown();
    });
    auto failed = [this](const AuthError& e) {
        finishOperation();
        applyError(e);
    };
    connect(profile, &ProfileManager::codeFailed, this, failed);
    connect(profile, &ProfileManager::identifierChangeFailed, this, failed);
    connect(profile, &ProfileManager::passwordChangeFailed, this, failed);
    connect(profile, &ProfileManager::profileUpdateFailed, this, failed);
    connect(profile, &ProfileManager::identifierChanged, this, [this] {
        finishOperation();
        AuthManager::Instance()->fetchUserProfile();
        emit identifierChangeSucceeded();
    });
    connect(profile, &ProfileManager::passwordChanged, this, [this] {
        finishOperation();
        AuthManager::Instance()->fetchUserProfile();
        emit passwordChangeSucceeded();
    });
    connect(profile, &ProfileManager::profileUpdated, this, [this] {
        finishOperation();
        AuthManager::Instance()->fetchUserProfile();
        emit profileUpdateSucceeded();
    });
    connect(profile, &ProfileManager::avatarUploadFailed, this, [this](const QString& errorMsg) {
        finishOperation();
        setErrorMessageKey(QString());
        setErrorMessage(errorMsg);
    });
}

void AccountVM::onUserInfoUpdated(UserInfo user)
{
    updateFromUser(user);
}

void AccountVM::onLogoutCompleted()
{
    clearUserDisplay();
}

void AccountVM::onAccountDeleted()
{
    clearUserDisplay();
}

void AccountVM::onStateChanged(AuthState newState, AuthState)
{
    setIsLoggedIn(newState == AuthState::LoggedIn);
}

void AccountVM::updateFromUser(const UserInfo& user)
{
    setIsLoggedIn(true);
    setUserId(user.userId);
    setNickname(user.nickname);
    setHeadimg(user.headimg);
    setEmail(user.email);
    setPhone(user.phone);
    setGender(user.gender);
    setCountry(user.country);
    setGmail(user.gmail);
    setAuthMethod(static_cast<int>(user.authMethod));
    setHobbies(user.hobbies);
    setHobbiesCfg(user.hobbiesCfg);
}

void AccountVM::clearUserDisplay()
{
    setIsLoggedIn(false);
    setUserId(QString());
    setNickname(QString());
    setHeadimg(QString());
    setEmail(QString());
    setPhone(QString());
    setGender(0);
    setCountry(QString());
    setGmail(QString());
    setAuthMethod(0);
    setHobbies({});
    setHobbiesCfg({});
}

void AccountVM::applyError(const AuthError& error)
{
    QString key = RpcErrorMapper::keyForCode(error.code);
    if (key.isEmpty() && RpcClient::isNetworkFailure(error.code)) {
        qInfo().noquote() << "[AccountVM] applyError network failure:" << error.code << "raw:" << error.message;
        key = QStringLiteral("PleaseCheckNetwork");
    }
    if (key.isEmpty()) {
        qWarning().noquote() << "[AccountVM] applyError unmapped code:" << error.code << "raw:" << error.message;
        key = QStringLiteral("AccountErrHttpInternalError");
    }
    setErrorMessageKey(key);
    setErrorMessage(QString());
}

void AccountVM::startOperation()
{
    setErrorMessage(QString());
    setErrorMessageKey(QString());
    setIsProfileUpdating(true);
}

void AccountVM::startIdentifierCountdown()
{
    setIdentifierSmsCountdown(kSmsCountdownSeconds);
    identifierTimer_->start(countdownIntervalMs_);
}

void AccountVM::startPasswordCountdown()
{
    setPasswordSmsCountdown(kSmsCountdownSeconds);
    passwordTimer_->start(countdownIntervalMs_);
}

void AccountVM::logout()
{
    AuthManager::Instance()->logout();
}

void AccountVM::deleteAccount()
{
    emit accountDeleteConfirm();
}

void AccountVM::refreshProfile()
{
    AuthManager::Instance()->fetchUserProfile();
}

void AccountVM::navigateToLogin()
{
    emit showLoginPage();
}

void AccountVM::sendCodeForIdentifierChange(const QString& newValue)
{
    startOperation();
    ProfileManager::Instance()->sendCodeForIdentifierChange(newValue);
}

void AccountVM::sendCodeForPasswordReset()
{
    startOperation();
    ProfileManager::Instance()->sendCodeForPasswordReset();
}

void AccountVM::changeIdentifier(const QString& newValue, const QString& code)
{
    startOperation();
    ProfileManager::Instance()->changeIdentifier(newValue, code);
}

void AccountVM::changePassword(const QString& newPassword, const QString& code)
{
    startOperation();
    ProfileManager::Instance()->changePassword(newPassword, code);
}

void AccountVM::updateProfile(const QString& username, const QString& headimg, int gender)
{
    startOperation();
    ProfileManager::Instance()->updateProfile(username, headimg, gender);
}

void AccountVM::uploadAvatar(const QString& filePath)
{
    startOperation();
    const QString local = QUrl(filePath).toLocalFile();
    ProfileManager::Instance()->uploadAvatar(local.isEmpty() ? filePath : local);
}

void AccountVM::selectAndUploadAvatar()
{
    const QString folder = !lastAvatarFolder_.isEmpty()
                               ? lastAvatarFolder_
                               : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    emit sigRequestSelectAvatar(QUrl::fromLocalFile(folder).toString());
}

void AccountVM::applyAvatarFilePath(const QString& urlString)
{
    const QString local = QUrl(urlString).toLocalFile();
    if (local.isEmpty())
        return;
    lastAvatarFolder_ = QFileInfo(local).absolutePath();
    emit avatarSelected(QUrl::fromLocalFile(local).toString());
    uploadAvatar(local);
}
