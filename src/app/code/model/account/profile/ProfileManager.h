#pragma once

#include "AuthTypes.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AuthApiClient;

// The signed-in user's own changes: nickname, avatar and gender, a new phone number or
// e-mail address, a new password, and the codes these need. Every operation returns at
// once and reports through exactly one of the signals below, on the GUI thread. The
// phone path applies in the domestic region, the e-mail path everywhere else.
class ProfileManager : public QObject {
    Q_OBJECT
public:
    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static ProfileManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<ProfileManager>& installed();
    // A manager of its own, for the start-up to install.
    static std::unique_ptr<ProfileManager> create();

    // The code of the failure reported when an operation needs a signed-in user and
    // there is none (the server's "not authorized").
    static constexpr qint32 kNotSignedInCode = 10004;

    void sendCodeForIdentifierChange(const QString& newValue);
    void sendCodeForPasswordReset();
    void changeIdentifier(const QString& newValue, const QString& code);
    void changePassword(const QString& newPassword, const QString& code);
    void updateProfile(const QString& nickname, const QString& headimg, int gender);
    void uploadAvatar(const QString& filePath);

    static constexpr int kUploadTimeoutMs = 30000;

signals:
    void codeSentForIdentifier();
    void codeSentForPassword();
    void codeFailed(AuthError error);
    void identifierChanged();
    void identifierChangeFailed(AuthError error);
    void passwordChanged();
    void passwordChangeFailed(AuthError error);
    void profileUpdated();
    void profileUpdateFailed(AuthError error);
    void avatarUploadFailed(QString errorMsg);

private:
    explicit ProfileManager(QObject* parent = nullptr);

    static bool phonePath();
    static AuthError notSignedIn();
    // The signed-in user; without one, `what` is logged and `failed` emitted with notSignedIn().
    std::optional<UserInfo> signedInUser(const char* what, void (ProfileManager::*failed)(AuthError));

    AuthApiClient* api_ = nullptr;
};
