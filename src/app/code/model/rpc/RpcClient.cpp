#include "RpcClient.h"

#include "HttpClient.h"
#include "VnApi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace {

// Debug lines show the size of a secret or body, never its value.
QString masked(const QString& value)
{
    return value.isEmpty() ? QString() : QStringLiteral("<%1 chars>").arg(value.size());
}

QString maskedJson(QJsonObject o, std::initializer_list<const char*> keys)
{
    for (const char* k : keys) {
        const QString key = QLatin1String(k);
        if (o.contains(key))
            o.insert(key, masked(o.value(key).toString()));
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

QString RpcClient::deviceName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QSysInfo::prettyProductName() : host;
}

QString RpcClient::buildUrl(const QString& host, const QString& method, const QString& userId)
{
    return QStringLiteral("%1%2?rpc_method=%3&userid=%4")
        .arg(host, VnApi::kRpcPath, method, userId.isEmpty() ? QStringLiteral("0") : userId);
}

QByteArray RpcClient::buildEnvelope(const QString& token, const QByteArray& body)
{
    QJsonObject o;
    o.insert(QStringLiteral("client_version"), QCoreApplication::applicationVersion());
    o.insert(QStringLiteral("client_type"), 4);
    o.insert(QStringLiteral("device_name"), deviceName());
    o.insert(QStringLiteral("user_token"), token);
    o.insert(QStringLiteral("req_body"), QString::fromLatin1(body.toBase64()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void RpcClient::handleReply(const QString& text, const SuccessCallback& success, const ErrorCallback& error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        qDebug().noquote() << "[RpcClient] response:"
                           << QStringLiteral("<%1 chars, not a JSON object>").arg(text.size());
        if (error)
            error(-1, QStringLiteral("Invalid JSON response"));
        return;
    }
    const QJsonObject o = doc.object();
    qDebug().noquote() << "[RpcClient] response:" << maskedJson(o, {"data"});
    const QJsonValue codeValue = o.value(QStringLiteral("error_code"));
    const int code = codeValue.isDouble() ? codeValue.toInt(-1) : -1;
    const QString msg = o.value(QStringLiteral("error_msg")).toString();
    if (code != 0) {
        if (error)
            error(code, msg);
        return;
    }
    const QByteArray data = QByteArray::fromBase64(o.value(QStringLiteral("data")).toString().toLatin1());
    if (success)
        success(data);
}

void RpcClient::call(const QString& host, const QString& method, const QString& userId, const QString& token,
                     const QByteArray& body, SuccessCallback success, ErrorCallback error,
                     QNetworkAccessManager* manager)
{
    const QString url = buildUrl(host, method, userId);
    const QByteArray envelope = buildEnvelope(token, body);
    qInfo().noquote() << "[RpcClient] POST" << url << "method:" << method;
    qDebug().noquote() << "[RpcClient] body:"
                       << maskedJson(QJsonDocument::fromJson(envelope).object(), {"user_token", "req_body"});
    HttpClient(url)
        .manager(manager)
        .header(QStringLiteral("Content-Type"), QStringLiteral("application/json"))
        .json(QString::fromUtf8(envelope))
        .success([success, error](const QString& text) { handleReply(text, success, error); })
        .fail([url, method, error](const QString& text, int code) {
            qWarning().noquote() << "[RpcClient] FAIL" << url << "method:" << method << "httpStatus:" << code
                                 << "error:" << text;
            if (error)
                error(code, text);
        })
        .post();
}

bool RpcClient::isNetworkFailure(int code)
{
    switch (code) {
    case 3:
    case 4:
    case 7:
    case 8:
    case 99: return true;
    default: return false;
    }
}
