#pragma once

#include <QByteArray>
#include <QString>

// An application-version range; an empty bound leaves that side open.
struct VnDeviceVerRange {
    QString minVer;
    QString maxVer;
};

// Version comparisons, hashing, request signing and file helpers of the upgrade.
namespace VnDeviceUpgrade {

// "/"-separated groups of "."-separated numbers; missing parts count as 0. 1, 0 or -1.
int compareVersionString(QString verStr1, QString verStr2);
// "."-separated numbers; equal prefixes: the longer text is larger. 1, 0 or -1.
int compareSingleVersion(const QString& a, const QString& b);
// 32 lower-case hex digits; a null string when the file cannot be opened.
QString calFileMd5(QString path);
qint64 genTimestamp();
// 16 random ASCII decimal digits.
QByteArray genRandomContent();
// Base64 of HMAC-SHA256(key, content + decimal timestamp).
QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& content, qint64 timestamp);
// System clock, ms since the Unix epoch.
qint64 getMsNow();
// The file exists and its MD5 equals md5 (case ignored); an empty md5 never matches.
bool isLocalFileNewest(QString path, QString md5);
bool isVerRangeValid(QString& lower, QString& upper);
bool isInVerRange(const VnDeviceVerRange& range, QString& version);
bool isAppVerValid(QString& version);
// The one file-name rule for saving and finding a downloaded file: the URL's last
// path segment, percent-decoded, without query or fragment; empty when that is not a
// plain file name (empty, ".", "..", or holding a separator).
QString getFileNameFromUrl(QString url);
int getFileSizeFromPath(QString path);
QString resolveLocalUpgradeJsonPath(const QString& dir, const QString& jsonName);
// Only https with a host may reach the firmware server or its files; anything else
// is logged and refused.
bool isAllowedFirmwareUrl(const QString& url);

}  // namespace VnDeviceUpgrade
