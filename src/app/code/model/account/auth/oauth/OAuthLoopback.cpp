/*
 * Runs a browser sign-in that ends in an HTTP request to a local port. startAuthorization opens a
 * CallbackListener and then the browser; the listener feeds each connection's bytes to a
 * CallbackRequestReader of its own and hands the socket and query of a complete GET line to
 * onRequest. handleCallback answers with the page, ends the attempt and only then checks the ID
 * token's nonce and emits the outcome. Answered callbacks, timeout, cancel and destruction all end
 * the attempt through stopAttempt.
 */
#include "OAuthLoopback.h"

#include "VnClockTimer.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

namespace oauth {

QJsonObject decodeJwtPayload(const QString& token)
{
    // Empty parts are kept so that the payload stays at index 1: "a..c" has an empty second part,
    // which is no JSON object and gives an empty result.
    const QStringList parts = token.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    return doc.isObject() ? doc.object() : QJsonObject();
}

CallbackRequestReader::Status CallbackRequestReader::feed(const QByteArray& bytes)
{
    // Get and Refused are final: later bytes, such as the headers behind the request line, change
    // nothing.
    if (status_ != Status::NeedMore)
        return status_;
    buffer_ += bytes;
    static const QByteArray kGet("GET ");
    // Compares as much of "GET " as has arrived: "GE" waits for more, "PO" is refused at once.
    if (!kGet.startsWith(buffer_.left(kGet.size())))
        return status_ = Status::Refused;
    const qsizetype end = buffer_.indexOf('\n');
    // With 16384 bytes and no line end among them, the line end would be byte 16385 at best, so
    // the line can no longer fit.
    if (end < 0)
        return status_ = buffer_.size() >= kMaxRequestLine ? Status::Refused : Status::NeedMore;
    // The line end counts: one at index 16383 makes 16384 bytes and is taken, one at index 16384
    // is refused.
    if (end + 1 > kMaxRequestLine)
        return status_ = Status::Refused;
    line_ = buffer_.left(end);
    if (line_.endsWith('\r'))
        line_.chop(1);
    buffer_.clear();
    return status_ = Status::Get;
}

std::optional<QString> CallbackRequestReader::query() const
{
    const QString line = QString::fromUtf8(line_);
    const qsizetype q = line.indexOf(QLatin1Char('?'));
    if (q < 0)
        return std::nullopt;
    const qsizetype blank = line.indexOf(QLatin1Char(' '), q + 1);
    if (blank < 0)
        return std::nullopt;
    // For "GET /cb?code=a HTTP/1.1" the "?" is at 7 and the blank at 14, so 6 characters from
    // index 8 are taken: "code=a". "GET /? HTTP/1.1" gives an empty string, which is not the same
    // as no value.
    return line.mid(q + 1, blank - q - 1);
}

CallbackParams parseCallbackQuery(const QString& query)
{
    const QUrlQuery q(query);
    CallbackParams p;
    // A missing key and an empty value both come out as an empty string, so handleCallback tests
    // with isEmpty().
    p.idToken = q.queryItemValue(QStringLiteral("id_token"), QUrl::FullyDecoded);
    p.code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    p.error = q.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    return p;
}

QByteArray fixedAnswer()
{
    // There is no Content-Length, so the end of the body is marked by the connection's close:
    // whoever writes this must close the socket afterwards.
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Connection: close\r\n"
                             "\r\n"
                             "<html><body><h2>Authorization successful. You can close this window.</h2></body></html>");
}

CallbackListener::CallbackListener(QString logTag, vn::Clock clock, Handler handler, QObject* parent)
    : QObject(parent), logTag_(std::move(logTag)), clock_(clock), handler_(std::move(handler)),
      server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &CallbackListener::onNewConnection);
}

bool CallbackListener::listen(const QHostAddress& address, quint16 port)
{
    return server_->listen(address, port);
}

bool CallbackListener::isListening() const
{
    return server_->isListening();
}

quint16 CallbackListener::port() const
{
    return server_->serverPort();
}

QAbstractSocket::SocketError CallbackListener::serverError() const
{
    return server_->serverError();
}

void CallbackListener::close()
{
    // This only stops accepting; connections already made stay open and are ended one by one
    // below.
    server_->close();
    waiting_.clear();
    // Every connection is the server's child: those waiting and those answered.
    for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        // The slots are cut off before abort(), which can emit disconnected and would run them in
        // the middle of the loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void CallbackListener::drop(QTcpSocket* socket)
{
    // Unlisting the socket and cutting its slots first keeps abort() from re-entering drop through
    // disconnected. The deletion is deferred because drop also runs inside signals of the socket
    // and of its child timer.
    waiting_.removeOne(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void CallbackListener::onNewConnection()
{
    while (server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        // With 32 waiting, the oldest goes and the new one brings the list back to 32, so idle
        // connections cannot lock out a later callback. The warning appears once per listener.
        if (waiting_.size() >= kMaxConnections) {
            if (!capLogged_)
                qWarning().noquote() << logTag_ << "more than" << kMaxConnections
                                     << "callback connections wait for a request line: the oldest are dropped";
            capLogged_ = true;
            drop(waiting_.first());
        }
        waiting_.append(socket);
        auto reader = std::make_shared<CallbackRequestReader>();
        // A connection that does not deliver its request line in time is dropped.
        auto* limit = new vn::ClockTimer(clock_, socket);
        limit->setSingleShot(true);
        connect(limit, &vn::ClockTimer::timeout, this, [this, socket] { drop(socket); });
        limit->start(kReadLimitMs);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A socket already given to the handler is no longer listed, and its end is the
            // handler's matter.
            if (waiting_.contains(socket))
                drop(socket);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader, limit] {
            // More bytes can follow the request line; feed would return Get again for them and the
            // handler would run twice.
            if (reader->status() != CallbackRequestReader::Status::NeedMore)
                return;
            switch (reader->feed(socket->readAll())) {
            case CallbackRequestReader::Status::NeedMore: return;
            case CallbackRequestReader::Status::Refused:
                // Not a callback: closed unanswered, the attempt goes on.
                qWarning().noquote() << logTag_ << "callback request refused (not a GET request line within"
                                     << CallbackRequestReader::kMaxRequestLine << "bytes)";
                drop(socket);
                return;
            case CallbackRequestReader::Status::Get: break;
            }
            // From here the handler answers the socket, so neither the time limit nor the waiting
            // list may drop it. The handler may close this listener, so nothing is done after the
            // call.
            limit->stop();
            waiting_.removeOne(socket);
            handler_(socket, reader->query());
        });
    }
}

LoopbackOAuthHandler::LoopbackOAuthHandler(vn::Clock clock, QObject* parent) : IOAuthHandler(parent), clock_(clock) {}

LoopbackOAuthHandler::~LoopbackOAuthHandler()
{
    // The cancel steps, the announcement included.
    stopAttempt();
    emit authorizationCancelled();
    nonce_.clear();
}

void LoopbackOAuthHandler::startAuthorization()
{
    if (authorizing_)
        return;
    authorizing_ = true;
    server_ = new CallbackListener(
        logTag(), clock_, [this](QTcpSocket* socket, const std::optional<QString>& query) { onRequest(socket, query); },
        this);
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        authorizing_ = false;
        emit authorizationFailed(QStringLiteral("Failed to start local OAuth callback server"));
        return;
    }
    port_ = server_->port();
    if (!timer_) {
        timer_ = new vn::ClockTimer(clock_, this);
        timer_->setSingleShot(true);
        connect(timer_, &vn::ClockTimer::timeout, this, &LoopbackOAuthHandler::onTimeout);
    }
    timer_->start(kTimeoutMs);
    // Port and nonce are set before redirectUri() and authorizeUrl() run, because derived classes
    // read them through port() and nonce(). A new nonce per attempt makes a token from an earlier
    // one fail in handleCallback.
    nonce_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString redirect = redirectUri();
    qInfo().noquote() << logTag() << "redirect_uri resolved to:" << redirect;
    QDesktopServices::openUrl(authorizeUrl(redirect));
    qInfo().noquote() << logTag() << "authorization started, callback port:" << port_;
}

void LoopbackOAuthHandler::onRequest(QTcpSocket* socket, const std::optional<QString>& query)
{
    if (!query && queryRequired()) {
        emit authorizationFailed(QStringLiteral("Invalid OAuth callback"));
        socket->close();
        socket->deleteLater();
        return;
    }
    handleCallback(socket, query.value_or(QString()));
}

void LoopbackOAuthHandler::handleCallback(QTcpSocket* socket, const QString& query)
{
    const CallbackParams p = parseCallbackQuery(query);
    socket->write(fixedAnswer());
    // The answer is pushed out now because stopAttempt below aborts the server's connections, this
    // one included, and abort() discards what is still buffered.
    socket->flush();
    socket->close();
    socket->deleteLater();
    // Done before the outcome is emitted, so that a receiver can start the next attempt at once.
    // nonce_ is left standing, as it is compared below.
    stopAttempt();

    if (!p.idToken.isEmpty() || !p.code.isEmpty()) {
        // Only an ID token that carries this attempt's nonce proves the callback is
        // the answer to it; a code alone proves nothing.
        const QJsonValue claim = decodeJwtPayload(p.idToken).value(QLatin1String("nonce"));
        // A missing or non-string claim counts as empty and cannot match, since nonce_ holds the
        // 36 characters of a UUID.
        const QString got = claim.isString() ? claim.toString() : QString();
        if (p.idToken.isEmpty() || got != nonce_) {
            qWarning().noquote()
                << logTag()
                << (p.idToken.isEmpty() ? QStringLiteral("no id_token, reject callback.")
                                        : QStringLiteral("nonce mismatch, reject id_token."))
                << QStringLiteral("expected length=%1 got length=%2").arg(nonce_.size()).arg(got.size());
            emit authorizationFailed(QStringLiteral("Invalid nonce in id_token"));
            return;
        }
        // When both a code and a valid ID token came, prefersCode() picks the code; without a code
        // the token is emitted either way.
        const bool useCode = prefersCode() && !p.code.isEmpty();
        qInfo().noquote() << logTag() << "authorization succeeded, emit" << (useCode ? "code" : "id_token");
        emit authorizationSucceeded(useCode ? p.code : p.idToken);
        return;
    }
    const QString message = p.error.isEmpty() ? noCredentialMessage() : p.error;
    qWarning().noquote() << logTag() << "authorization failed:" << p.error;
    emit authorizationFailed(message);
}

void LoopbackOAuthHandler::stopAttempt()
{
    if (timer_)
        timer_->stop();
    authorizing_ = false;
    if (server_) {
        server_->close();
        // The deletion is deferred because handleCallback gets here from inside the listener's own
        // slot and handler, which a direct delete would destroy while they run.
        server_->deleteLater();
        server_ = nullptr;
    }
}

void LoopbackOAuthHandler::onTimeout()
{
    if (!authorizing_)
        return;
    qWarning().noquote() << logTag() << "authorization timeout";
    stopAttempt();
    emit authorizationFailed(QStringLiteral("Authorization timed out. Please try again."));
}

void LoopbackOAuthHandler::cancelAuthorization()
{
    stopAttempt();
    emit authorizationCancelled();
}

}  // namespace oauth
