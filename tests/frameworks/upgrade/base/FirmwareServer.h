#pragma once

// The loopback HTTPS firmware server of the upgrade tests (firmware_server.py), with a
// certificate made by openssl for 127.0.0.1.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class FirmwareServer {
public:
    // A certificate of its own (not trusted unless the test adds certPath()).
    explicit FirmwareServer(const QByteArray& signingKey)
    {
        root_ = QDir(dir_.path()).canonicalPath();
        QDir(root_).mkpath("answers");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  dir_.filePath("key.pem"), "-out", certPath()});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        proc_.start("python3", {"-u", QStringLiteral(VN_TEST_SOURCE_DIR "/firmware_server.py"), root_, certPath(),
                                dir_.filePath("key.pem"), QString::fromLatin1(signingKey)});
        if (proc_.waitForStarted(5000) && proc_.waitForReadyRead(10000))
            port_ = QString::fromUtf8(proc_.readLine()).trimmed().toInt();
    }
    ~FirmwareServer()
    {
        proc_.kill();
        proc_.waitForFinished(5000);
    }

    int port() const { return port_; }
    QString certPath() const { return dir_.filePath("cert.pem"); }
    QString root() const { return root_; }
    QString url(const QString& path, const QString& scheme = "https") const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port_).arg(path);
    }
    // Writes a file under the served folder; returns its MD5 in hex.
    QString put(const QString& relPath, const QByteArray& data) const
    {
        const QString path = root_ + "/" + relPath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    }
    // The requests served so far ("GET /path" lines).
    QStringList requests() const
    {
        QFile f(root_ + "/requests.log");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QString root_;
    QProcess proc_;
    int port_ = 0;
};
