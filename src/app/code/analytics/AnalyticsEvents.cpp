/*
 * Defines the event name strings that callers pass to AnalyticsManager::track. Their endings carry
 * meaning: HttpAnalyticsReporter::toLogInfo splits "_success", "_failure" and "_attempt" off the
 * name and reports them as a separate result.
 */
#include "AnalyticsEvents.h"

namespace AnalyticsEvents {

const QString kAppLaunch = QStringLiteral("app_launch");
const QString kAppExit = QStringLiteral("app_exit");
const QString kAppBackground = QStringLiteral("app_background");
const QString kAppForeground = QStringLiteral("app_foreground");
const QString kLoginPageView = QStringLiteral("login_page_view");
const QString kLoginAttempt = QStringLiteral("login_attempt");
// Goes out as the name "login" with the result "success"; login_attempt and login_failure share
// that name with the results "attempt" and "fail".
const QString kLoginSuccess = QStringLiteral("login_success");
const QString kLoginFailure = QStringLiteral("login_failure");
const QString kRegisterPageView = QStringLiteral("register_page_view");
const QString kRegisterAttempt = QStringLiteral("register_attempt");
const QString kRegisterSuccess = QStringLiteral("register_success");
const QString kRegisterFailure = QStringLiteral("register_failure");
const QString kLogout = QStringLiteral("logout");
// Has none of the split endings, so it is reported whole, and toLogInfo sets no result for it.
const QString kSmsCodeSent = QStringLiteral("sms_code_sent");
const QString kEmailCodeSent = QStringLiteral("email_code_sent");
const QString kOAuthStarted = QStringLiteral("oauth_started");
const QString kOAuthSuccess = QStringLiteral("oauth_success");
const QString kOAuthFailure = QStringLiteral("oauth_failure");
const QString kDeviceConnected = QStringLiteral("device_connected");
const QString kDeviceDisconnected = QStringLiteral("device_disconnected");
const QString kLiveStreamStart = QStringLiteral("live_stream_start");
const QString kLiveStreamStop = QStringLiteral("live_stream_stop");
const QString kRecordStart = QStringLiteral("record_start");
const QString kRecordStop = QStringLiteral("record_stop");

}  // namespace AnalyticsEvents
