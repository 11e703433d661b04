// The code exchange, user, stream and refresh answers of Douyin, TikTok, X and Kuaishou
// on arbitrary bytes.
#include "../app/FuzzQuiet.h"
#include "RelayReplies.h"

#include <limits>

using vn::fuzz::check;
namespace relay = LivePlatform::relay;

namespace {

// Passes one input through the code exchange, five envelope parsers and three refresh parsers,
// checking that success and failure never mix their fields. Token lifetimes go through the shared
// checkTokens, which accepts the caller's fallback or a value in the signed 32-bit range. Parsers
// meant for different services all see the same bytes, so each also meets replies shaped for
// another.
void checkTokens(const relay::Tokens& t, qint64 fallback)
{
    check(t.expiresIn == fallback ||
              (t.expiresIn >= std::numeric_limits<qint32>::min() && t.expiresIn <= std::numeric_limits<qint32>::max()),
          "a lifetime within 32 bits");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    const relay::Exchange e = relay::relayExchange(in, 1296000);
    check(!e.ok || e.error.isEmpty(), "a success has no error text");
    if (e.ok)
        checkTokens(e.tokens, 1296000);
    for (const relay::Envelope& env : {relay::douyinEnvelope(in), relay::tiktokEnvelope(in), relay::relayStream(in),
                                       relay::xErrors(in), relay::kuaishouAnswer(in)}) {
        // Only one direction is required: a failure may come without an error text.
        check(!env.ok || env.error.isEmpty(), "a success has no error text");
        check(env.ok || env.data.isEmpty(), "a failure has no payload");
        // Runs for failed envelopes too, whose data is empty by the check above, so reading tokens
        // from an empty payload is covered on each refused input.
        checkTokens(relay::tokensOf(env.data, 86400), 86400);
        relay::kuaishouPushUrl(env.data);
    }
    for (const relay::Refresh& r : {relay::xRefresh(in), relay::kuaishouExchange(in), relay::kuaishouRefresh(in)}) {
        check(!r.ok || r.error.isEmpty(), "a success has no error text");
        check(r.ok || r.tokens.accessToken.isEmpty(), "a failure carries no token");
    }
    return 0;
}
