#include "OpenFileLimit.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>

namespace vn {

OpenFileLimit raiseOpenFileLimit(rlim_t bound)
{
    OpenFileLimit out;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qWarning() << "[main] open-file limit not read:" << qt_error_string(errno);
        return out;
    }
    out.before = out.after = limit.rlim_cur;
    out.hard = limit.rlim_max;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? bound : std::min(limit.rlim_max, bound);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            qWarning() << "[main] open-file limit stays at" << quint64(out.before) << ":" << qt_error_string(errno);
            return out;
        }
        out.after = wanted;
    }
    out.ok = true;
    qInfo().noquote() << QStringLiteral("[main] open-file limit: %1 (was %2, hard %3)")
                             .arg(quint64(out.after))
                             .arg(quint64(out.before))
                             .arg(out.hard == RLIM_INFINITY ? QStringLiteral("unlimited") : QString::number(out.hard));
    return out;
}

}  // namespace vn
