#include "VnHidFraming.h"

#include <algorithm>
#include <cstring>

namespace vn::hidframing {

int writeReports(UsbHidCtrl* ctrl, UsbHidCtrl::Exchange& ex, const Layout& layout, const quint8* head,
                 const quint8* data, quint16 len, bool sync)
{
    constexpr quint32 kReportSize = vn::hidwire::kReportSize;
    const quint32 hl = layout.headerLen;
    quint8 report[kReportSize] = {};
    std::memcpy(report, head, layout.headLen);
    report[layout.totalAt] = quint8(layout.totalBigEndian ? len >> 8 : len & 0xFF);
    report[layout.totalAt + 1] = quint8(layout.totalBigEndian ? len & 0xFF : len >> 8);
    int total = 0;
    auto out = [&](quint32 n) {
        const int r = sync ? ex.write(report, n) : ctrl->push(report, n);
        if (r < 0) {
            total = -1;
            return false;
        }
        total += r;
        return true;
    };
    if (len == 0) {
        out(hl);
        return total;
    }
    quint32 remaining = len;
    quint32 offset = 0;
    quint8 index = 0;
    while (remaining > 0) {
        const quint32 chunk = std::min(remaining, layout.chunk());
        report[layout.indexAt] = index;
        report[layout.countAt] = quint8(chunk);
        std::memset(report + hl, 0, kReportSize - hl);
        std::memcpy(report + hl, data + offset, chunk);
        if (!out(chunk + hl))
            break;
        remaining -= chunk;
        offset += chunk;
        ++index;
    }
    return total;
}

}  // namespace vn::hidframing
