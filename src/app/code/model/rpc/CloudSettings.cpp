/*
 * Loads the deployment settings, checks every origin in them and tells callers which API hosts are
 * acceptable. read() takes the JSON object from the configuration folder and hands it to
 * fromJson(), which starts from the member defaults and overwrites only what httpsOrigin()
 * accepts. isAllowedApiHost() runs its argument through the same normaliser, so both sides of its
 * comparison are spelled alike. g_installed holds the process-wide object. The signing keys take
 * another path and are looked up in the secure store at each call.
 */
#include "CloudSettings.h"

#include "FileStoreManager.h"
#include "VnSecureStore.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

QString CloudSettings::httpsOrigin(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // A lone "/" is tolerated as a path and dropped; a longer path, user info, a query or a
    // fragment rejects the whole text.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment() || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return {};
    QString origin = QStringLiteral("https://") + url.host(QUrl::FullyEncoded);
    // port() is -1 when the text names none, so a suffix appears only for an explicit port, and a
    // host written with its port differs from the same host without one.
    if (url.port() > 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

bool CloudSettings::isAllowedApiHost(const QString& origin) const
{
    const QString o = httpsOrigin(origin);
    if (o.isEmpty())
        return false;
    // A configured list replaces the two API hosts instead of extending them, so it has to name
    // them itself if they are to stay allowed.
    const QStringList allowed =
        apiHostAllowList.isEmpty() ? QStringList{globalApiHost, domesticApiHost} : apiHostAllowList;
    return allowed.contains(o);
}

CloudSettings CloudSettings::fromJson(const QByteArray& json)
{
    CloudSettings s;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return s;
    const QJsonObject o = doc.object();
    const auto origin = [&o](const char* key, QString& field) {
        // A missing key keeps the default silently, while a present value that is not a string
        // reads as empty text and so gets the warning.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        const QString normal = httpsOrigin(v.toString());
        if (normal.isEmpty())
            qWarning().noquote() << "[CloudSettings]" << key << "is not an https origin, default kept:" << field;
        else
            field = normal;
    };
    origin("globalApiHost", s.globalApiHost);
    origin("domesticApiHost", s.domesticApiHost);
    origin("ipCheckOrigin", s.ipCheckOrigin);
    origin("wanTestApiHost", s.wanTestApiHost);
    origin("lanTestApiHost", s.lanTestApiHost);
    origin("globalWebHost", s.globalWebHost);
    origin("domesticWebHost", s.domesticWebHost);
    const QJsonValue list = o.value(QLatin1String("apiHostAllowList"));
    if (list.isArray()) {
        for (const QJsonValue& v : list.toArray()) {
            const QString normal = httpsOrigin(v.toString());
            if (normal.isEmpty())
                qWarning().noquote() << "[CloudSettings] apiHostAllowList entry is not an https origin, skipped";
            else
                s.apiHostAllowList << normal;
        }
    }
    s.extraCaFile = o.value(QLatin1String("extraCaFile")).toString();
    return s;
}

QString CloudSettings::filePath()
{
    return FileStoreManager::getConfigPath() + QStringLiteral("cloud.json");
}

CloudSettings CloudSettings::read()
{
    QJsonObject o;
    if (FileStoreManager::readSettingsObject(filePath(), o, 1 << 20) != FileStoreManager::SettingsRead::Ok)
        return CloudSettings();
    // Turning the object back into text sends the file's values through the same checks as a
    // document given to fromJson() directly.
    return fromJson(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

namespace {

CloudSettings* makeCloudSettings()
{
    return new CloudSettings(CloudSettings::read());
}

// constinit rules out run-time initialisation, so the holder is ready even for code that runs
// during the static initialisation of other units.
constinit vn::Installed<CloudSettings> g_installed{"CloudSettings", &makeCloudSettings};

}  // namespace

const CloudSettings& CloudSettings::instance()
{
    return *g_installed.get();
}

vn::Installed<CloudSettings>& CloudSettings::installed()
{
    return g_installed;
}

bool CloudSettings::applyExtraCa() const
{
    // No file configured counts as success; false is kept for a file that was named but gave
    // nothing.
    if (extraCaFile.isEmpty())
        return true;
    QByteArray pem;
    QString why;
    if (FileStoreManager::readRegularFile(extraCaFile, pem, &why, 1 << 20) != FileStoreManager::ReadResult::Ok) {
        qWarning().noquote() << "[CloudSettings] extraCaFile not read:" << why;
        return false;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certs.isEmpty()) {
        qWarning().noquote() << "[CloudSettings] no certificate in extraCaFile" << extraCaFile;
        return false;
    }
    // The new certificates are added to a copy of the current default, which keeps its other
    // settings and authorities. Both failure exits come before this point and leave the default
    // untouched.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(conf);
    qInfo().noquote() << "[CloudSettings] trusting" << certs.size() << "extra CA certificate(s) from" << extraCaFile;
    return true;
}

namespace {
QByteArray secret(const QString& account)
{
    // Any status other than Ok ends as an empty key, so callers cannot tell an absent item from a
    // failed lookup.
    const auto r = vn::os::keychain::secureStore()->find(CloudSettings::cloudSecretService(), account);
    return r.status == vn::os::keychain::StoreStatus::Ok ? r.secret : QByteArray();
}
}  // namespace

QByteArray CloudSettings::ipCheckSigningKey()
{
    return secret(ipCheckKeyAccount());
}

QByteArray CloudSettings::uploadSigningKey()
{
    return secret(uploadKeyAccount());
}
