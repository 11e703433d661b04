/*
 * Collects the log lines an engine writes and lets a test search them, and runs an external
 * program to get its output. Reads and writes of the lines share one mutex, so a test can poll
 * while another thread logs. The mutex also makes the log uncopyable, so tests register it through
 * std::ref and then read that same object.
 */
#pragma once

#include "VnChildProcess.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Lines an engine writes through its log callback.
class EngineLog {
public:
    void operator()(const std::string& text, int code)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(text, code);
    }
    bool contains(const std::string& needle) const { return count(needle) > 0; }
    // Counts matching lines, not matches: a line that holds the text twice adds one.
    int count(const std::string& needle) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& l : lines_)
            n += l.first.find(needle) != std::string::npos;
        return n;
    }
    // Code of the first line holding `needle`, or 12345 when none does.
    int codeOf(const std::string& needle) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : lines_)
            if (l.first.find(needle) != std::string::npos)
                return l.second;
        return 12345;
    }
    std::string dump() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const auto& l : lines_)
            out += l.first + " [" + std::to_string(l.second) + "]\n";
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> lines_;
};

// A program that fails to start gives an empty array, just like one that prints nothing.
inline QByteArray runTool(const QString& program, const QStringList& args)
{
    vn::test::ChildProcess p;
    if (!p.start(program, args))
        return {};
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}
