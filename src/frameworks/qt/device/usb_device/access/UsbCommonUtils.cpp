#include "UsbCommonUtils.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>

namespace {

std::mutex& printMutex()
{
    static std::mutex m;
    return m;
}

UsbCommonUtils::PrintCallback& printCallback()
{
    static UsbCommonUtils::PrintCallback cb;
    return cb;
}

bool appendUtf8(std::string& out, uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return true;
}

std::string wideToUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (!appendUtf8(out, static_cast<uint32_t>(text[i])))
            return {};
    }
    return out;
}

// Strict UTF-8 decoding; false on any malformed sequence.
bool utf8ToCodePoints(const std::string& text, std::u32string& out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        uint32_t cp;
        size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= n && extra > 0)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

}  // namespace

void UsbCommonUtils::registerPrintCallback(PrintCallback callback)
{
    std::lock_guard<std::mutex> lock(printMutex());
    printCallback() = std::move(callback);
}

void UsbCommonUtils::printLog(LogLevel level, const std::string& message)
{
    std::lock_guard<std::mutex> lock(printMutex());
    if (printCallback())
        printCallback()(level, message);
}

void UsbCommonUtils::msleep(unsigned long long ms)
{
    if (ms == 0 || ms >= (1ULL << 63))
        return;
    constexpr long long maxNs = std::numeric_limits<long long>::max();
    const long long ns = ms > static_cast<unsigned long long>(maxNs / 1000000) ? maxNs
                                                                               : static_cast<long long>(ms) * 1000000;
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

std::string UsbCommonUtils::wcharToString(const wchar_t* text)
{
    if (!text)
        return {};
    return wideToUtf8(text, std::char_traits<wchar_t>::length(text));
}

std::string UsbCommonUtils::wcharToUtf8(const wchar_t* text)
{
    return wcharToString(text);
}

std::string UsbCommonUtils::wstringToString(const std::wstring& text)
{
    return wideToUtf8(text.data(), text.size());
}

bool UsbCommonUtils::stringToWchar(const std::string& text, wchar_t* out, size_t capacity)
{
    if (capacity == 0 || !out)
        return false;
    std::u32string cps;
    if (!utf8ToCodePoints(text, cps) || cps.size() >= capacity)
        return false;
    for (size_t i = 0; i < cps.size(); ++i)
        out[i] = static_cast<wchar_t>(cps[i]);
    out[cps.size()] = 0;
    return true;
}

bool UsbCommonUtils::stringToChar(const std::string& text, char* out, size_t capacity)
{
    if (capacity == 0 || !out || text.size() >= capacity)
        return false;
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return true;
}

std::string UsbCommonUtils::stringToLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool UsbCommonUtils::stringContainsSub(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> UsbCommonUtils::stringSplit(const std::string& text, char separator)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t next = text.find(separator, pos);
        const size_t end = next == std::string::npos ? text.size() : next;
        if (end > pos)
            out.push_back(text.substr(pos, end - pos));
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    return out;
}

std::string UsbCommonUtils::stringGetSplitValue(const std::string& text, char separator, size_t index)
{
    const std::vector<std::string> parts = stringSplit(text, separator);
    return index < parts.size() ? parts[index] : std::string();
}

std::wstring UsbCommonUtils::wstringGetBetweenHashes(const wchar_t* text)
{
    if (!text)
        return {};
    const std::wstring s(text);
    const size_t first = s.find(L'#');
    const size_t last = s.rfind(L'#');
    if (first == std::wstring::npos || first == last)
        return {};
    return s.substr(first + 1, last - first - 1);
}

std::wstring UsbCommonUtils::wstringReplaceSub(const std::wstring& text, const std::wstring& from,
                                               const std::wstring& to)
{
    std::wstring out = text;
    if (from.empty())
        return out;
    size_t pos = 0;
    while ((pos = out.find(from, pos)) != std::wstring::npos) {
        out.replace(pos, from.size(), to);
        pos += to.size();
    }
    return out;
}

std::string UsbCommonUtils::uvcPathKeySub(const std::string& path)
{
    const size_t pos = path.find("#{");
    return stringToLower(pos == std::string::npos ? path : path.substr(0, pos));
}

std::string UsbCommonUtils::hexDump(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    if (!data)
        return out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0F]);
    }
    return out;
}
