#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// One cloud RPC: POST of the JSON envelope to "<host>/api/v1?rpc_method=M&userid=U",
// the reply envelope's "data" back as bytes. GUI thread (any thread with an event
// loop); exactly one callback runs later, on that thread. Error codes: the network
// error of the HTTP layer, -1 for an unreadable reply, else the server's "error_code".
class RpcClient {
public:
    using SuccessCallback = std::function<void(const QByteArray&)>;
    using ErrorCallback = std::function<void(int, const QString&)>;

    // manager: the caller's network manager, whose end aborts the call (no callback runs
    // then); null: a manager of the call's own.
    static void call(const QString& host, const QString& method, const QString& userId, const QString& token,
                     const QByteArray& body, SuccessCallback success, ErrorCallback error,
                     QNetworkAccessManager* manager = nullptr);

    // The parts of a call, for tests and fuzzing.
    static QString buildUrl(const QString& host, const QString& method, const QString& userId);
    static QByteArray buildEnvelope(const QString& token, const QByteArray& body);
    static void handleReply(const QString& text, const SuccessCallback& success, const ErrorCallback& error);
    // A transport failure in which the request never reached the server: host not
    // found, time-out, temporary network failure, network lost, unclassified.
    static bool isNetworkFailure(int code);
    // The host name, or the operating system's name when there is none.
    static QString deviceName();
};
