// The token, user and stream replies of YouTube, Twitch and Trovo on arbitrary bytes.
#include "../app/FuzzQuiet.h"
#include "LiveReplies.h"

using vn::fuzz::check;
namespace r = LivePlatform::replies;

// Runs the reply parsers of three streaming services on the same bytes, mostly just to see that
// they return. Only the error text and the ingest URL have results that are checked.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    r::token(in);
    r::youtubeUser(in);
    r::twitchUser(in);
    r::trovoUser(in);
    r::youtubeLiveStream(in);
    r::trovoStreamKey(in);
    r::twitchStreamKey(in);
    const QString fallback = QStringLiteral("fallback");
    const QString err = r::youtubeErrorText(in, fallback);
    // The parser must either hand back the given fallback unchanged or build a text that begins
    // with "HTTP ".
    check(err == fallback || err.startsWith(QStringLiteral("HTTP ")), "error text form");
    // An absent URL is accepted.
    if (const auto url = r::twitchIngestUrl(in))
        check(!url->contains(QStringLiteral("/{stream_key}")), "template part removed");
    return 0;
}
