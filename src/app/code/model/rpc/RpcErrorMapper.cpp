#include "RpcErrorMapper.h"

#include <QCoreApplication>
#include <QHash>

namespace {

struct Row {
    int code;
    const char* key;
    const char* english;
};

// clang-format off
const Row kRows[] = {
    {500, "AccountErrHttpInternalError", "Server error. Please try again later."},
    {502, "AccountErrBadGateway", "The server could not be reached. Please try again later."},
    {503, "AccountErrServiceUnavailable", "The service is temporarily unavailable. Please try again later."},
    {504, "AccountErrGatewayTimeout", "The server took too long to respond. Please try again later."},
    {9999, "AccountErrUnknown", "An unknown error occurred. Please try again later."},
    {10001, "AccountErrInvalidParams", "The request contains invalid information. Please check and try again."},
    {10002, "AccountErrInvalidTimestamp", "Your computer's clock seems to be wrong. Please correct the time and try again."},
    {10003, "AccountErrVerificationFailed", "The request could not be verified. Please try again."},
    {10004, "AccountErrUnauthorized", "This action is not authorized. Please sign in again and try later."},
    {10005, "AccountErrUnknownRpcMethod", "This feature is not available. Please update the application."},
    {10006, "AccountErrRpcTimeout", "The request timed out. Please try again later."},
    {20001, "AccountErrInternalServerError", "Server error. Please try again later."},
    {20002, "AccountErrBase64DecodeError", "The request could not be read by the server. Please try again."},
    {20003, "AccountErrPbUnmarshalError", "The request could not be read by the server. Please try again."},
    {20004, "AccountErrPbMarshalError", "The server could not prepare its answer. Please try again later."},
    {20005, "AccountErrRpcIpUnavailable", "The location service is unavailable. Please try again later."},
    {20006, "AccountErrRpcUserUnavailable", "The account service is unavailable. Please try again later."},
    {20007, "AccountErrRpcLoginUnavailable", "The sign-in service is unavailable. Please try again later."},
    {20008, "AccountErrRpcNotificationUnavailable", "The notification service is unavailable. Please try again later."},
    {20009, "AccountErrRpcDeviceUnavailable", "The device service is unavailable. Please try again later."},
    {20010, "AccountErrRpcLogReportUnavailable", "The log service is unavailable. Please try again later."},
    {20011, "AccountErrRpcAbtestUnavailable", "The experiment service is unavailable. Please try again later."},
    {20012, "AccountErrRpcFeedbackUnavailable", "The feedback service is unavailable. Please try again later."},
    {20013, "AccountErrRedisGetError", "Server error. Please try again later."},
    {20100, "AccountErrUserAlreadyExists", "This account already exists."},
    {20101, "AccountErrUserNotFound", "This account does not exist."},
    {20102, "AccountErrUserUpdateError", "Your account could not be updated. Please try again later."},
    {20103, "AccountErrBatchUserOverLimit", "Too many accounts were requested at once."},
    {20104, "AccountErrUserTokenInvalid", "Your sign-in session is invalid. Please sign in again."},
    {20105, "AccountErrTokenExpired", "Your session has expired. Please sign in again."},
    {20106, "AccountErrTokenGenerateError", "Your session could not be created. Please sign in again."},
    {20107, "AccountErrTokenSaveError", "Your session could not be saved. Please sign in again."},
    {20108, "AccountErrTokenDeleteError", "Your session could not be ended. Please try again."},
    {20109, "AccountErrUserInsertError", "Your account could not be created. Please try again later."},
    {20110, "AccountErrUdserTokenInvalid", "Your sign-in session is abnormal. Please sign in again."},
    {20200, "AccountErrEmailNotRegistered", "This e-mail address is not registered."},
    {20201, "AccountErrPasswordIncorrect", "The password is incorrect. Please try again."},
    {20202, "AccountErrAccountCancelled", "This account has been deleted."},
    {20203, "AccountErrEmailAlreadyRegistered", "This e-mail address is already registered."},
    {20204, "AccountErrOldEmailNotMatch", "The current e-mail address does not match this account."},
    {20205, "AccountErrOldEmailInvalid", "The current e-mail address is invalid."},
    {20206, "AccountErrNewEmailInvalid", "The new e-mail address is invalid."},
    {20207, "AccountErrOldNewEmailSame", "The new e-mail address is the same as the current one."},
    {20208, "AccountErrNewEmailAlreadyRegistered", "The new e-mail address is already registered."},
    {20209, "AccountErrGoogleAccountAlreadyBound", "A Google account is already linked to this account."},
    {20210, "AccountErrGoogleIdTokenInvalid", "Google sign-in failed. Please try again."},
    {20211, "AccountErrGmailUpdateFailed", "The Google account could not be updated. Please try again later."},
    {20212, "AccountErrAppleAccountAlreadyBound", "An Apple account is already linked to this account."},
    {20213, "AccountErrAppleIdTokenInvalid", "Apple sign-in failed. Please try again."},
    {20214, "AccountErrAppleIdUpdateFailed", "The Apple account could not be updated. Please try again later."},
    {20215, "AccountErrGoogleAccountNotBound", "No Google account is linked to this account."},
    {20216, "AccountErrUnbindGoogleFailed", "The Google account could not be unlinked. Please try again later."},
    {20217, "AccountErrAppleAccountNotBound", "No Apple account is linked to this account."},
    {20218, "AccountErrUnbindAppleFailed", "The Apple account could not be unlinked. Please try again later."},
    {20219, "AccountErrEmailNotMatch", "The e-mail address does not match this account."},
    {20220, "AccountErrUserIdGetError", "Your account could not be found. Please try again later."},
    {20221, "AccountErrPasswordSame", "The new password must differ from the current one."},
    {20222, "AccountErrPasswordUpdateError", "The password could not be changed. Please try again later."},
    {20223, "AccountErrEmailInvalid", "The e-mail address is invalid."},
    {20224, "AccountErrVerifyCodeInsertError", "The verification code could not be created. Please try again later."},
    {20225, "AccountErrSendEmailError", "The e-mail could not be sent. Please try again later."},
    {20226, "AccountErrVerifyCodeInvalid", "The verification code is incorrect."},
    {20227, "AccountErrVerifyCodeUsed", "This verification code has already been used. Please request a new one."},
    {20228, "AccountErrVerifyCodeExpired", "The verification code has expired. Please request a new one."},
    {20229, "AccountErrVerifyCodeUpdateError", "The verification code could not be updated. Please try again later."},
    {20230, "AccountErrLoginTypeError", "This sign-in method is not supported."},
    {20231, "AccountErrGoogleAccountRegistered", "This Google account is already registered."},
    {20232, "AccountErrAppleAccountRegistered", "This Apple account is already registered."},
    {20233, "AccountErrGoogleAccountBoundToOther", "This Google account is linked to another account."},
    {20234, "AccountErrAppleAccountBoundToOther", "This Apple account is linked to another account."},
    {20235, "AccountErrVerifyCodeNotFound", "No verification code was requested. Please request one first."},
    {20236, "AccountErrPhoneNotRegistered", "This phone number is not registered."},
    {20237, "AccountErrPhoneAlreadyRegistered", "This phone number is already registered."},
    {20238, "AccountErrOldPhoneNotMatch", "The current phone number does not match this account."},
    {20239, "AccountErrOldPhoneInvalid", "The current phone number is invalid."},
    {20240, "AccountErrNewPhoneInvalid", "The new phone number is invalid."},
    {20241, "AccountErrOldNewPhoneSame", "The new phone number is the same as the current one."},
    {20242, "AccountErrNewPhoneAlreadyRegistered", "The new phone number is already registered."},
    {20243, "AccountErrWechatServerError", "The WeChat service is unavailable. Please try again later."},
    {20244, "AccountErrWechatDecodeError", "The WeChat answer could not be read. Please try again."},
    {20245, "AccountErrWechatResError", "WeChat refused the request. Please try again."},
    {20246, "AccountErrPhoneInvalid", "The phone number is invalid."},
    {20247, "AccountErrPhoneNotMatch", "The phone number does not match this account."},
    {20300, "AccountErrNoticeGetNoticeListError", "Notifications could not be loaded. Please try again later."},
    {20301, "AccountErrNoticeGetUserMsgsError", "Your messages could not be loaded. Please try again later."},
    {20302, "AccountErrNoticeGetUserGetuiError", "Notification settings could not be loaded. Please try again later."},
    {20303, "AccountErrNoticeUpdateUserGetuiError", "Notification settings could not be updated. Please try again later."},
    {20304, "AccountErrNoticeInsertUserGetuiError", "Notification settings could not be saved. Please try again later."},
    {20305, "AccountErrNoticeDeleteUserMsgsError", "Your messages could not be deleted. Please try again later."},
    {20306, "AccountErrNoticeUpdateUserMsgsError", "Your messages could not be updated. Please try again later."},
    {20400, "AccountErrFileUploadParseError", "The upload could not be read. Please try again."},
    {20401, "AccountErrFileUploadReadError", "The uploaded file could not be read. Please try again."},
    {20402, "AccountErrAwsS3Unavailable", "File storage is unavailable. Please try again later."},
    {20403, "AccountErrFileUploadFileTypeError", "This file type is not supported."},
    {20404, "AccountErrFileUploadS3Error", "The file could not be stored. Please try again later."},
    {20405, "AccountErrFileUploadLocalError", "The file could not be stored. Please try again later."},
    {20406, "AccountErrFileDeleteS3Error", "The file could not be deleted. Please try again later."},
    {20501, "AccountErrDeviceConHisGetPageListError", "The device history could not be loaded. Please try again later."},
    {20502, "AccountErrDeviceConHisInsertError", "The device history could not be saved. Please try again later."},
    {20601, "AccountErrLogInsertError", "The log could not be saved. Please try again later."},
    {20602, "AccountErrLogBatchNumOverLimit", "Too many log entries were sent at once."},
    {20701, "AccountErrAbtestGetOnlineExperimentsError", "Settings could not be loaded. Please try again later."},
    {20801, "AccountErrActivityGetPageListError", "Activities could not be loaded. Please try again later."},
    {20901, "AccountErrFeedbackInsertError", "Your feedback could not be sent. Please try again later."},
    {21001, "AccountErrKuaishouGetAccessTokenError", "Kuaishou sign-in failed. Please try again."},
    {21002, "AccountErrKuaishouGetPushUrlError", "The Kuaishou stream address could not be fetched. Please try again."},
    {21003, "AccountErrKuaishouGetUserinfoError", "The Kuaishou account could not be loaded. Please try again."},
    {21004, "AccountErrKuaishouStopLiveError", "The Kuaishou live stream could not be stopped. Please try again."},
};
// clang-format on

struct Tables {
    QHash<int, QString> keys;
    QHash<QString, QString> english;
};

const Tables& tables()
{
    // A function-local static: built exactly once, also under concurrent first calls.
    static const Tables t = [] {
        Tables out;
        for (const Row& r : kRows) {
            out.keys.insert(r.code, QString::fromLatin1(r.key));
            out.english.insert(QString::fromLatin1(r.key), QString::fromUtf8(r.english));
        }
        return out;
    }();
    return t;
}

}  // namespace

QString RpcErrorMapper::keyForCode(int code)
{
    return tables().keys.value(code);
}

QString RpcErrorMapper::englishText(const QString& key)
{
    return tables().english.value(key);
}

QString RpcErrorMapper::textForKey(const QString& key)
{
    const QString english = englishText(key);
    if (english.isEmpty())
        return key;
    const QByteArray k = key.toLatin1();
    const QString translated = QCoreApplication::translate("VANTRELSTUDIO", k.constData());
    return translated.isEmpty() || translated == key ? english : translated;
}

int RpcErrorMapper::rowCount()
{
    return static_cast<int>(std::size(kRows));
}
