#pragma once

// The program itself in a test: ProgramHome is what its runs share (a private TMPDIR and
// XDG_RUNTIME_DIR for the single-instance lock, a private home, the sanitizer defaults, a scenario, extra
// variables, files such as a QML driver); ProgramRun is one run of a program in it,
// started with posix_spawn (see VnChildProcess.h), its output read as it comes.

#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace vn::test {

// How many lines with `text` the program's log output holds, the repeats it folded into
// "… repeated N times" lines counted: those of every place that logged `text`, so `text`
// should be all that its places log. Summaries come once their window ends or at the exit.
int loggedCount(const QByteArray& out, const QByteArray& text);

// For a QML driver's object: findRoot(), the window's root item reached through the
// preview's items (null until the preview has one).
inline constexpr char kDriverFindRoot[] = R"(
  function findRoot() {
    var l = previewVM.previewItemList
    for (var i = 0; l && i < l.length; ++i) {
      var it = l[i].item
      if (!it) continue
      while (it.parent) it = it.parent
      return it
    }
    return null
  }
)";

class ProgramHome {
public:
    ProgramHome();
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    const PrivateHome& home() const { return home_; }
    QString path() const { return home_.path(); }
    QString configHome() const { return home_.configHome(); }
    QString dataHome() const { return home_.dataHome(); }
    QString stateHome() const { return home_.stateHome(); }
    QString cacheHome() const { return home_.cacheHome(); }
    // The program's own data folder in dataHome().
    QString appDataDir() const;
    // The program's log folder and its log files (oldest first); a file's text, the
    // newest when no name is given.
    QString logDir() const;
    QStringList logFiles() const;
    QString logText(const QString& name = {}) const;

    // The private temporary folder (TMPDIR and XDG_RUNTIME_DIR of the runs).
    QString tmpPath() const { return tmp_.path(); }
    QString tmpFile(const QString& name) const { return tmp_.filePath(name); }
    // Writes `contents` to `name` in the temporary folder; its path, or nothing when it failed.
    QString writeFile(const QString& name, const QByteArray& contents) const;

    // VN_SIMULATE of the next starts; an empty one takes the variable away.
    void setScenario(const QString& scenario);
    // A scenario file without devices.
    void setNoDevices();
    // The shipped scenario's gimbal camera, whose capture never delivers: its open waits for
    // the open time-out; false when the file was not written.
    bool setStalledCamera();
    // A QML file run in the program's root context (VN_QML_DRIVER); false when it was not written.
    bool setDriver(const QByteArray& qml, const QString& name = QStringLiteral("driver.qml"));
    void setEnv(const QString& name, const QString& value);
    void unsetEnv(const QString& name);
    // An English session (LANG, LC_ALL and LANGUAGE), whatever the machine's locale.
    void setEnglishSession();

    // The test's environment with the above, as a start now gets it.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir tmp_;
    PrivateHome home_;
    std::map<QString, std::optional<QString>> env_;
};

class ProgramRun {
public:
    ProgramRun(const ProgramHome& home, const QString& program);
    // Ends a program still running: SIGTERM, SIGKILL when it has not ended after 15 s.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Standard error apart from standard output (errorOutput()); merged by default.
    void setSeparateChannels(bool separate) { separate_ = separate; }
    // Runs the program in a private network namespace (unshare -n) with loopback up,
    // beside a helper (vn-devsim) whose output goes to devsim.log in the temporary folder.
    // With `ready`, the program starts once that line is in the helper's output; with
    // `startFile`, the helper starts once that file exists, after the program. SIGTERM
    // ends the program first, then the helper.
    struct Namespace {
        QStringList helper;
        QByteArray ready;
        QString startFile;
    };
    void setNetworkNamespace(const Namespace& ns) { namespace_ = ns; }

    // Starts the program with the home's environment of now; the output of an earlier
    // run is dropped. False when it did not start.
    bool start(const QStringList& arguments = {});
    bool running() const { return process_.running(); }
    qint64 processId() const { return process_.processId(); }

    // What the program wrote so far (standard output, and standard error when merged); the
    // buffer of the run, which later reads extend.
    const QByteArray& output();
    const QByteArray& errorOutput();
    // Drops what was read so far: later waits and output() see only what comes after.
    void clearOutput();

    // Reads the output until `done` holds, the program ends or the time is up; true when
    // `done` holds and the program still runs.
    bool waitFor(const std::function<bool()>& done, int timeoutMs);
    // As waitFor, for `text` on the output `count` times.
    bool waitForOutput(const QByteArray& text, int timeoutMs, int count = 1);

    void terminate() { process_.terminate(); }
    void kill() { process_.kill(); }
    // Reads the output until the program has ended; false when it has not in time.
    bool waitForExit(int timeoutMs);
    // SIGTERM, then waitForExit.
    bool stop(int timeoutMs = 15000);

    // After the end: returned from main (or called exit) with `code`.
    ::testing::AssertionResult exitedWith(int code);
    // After the end: ended by a signal (SIGKILL, a crash), not through exit.
    ::testing::AssertionResult endedBySignal();
    // stop(), and the end in time with `code`.
    ::testing::AssertionResult terminatesWith(int code, int timeoutMs = 15000);
    // "] APP exit 0" reached the output.
    bool sawExitLine();
    // With separate channels: standard error from the read before the one that showed the
    // exit line (so nothing written after it is missed).
    QByteArray errorAfterExitLine();
    // exitedWith(0), the exit line, and with separate channels nothing on standard error after it.
    ::testing::AssertionResult exitedCleanly();

    // The last `n` bytes of the output, for failure messages.
    std::string tail(qsizetype n = 3000);

private:
    void read();

    const ProgramHome& home_;
    QString program_;
    bool separate_ = false;
    std::optional<Namespace> namespace_;
    ChildProcess process_;
    QByteArray out_;
    QByteArray err_;
    qsizetype errAtExitLine_ = -1;
};

}  // namespace vn::test
