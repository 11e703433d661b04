#include "OAuthBase.h"

#include "FileStoreManager.h"
#include "VnClockTimer.h"
#include "VnSecureStore.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace LivePlatform {

namespace ks = vn::os::keychain;

namespace {

const QString kAccess = QStringLiteral("accessToken");
const QString kRefresh = QStringLiteral("refreshToken");
const QString kStreamKey = QStringLiteral("streamKey");
const QString kStreamInfo = QStringLiteral("streamInfo");

enum class FileRead {
    Ok,
    Missing,
    Unreadable,
};

// The file's top-level object. A file that does not parse, or whose top level is not
// an object, is set aside under a new name (so no member is lost) and reads as empty.
FileRead readTop(const QString& path, QJsonObject& top)
{
    top = {};
    QByteArray bytes;
    QString why;
    switch (FileStoreManager::readRegularFile(path, bytes, &why)) {
    case FileStoreManager::ReadResult::Ok: break;
    case FileStoreManager::ReadResult::Missing: return FileRead::Missing;
    default: qWarning().noquote() << "[OAuthBase] cannot read" << path << ":" << why; return FileRead::Unreadable;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        top = doc.object();
        return FileRead::Ok;
    }
    const QString aside = path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (QFile::rename(path, aside)) {
        qWarning().noquote() << "[OAuthBase] unreadable links file set aside as" << aside;
        return FileRead::Ok;
    }
    qWarning().noquote() << "[OAuthBase] unreadable links file could not be set aside:" << path;
    return FileRead::Unreadable;
}

bool writeTop(const QString& path, const QJsonObject& top, const QString& platform)
{
    if (FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(top)))
        return true;
    qWarning().noquote() << "[OAuthBase] links of" << platform << "not saved to" << path;
    return false;
}

}  // namespace

OAuthBase::OAuthBase(QObject* parent, vn::Clock clock) : QObject(parent), clock_(clock)
{
    network_ = new QNetworkAccessManager(this);
    network_->setTransferTimeout(kTransferTimeoutMs);
    authTimer_ = new vn::ClockTimer(clock_, this);
    authTimer_->setSingleShot(true);
    connect(authTimer_, &vn::ClockTimer::timeout, this, &OAuthBase::onAuthTimeout);
}

OAuthBase::~OAuthBase() = default;

QString OAuthBase::credentialsFilePath() const
{
    QString dir = FileStoreManager::getConfigPath();
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QStringLiteral("/platform_auth.json");
}

void OAuthBase::setState(OAuthState state)
{
    if (state == state_)
        return;
    const OAuthState previous = state_;
    state_ = state;
    if (state == Authorizing) {
        authTimer_->start(kAuthTimeoutMs);
        qInfo().noquote() << "[OAuthBase] Started auth timeout timer (" << kAuthTimeoutMs / 1000 << "s) for"
                          << platformName();
    } else if (previous == Authorizing) {
        authTimer_->stop();
        qInfo().noquote() << "[OAuthBase] Stopped auth timeout timer for" << platformName();
    }
    emit stateChanged(state);
}

void OAuthBase::onAuthTimeout()
{
    if (state_ != Authorizing)
        return;
    qWarning().noquote() << "[OAuthBase] Auth timeout for" << platformName();
    onAuthorizationTimedOut();
    setError(tr("Authorization timed out. Please try again."));
    setState(LoginFailed);
    emit loginFailed(error_);
}

void OAuthBase::logout()
{
    clearCredentials();
    streamInfo_ = {};
    setState(NotLoggedIn);
}

void OAuthBase::refreshToken()
{
    emit tokenRefreshFailed(QStringLiteral("Token refresh not implemented for this platform"));
}

void OAuthBase::setCredentials(const OAuthCredentials& credentials)
{
    credentials_ = credentials;
    saveCredentials();
}

void OAuthBase::setStreamInfo(const StreamInfo& info)
{
    streamInfo_ = info;
    saveStreamInfo();
}

namespace {

// Puts one secret into the store. The file's member of that name goes once the store
// holds the value; when the store fails the value stays in memory only, and a member
// that holds this very value (a link saved before secrets moved to the store) stays
// where it is rather than being lost.
void storeSecret(const QString& service, const QString& account, const QString& value, QJsonObject& object,
                 const QString& member, const QString& platform)
{
    auto store = ks::secureStore();
    const ks::StoreStatus status =
        value.isEmpty() ? store->remove(service, account) : ks::saveItem(*store, service, account, value.toUtf8());
    if (status == ks::StoreStatus::Ok) {
        object.remove(member);
        return;
    }
    qWarning().noquote() << "[OAuthBase] secure store did not take" << member << "of" << platform << "("
                         << ks::storeStatusName(status) << "); kept in memory only";
    if (value.isEmpty() || object.value(member).toString() != value)
        object.remove(member);
}

QString storedSecret(const QString& service, const QString& account, const QString& fallback)
{
    const ks::FindResult r = ks::secureStore()->find(service, account);
    return r.status == ks::StoreStatus::Ok ? QString::fromUtf8(r.secret) : fallback;
}

}  // namespace

void OAuthBase::saveCredentials()
{
    const QString path = credentialsFilePath();
    QJsonObject top;
    if (readTop(path, top) == FileRead::Unreadable) {
        qWarning().noquote() << "[OAuthBase] links of" << platformName() << "not saved: file unreadable";
        return;
    }
    QJsonObject object = top.value(platformKey()).toObject();
    object.insert(QStringLiteral("expiresAt"), credentials_.expiresAt);
    object.insert(QStringLiteral("userId"), credentials_.userId);
    object.insert(QStringLiteral("userName"), credentials_.userName);
    storeSecret(secretService(), secretAccount(kAccess), credentials_.accessToken, object, kAccess, platformName());
    storeSecret(secretService(), secretAccount(kRefresh), credentials_.refreshToken, object, kRefresh, platformName());
    top.insert(platformKey(), object);
    writeTop(path, top, platformName());
}

void OAuthBase::saveStreamInfo()
{
    const QString path = credentialsFilePath();
    QJsonObject top;
    if (readTop(path, top) == FileRead::Unreadable) {
        qWarning().noquote() << "[OAuthBase] stream target of" << platformName() << "not saved: file unreadable";
        return;
    }
    QJsonObject object = top.value(platformKey()).toObject();
    QJsonObject info = object.value(kStreamInfo).toObject();
    // Only a stream key the store refused may stay (see storeSecret).
    QJsonObject next{{"rtmpUrl", streamInfo_.rtmpUrl}, {"broadcastId", streamInfo_.broadcastId}};
    if (info.contains(kStreamKey))
        next.insert(kStreamKey, info.value(kStreamKey));
    storeSecret(secretService(), secretAccount(kStreamKey), streamInfo_.streamKey, next, kStreamKey, platformName());
    object.insert(kStreamInfo, next);
    top.insert(platformKey(), object);
    writeTop(path, top, platformName());
}

void OAuthBase::loadCredentials()
{
    QJsonObject top;
    if (readTop(credentialsFilePath(), top) != FileRead::Ok || !top.contains(platformKey()))
        return;
    const QJsonObject object = top.value(platformKey()).toObject();
    credentials_ = OAuthCredentials::fromJson(object);
    credentials_.accessToken = storedSecret(secretService(), secretAccount(kAccess), credentials_.accessToken);
    credentials_.refreshToken = storedSecret(secretService(), secretAccount(kRefresh), credentials_.refreshToken);
    if (object.contains(kStreamInfo)) {
        streamInfo_ = StreamInfo::fromJson(object.value(kStreamInfo).toObject());
        streamInfo_.streamKey = storedSecret(secretService(), secretAccount(kStreamKey), streamInfo_.streamKey);
    }
    if (!credentials_.accessToken.isEmpty() && nowSecs() < credentials_.expiresAt)
        setState(LoggedIn);
    else if (!credentials_.accessToken.isEmpty())
        setState(TokenExpired);
}

void OAuthBase::clearCredentials()
{
    credentials_ = {};
    auto store = ks::secureStore();
    for (const QString& field : QStringList{kAccess, kRefresh, kStreamKey} + extraSecretFields()) {
        const ks::StoreStatus status = store->remove(secretService(), secretAccount(field));
        if (status != ks::StoreStatus::Ok)
            qWarning().noquote() << "[OAuthBase] secure store did not remove" << field << "of" << platformName() << "("
                                 << ks::storeStatusName(status) << ")";
    }
    const QString path = credentialsFilePath();
    QJsonObject top;
    if (readTop(path, top) != FileRead::Ok || !top.contains(platformKey()))
        return;
    top.remove(platformKey());
    writeTop(path, top, platformName());
}

void OAuthBase::saveLinkField(const QString& name, const QJsonValue& value)
{
    const QString path = credentialsFilePath();
    QJsonObject top;
    if (readTop(path, top) == FileRead::Unreadable) {
        qWarning().noquote() << "[OAuthBase]" << name << "of" << platformName() << "not saved: file unreadable";
        return;
    }
    QJsonObject object = top.value(platformKey()).toObject();
    if (value.isNull() || value.isUndefined())
        object.remove(name);
    else
        object.insert(name, value);
    top.insert(platformKey(), object);
    writeTop(path, top, platformName());
}

QJsonValue OAuthBase::linkField(const QString& name) const
{
    QJsonObject top;
    if (readTop(credentialsFilePath(), top) != FileRead::Ok)
        return {};
    return top.value(platformKey()).toObject().value(name);
}

bool OAuthBase::saveSecretField(const QString& field, const QString& value)
{
    auto store = ks::secureStore();
    const ks::StoreStatus status = value.isEmpty()
                                       ? store->remove(secretService(), secretAccount(field))
                                       : ks::saveItem(*store, secretService(), secretAccount(field), value.toUtf8());
    if (status == ks::StoreStatus::Ok)
        return true;
    qWarning().noquote() << "[OAuthBase] secure store did not take" << field << "of" << platformName() << "("
                         << ks::storeStatusName(status) << "); kept in memory only";
    return false;
}

QString OAuthBase::secretField(const QString& field) const
{
    return storedSecret(secretService(), secretAccount(field), {});
}

QByteArray OAuthBase::formBody(const QMap<QString, QString>& form)
{
    QByteArray body;
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

QNetworkRequest OAuthBase::request(const QString& url, const QByteArray& contentType,
                                   const QMap<QString, QString>& headers) const
{
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("VANTREL Studio/1.0"));
    if (!contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    req.setTransferTimeout(kTransferTimeoutMs);
    return req;
}

QNetworkReply* OAuthBase::httpGet(const QString& url, const QMap<QString, QString>& headers)
{
    return network_->get(request(url, {}, headers));
}

QNetworkReply* OAuthBase::httpPost(const QString& url, const QByteArray& body, const QMap<QString, QString>& headers)
{
    return network_->post(request(url, QByteArrayLiteral("application/json"), headers), body);
}

QNetworkReply* OAuthBase::httpPostForm(const QString& url, const QMap<QString, QString>& form,
                                       const QMap<QString, QString>& headers)
{
    return network_->post(request(url, QByteArrayLiteral("application/x-www-form-urlencoded"), headers),
                          formBody(form));
}

}  // namespace LivePlatform
