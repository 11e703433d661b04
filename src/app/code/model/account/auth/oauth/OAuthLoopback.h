#pragma once

#include "IOAuthHandler.h"
#include "VnClock.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QUrl;

namespace vn {
class ClockTimer;
}

namespace oauth {

// The claims of a JSON Web Token (its second part, base64url); the signature is not
// checked. An empty object when the token has fewer than two parts or the part is
// not base64url of a JSON object.
QJsonObject decodeJwtPayload(const QString& token);

// Reads the request line of a loopback callback as its bytes arrive, in any split.
// Only a GET whose line (with its line end) fits in kMaxRequestLine bytes is taken.
class CallbackRequestReader {
public:
    static constexpr int kMaxRequestLine = 16 * 1024;
    enum class Status {
        NeedMore,
        Get,
        Refused
    };

    Status feed(const QByteArray& bytes);
    Status status() const { return status_; }
    // The text between the line's first "?" and the first blank after it; no value
    // when the line has no "?" or no blank after it.
    std::optional<QString> query() const;

private:
    QByteArray buffer_;
    QByteArray line_;
    Status status_ = Status::NeedMore;
};

struct CallbackParams {
    QString idToken;
    QString code;
    QString error;
};
// "&"-separated key=value pairs, values percent-decoded; the first of each key counts.
CallbackParams parseCallbackQuery(const QString& query);

// The page every answered callback gets.
QByteArray fixedAnswer();

// A loopback listener for browser callbacks. Each connection has kReadLimitMs to deliver
// its GET request line (CallbackRequestReader); at most kMaxConnections wait for theirs,
// the oldest dropped when another comes. A connection whose line is read goes to the
// handler, which answers it; it is closed when the listener closes. GUI thread only.
class CallbackListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 32;
    static constexpr int kReadLimitMs = 5000;
    // The connection and the line's query (none when the line has no "?...").
    using Handler = std::function<void(QTcpSocket*, const std::optional<QString>&)>;

    CallbackListener(QString logTag, vn::Clock clock, Handler handler, QObject* parent);

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const;
    quint16 port() const;
    QAbstractSocket::SocketError serverError() const;
    // Stops listening and drops every connection.
    void close();
    // Connections still waiting for their request line.
    int waitingCount() const { return int(waiting_.size()); }

private:
    void onNewConnection();
    void drop(QTcpSocket* socket);

    QString logTag_;
    vn::Clock clock_;
    Handler handler_;
    QTcpServer* server_ = nullptr;
    QList<QTcpSocket*> waiting_;  // oldest first
    bool capLogged_ = false;
};

// The loopback sign-in of both providers: a server on 127.0.0.1, port 0, for one
// attempt; the browser opens the provider's authorize page whose "state" is the port
// and whose "nonce" is the attempt's secret; a callback counts only with an ID token
// carrying that nonce. 60000 ms time-out on the handler's clock.
class LoopbackOAuthHandler : public IOAuthHandler {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 60000;

    ~LoopbackOAuthHandler() override;

    void startAuthorization() override;
    void cancelAuthorization() override;
    bool isAuthorizing() const override { return authorizing_; }

    quint16 port() const { return port_; }

protected:
    LoopbackOAuthHandler(vn::Clock clock, QObject* parent);

    virtual QString logTag() const = 0;  // "[GoogleOAuth]"
    virtual QUrl authorizeUrl(const QString& redirectUri) const = 0;
    virtual QString redirectUri() const = 0;
    // Google fails a callback without a query; Apple reads it as an empty query.
    virtual bool queryRequired() const = 0;
    virtual bool prefersCode() const = 0;
    virtual QString noCredentialMessage() const = 0;

    const QString& nonce() const { return nonce_; }

private:
    void onRequest(QTcpSocket* socket, const std::optional<QString>& query);
    void handleCallback(QTcpSocket* socket, const QString& query);
    void stopAttempt();
    void onTimeout();

    bool authorizing_ = false;
    CallbackListener* server_ = nullptr;
    quint16 port_ = 0;
    QString nonce_;
    vn::ClockTimer* timer_ = nullptr;
    vn::Clock clock_;
};

}  // namespace oauth
