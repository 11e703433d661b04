#pragma once

#include "AuthTypes.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class QNetworkAccessManager;

// Each account operation as one cloud RPC to the current region's API host. Success
// objects: login {"token", "user"}, renewal {"token"}, profile {"user"}, else {}. Every
// other reply is read as the common reply shape and must carry code 0. GUI thread;
// at most one callback runs, later (deleteAccount: at once), and empty ones are skipped.
class AuthApiClient : public QObject {
    Q_OBJECT
public:
    using SuccessCallback = std::function<void(const QJsonObject&)>;
    using ErrorCallback = std::function<void(const AuthError&)>;

    explicit AuthApiClient(QObject* parent = nullptr);

    // Method 2 or above 4: nothing is sent and no callback runs.
    void login(const LoginRequest& request, SuccessCallback onSuccess, ErrorCallback onError);
    void registerAccount(const RegisterRequest& request, SuccessCallback onSuccess, ErrorCallback onError);
    void sendSmsCode(const QString& phone, int purpose, SuccessCallback onSuccess, ErrorCallback onError);
    void sendEmailCode(const QString& email, int purpose, SuccessCallback onSuccess, ErrorCallback onError);
    void sendCodeForResetPassword(const QString& identifier, bool byPhone, SuccessCallback onSuccess,
                                  ErrorCallback onError);
    void sendCodeForPasswordReset(const QString& identifier, bool byPhone, SuccessCallback onSuccess,
                                  ErrorCallback onError);
    void sendCodeForPhoneChange(const QString& phone, SuccessCallback onSuccess, ErrorCallback onError);
    void sendCodeForEmailChange(const QString& email, SuccessCallback onSuccess, ErrorCallback onError);
    void checkVerifyCode(const QString& email, const QString& code, SuccessCallback onSuccess, ErrorCallback onError);
    void checkVerifyCodeByPhone(const QString& phone, const QString& code, SuccessCallback onSuccess,
                                ErrorCallback onError);
    void refreshToken(int userId, const QString& refreshToken, SuccessCallback onSuccess, ErrorCallback onError);
    void fetchUserProfile(int userId, const QString& token, SuccessCallback onSuccess, ErrorCallback onError);
    void logout(int userId, const QString& token, SuccessCallback onSuccess, ErrorCallback onError);
    void updateProfile(int userId, const QString& token, const QString& nickname, const QString& headimg, int gender,
                       SuccessCallback onSuccess, ErrorCallback onError);
    void bindNewEmail(int userId, const QString& token, const QString& oldEmail, const QString& newEmail,
                      const QString& code, SuccessCallback onSuccess, ErrorCallback onError);
    void bindNewPhone(int userId, const QString& token, const QString& oldPhone, const QString& newPhone,
                      const QString& code, SuccessCallback onSuccess, ErrorCallback onError);
    void resetPassword(int userId, const QString& token, const QString& identifier, bool byPhone,
                       const QString& newPassword, const QString& code, SuccessCallback onSuccess,
                       ErrorCallback onError);
    // Sends nothing: fails at once with -1.
    void deleteAccount(int userId, const QString& token, SuccessCallback onSuccess, ErrorCallback onError);

    QString authBaseUrl() const;

    // A refusal of the caller's credentials: HTTP 401 (network code 204) or the server
    // codes 10004, 20104, 20105 and 20110.
    static bool isCredentialRefusal(int code);

signals:
    void unauthorizedReceived();

private:
    void rpcCall(const QString& method, const QByteArray& body, SuccessCallback onSuccess, ErrorCallback onError);
    void rpcLoginCall(const QString& method, const QByteArray& body, SuccessCallback onSuccess, ErrorCallback onError);
    void rpcAuthCall(const QString& method, int userId, const QString& token, const QByteArray& body,
                     SuccessCallback onSuccess, ErrorCallback onError);

    // Carries every request of this client: a request still open when the client goes
    // is aborted with it, and its network thread ends then.
    QNetworkAccessManager* network_ = nullptr;
};
