/*
 * Turns each account change into a request on AuthApiClient and its callbacks into signals. The
 * account data comes from AuthManager at the time of the call, and the region decides between
 * phone and e-mail requests. Operations that need the user's stored phone or e-mail first go
 * through signedInUser, which reports the failure itself. An avatar takes two requests: the file
 * upload, then a profile update with the returned address.
 */
#include "ProfileManager.h"

#include "AuthApiClient.h"
#include "AuthManager.h"
#include "FileUploader.h"
#include "RegionManager.h"

#include <QDebug>
#include <QPointer>

namespace {

ProfileManager* makeProfileManager()
{
    // Gives up ownership: the caller, g_installed, takes the raw pointer.
    return ProfileManager::create().release();
}

// constinit has the object initialized at compile time, so it does not depend on the order in
// which static objects are constructed.
constinit vn::Installed<ProfileManager> g_installed{"ProfileManager", &makeProfileManager};

}  // namespace

ProfileManager* ProfileManager::Instance()
{
    return g_installed.get();
}

vn::Installed<ProfileManager>& ProfileManager::installed()
{
    return g_installed;
}

std::unique_ptr<ProfileManager> ProfileManager::create()
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ProfileManager>(new ProfileManager());
}

ProfileManager::ProfileManager(QObject* parent) : QObject(parent), api_(new AuthApiClient(this)) {}

bool ProfileManager::phonePath()
{
    const IRegionProvider* provider = RegionManager::Instance()->provider();
    // Without a provider the answer is false, which means the e-mail path.
    return provider && provider->regionType() == RegionType::Domestic;
}

AuthError ProfileManager::notSignedIn()
{
    return AuthError{kNotSignedInCode, QStringLiteral("not signed in"), QString()};
}

std::optional<UserInfo> ProfileManager::signedInUser(const char* what, void (ProfileManager::*failed)(AuthError))
{
    auto user = AuthManager::Instance()->currentUser();
    if (!user) {
        qWarning() << "[ProfileManager]" << what << "without a signed-in user";
        // The failure goes out before this returns, so a caller that gets no user just returns and
        // must not emit again.
        emit(this->*failed)(notSignedIn());
    }
    return user;
}

void ProfileManager::sendCodeForIdentifierChange(const QString& newValue)
{
    auto ok = [this](const QJsonObject&) { emit codeSentForIdentifier(); };
    auto fail = [this](const AuthError& e) { emit codeFailed(e); };
    // The code goes to the new phone number or address, not to the one on record.
    if (phonePath())
        api_->sendCodeForPhoneChange(newValue, ok, fail);
    else
        api_->sendCodeForEmailChange(newValue, ok, fail);
}

void ProfileManager::sendCodeForPasswordReset()
{
    const auto user = signedInUser("password code requested", &ProfileManager::codeFailed);
    if (!user)
        return;
    const bool byPhone = phonePath();
    // The code goes to the phone number or address on record, so the caller passes none.
    api_->sendCodeForPasswordReset(
        byPhone ? user->phone : user->email, byPhone, [this](const QJsonObject&) { emit codeSentForPassword(); },
        [this](const AuthError& e) { emit codeFailed(e); });
}

void ProfileManager::changeIdentifier(const QString& newValue, const QString& code)
{
    AuthManager* auth = AuthManager::Instance();
    const auto user = signedInUser("identifier change", &ProfileManager::identifierChangeFailed);
    if (!user)
        return;
    const int userId = auth->currentUserId();
    const QString token = auth->accessToken();
    auto ok = [this](const QJsonObject&) { emit identifierChanged(); };
    auto fail = [this](const AuthError& e) { emit identifierChangeFailed(e); };
    // The request carries the old value from the user record next to the new one. The record
    // itself is not changed here; success is only announced.
    if (phonePath())
        api_->bindNewPhone(userId, token, user->phone, newValue, code, ok, fail);
    else
        api_->bindNewEmail(userId, token, user->email, newValue, code, ok, fail);
}

void ProfileManager::changePassword(const QString& newPassword, const QString& code)
{
    AuthManager* auth = AuthManager::Instance();
    const auto user = signedInUser("password change", &ProfileManager::passwordChangeFailed);
    if (!user)
        return;
    // Picked once, so that the identifier and the flag that tells its kind agree.
    const bool byPhone = phonePath();
    api_->resetPassword(
        auth->currentUserId(), auth->accessToken(), byPhone ? user->phone : user->email, byPhone, newPassword, code,
        [this](const QJsonObject&) { emit passwordChanged(); },
        [this](const AuthError& e) { emit passwordChangeFailed(e); });
}

void ProfileManager::updateProfile(const QString& nickname, const QString& headimg, int gender)
{
    AuthManager* auth = AuthManager::Instance();
    api_->updateProfile(
        auth->currentUserId(), auth->accessToken(), nickname, headimg, gender,
        [this](const QJsonObject&) { emit profileUpdated(); },
        [this](const AuthError& e) { emit profileUpdateFailed(e); });
}

void ProfileManager::uploadAvatar(const QString& filePath)
{
    AuthManager* auth = AuthManager::Instance();
    // Id and token are taken once and used for both requests, so the profile update runs under the
    // account that started the upload even if the session changes meanwhile.
    const int userId = auth->currentUserId();
    const QString token = auth->accessToken();
    const QString host = RegionManager::Instance()->apiHost();
    // The manager can be destroyed while a request runs; each callback checks this pointer before
    // it touches the manager.
    QPointer<ProfileManager> self(this);
    FileUploader::upload(
        host, QStringLiteral("user.uploadAvatar"), userId, token, filePath,
        [self, userId, token](const QString& url) {
            if (!self)
                return;
            // The fields the user record holds now, not those of the upload's start.
            const auto user = AuthManager::Instance()->currentUser();
            const QString nickname = user ? user->nickname : QString();
            const int gender = user ? user->gender : 0;
            // The upload alone does not change the profile; this second request stores the new
            // address. Its outcome is reported as profileUpdated or profileUpdateFailed, while
            // avatarUploadFailed stands for the upload only.
            self->api_->updateProfile(
                userId, token, nickname, url, gender,
                [self](const QJsonObject&) {
                    if (self)
                        emit self->profileUpdated();
                },
                [self](const AuthError& e) {
                    if (self)
                        emit self->profileUpdateFailed(e);
                });
        },
        [self](const QString& message) {
            if (self)
                emit self->avatarUploadFailed(message);
        },
        kUploadTimeoutMs);
}
