#include "VnFFmpegLogFilter.h"

#include "VnOutputNames.h"

#include <QDebug>

namespace {

// FFmpeg names the output it opens: an RTMP URL's stream key is masked.
std::string withoutStreamKeys(const std::string& line)
{
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t at = line.find("rtmp", pos);
        if (at == std::string::npos) {
            out.append(line, pos, std::string::npos);
            return out;
        }
        const size_t scheme = line.find("://", at);
        const bool url = scheme == at + 4 || (scheme == at + 5 && line[at + 4] == 's');
        if (!url) {
            out.append(line, pos, at + 4 - pos);
            pos = at + 4;
            continue;
        }
        size_t end = line.find_first_of(" \t\r\n'\"", at);
        if (end == std::string::npos)
            end = line.size();
        out.append(line, pos, at - pos);
        out += vnLogUrl(line.substr(at, end - at));
        pos = end;
    }
}

}  // namespace

VnFFmpegLogFilter::VnFFmpegLogFilter(std::function<void()> onCaptureDrop, vn::Clock clock)
    : onCaptureDrop_(std::move(onCaptureDrop)), clock_(clock)
{}

std::string VnFFmpegLogFilter::keyOf(const std::string& line)
{
    std::string key;
    key.reserve(line.size());
    bool inDigits = false;
    for (const char c : line) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) {
            key += c;
        } else if (!inDigits) {
            key += '#';
        }
        inDigits = digit;
    }
    return key;
}

QString VnFFmpegLogFilter::admit(const std::string& line)
{
    if (onCaptureDrop_ && line.find("frame dropped") != std::string::npos) {
        onCaptureDrop_();
    }
    std::string key = keyOf(line);
    const qint64 now = clock_.nowMs();
    vn::LockGuard<vn::Mutex> g(mutex_);
    if (entries_.size() > kMaxKeys) {
        entries_.clear();
    }
    Entry& e = entries_[std::move(key)];
    const qint64 elapsed = now - e.startMs;
    if (e.startMs >= 0 && elapsed < kWindowMs) {
        ++e.suppressed;
        return {};
    }
    QString out = QStringLiteral("FFmpeg log: ") + QString::fromStdString(withoutStreamKeys(line));
    if (e.suppressed > 0) {
        out += QStringLiteral(" (suppressed %1 similar logs in last %2s)").arg(e.suppressed).arg(elapsed / 1000);
    }
    e.suppressed = 0;
    e.startMs = now;
    return out;
}

void VnFFmpegLogFilter::filter(const std::string& line)
{
    const QString out = admit(line);
    if (!out.isEmpty()) {
        qCritical().noquote() << out;
    }
}

int VnFFmpegLogFilter::keyCount() const
{
    vn::LockGuard<vn::Mutex> g(mutex_);
    return int(entries_.size());
}
