// The offline firmware file-name parser and content search over any text and
// bytes: the first two bytes give the ids to search for, the rest is both the name and
// the content. A pair found in the name is made of fields of four hexadecimal digits.

#include "FuzzQuiet.h"
#include "OfflineFirmwareInspector.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (vn::fuzz::silenceQtLogging(), true);
    (void)quiet;
    if (size < 4)
        return 0;
    const quint16 vid = quint16(data[0] << 8 | data[1]);
    const quint16 pid = quint16(data[2] << 8 | data[3]);
    const QByteArray rest(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    quint16 foundVid = 0, foundPid = 0;
    const QString name = QString::fromUtf8(rest);
    const int pairs = OfflineFirmwareInspector::findIdPair(name, foundVid, foundPid);
    if (pairs > 0) {
        const QString v = QString::number(foundVid, 16).rightJustified(4, QLatin1Char('0'));
        const QString p = QString::number(foundPid, 16).rightJustified(4, QLatin1Char('0'));
        if (!name.contains(v, Qt::CaseInsensitive) || !name.contains(p, Qt::CaseInsensitive))
            std::abort();
    }
    const bool hit = OfflineFirmwareInspector::contentHasIds(rest, vid, pid);
    const char be[4] = {char(vid >> 8), char(vid), char(pid >> 8), char(pid)};
    const char le[4] = {char(vid), char(vid >> 8), char(pid), char(pid >> 8)};
    if (hit != (rest.contains(QByteArray(be, 4)) || rest.contains(QByteArray(le, 4))))
        std::abort();
    return 0;
}
