// dfu-util's output as the DFU controller follows it, fed in chunks cut where the input
// says: the outcome must not depend on the cuts, and progress stays within 0 to 100.
#include "DfuUpgradeController.h"
#include "FuzzQuiet.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (vn::fuzz::silenceQtLogging(), true);
    (void)quiet;
    if (size < 1)
        return 0;
    const size_t cuts = data[0] % 16;
    if (size < 1 + cuts)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 1 + cuts), qsizetype(size - 1 - cuts));

    QList<int> whole, chunked;
    DfuOutputLines a([&whole](int p) { whole << p; });
    a.feed(text);
    a.finish();
    DfuOutputLines b([&chunked](int p) { chunked << p; });
    qsizetype at = 0;
    for (size_t i = 0; i < cuts && at < text.size(); ++i) {
        const qsizetype n = qsizetype(data[1 + i]) % (text.size() - at + 1);
        b.feed(text.mid(at, n));
        at += n;
    }
    b.feed(text.mid(at));
    b.finish();
    if (whole != chunked || a.sawDfuError() != b.sawDfuError() || a.downloadDone() != b.downloadDone())
        std::abort();
    for (int p : whole)
        if (p < 0 || p > 100)
            std::abort();
    if (a.tail().size() > 4096)
        std::abort();
    return 0;
}
