#include "VnFFmpegLogFilter.h"

#include "VnOutputNames.h"

#include <QDebug>

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The key of `line`, written into `room` (grown when short, never shrunk); its hash.
// `ascii` tells whether the line is plain ASCII.
uint64_t keyInto(const std::string& line, std::string& room, std::string_view& key, bool& ascii)
{
    const size_t size = line.size();
    if (room.size() < size + 16) {
        room.resize(size + 16);  // room for whole-block stores
    }
    char* out = room.data();
    const char* in = line.data();
    size_t n = 0;
    size_t i = 0;
    bool inDigits = false;
    unsigned high = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a block without digits is stored as it is; in another the
    // digits become '#', a digit following a digit is dropped, and each run of kept
    // bytes is stored with one unaligned store (the output never passes the input).
    const __m128i below = _mm_set1_epi8('0' - 1);
    const __m128i above = _mm_set1_epi8('9' + 1);
    const __m128i mark = _mm_set1_epi8('#');
    alignas(16) char block[32] = {};
    __m128i all = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        all = _mm_or_si128(all, v);
        const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
        const unsigned digits = unsigned(_mm_movemask_epi8(isDigit));
        if (digits == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), v);
            n += 16;
            inDigits = false;
            continue;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(block),
                        _mm_or_si128(_mm_andnot_si128(isDigit, v), _mm_and_si128(isDigit, mark)));
        unsigned keep = ~(digits & ((digits << 1) | unsigned(inDigits))) & 0xffffu;
        inDigits = (digits >> 15) & 1u;
        while (keep != 0) {
            const unsigned start = unsigned(__builtin_ctz(keep));
            const unsigned length = unsigned(__builtin_ctz(~(keep >> start)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + start)));
            n += length;
            keep &= ~(((1u << length) - 1u) << start);
        }
    }
    high = unsigned(_mm_movemask_epi8(all));
#endif
    // Without branches: every byte is written, and kept unless it continues a run of digits.
    for (; i < size; ++i) {
        const char c = in[i];
        high |= unsigned(static_cast<unsigned char>(c)) & 0x80u;
        const bool digit = unsigned(c - '0') < 10u;
        out[n] = digit ? '#' : c;
        n += size_t(!(digit && inDigits));
        inDigits = digit;
    }
    ascii = high == 0;
    key = std::string_view(out, n);
    return std::hash<std::string_view>{}(key);
}

}  // namespace

VnFFmpegLogFilter::VnFFmpegLogFilter(std::function<void()> onCaptureDrop, vn::Clock clock)
    : onCaptureDrop_(std::move(onCaptureDrop)), clock_(clock)
{}

std::string VnFFmpegLogFilter::keyOf(const std::string& line)
{
    std::string room;
    std::string_view key;
    bool ascii = false;
    keyInto(line, room, key, ascii);
    return std::string(key);
}

VnFFmpegLogFilter::Slot& VnFFmpegLogFilter::slotFor(std::string_view key, uint64_t hash)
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
    thread_local std::string room;
    std::string_view key;
    bool ascii = false;
    const uint64_t hash = keyInto(line, room, key, ascii);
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
    // Built in a reused string: plain ASCII is widened in place, without a conversion
    // buffer; a handler keeping the text shares it, and the next line then detaches.
    thread_local QString text;
    text.resize(0);
    text.append(QLatin1StringView("FFmpeg log: "));
    // Only a URL can carry a stream key: without "://" there is nothing to mask.
    if (line.find("://") != std::string::npos && line.find("rtmp") != std::string::npos) {
        text.append(QString::fromStdString(withoutStreamKeys(line)));
    } else if (ascii) {
        text.append(QLatin1StringView(line.data(), qsizetype(line.size())));
    } else {
        text.append(QString::fromStdString(line));
    }
    if (suppressed > 0) {
        const std::string note = " (suppressed " + std::to_string(suppressed) + " similar logs in last " +
                                 std::to_string(elapsed / 1000) + "s)";
        text.append(QLatin1StringView(note.data(), qsizetype(note.size())));
    }
    return text;
}

QtMsgType VnFFmpegLogFilter::levelOf(const std::string& line)
{
    // FFmpeg's own level letter ("[W] ..."); its version line, and informational ones, are no error.
    if (line.rfind("FFmpeg version:", 0) == 0)
        return QtInfoMsg;
    if (line.size() >= 4 && line[0] == '[' && line[2] == ']' && line[3] == ' ') {
        switch (line[1]) {
        case 'W': return QtWarningMsg;
        case 'I':
        case 'V':
        case 'D':
        case 'T': return QtInfoMsg;
        default: break;
        }
    }
    return QtCriticalMsg;
}

void VnFFmpegLogFilter::filter(const std::string& line)
{
    const QString out = admit(line);
    if (!out.isEmpty()) {
        // Straight to the message handler: a stream would add a text stream per line.
        static constexpr QMessageLogContext context(__FILE__, __LINE__, "VnFFmpegLogFilter::filter", "default");
        qt_message_output(levelOf(line), context, out);
    }
}

int VnFFmpegLogFilter::keyCount() const
{
    vn::LockGuard<vn::Mutex> g(mutex_);
    return used_;
}
