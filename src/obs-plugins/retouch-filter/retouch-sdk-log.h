// The effect library's own log lines, written to a rate-limited, rotated file below the log folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

struct sdk_log_rate {
    int64_t window_start = 0;  // wall-clock seconds
    int32_t written = 0;
    int32_t suppressed = 0;
};

constexpr int64_t kSdkLogWindowSeconds = 60;
constexpr int32_t kSdkLogLinesPerWindow = 10;
constexpr size_t kSdkLogMaxKeys = 512;
constexpr long kSdkLogRotateBytes = 10L * 1024 * 1024;
constexpr int kSdkLogFiles = 10;
constexpr size_t kSdkLogKeyPrefix = 40;

// Module-wide log state; every member is guarded by s_sdk_log_mtx.
extern std::mutex s_sdk_log_mtx;
extern std::string s_sdk_log_path;
extern std::unordered_map<std::string, sdk_log_rate> s_sdk_log_rates;
extern FILE* s_sdk_log_fp;

// Opens the log file (s_sdk_log_mtx held): below VANTREL_OBS_LOG_DIR, else at the path that
// `fallback` gives (empty: none).
void sdk_log_open_locked(const std::function<std::string()>& fallback);
// Closes the open file (s_sdk_log_mtx held); the path and the rate table stay.
void sdk_log_close_locked();

// The callback handed to the effect library; takes s_sdk_log_mtx.
int sdk_log_callback(int level, const char* text);

// The rate-limit key of a text.
std::string sdk_log_key(const char* text);
// The log path with "_n" before its last ".", or appended when it has none; n = 0 is the path.
std::string sdk_log_numbered_path(const std::string& path, int n);

// Wall-clock seconds used by the callback; tests replace it (nullptr restores the system clock).
void sdk_log_set_clock(std::function<int64_t()> clock);
