#pragma once

// The OBS log of a run: file names, log-folder rotation and the libobs log handler.

#include <cstdarg>
#include <cstdint>
#include <fstream>
#include <string>

namespace vn::obs {

// Local time as "%T" plus ".mmm".
std::string CurrentTimeString();
// Local time as "Y-MM-DD HH-MM-SS.<ext>" ('_' in place of the blank with noSpace).
std::string GenerateTimeDateFilename(const char* extension, bool noSpace = false);

// The timestamp a log file's name carries (six digit runs: date, then time), 0 when the
// name is not a log name or the digits do not fit.
uint64_t logNameTimestamp(const char* name);
// Counts the dated logs in `folder` and removes the oldest one when there are more than
// `maxLogs` (at most one per call). Directories and hidden entries are skipped.
void deleteOldestLog(const std::string& folder, uint64_t maxLogs);

// The handler installed with base_set_log_handler, the open log file as its context.
// Passes every message on to `defaultHandler` on a thread of its own (at most 2000 waiting;
// the count of those dropped goes to the file), drops everything once `setExiting` ran.
using LogHandlerFn = void (*)(int, const char*, va_list, void*);
void installLogHandler(std::fstream* file, LogHandlerFn defaultHandler);
// Closes the handler's file between two of its writes: a libobs thread may still be inside
// the handler after it was removed.
void closeLogFile(std::fstream& file);
void logHandler(int level, const char* format, va_list args, void* param);
// True once every message handed on has been through the default handler (tests).
bool waitForEcho(int timeoutMs);
void setExiting();
bool isExiting();

}  // namespace vn::obs
