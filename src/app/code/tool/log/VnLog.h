#pragma once

#include <QString>
#include <QtGlobal>

// Process-wide logger: a Qt message handler that formats each message into one line
// and hands it to a writer thread, which appends it to the current log volume, rotates
// and prunes volumes and rereads "log.xml"; an echo thread copies the lines to standard
// output. No caller waits on either: a full queue drops lines and counts them, and a
// line repeated from the same place within 10 s is counted instead of written.

// Until LogInit, messages are held instead of going to standard error; LogInit writes them
// into the log, and a process that ends before it writes them to standard error at its exit.
// Fatal messages go to standard error at once. Call first thing, on the GUI thread.
void LogHoldEarlyMessages();
// Installs the handler and starts the writer. Call once, on the GUI thread.
void LogInit(const QString& logDir, const QString& version);
// Writes everything queued, stops the writer and closes the volume. Not from the writer.
void LogShutdown();
// Puts a pipe drained by two threads of the log's own in place of the stream `fd` (1 or 2),
// so that no writer of it waits on its reader; beyond 4 MB waiting, output is dropped and
// the count logged at most every 10 s. False when the stream stays as it was.
bool LogRelayOutput(int fd);
// The installed Qt message handler; any thread.
void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

namespace vnlog {

struct LogSwitches {
    bool debug = false;
    bool info = true;
    bool warn = true;
    qint64 maxFileSize = 100ll << 20;
    qint64 maxTotalSize = 1024ll << 20;
};

// Parses a "log.xml" text onto `inOut`. False with `error` set on malformed XML.
bool parseLogXml(const QByteArray& xml, LogSwitches& inOut, QString& error);
QString configSummary(const LogSwitches& s);
// The function part of a position tag, from a compiler's function signature.
QString functionTag(const char* signature);
QString fileTag(const char* file);

// State for tests and diagnostics.
LogSwitches currentSwitches();
QString currentVolumePath();
QString configPath();

namespace testing {
// Uses this "log.xml" path instead of searching beside the executable (before LogInit).
void setConfigPath(const QString& path);
// Turns the standard-output echo off (big test volumes) or back on.
void setEcho(bool on);
// Sets the separator interval (0 or less disables it).
void setSeparatorInterval(int interval);
// Sets the queue's room in characters (lines beyond it are dropped and counted).
void setQueueLimit(qint64 characters);
// Sets the window within which repeated lines are folded (0 or less disables folding).
void setFoldWindow(int ms);
// Lines alike written in a window before the rest are only counted (default 32).
void setFoldAfter(int lines);
// Holds the writer thread so that queued lines stay queued.
void pauseWriter(bool paused);
// After LogShutdown: forget everything so that LogInit can start afresh.
void reset();
}  // namespace testing

}  // namespace vnlog
