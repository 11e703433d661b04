#pragma once

#include <QString>

// Fixed paths of the cloud API and its origins (the origins come from CloudSettings).
namespace VnApi {

inline const QString kRpcPath = QStringLiteral("/api/v1");
inline const QString kFileUploadPath = QStringLiteral("/api/v1/file_upload");
inline const QString kOAuthCallbackGoogle = QStringLiteral("/api/v1/login/callback/google");
inline const QString kOAuthCallbackApple = QStringLiteral("/api/v1/login/callback/apple");
inline const QString kIpCheckPath = QStringLiteral("/ip2location/api/v1/ip/check");

QString ipCheckUrl();
QString globalApiHost();
QString domesticApiHost();
// A copy of the global origin.
QString defaultApiHost();

}  // namespace VnApi
