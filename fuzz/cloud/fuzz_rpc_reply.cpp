// The RPC reply handler on arbitrary text: exactly one callback, success only for an
// object whose "error_code" is the number 0, with the Base64 of "data".
#include "../app/FuzzQuiet.h"
#include "RpcClient.h"

#include <QJsonDocument>
#include <QJsonObject>

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(vn::fuzz::bytesOf(data, size));
    int calls = 0;
    bool ok = false;
    QByteArray got;
    int code = 0;
    RpcClient::handleReply(
        text,
        [&](const QByteArray& d) {
            ++calls;
            ok = true;
            got = d;
        },
        [&](int c, const QString&) {
            ++calls;
            code = c;
        });
    check(calls == 1, "exactly one callback");
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue ec = doc.object().value(QStringLiteral("error_code"));
    const bool success = doc.isObject() && ec.isDouble() && ec.toInt(-1) == 0;
    check(ok == success, "success exactly for error_code 0");
    if (ok)
        check(got == QByteArray::fromBase64(doc.object().value(QStringLiteral("data")).toString().toLatin1()),
              "the data's Base64");
    else
        check(code != 0, "an error never carries code 0");
    RpcClient::handleReply(text, {}, {});  // empty callbacks are skipped
    return 0;
}
