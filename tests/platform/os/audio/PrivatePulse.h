#pragma once

// A private PulseAudio daemon for one test: a null sink (vn_test_sink) and a null source
// (vn_test_source), reached through PULSE_SERVER in a temporary runtime folder; the
// environment comes back on destruction. started() is false when pulseaudio is missing.

#include "VnAudioPlatform.h"
#include "VnTestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs a program found on PATH and waits for it; returns its exit status (-1 when it
// could not run) and, when out is given, its standard output. A plain fork and exec:
// QProcess starts its child in the parent's memory, which the thread checker cannot
// follow (it then misses the parent's later locking). The pipe is closed on exec, so a
// program another thread starts meanwhile does not keep its write end open, which would
// hold the read here until that program ends.
inline int runProgram(const QString& program, const QStringList& args, QString* out = nullptr)
{
    std::vector<std::string> words{program.toStdString()};
    for (const auto& a : args)
        words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (out && pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (out) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        close(fds[1]);
        QByteArray bytes;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof(buf))) > 0)
            bytes.append(buf, static_cast<int>(n));
        close(fds[0]);
        *out = QString::fromUtf8(bytes);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The state letter of a /proc stat file (R, S, Z, ...), 0 when it cannot be read. The
// state follows the parenthesised name, which may itself hold spaces.
inline char procState(const QString& statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close >= 0 && close + 2 < s.size() ? s[close + 2] : 0;
}

class PrivatePulse {
public:
    PrivatePulse()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || !dir_.isValid())
            return;
        saved_ = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("HOME"), qgetenv("PULSE_SERVER")};
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("PULSE_SERVER", ("unix:" + dir_.path() + "/pulse/native").toUtf8());
        const int rc = runProgram("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                                                 "--load=module-null-sink sink_name=vn_test_sink",
                                                 "--load=module-null-source source_name=vn_test_source",
                                                 "--load=module-native-protocol-unix"});
        started_ = rc == 0;
    }
    ~PrivatePulse()
    {
        stop();
        if (!saved_.isEmpty()) {
            qputenv("XDG_RUNTIME_DIR", saved_[0]);
            qputenv("HOME", saved_[1]);
            saved_[2].isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved_[2]);
        }
    }
    bool started() const { return started_; }

    // Ends the daemon and waits until its process is gone, so that its connections are
    // closed on every client's side. False when it was still there after timeoutMs.
    bool stop(int timeoutMs = 10000)
    {
        if (!started_)
            return true;
        started_ = false;
        QString pid;
        if (QFile file(dir_.path() + "/pulse/pid"); file.open(QIODevice::ReadOnly))
            pid = QString::fromLatin1(file.readAll()).trimmed();
        runProgram("pulseaudio", {"--kill"});
        if (pid.isEmpty())
            return false;
        // Gone, or a zombie: its files, the connections among them, are closed either way
        // (an init that does not reap leaves the daemon a zombie).
        const auto running = [&pid] {
            const char state = procState("/proc/" + pid + "/stat");
            return state != 0 && state != 'Z';
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (running()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    QTemporaryDir dir_;
    QList<QByteArray> saved_;
    bool started_ = false;
};

// True when thread `tid` of this process sleeps in poll() or ppoll(), or has ended.
inline bool threadSleepsInPoll(const QString& tid)
{
    const char state = procState("/proc/self/task/" + tid + "/stat");
    QFile syscall("/proc/self/task/" + tid + "/syscall");
    if (state == 0 || !syscall.open(QIODevice::ReadOnly))
        return true;
    const QByteArray number = syscall.readAll().split(' ').value(0).trimmed();
    constexpr int kPoll = 7, kPpoll = 271;  // x86-64
    return state == 'S' && (number == QByteArray::number(kPoll) || number == QByteArray::number(kPpoll));
}

// Qt Multimedia's PulseAudio engine (Qt 6.4) drops its connection at exit without its
// mainloop's lock: when libpulse's mainloop thread ("threaded-ml") is still handling the
// daemon's last events (a sink's details read again after a change, a default changed),
// the two race and libpulse aborts (pstream.c, memblock.c). After the last test this ends
// the private daemon, waits, without handling Qt's events, until the mainloop thread has
// handled the lost connection and sleeps again, and then lets Qt's own handler of a failed
// connection drop it and end that thread. At exit the engine has nothing left to drop.
class QtMultimediaPulseFarewell : public ::testing::Environment {
public:
    explicit QtMultimediaPulseFarewell(PrivatePulse& pulse) : pulse_(pulse) {}
    void TearDown() override
    {
        if (!pulse_.started())
            return;
        const QStringList loops = vn::test::threadsNamed("threaded-ml");
        ASSERT_TRUE(pulse_.stop()) << "the private PulseAudio daemon did not end";
        const int timeoutMs = 10000 * vn::test::sanitizerSlowdown();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        const auto allSleep = [&loops] { return std::all_of(loops.begin(), loops.end(), threadSleepsInPoll); };
        while (!allSleep()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "libpulse's mainloop thread did not settle";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(vn::test::waitUntil(
            [&loops] {
                const QStringList now = vn::test::threadsNamed("threaded-ml");
                return std::none_of(loops.begin(), loops.end(), [&now](const QString& t) { return now.contains(t); });
            },
            timeoutMs))
            << "Qt Multimedia kept its PulseAudio mainloop after the daemon ended";
    }

private:
    PrivatePulse& pulse_;
};

// The test process's one private daemon, made on first use, before Qt Multimedia's
// PulseAudio engine. A daemon gone just before exit sets libpulse's mainloop thread
// running just as Qt drops the connection: QtMultimediaPulseFarewell above ends it in
// order after the last test.
inline PrivatePulse& privatePulseForQtMultimedia()
{
    static PrivatePulse pulse;
    static const auto* farewell = ::testing::AddGlobalTestEnvironment(new QtMultimediaPulseFarewell(pulse));
    (void)farewell;
    return pulse;
}

// Output of a pactl command (empty when it failed).
inline QString pactlOutput(const QStringList& args)
{
    QString out;
    return runProgram("pactl", args, &out) == 0 ? out : QString();
}

// First channel of `pactl get-source-volume`: the raw volume and its dB text.
inline bool pactlVolume(const QString& source, quint32& raw, double& db)
{
    const QString out = pactlOutput({"get-source-volume", source});
    static const QRegularExpression re(R"((\d+) / +\d+% / +(-?[0-9.]+|-inf) dB)");
    const auto m = re.match(out);
    if (!m.hasMatch())
        return false;
    raw = m.captured(1).toUInt();
    db = m.captured(2) == "-inf" ? -INFINITY : m.captured(2).toDouble();
    return true;
}

// Index of the audio backend's source named `name`, once the backend lists it.
inline uint32_t sourceIndex(vn::os::audio::AudioBackend& backend, const std::string& name)
{
    uint32_t id = UINT32_MAX;
    vn::test::waitUntil(
        [&] {
            for (const auto& d : backend.devices())
                if (d.uid == name)
                    id = d.id;
            return id != UINT32_MAX;
        },
        10000);
    return id;
}
