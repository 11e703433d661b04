#include "VnFFmpegLogFilter.h"

#include <QDebug>

VnFFmpegLogFilter::VnFFmpegLogFilter(std::function<void()> onCaptureDrop, vn::Clock clock)
    : onCaptureDrop_(std::move(onCaptureDrop)), clock_(clock)
{}

QString VnFFmpegLogFilter::keyOf(const QString& line)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString key = line;
    return key.replace(digits, QStringLiteral("#"));
}

QString VnFFmpegLogFilter::admit(const std::string& line)
{
    const QString text = QString::fromStdString(line);
    if (onCaptureDrop_ && text.contains(QLatin1String("frame dropped"))) {
        onCaptureDrop_();
    }
    const QString key = keyOf(text);
    const qint64 now = clock_.nowMs();
    vn::LockGuard<vn::Mutex> g(mutex_);
    if (entries_.size() > kMaxKeys) {
        entries_.clear();
    }
    Entry& e = entries_[key];
    const qint64 elapsed = now - e.startMs;
    if (e.startMs >= 0 && elapsed < kWindowMs) {
        ++e.suppressed;
        return {};
    }
    QString out = QStringLiteral("FFmpeg log: ") + text;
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
