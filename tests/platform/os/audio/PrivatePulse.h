#pragma once

// A private PulseAudio daemon for one test: a null sink (vn_test_sink) and a null source
// (vn_test_source), reached through PULSE_SERVER in a temporary runtime folder; the
// environment comes back on destruction. started() is false when pulseaudio is missing.

#include "VnAudioPlatform.h"
#include "VnTestSupport.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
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
        if (started_)
            runProgram("pulseaudio", {"--kill"});
        if (!saved_.isEmpty()) {
            qputenv("XDG_RUNTIME_DIR", saved_[0]);
            qputenv("HOME", saved_[1]);
            saved_[2].isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", saved_[2]);
        }
    }
    bool started() const { return started_; }

private:
    QTemporaryDir dir_;
    QList<QByteArray> saved_;
    bool started_ = false;
};

// The test process's one private daemon, made on first use. Qt Multimedia's PulseAudio
// engine (Qt 6.4) drops its connection at exit without its mainloop's lock; a daemon gone
// just before sets the loop thread running then, and libpulse aborts ("pstream.c ...
// io_callback()"). Made before the engine, this daemon outlives it.
inline PrivatePulse& privatePulseForQtMultimedia()
{
    static PrivatePulse pulse;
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
