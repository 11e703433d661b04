// The push-URL split on arbitrary text: no crash, and for a URL already in its plain
// encoded form, a found key joined to the server gives the URL back.
#include "../app/FuzzQuiet.h"
#include "RelayReplies.h"

#include <QUrl>

using vn::fuzz::check;
namespace relay = LivePlatform::relay;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in = QString::fromUtf8(vn::fuzz::bytesOf(data, size));
    const relay::PushTarget t = relay::splitPushUrl(in);
    if (t.streamKey.isEmpty()) {
        check(t.rtmpUrl == in, "without a key the whole URL is the server");
        return 0;
    }
    check(!t.streamKey.startsWith(QLatin1Char('/')), "the key starts after the last slash");
    const QUrl url(in);
    const QString authority =
        url.host(QUrl::FullyEncoded) + (url.port() > 0 ? QLatin1Char(':') + QString::number(url.port()) : QString());
    const bool plain = url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() &&
                       url.authority(QUrl::FullyEncoded) == authority && !url.hasFragment() && url.port() != 0 &&
                       url.path(QUrl::FullyDecoded) == url.path(QUrl::FullyEncoded) &&
                       url.host(QUrl::FullyDecoded) == url.host(QUrl::FullyEncoded) &&
                       url.toString(QUrl::FullyEncoded) == in;
    if (plain)
        check(t.rtmpUrl + QLatin1Char('/') + t.streamKey == in, "server + \"/\" + key is the push URL");
    return 0;
}
