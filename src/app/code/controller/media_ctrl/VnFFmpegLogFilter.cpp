#include "VnFFmpegLogFilter.h"

#include "VnOutputNames.h"

#include <QDebug>

#include <string_view>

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

// The key of `line` into `key` (its room reused); its hash.
uint64_t keyInto(const std::string& line, std::string& key)
{
    key.resize(line.size());
    char* out = key.data();
    size_t n = 0;
    bool inDigits = false;
    // Without branches: every byte is written, and kept unless it continues a run of digits.
    for (const char c : line) {
        const bool digit = unsigned(c - '0') < 10u;
        out[n] = digit ? '#' : c;
        n += size_t(!(digit && inDigits));
        inDigits = digit;
    }
    key.resize(n);
    return std::hash<std::string_view>{}(key);
}

}  // namespace

VnFFmpegLogFilter::VnFFmpegLogFilter(std::function<void()> onCaptureDrop, vn::Clock clock)
    : onCaptureDrop_(std::move(onCaptureDrop)), clock_(clock)
{}

std::string VnFFmpegLogFilter::keyOf(const std::string& line)
{
    std::string key;
    keyInto(line, key);
    return key;
}

VnFFmpegLogFilter::Slot& VnFFmpegLogFilter::slotFor(const std::string& key, uint64_t hash)
{
    if (used_ > kMaxKeys) {
        // Emptied: slots of an older generation count as free.
        if (++generation_ == 0) {
            for (Slot& slot : slots_) {
                slot.generation = 0;
            }
            generation_ = 1;
        }
        used_ = 0;
    }
    size_t i = size_t(hash) & (kSlots - 1);
    while (slots_[i].generation == generation_) {
        Slot& slot = slots_[i];
        if (slot.hash == hash && slot.key == key) {
            return slot;
        }
        i = (i + 1) & (kSlots - 1);
    }
    Slot& slot = slots_[i];
    slot.generation = generation_;
    slot.hash = hash;
    slot.key.assign(key);
    slot.startMs = -1;
    slot.suppressed = 0;
    ++used_;
    return slot;
}

QString VnFFmpegLogFilter::admit(const std::string& line)
{
    if (onCaptureDrop_ && line.find("frame dropped") != std::string::npos) {
        onCaptureDrop_();
    }
    thread_local std::string key;
    const uint64_t hash = keyInto(line, key);
    const qint64 now = clock_.nowMs();
    int suppressed = 0;
    qint64 elapsed = 0;
    {
        vn::LockGuard<vn::Mutex> g(mutex_);
        Slot& e = slotFor(key, hash);
        elapsed = now - e.startMs;
        if (e.startMs >= 0 && elapsed < kWindowMs) {
            ++e.suppressed;
            return {};
        }
        suppressed = e.suppressed;
        e.suppressed = 0;
        e.startMs = now;
    }
    thread_local std::string text;
    text.assign("FFmpeg log: ");
    if (line.find("rtmp") == std::string::npos) {
        text.append(line);
    } else {
        text.append(withoutStreamKeys(line));
    }
    if (suppressed > 0) {
        text.append(" (suppressed ");
        text.append(std::to_string(suppressed));
        text.append(" similar logs in last ");
        text.append(std::to_string(elapsed / 1000));
        text.append("s)");
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void VnFFmpegLogFilter::filter(const std::string& line)
{
    const QString out = admit(line);
    if (!out.isEmpty()) {
        // Straight to the message handler: a stream would add a text stream per line.
        static constexpr QMessageLogContext context(__FILE__, __LINE__, "VnFFmpegLogFilter::filter", "default");
        qt_message_output(QtCriticalMsg, context, out);
    }
}

int VnFFmpegLogFilter::keyCount() const
{
    vn::LockGuard<vn::Mutex> g(mutex_);
    return used_;
}
