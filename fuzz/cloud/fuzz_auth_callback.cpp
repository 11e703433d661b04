// The loopback callback's request reader on arbitrary bytes, split anywhere: the same
// outcome for every split, a GET only for a "GET " line within the cap, and a query
// that is part of that line.
#include "../app/FuzzQuiet.h"
#include "OAuthLoopback.h"

using oauth::CallbackRequestReader;
using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the split points.
    const QByteArray in = vn::fuzz::bytesOf(data + 2, size - 2);
    const qsizetype a = in.isEmpty() ? 0 : data[0] % (in.size() + 1);
    const qsizetype b = in.isEmpty() ? 0 : a + data[1] % (in.size() - a + 1);

    CallbackRequestReader whole;
    whole.feed(in);
    CallbackRequestReader split;
    split.feed(in.left(a));
    split.feed(in.mid(a, b - a));
    split.feed(in.mid(b));
    check(whole.status() == split.status(), "the same outcome for every split");
    check(whole.query() == split.query(), "the same query for every split");

    const qsizetype end = in.indexOf('\n');
    const bool fits = end >= 0 && end + 1 <= CallbackRequestReader::kMaxRequestLine;
    if (whole.status() == CallbackRequestReader::Status::Get) {
        check(in.startsWith("GET ") && fits, "a GET line within the cap");
        if (const auto q = whole.query())
            check(QString::fromUtf8(in.left(end)).contains(QLatin1Char('?') + *q + QLatin1Char(' ')),
                  "the query between ? and a blank of the line");
    } else if (whole.status() == CallbackRequestReader::Status::NeedMore) {
        check(end < 0 && in.size() < CallbackRequestReader::kMaxRequestLine, "waiting only for an unfinished line");
    } else {
        check(!(in.startsWith("GET ") && fits), "a refusal is not a GET line within the cap");
    }
    return 0;
}
