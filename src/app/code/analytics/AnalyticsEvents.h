/*
 * Declares the shared event names, each defined once in the matching source file, so that users of
 * a name link to the same string object.
 */
#pragma once

#include <QString>

// The event names recorded through AnalyticsManager::track.
namespace AnalyticsEvents {

// The order of static initialisation between source files is not fixed, so static initialisers
// elsewhere must not read these names.
extern const QString kAppLaunch;
extern const QString kAppExit;
extern const QString kAppBackground;
extern const QString kAppForeground;
extern const QString kLoginPageView;
extern const QString kLoginAttempt;
extern const QString kLoginSuccess;
extern const QString kLoginFailure;
extern const QString kRegisterPageView;
extern const QString kRegisterAttempt;
extern const QString kRegisterSuccess;
extern const QString kRegisterFailure;
extern const QString kLogout;
extern const QString kSmsCodeSent;
extern const QString kEmailCodeSent;
extern const QString kOAuthStarted;
extern const QString kOAuthSuccess;
extern const QString kOAuthFailure;
extern const QString kDeviceConnected;
extern const QString kDeviceDisconnected;
extern const QString kLiveStreamStart;
extern const QString kLiveStreamStop;
extern const QString kRecordStart;
extern const QString kRecordStop;

}  // namespace AnalyticsEvents
