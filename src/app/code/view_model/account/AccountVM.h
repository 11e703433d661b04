#pragma once

#include "AuthTypes.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vn {
class ClockTimer;
}

// The signed-in user's account for the pages: the user record as properties, the
// profile operations, the two resend countdowns of the code buttons and one error
// pair (translation key or raw message) for every failure of the account domain.
// GUI thread only.
class AccountVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn WRITE setIsLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY nicknameChanged)
    Q_PROPERTY(QString headimg READ headimg WRITE setHeadimg NOTIFY headimgChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(int gender READ gender WRITE setGender NOTIFY genderChanged)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString gmail READ gmail WRITE setGmail NOTIFY gmailChanged)
    Q_PROPERTY(int authMethod READ authMethod WRITE setAuthMethod NOTIFY authMethodChanged)
    Q_PROPERTY(QStringList hobbies READ hobbies WRITE setHobbies NOTIFY hobbiesChanged)
    Q_PROPERTY(QStringList hobbiesCfg READ hobbiesCfg WRITE setHobbiesCfg NOTIFY hobbiesCfgChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessageKey READ errorMessageKey WRITE setErrorMessageKey NOTIFY errorMessageKeyChanged)
    Q_PROPERTY(bool isProfileUpdating READ isProfileUpdating WRITE setIsProfileUpdating NOTIFY isProfileUpdatingChanged)
    Q_PROPERTY(int identifierSmsCountdown READ identifierSmsCountdown WRITE setIdentifierSmsCountdown NOTIFY
                   identifierSmsCountdownChanged)
    Q_PROPERTY(int passwordSmsCountdown READ passwordSmsCountdown WRITE setPasswordSmsCountdown NOTIFY
                   passwordSmsCountdownChanged)
    Q_PROPERTY(bool isDomestic READ isDomestic CONSTANT)

public:
    static constexpr int kSmsCountdownSeconds = 59;
    static constexpr int kCountdownIntervalMs = 1000;

    // The process's view model: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static AccountVM* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AccountVM>& installed();
    // Tests give their own clock and tick interval; the program's instance ticks once
    // a second on the steady clock.
    explicit AccountVM(vn::Clock clock = vn::Clock::steady(), int countdownIntervalMs = kCountdownIntervalMs,
                       QObject* parent = nullptr);

    bool isLoggedIn() const { return isLoggedIn_; }
    QString userId() const { return userId_; }
    QString nickname() const { return nickname_; }
    QString headimg() const { return headimg_; }
    QString email() const { return email_; }
    QString phone() const { return phone_; }
    int gender() const { return gender_; }
    QString country() const { return country_; }
    QString gmail() const { return gmail_; }
    int authMethod() const { return authMethod_; }
    QStringList hobbies() const { return hobbies_; }
    QStringList hobbiesCfg() const { return hobbiesCfg_; }
    QString errorMessage() const { return errorMessage_; }
    QString errorMessageKey() const { return errorMessageKey_; }
    bool isProfileUpdating() const { return isProfileUpdating_; }
    int identifierSmsCountdown() const { return identifierSmsCountdown_; }
    int passwordSmsCountdown() const { return passwordSmsCountdown_; }
    bool isDomestic() const;

    void setIsLoggedIn(bool v);
    void setUserId(const QString& v);
    void setNickname(const QString& v);
    void setHeadimg(const QString& v);
    void setEmail(const QString& v);
    void setPhone(const QString& v);
    void setGender(int v);
    void setCountry(const QString& v);
    void setGmail(const QString& v);
    void setAuthMethod(int v);
    void setHobbies(const QStringList& v);
    void setHobbiesCfg(const QStringList& v);
    void setErrorMessage(const QString& v);
    void setErrorMessageKey(const QString& v);
    void setIsProfileUpdating(bool v);
    void setIdentifierSmsCountdown(int v);
    void setPasswordSmsCountdown(int v);

    Q_INVOKABLE void logout();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void refreshProfile();
    Q_INVOKABLE void navigateToLogin();
    Q_INVOKABLE void sendCodeForIdentifierChange(const QString& newValue);
    Q_INVOKABLE void sendCodeForPasswordReset();
    Q_INVOKABLE void changeIdentifier(const QString& newValue, const QString& code);
    Q_INVOKABLE void changePassword(const QString& newPassword, const QString& code);
    Q_INVOKABLE void updateProfile(const QString& username, const QString& headimg, int gender);
    Q_INVOKABLE void uploadAvatar(const QString& filePath);
    Q_INVOKABLE void selectAndUploadAvatar();
    Q_INVOKABLE void applyAvatarFilePath(const QString& urlString);

signals:
    void isLoggedInChanged(bool isLoggedIn);
    void userIdChanged(QString userId);
    void nicknameChanged(QString nickname);
    void headimgChanged(QString headimg);
    void emailChanged(QString email);
    void phoneChanged(QString phone);
    void genderChanged(int gender);
    void countryChanged(QString country);
    void gmailChanged(QString gmail);
    void authMethodChanged(int authMethod);
    void hobbiesChanged(QStringList hobbies);
    void hobbiesCfgChanged(QStringList hobbiesCfg);
    void errorMessageChanged(QString errorMessage);
    void errorMessageKeyChanged(QString errorMessageKey);
    void isProfileUpdatingChanged(bool isProfileUpdating);
    void identifierSmsCountdownChanged(int identifierSmsCountdown);
    void passwordSmsCountdownChanged(int passwordSmsCountdown);

    void showLoginPage();
    void accountDeleteConfirm();
    void identifierChangeSucceeded();
    void passwordChangeSucceeded();
    void profileUpdateSucceeded();
    void avatarSelected(QString filePath);
    void sigRequestSelectAvatar(QString startDir);

private slots:
    void onUserInfoUpdated(UserInfo user);
    void onLogoutCompleted();
    void onAccountDeleted();
    void onStateChanged(AuthState newState, AuthState oldState);

private:
    void connectSignals();
    void updateFromUser(const UserInfo& user);
    void clearUserDisplay();
    void applyError(const AuthError& error);
    void startOperation();
    void startIdentifierCountdown();
    void startPasswordCountdown();
    void finishOperation() { setIsProfileUpdating(false); }

    bool isLoggedIn_ = false;
    QString userId_;
    QString nickname_;
    QString headimg_;
    QString email_;
    QString phone_;
    int gender_ = 0;
    QString country_;
    QString gmail_;
    int authMethod_ = 0;
    QStringList hobbies_;
    QStringList hobbiesCfg_;
    QString errorMessage_;
    QString errorMessageKey_;
    bool isProfileUpdating_ = false;
    int identifierSmsCountdown_ = 0;
    int passwordSmsCountdown_ = 0;

    int countdownIntervalMs_;
    vn::ClockTimer* identifierTimer_ = nullptr;
    vn::ClockTimer* passwordTimer_ = nullptr;
    QString lastAvatarFolder_;
};
