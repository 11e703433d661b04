#pragma once

#include "VnInstalled.h"

#include <QString>
#include <QStringList>

// Deployment settings of the cloud clients, in one place: "cloud.json" in the
// configuration folder, read once at first use. Every origin is an HTTPS origin
// (scheme, host, optional port, no path); a missing or non-HTTPS value keeps the
// default, a reserved ".invalid" name, with one warning. Signing keys are not here:
// they are secure-store items (cloudSecretService()).
//
// Keys: "globalApiHost", "domesticApiHost", "ipCheckOrigin", "wanTestApiHost",
// "lanTestApiHost", "globalWebHost", "domesticWebHost" (origins), "apiHostAllowList"
// (array of origins an IP-check answer may name; default: the two API hosts) and
// "extraCaFile" (a PEM file of certificates trusted beside the system's).
struct CloudSettings {
    QString globalApiHost = QStringLiteral("https://api.vantrel.invalid");
    QString domesticApiHost = QStringLiteral("https://api-cn.vantrel.invalid");
    QString ipCheckOrigin = QStringLiteral("https://ipcheck.vantrel.invalid");
    QString wanTestApiHost = QStringLiteral("https://api-test.vantrel.invalid:8443");
    QString lanTestApiHost = QStringLiteral("https://api-lan.vantrel.invalid:8443");
    QString globalWebHost = QStringLiteral("https://www.vantrel.invalid");
    QString domesticWebHost = QStringLiteral("https://www-cn.vantrel.invalid");
    QStringList apiHostAllowList;
    QString extraCaFile;

    // The process's settings: the ones the start-up installed (read on the first call when
    // make-on-first-use is on).
    static const CloudSettings& instance();
    // Where the start-up installs the ones it owns.
    static vn::Installed<CloudSettings>& installed();
    // Read from the configuration folder (the application object must exist).
    static CloudSettings read();
    // The settings a document gives (tests and fuzzing); warnings for rejected values.
    static CloudSettings fromJson(const QByteArray& json);
    static QString filePath();

    // The normalised origin ("https://host[:port]") of a text, or empty when it is not
    // an HTTPS origin.
    static QString httpsOrigin(const QString& text);
    // Whether an origin from outside may serve as API host.
    bool isAllowedApiHost(const QString& origin) const;

    // Trusts the certificates of extraCaFile in every later TLS connection; false
    // (with a warning) when the file is set but yields none.
    bool applyExtraCa() const;

    // Secure-store items of the signing keys (empty when absent, never logged).
    static QString cloudSecretService() { return QStringLiteral("com.vantrel.studio2.cloud"); }
    static QString ipCheckKeyAccount() { return QStringLiteral("ip_check_signing_key"); }
    static QString uploadKeyAccount() { return QStringLiteral("upload_signing_key"); }
    static QByteArray ipCheckSigningKey();
    static QByteArray uploadSigningKey();
};
