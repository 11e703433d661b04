// The Facebook and Instagram stream-URL splits on arbitrary text: no crash; without a key
// the whole URL is the server; for a URL in its plain encoded form, server + "/" + key
// gives the URL back (Facebook writing ":443" for an rtmps URL without a port).
#include "../app/FuzzQuiet.h"
#include "GraphReplies.h"

#include <QUrl>

using vn::fuzz::check;
namespace graph = LivePlatform::graph;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in = QString::fromUtf8(vn::fuzz::bytesOf(data, size));
    const QUrl url(in);
    const QString authority =
        url.host(QUrl::FullyEncoded) + (url.port() > 0 ? QLatin1Char(':') + QString::number(url.port()) : QString());
    const bool plain = url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() &&
                       !url.host().contains(QLatin1Char(':')) && url.authority(QUrl::FullyEncoded) == authority &&
                       !url.hasFragment() && url.port() != 0 &&
                       url.path(QUrl::FullyDecoded) == url.path(QUrl::FullyEncoded) &&
                       url.host(QUrl::FullyDecoded) == url.host(QUrl::FullyEncoded) &&
                       url.toString(QUrl::FullyEncoded) == in;
    for (const bool facebook : {true, false}) {
        const auto t = facebook ? graph::splitFacebookUrl(in) : graph::splitInstagramUrl(in);
        if (t.streamKey.isEmpty()) {
            check(t.rtmpUrl == in, "without a key the whole URL is the server");
            continue;
        }
        check(!t.streamKey.startsWith(QLatin1Char('/')), "the key starts after the last slash");
        if (!plain)
            continue;
        QString expected = in;
        if (facebook && url.port() < 0 && url.scheme().compare(QLatin1String("rtmps"), Qt::CaseInsensitive) == 0)
            expected.insert(url.scheme().size() + 3 + url.host(QUrl::FullyEncoded).size(), QStringLiteral(":443"));
        check(t.rtmpUrl + QLatin1Char('/') + t.streamKey == expected, "server + \"/\" + key is the stream URL");
    }
    return 0;
}
