/*
 * Keeps one platform's link in step between memory, its member of the JSON links file and the
 * secure store, and tracks the login attempt that fills it. A setter changes memory first and then
 * saves; loadCredentials goes the other way, reading the file at once and the secrets either at
 * once or on a worker. The counter linkChanges_ ties the two together, so that a slow read does
 * not overwrite a newer login or logout. Replies of a login carry the attempt's number, and the
 * outcome helpers set data and state before they emit. The request helpers at the end give
 * requests a common agent name and timeout.
 */
#include "OAuthBase.h"

#include "FileStoreManager.h"
#include "VnClockTimer.h"
#include "VnSecureStore.h"
#include "VnTsanHandover.h"
#include "VnTsanPostedCall.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace LivePlatform {

namespace ks = vn::os::keychain;

namespace {

// These names serve twice: as members in the links file and, behind the platform key, as accounts
// in the secure store. Renaming one would leave values already saved under the old name unread in
// both places.
const QString kAccess = QStringLiteral("accessToken");
const QString kRefresh = QStringLiteral("refreshToken");
const QString kStreamKey = QStringLiteral("streamKey");
const QString kStreamInfo = QStringLiteral("streamInfo");
const char* const kAttemptProperty = "vnLoginAttempt";

// Missing and Unreadable are kept apart because an edit may start from an empty object when there
// is no file, but must not write over a file whose content it could not read.
enum class FileRead {
    Ok,
    Missing,
    Unreadable,
};

// The file's top-level object. A file that does not parse, or whose top level is not
// an object, is set aside under a new name (so no member is lost) and reads as empty.
FileRead readTop(const QString& path, QJsonObject& top)
{
    // Cleared first, so a caller sees an empty object on every path but a successful parse.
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
    // An empty file is a parse error too, so it is set aside like a damaged one.
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        top = doc.object();
        return FileRead::Ok;
    }
    const QString aside = path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // QFile::rename does not replace an existing file. If the new name is taken or the move fails,
    // the result is Unreadable and the edits that follow leave the damaged file where it is.
    if (QFile::rename(path, aside)) {
        qWarning().noquote() << "[OAuthBase] unreadable links file set aside as" << aside;
        return FileRead::Ok;
    }
    qWarning().noquote() << "[OAuthBase] unreadable links file could not be set aside:" << path;
    return FileRead::Unreadable;
}

// Replaces the whole file, so `top` must hold the members of the other platforms as well, as
// readTop delivered them.
bool writeTop(const QString& path, const QJsonObject& top, const QString& platform)
{
    if (FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(top)))
        return true;
    qWarning().noquote() << "[OAuthBase] links of" << platform << "not saved to" << path;
    return false;
}

// One platform's member of the links file, read to be changed and written back.
struct MemberEdit {
    QString path;
    QString key;
    QString platform;
    QJsonObject top{};
    QJsonObject object{};

    // False, with the warning that `what` was not saved, when the file cannot be read.
    bool read(const QString& what)
    {
        // Only Unreadable stops the edit. A missing file goes on with an empty `top`, and write()
        // then creates it with this one member.
        if (readTop(path, top) == FileRead::Unreadable) {
            qWarning().noquote() << "[OAuthBase]" << what << "of" << platform << "not saved: file unreadable";
            return false;
        }
        // toObject() gives an empty object when the member is absent or of another type, so a
        // first save needs no case of its own.
        object = top.value(key).toObject();
        return true;
    }
    void write()
    {
        top.insert(key, object);
        writeTop(path, top, platform);
    }
};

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

// Setting the present state again does nothing: no signal goes out, and a running watchdog keeps
// its first deadline. The timer runs exactly while the state is Authorizing, and state_ is
// assigned before the signal, so a slot that asks state() gets the new one.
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
    // A timeout that arrives after the attempt has left Authorizing must not turn a finished login
    // into a failure.
    if (state_ != Authorizing)
        return;
    qWarning().noquote() << "[OAuthBase] Auth timeout for" << platformName();
    // The hook runs while the state is still Authorizing; reportLoginFailure then leaves that
    // state, which stops the timer.
    onAuthorizationTimedOut();
    reportLoginFailure(tr("Authorization timed out. Please try again."));
}

// clearCredentials also counts as a link change, so a stored link still being read on the worker
// cannot come back after the logout. The stream target in memory is reset here because
// clearCredentials leaves it alone.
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
    // Counted before saving, and whether or not the save works: the link in memory is now newer
    // than anything a running loadCredentials will bring.
    ++linkChanges_;
    credentials_ = credentials;
    saveCredentials();
}

void OAuthBase::setStreamInfo(const StreamInfo& info)
{
    ++linkChanges_;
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
    // With "A" in the file, a refused "A" stays there as its only saved copy. A refused "B"
    // removes the "A", since a later load would otherwise fall back to the outdated value.
    if (value.isEmpty() || object.value(member).toString() != value)
        object.remove(member);
}

QString storedSecret(const QString& service, const QString& account, const QString& fallback)
{
    const ks::FindResult r = ks::secureStore()->find(service, account);
    // Any status but Ok gives the fallback, so a secret still held in the file is used when the
    // store lacks it or fails.
    return r.status == ks::StoreStatus::Ok ? QString::fromUtf8(r.secret) : fallback;
}

}  // namespace

void OAuthBase::saveCredentials()
{
    MemberEdit e{credentialsFilePath(), platformKey(), platformName()};
    // Returns before the store is touched, so an unreadable file does not end up beside newer
    // secrets. The new values then live in memory only.
    if (!e.read(QStringLiteral("links")))
        return;
    e.object.insert(QStringLiteral("expiresAt"), credentials_.expiresAt);
    e.object.insert(QStringLiteral("userId"), credentials_.userId);
    e.object.insert(QStringLiteral("userName"), credentials_.userName);
    storeSecret(secretService(), secretAccount(kAccess), credentials_.accessToken, e.object, kAccess, platformName());
    storeSecret(secretService(), secretAccount(kRefresh), credentials_.refreshToken, e.object, kRefresh,
                platformName());
    // Written last because storeSecret still removes members from e.object. Fields put there by
    // saveLinkField or saveStreamInfo survive, as the object is edited and not rebuilt.
    e.write();
}

void OAuthBase::saveStreamInfo()
{
    MemberEdit e{credentialsFilePath(), platformKey(), platformName()};
    if (!e.read(QStringLiteral("stream target")))
        return;
    const QJsonObject info = e.object.value(kStreamInfo).toObject();
    // Only a stream key the store refused may stay (see storeSecret).
    QJsonObject next{{"rtmpUrl", streamInfo_.rtmpUrl}, {"broadcastId", streamInfo_.broadcastId}};
    // Carried over so that storeSecret can compare it with the new key: it goes when the store
    // accepts the key or when it differs, and stays only when the store refuses that same value.
    if (info.contains(kStreamKey))
        next.insert(kStreamKey, info.value(kStreamKey));
    storeSecret(secretService(), secretAccount(kStreamKey), streamInfo_.streamKey, next, kStreamKey, platformName());
    e.object.insert(kStreamInfo, next);
    e.write();
}

namespace {

// What the links file and the secure store hold of one platform's link.
struct StoredLink {
    bool inFile = false;
    OAuthCredentials credentials;
    bool hasStreamInfo = false;
    StreamInfo streamInfo;
    QMap<QString, QString> items;  // account -> value of the further items read
};

// The secrets of a link read from the file (tokens, stream key) and the further items.
StoredLink withSecrets(StoredLink link, const QString& service, const QString& key)
{
    // Must build the same account names as OAuthBase::secretAccount. It works from the key passed
    // in because this function may run on a worker, where the object must not be used.
    const auto account = [&key](const QString& field) { return key + QLatin1Char('.') + field; };
    if (link.inFile) {
        link.credentials.accessToken = storedSecret(service, account(kAccess), link.credentials.accessToken);
        link.credentials.refreshToken = storedSecret(service, account(kRefresh), link.credentials.refreshToken);
        if (link.hasStreamInfo)
            link.streamInfo.streamKey = storedSecret(service, account(kStreamKey), link.streamInfo.streamKey);
    }
    // The further items are looked up even without a link in the file; one the store does not
    // deliver becomes an empty string.
    for (auto it = link.items.begin(); it != link.items.end(); ++it)
        it.value() = storedSecret(service, it.key(), {});
    return link;
}

}  // namespace

// Works in two steps: the file is read here on the calling thread, then the secrets through
// withSecrets. It needs platformName(), which is pure virtual in this class, so it can be called
// from a derived constructor but not from this class's own.
void OAuthBase::loadCredentials(const QStringList& items)
{
    StoredLink link;
    QJsonObject top;
    if (readTop(credentialsFilePath(), top) == FileRead::Ok && top.contains(platformKey())) {
        const QJsonObject object = top.value(platformKey()).toObject();
        link.inFile = true;
        link.credentials = OAuthCredentials::fromJson(object);
        link.hasStreamInfo = object.contains(kStreamInfo);
        if (link.hasStreamInfo)
            link.streamInfo = StreamInfo::fromJson(object.value(kStreamInfo).toObject());
        for (const QString& field : extraSecretFields())
            link.items.insert(secretAccount(field), {});
    }
    for (const QString& account : items)
        link.items.insert(account, {});
    const auto apply = [this](const StoredLink& read) {
        if (read.inFile) {
            credentials_ = read.credentials;
            if (read.hasStreamInfo)
                streamInfo_ = read.streamInfo;
            // The expiry second itself counts as expired: with expiresAt 1000, a time of 999 gives
            // LoggedIn and 1000 gives TokenExpired. Without an access token the state stays as it
            // was.
            if (!credentials_.accessToken.isEmpty() && nowSecs() < credentials_.expiresAt)
                setState(LoggedIn);
            else if (!credentials_.accessToken.isEmpty())
                setState(TokenExpired);
        }
        onLinkLoaded(read.items);
    };
    // Nothing to look up: the link counts as loaded, but neither onLinkLoaded nor the linkLoaded
    // signal follows.
    if (link.items.isEmpty() && !link.inFile) {
        linkLoaded_ = true;
        return;
    }
    const QString service = secretService();
    // On this path the result is in place when the call returns and linkLoaded is not emitted;
    // isLinkLoaded() tells a caller which case it has.
    if (!ks::secureStore()->mayWait()) {
        apply(withSecrets(link, service, platformKey()));
        linkLoaded_ = true;
        return;
    }
    // The store can wait on its daemon: read on a worker, apply here. A link changed in
    // the meantime (a login, a logout) is newer than what was stored and stays. The worker
    // hands the link back through `read`, marked for the race detector: the pool's queue and
    // the future's lock are QtCore's own.
    auto* watcher = new QFutureWatcher<void>(this);
    const quint64 changes = linkChanges_;
    // Shared between the worker and the finished handler, so the buffer outlives this object if it
    // is destroyed while the worker still runs.
    auto read = std::make_shared<StoredLink>();
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, apply, changes, read] {
        watcher->deleteLater();
        vn::tsanAcquire(read.get());
        StoredLink got = std::move(*read);
        // If the count was 0 at the start and a login raised it to 1, the stored credentials and
        // stream target are dropped. The further items still reach onLinkLoaded.
        if (linkChanges_ != changes && got.inFile) {
            qInfo().noquote() << "[OAuthBase] link of" << platformName()
                              << "changed while it was read: the stored one is dropped";
            got.inFile = false;
        }
        apply(got);
        // Set after apply, so slots of a stateChanged emitted in there still see isLinkLoaded() as
        // false, and before linkLoaded, whose slots see true.
        linkLoaded_ = true;
        emit linkLoaded();
    });
    watcher->setFuture(QtConcurrent::run(vn::tsanPosted([link, service, key = platformKey(), read] {
        *read = withSecrets(link, service, key);
        vn::tsanRelease(read.get());
    })));
}

// Removes the platform's secrets and its whole file member, stream target and extra fields
// included. It changes neither the state nor streamInfo_. A store that fails to remove one secret
// is logged and the rest still go.
void OAuthBase::clearCredentials()
{
    ++linkChanges_;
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
    // Without a member to remove the file is not rewritten.
    if (readTop(path, top) != FileRead::Ok || !top.contains(platformKey()))
        return;
    top.remove(platformKey());
    writeTop(path, top, platformName());
}

void OAuthBase::saveLinkField(const QString& name, const QJsonValue& value)
{
    MemberEdit e{credentialsFilePath(), platformKey(), platformName()};
    if (!e.read(name))
        return;
    if (value.isNull() || value.isUndefined())
        e.object.remove(name);
    else
        e.object.insert(name, value);
    e.write();
}

// Reads the file on each call. An absent field comes back undefined while a missing or unreadable
// file gives null, so a caller has to allow for both.
QJsonValue OAuthBase::linkField(const QString& name) const
{
    QJsonObject top;
    if (readTop(credentialsFilePath(), top) != FileRead::Ok)
        return {};
    return top.value(platformKey()).toObject().value(name);
}

bool OAuthBase::saveSecretField(const QString& field, const QString& value)
{
    // Counts as a link change even when the store refuses the value, so a loadCredentials read
    // still under way then drops its stored link.
    ++linkChanges_;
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

// Asks the store on the calling thread, so it can block where the store's mayWait() is true. An
// empty result means either no such secret or a failed lookup.
QString OAuthBase::secretField(const QString& field) const
{
    return storedSecret(secretService(), secretAccount(field), {});
}

void OAuthBase::openLoginAttempt()
{
    // A reply of attempt 1 keeps the number 1, so once this makes it 2, isCurrentLogin turns that
    // reply away. Clearing grantStored_ also means that dropGrant will not remove tokens an
    // earlier attempt saved.
    ++attempt_;
    outcomeOpen_ = true;
    grantStored_ = false;
}

QNetworkReply* OAuthBase::trackLogin(QNetworkReply* reply)
{
    reply->setProperty(kAttemptProperty, attempt_);
    return reply;
}

bool OAuthBase::isCurrentLogin(QNetworkReply* reply) const
{
    // The open outcome is checked as well, so late replies of an attempt that already ended are
    // refused although their number still matches. A reply without the property reads as 0, which
    // no opened attempt has.
    return outcomeOpen_ && reply->property(kAttemptProperty).toULongLong() == attempt_;
}

// Saves the tokens before the login is complete, without a change of state; the flag lets
// dropGrant take them back if a later step fails.
void OAuthBase::storeGrant(const OAuthCredentials& credentials)
{
    setCredentials(credentials);
    grantStored_ = true;
}

void OAuthBase::dropGrant()
{
    // Tokens of a login that did not complete are not kept as a link.
    if (grantStored_)
        clearCredentials();
    grantStored_ = false;
}

bool OAuthBase::succeedLogin(const OAuthCredentials& credentials)
{
    if (!outcomeOpen_)
        return false;
    // Closed before the signals go out, so a slot that starts another login is not undone on
    // return, and a later dropGrant cannot remove the credentials saved next.
    forgetLoginAttempt();
    setCredentials(credentials);
    setState(LoggedIn);
    emit loginSucceeded();
    return true;
}

// Leaves the attempt's flags and saved tokens alone; closeLoginOutcome and dropGrant are separate
// steps for the caller. The error is set first so that errorString() is already right in slots of
// stateChanged.
void OAuthBase::reportLoginFailure(const QString& error)
{
    setError(error);
    setState(LoginFailed);
    emit loginFailed(error_);
}

// The state stays as it is: failing to get a stream target does not end the login.
void OAuthBase::failStreamInfo(const QString& error)
{
    setError(error);
    emit streamInfoFailed(error_);
}

void OAuthBase::publishStreamInfo(const StreamInfo& info)
{
    setStreamInfo(info);
    emit streamInfoReady(info);
}

void OAuthBase::failTokenRefresh(const QString& error)
{
    setError(error);
    // The credentials are kept, so the refresh can be tried again.
    setState(TokenExpired);
    emit tokenRefreshFailed(error_);
}

bool OAuthBase::requireLoggedIn()
{
    // Looks at the state only, not at the clock: a token past its expiry still passes until
    // markTokenExpired or a failed refresh changes the state.
    if (state_ == LoggedIn)
        return true;
    emit streamInfoFailed(QStringLiteral("Not authenticated"));
    return false;
}

// The entries a = "1&2" and b = "x y" give "a=1%262&b=x%20y": the ampersand inside a value is
// encoded and cannot be taken for a separator, and a space becomes %20 rather than a plus sign.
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
    // Applied after the standard headers, so an entry of the same name, such as "Content-Type",
    // replaces the value set above.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    req.setTransferTimeout(kTransferTimeoutMs);
    return req;
}

QNetworkReply* OAuthBase::httpGet(const QString& url, const QMap<QString, QString>& headers)
{
    return network_->get(request(url, {}, headers));
}

QNetworkReply* OAuthBase::bearerGet(const QString& url, const QString& token)
{
    return httpGet(url, {{"Authorization", QStringLiteral("Bearer ") + token}});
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
