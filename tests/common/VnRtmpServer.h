#pragma once

#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vn::test {

// A private nginx with the RTMP module on a loopback port, recording every stream of
// the applications "app", "live", "x" and "gifshow" into its folder. Stopped and
// started again it keeps its port. Needs Qt6::Network.
class RtmpServer {
public:
    static QString modulePath() { return QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so"); }
    static bool available() { return QFile::exists(modulePath()) && QFile::exists(QStringLiteral("/usr/sbin/nginx")); }

    bool start()
    {
        if (!prepare())
            return false;
        process_ = std::make_unique<ChildProcess>();
        const QStringList cmd = command();
        if (!process_->start(cmd.front(), cmd.mid(1)))
            return false;
        return waitUntil(
            [this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
                return s.waitForConnected(200);
            },
            20000);
    }
    // Chooses the port and writes the configuration, for a server that another process
    // starts with command() (inside a network namespace, say).
    bool prepare()
    {
        if (port_ == 0) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            port_ = probe.serverPort();
            probe.close();
        }
        QString apps;
        for (const char* app : {"app", "live", "x", "gifshow"}) {
            QDir(dir_.path()).mkpath(QString::fromLatin1(app));
            apps += QStringLiteral("application %1 { live on; record all; record_path %2/%1; record_unique on; }\n")
                        .arg(QString::fromLatin1(app), dir_.path());
        }
        if (!unique_)
            apps.replace(QStringLiteral("record_unique on"), QStringLiteral("record_unique off"));
        const QString conf = QStringLiteral("load_module %1;\ndaemon off;\nmaster_process off;\npid %2/nginx.pid;\n"
                                            "error_log %2/error.log info;\nevents { worker_connections 64; }\n"
                                            "rtmp { server { listen 127.0.0.1:%3; max_message 64M;\n%4} }\n")
                                 .arg(modulePath(), dir_.path())
                                 .arg(port_)
                                 .arg(apps);
        QFile f(dir_.filePath("nginx.conf"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conf.toUtf8()) < 0)
            return false;
        f.close();
        return true;
    }
    // The server in the foreground, as prepared.
    QStringList command() const
    {
        return {QStringLiteral("/usr/sbin/nginx"), "-p", dir_.path(), "-e", dir_.filePath("error.log"), "-c",
                dir_.filePath("nginx.conf")};
    }
    // Killed at once: its clients see the connection drop.
    void kill()
    {
        if (process_) {
            process_->kill();
            process_->waitForFinished(5000);
            process_.reset();
        }
    }
    ~RtmpServer() { kill(); }
    // Each publication of a stream into its own file (name-<time>.flv) instead of one.
    void setUniqueRecordings(bool on) { unique_ = on; }
    quint16 port() const { return port_; }
    QString folder(const QString& app) const { return dir_.filePath(app); }
    // nginx's log (its info level: each client's commands and disconnect).
    QString logFile() const { return dir_.filePath(QStringLiteral("error.log")); }
    QString recording(const QString& app, const QString& name) const
    {
        return dir_.filePath(app + QLatin1Char('/') + name + QStringLiteral(".flv"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> process_;
    quint16 port_ = 0;
    bool unique_ = false;
};

}  // namespace vn::test
