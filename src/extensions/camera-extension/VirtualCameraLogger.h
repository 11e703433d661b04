#pragma once

// The camera extension's log: every message goes to the system log at once and, on a
// serial write queue, as one line into "VNSTUDIO_vcam.log" in the app-group's
// "Logs/vcam" folder, rotated at 100 MiB with three rotated files kept.

#include <QDateTime>
#include <QString>

#include <functional>

namespace VirtualCameraLogger {

inline constexpr const char* kSubsystem = "com.vantrel.studio.next.mac-camera-extension";
inline constexpr qint64 kRotateBytes = 104857600;
inline constexpr int kKeptRotations = 3;
inline constexpr int kMaxCharacters = 4096;

// Any thread; returns at once.
void write(const QString& message, const QString& component, const QString& level);

// On the write queue: one line into the active file.
void appendToFile(const QString& message, const QString& component, const QString& level);
// Inside appendToFile: rotates the active file when it is too large and prunes.
void rotateLogIfNeeded(const QString& logFile, const QString& directory);

// The line as written, without its line feed: "[time][L][component] message", the
// message cut to 4096 user-perceived characters and its line feeds written as "\n".
QString formatLine(const QDateTime& time, const QString& message, const QString& component, const QString& level);
// The first `count` user-perceived characters of text.
QString cutToGraphemes(const QString& text, int count);

// --- for tests ---
// Blocks until every line queued before the call is written.
void flush();
// Replaces the time source (null: the local clock).
void setTimeSource(std::function<QDateTime()> now);
// Replaces the system log (null: syslog). priority is a syslog priority.
void setSystemLogSink(std::function<void(int priority, const QString& category, const QString& message)> sink);

}  // namespace VirtualCameraLogger
