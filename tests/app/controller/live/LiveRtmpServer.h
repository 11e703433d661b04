/*
 * Writes an nginx configuration into a temporary folder, runs nginx on it as a child process, and
 * tells a test where the recording of a stream lies. start() has to succeed before port() can be
 * used for a push. The recordings live as long as the object, because the folder goes with it.
 */
#pragma once

// A private nginx with the RTMP module on a loopback port, for the push tests.
#include "LiveTestSupport.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace vn::test {

// A private nginx with the RTMP module on a loopback port, recording every stream of
// the applications "app", "live", "x" and "gifshow" into its folder.
class RtmpServer {
public:
    static QString modulePath() { return QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so"); }

    bool start()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        // Listening on port 0 lets the system pick a free port. The probe has to close before
        // nginx can bind the same one.
        port_ = probe.serverPort();
        probe.close();
        QString apps;
        for (const char* app : {"app", "live", "x", "gifshow"}) {
            QDir(dir_.path()).mkpath(QString::fromLatin1(app));
            // With record_unique off the file is named after the stream alone, which recording()
            // relies on.
            apps += QStringLiteral("application %1 { live on; record all; record_path %2/%1; record_unique off; }\n")
                        .arg(QString::fromLatin1(app), dir_.path());
        }
        // Without a daemon or a master process, nginx stays the one process started here, so
        // killing it in the destructor ends the server.
        const QString conf = QStringLiteral("load_module %1;\ndaemon off;\nmaster_process off;\npid %2/nginx.pid;\n"
                                            "error_log %2/error.log;\nevents { worker_connections 64; }\n"
                                            "rtmp { server { listen 127.0.0.1:%3;\n%4} }\n")
                                 .arg(modulePath(), dir_.path())
                                 .arg(port_)
                                 .arg(apps);
        vn::test::writeFile(dir_.filePath("nginx.conf"), conf.toUtf8());
        if (!process_.start(QStringLiteral("/usr/sbin/nginx"),
                            {"-p", dir_.path(), "-e", dir_.filePath("error.log"), "-c", dir_.filePath("nginx.conf")}))
            return false;
        // A started process need not be listening yet, so success means that a connection was
        // accepted.
        return vn::test::waitUntil(
            [this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
                return s.waitForConnected(200);
            },
            20000);
    }
    ~RtmpServer()
    {
        // The destructor's body runs before the members go, so nginx has stopped when dir_ removes
        // the folder.
        process_.kill();
        process_.waitForFinished(5000);
    }
    quint16 port() const { return port_; }
    QString recording(const QString& app, const QString& name) const
    {
        return dir_.filePath(app + QLatin1Char('/') + name + QStringLiteral(".flv"));
    }

private:
    QTemporaryDir dir_;
    vn::test::ChildProcess process_;
    quint16 port_ = 0;
};

}  // namespace vn::test
