#pragma once

// Path and name helpers of the OBS frontend files, and its error report.

#include <string>

struct config_data;
typedef struct config_data config_t;

// Config base ("obs" under the per-user configuration folder) joined with `name`; the
// length snprintf reports (the text is cut to the buffer).
int GetAppConfigPath(char* path, size_t size, const char* name);
// The same for the log base ("obs" under the per-user log folder).
int GetAppLogPath(char* path, size_t size, const char* name);
// Through a 512-byte buffer; null when the length is 0 or less. Free with bfree.
char* GetAppConfigPathPtr(const char* name);
char* GetAppLogPathPtr(const char* name);

// Logs "[OBS] <message>" at critical level in the application log.
void OBSErrorBox(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Whitespace becomes "_", anything but "_", letters and digits goes; an empty result is
// "characters_only". False when the text does not convert.
bool GetFileSafeName(const char* name, std::string& file);
// Appends "." + extension (when given), then a number from 2 on while the path exists.
bool GetClosestUnusedFileName(std::string& path, const char* extension);

namespace vn::obs {
// Joins a base folder and a name as the two path helpers do (trailing separators of the
// base dropped).
int joinAppPath(const std::string& base, char* path, size_t size, const char* name);

// A scene collection is larger than a settings file.
inline constexpr long long kMaxCollectionBytes = 64ll << 20;
// For a file libobs opens by path: true when it is missing or a regular file of at most
// `maxBytes`; otherwise it is set aside as "<name>.bad" and libobs starts without it.
bool checkFileForLibobs(const std::string& path, long long maxBytes = 1ll << 20);

// Saves a libobs ini file so that a failed write keeps the file as it was: libobs's own
// safe save reports success when the last flush fails and leaves the file empty. False,
// logged once, when the new text did not reach the disk whole.
bool saveConfigFile(config_t* config, const std::string& path);
}  // namespace vn::obs
