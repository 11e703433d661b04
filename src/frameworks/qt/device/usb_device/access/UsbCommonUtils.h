#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Levels of USB-layer messages.
enum LogLevel {
    LOG_LEVEL_DEBUG = 0,
    LOG_LEVEL_INFO = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_ERROR = 3,
};

// Log hook, sleep and string helpers of the USB access layer. The layer writes no log
// of its own: every message goes through printLog to the one registered receiver.
class UsbCommonUtils {
public:
    using PrintCallback = std::function<void(LogLevel, const std::string&)>;

    // Any thread. The receiver runs under a non-recursive mutex: it must not log itself.
    static void registerPrintCallback(PrintCallback callback);
    static void printLog(LogLevel level, const std::string& message);

    static void msleep(unsigned long long ms);

    static std::string wcharToString(const wchar_t* text);
    static std::string wcharToUtf8(const wchar_t* text);
    static std::string wstringToString(const std::wstring& text);
    static bool stringToWchar(const std::string& text, wchar_t* out, size_t capacity);
    static bool stringToChar(const std::string& text, char* out, size_t capacity);

    static std::string stringToLower(std::string text);
    static bool stringContainsSub(const std::string& text, const std::string& part);
    static std::vector<std::string> stringSplit(const std::string& text, char separator);
    static std::string stringGetSplitValue(const std::string& text, char separator, size_t index);
    static std::wstring wstringGetBetweenHashes(const wchar_t* text);
    static std::wstring wstringReplaceSub(const std::wstring& text, const std::wstring& from, const std::wstring& to);
    static std::string uvcPathKeySub(const std::string& path);

    // Every byte as two lowercase hex digits, no separator.
    static std::string hexDump(const unsigned char* data, size_t length);
};
