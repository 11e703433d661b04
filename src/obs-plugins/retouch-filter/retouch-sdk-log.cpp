/*
 * Writes text lines to a log file while limiting repetition and file size. sdk_log_callback
 * derives a key from each text with sdk_log_key, counts the lines of that key in a time window,
 * and either writes the line or only counts it. Once the file reaches its size limit, rotateLocked
 * shifts the numbered files and starts a new one. The state is shared module-wide under
 * s_sdk_log_mtx: rotateLocked and the functions ending in _locked expect the caller to hold it,
 * while the callback and sdk_log_set_clock take it themselves. As long as no file is open, the
 * callback drops its lines.
 */
#include "retouch-sdk-log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <util/base.h>

std::mutex s_sdk_log_mtx;
std::string s_sdk_log_path;
std::unordered_map<std::string, sdk_log_rate> s_sdk_log_rates;
FILE* s_sdk_log_fp = nullptr;

namespace {

std::function<int64_t()> s_clock;  // guarded by s_sdk_log_mtx

int64_t nowSeconds()
{
    // Runs under s_sdk_log_mtx, which is not recursive, so a replacement clock must not call
    // sdk_log_callback or sdk_log_set_clock.
    return s_clock ? s_clock() : static_cast<int64_t>(std::time(nullptr));
}

// Creates each prefix of the path in turn: "a/b" makes "a", then "a/b". The extra step at i ==
// dir.size() handles the last part, which has no separator after it. EEXIST covers a directory
// that appeared between stat and mkdir.
bool makeDirs(const std::string& dir)
{
    std::string part;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/' || dir[i] == '\\') {
            if (!part.empty() && part != "/") {
                struct stat st;
                if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                    return false;
            }
        }
        if (i < dir.size())
            part += dir[i];
    }
    return true;
}

void rotateLocked()
{
    if (s_sdk_log_fp)
        fclose(s_sdk_log_fp);
    s_sdk_log_fp = nullptr;
    if (s_sdk_log_path.empty())
        return;
    // Works down from the oldest name so that no rename overwrites a file still to be moved: _10
    // is removed, _9 becomes _10, and last the current file becomes _1. A missing number only
    // makes its own rename fail, which is ignored.
    std::remove(sdk_log_numbered_path(s_sdk_log_path, kSdkLogFiles).c_str());
    for (int n = kSdkLogFiles - 1; n >= 0; --n)
        std::rename(sdk_log_numbered_path(s_sdk_log_path, n).c_str(),
                    sdk_log_numbered_path(s_sdk_log_path, n + 1).c_str());
    s_sdk_log_fp = fopen(s_sdk_log_path.c_str(), "a");
}

}  // namespace

void sdk_log_set_clock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
    s_clock = std::move(clock);
}

std::string sdk_log_numbered_path(const std::string& path, int n)
{
    if (n == 0)
        return path;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path + "_" + std::to_string(n);
    return path.substr(0, dot) + "_" + std::to_string(n) + path.substr(dot);
}

std::string sdk_log_key(const char* text)
{
    if (!text)
        return {};
    const std::string s(text);
    // The first bracketed token that holds a "." and ends in a digit: the part after its first ",".
    for (size_t open = s.find('['); open != std::string::npos; open = s.find('[', open + 1)) {
        const size_t close = s.find(']', open + 1);
        if (close == std::string::npos)
            break;
        const std::string token = s.substr(open + 1, close - open - 1);
        // "[x,a.cpp 12] text" gives "a.cpp 12", so lines from one place share a key whatever their
        // text says.
        if (!token.empty() && token.find('.') != std::string::npos && token.back() >= '0' && token.back() <= '9') {
            const size_t comma = token.find(',');
            return comma == std::string::npos ? token : token.substr(comma + 1);
        }
    }
    // Without such a token, "BEF::Foo(3)" gives "BEF::Foo", so calls that differ only in their
    // arguments count together.
    const size_t bef = s.find("BEF::");
    if (bef != std::string::npos) {
        const size_t paren = s.find('(', bef);
        if (paren != std::string::npos)
            return s.substr(bef, paren - bef);
    }
    return s.substr(0, kSdkLogKeyPrefix);
}

void sdk_log_open_locked(const std::function<std::string()>& fallback)
{
    std::string path;
    const char* dir = std::getenv("VANTREL_OBS_LOG_DIR");
    if (dir && *dir) {
        std::string folder(dir);
        if (folder.back() != '/')
            folder += '/';
        path = folder + "retouch-filter/beautySDK.log";
    } else {
        path = fallback ? fallback() : std::string();
    }
    if (path.empty()) {
        blog(LOG_WARNING, "[volcengine-beauty] SDK log: failed to resolve log path");
        return;
    }
    blog(LOG_INFO, "[volcengine-beauty] SDK log path: %s", path.c_str());
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        if (!makeDirs(folder))
            blog(LOG_WARNING, "[volcengine-beauty] SDK log: failed to create log dir: %s (errno=%d)", folder.c_str(),
                 errno);
    }
    s_sdk_log_path = path;
    s_sdk_log_fp = fopen(path.c_str(), "a");
    if (!s_sdk_log_fp)
        blog(LOG_WARNING, "[volcengine-beauty] SDK log: fopen failed for %s", path.c_str());
}

void sdk_log_close_locked()
{
    if (s_sdk_log_fp)
        fclose(s_sdk_log_fp);
    s_sdk_log_fp = nullptr;
}

int sdk_log_callback(int level, const char* text)
{
    std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
    if (!s_sdk_log_fp)
        return 0;
    const int64_t now = nowSeconds();
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);

    const std::string key = sdk_log_key(text);
    auto it = s_sdk_log_rates.find(key);
    if (it == s_sdk_log_rates.end()) {
        // Bounds the memory: the 513th key empties the table, and all keys start with fresh
        // counts.
        if (s_sdk_log_rates.size() >= kSdkLogMaxKeys)
            s_sdk_log_rates.clear();
        it = s_sdk_log_rates.emplace(key, sdk_log_rate{now, 0, 0}).first;
    }
    sdk_log_rate& rate = it->second;
    if (now - rate.window_start < kSdkLogWindowSeconds) {
        // Ten lines of a key pass in a window; the eleventh is only counted.
        if (rate.written >= kSdkLogLinesPerWindow) {
            ++rate.suppressed;
            return 0;
        }
        ++rate.written;
    } else {
        // The count is reported by the first line of that key after the window has ended, just
        // before the line itself.
        if (rate.suppressed > 0)
            fprintf(s_sdk_log_fp, "[%s][*] [%s] repeated for %d more lines in last %d seconds\n", stamp, key.c_str(),
                    rate.suppressed, static_cast<int>(now - rate.window_start));
        rate.window_start = now;
        rate.written = 1;
        rate.suppressed = 0;
    }
    fprintf(s_sdk_log_fp, "[%s][%d] %s\n", stamp, level, text ? text : "");
    fflush(s_sdk_log_fp);
    // Checked after the write, so a file can pass the limit by its last line.
    if (ftell(s_sdk_log_fp) >= kSdkLogRotateBytes)
        rotateLocked();
    return 0;
}
