// The Graph API's and the maker's API server's answers on arbitrary bytes.
#include "../app/FuzzQuiet.h"
#include "GraphReplies.h"

#include <limits>

using vn::fuzz::check;
namespace graph = LivePlatform::graph;

// Hands the same bytes to each parser of Graph and maker-server replies and holds the results to
// what their callers may rely on. Token, grant and target results are tested through check, while
// the remaining parsers are only run, so a crash is their sole way to fail. Logging is silenced
// once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    // Bounds are inclusive and negative lifetimes pass: 2147483647 is accepted, 2147483648 is not.
    const auto inRange = [](qint64 v, qint64 fallback) {
        return v == fallback || (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max());
    };
    const graph::MakerToken t = graph::makerToken(in, 5184000);
    // The two sides differ exactly when ok and the presence of an error text disagree, so success
    // with a text and failure without one both fail.
    check(t.ok != !t.error.isEmpty(), "a failure has its text, a success none");
    check(t.ok || t.accessToken.isEmpty(), "a failure carries no token");
    check(!t.ok || inRange(t.expiresIn, 5184000), "a lifetime within 32 bits");
    const graph::InstagramGrant g = graph::instagramExchange(in, 5184000);
    check(g.ok || (g.accessToken.isEmpty() && !g.accountId), "a failure carries no grant");
    check(!g.ok || inRange(g.expiresIn, 5184000), "a lifetime within 32 bits");
    // Only a page may come with a token of its own.
    for (const auto type : {LivePlatform::Personal, LivePlatform::Page, LivePlatform::Group})
        for (const LivePlatform::FacebookTarget& target : graph::targetsOf(in, type, QStringLiteral("user")))
            check(target.type == type && (type == LivePlatform::Page || target.accessToken == QLatin1String("user")),
                  "a target of the asked type, with the user's token unless a page");
    graph::errorMessage(graph::objectOf(in));
    graph::streamUrlOf(graph::objectOf(in));
    graph::firstPage(in);
    graph::businessAccountOf(in);
    return 0;
}
