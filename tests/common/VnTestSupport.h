#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vn::test {

// Gives the test a private home: HOME and the XDG folders point into a temporary
// folder for the object's lifetime; the previous values come back on destruction.
class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    QString path() const { return dir_.path(); }
    QString configHome() const;  // $XDG_CONFIG_HOME
    QString dataHome() const;    // $XDG_DATA_HOME
    QString cacheHome() const;   // $XDG_CACHE_HOME
    QString stateHome() const;   // $XDG_STATE_HOME

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

struct CapturedLine {
    QtMsgType type;
    QString category;
    QString message;
};

// Captures every Qt log message while it lives (from any thread) and still passes
// them to the handler that was installed before it. Captures may come and go while
// other threads log: the handler behind them is installed once for the process and
// holds each capture's lines by shared ownership while it appends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<CapturedLine> lines() const;
    QStringList messages() const;
    // Number of captured messages that contain `needle` (optionally of one type).
    int count(const QString& needle) const;
    int count(const QString& needle, QtMsgType type) const;
    bool contains(const QString& needle) const { return count(needle) > 0; }
    void clear();
    // Processes events until a message containing `needle` arrives or the time is up.
    bool waitFor(const QString& needle, int timeoutMs = 5000) const;

    struct Sink;

private:
    std::shared_ptr<Sink> sink_;
};

// Processes events until `pred` is true or the time is up; returns the last value.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// How many times longer a failing wait is bounded in an instrumented (sanitizer) build.
int sanitizerSlowdown();

// Ids of this process's threads whose names (as the kernel keeps them: 15 bytes at most)
// start with `prefix`.
QStringList threadsNamed(const QByteArray& prefix);

// Waits for a helper process (xdotool, ffprobe, a screenshot) to end while processing events,
// so the pipes of other processes the test runs are still read meanwhile (a full pipe blocks
// its writer). False when it did not start or did not end in time.
bool finishProcess(QProcess& process, int timeoutMs);

// True when a missing tool, daemon or capability fails a test instead of skipping it:
// VN_TEST_STRICT=1 (scripts/test.sh) or CI=true.
bool strictEnvironment();

// True when `unshare -n` makes a network namespace here (root, or CAP_SYS_ADMIN).
bool canMakeNetworkNamespace();

// Resident set size of a process (0: this one) in kB, from /proc; -1 when unreadable.
qint64 residentKb(qint64 pid = 0);

}  // namespace vn::test

// Ends the test (or its SetUp) when `cond` is false, with "missing: <what>": a failure under
// strictEnvironment(), a skip otherwise. For what the test machine is meant to have; what no
// Linux machine can offer (a CPU feature) stays a plain GTEST_SKIP.
#define VN_REQUIRE_OR_SKIP(cond, what)                 \
    do {                                               \
        if (!(cond)) {                                 \
            if (::vn::test::strictEnvironment())       \
                GTEST_FAIL() << "missing: " << (what); \
            GTEST_SKIP() << "missing: " << (what);     \
        }                                              \
    } while (false)
