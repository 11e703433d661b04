#pragma once

// A private PulseAudio daemon for one test: a null sink (vn_test_sink) and a null source
// (vn_test_source), reached through PULSE_SERVER in a temporary runtime folder; the
// environment comes back on destruction. started() is false when pulseaudio is missing.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
        const int rc =
            QProcess::execute("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                                             "--load=module-null-sink sink_name=vn_test_sink",
                                             "--load=module-null-source source_name=vn_test_source",
                                             "--load=module-native-protocol-unix"});
        started_ = rc == 0;
    }
    ~PrivatePulse()
    {
        if (started_)
            QProcess::execute("pulseaudio", {"--kill"});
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

// Output of a pactl command (empty when it failed).
inline QString pactlOutput(const QStringList& args)
{
    QProcess p;
    p.start("pactl", args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
