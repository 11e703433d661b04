/*
 * Runs a Python script as a child process and talks to it in two ways: one line on its standard
 * output reports the port, and files in a temporary directory carry scripted answers in and
 * recorded requests out. The constructor starts it at once, and a failed start leaves the port at
 * 0 with the reason kept as text.
 */
#include "FakeCloud.h"

#include <QFile>
#include <QJsonDocument>

namespace vn::test {

QString FakeCloud::scriptPath()
{
    return QStringLiteral(VN_FAKE_CLOUD_DIR "/fake_cloud.py");
}

FakeCloud::FakeCloud()
{
    start(0);
}

bool FakeCloud::start(int port)
{
    QStringList args{scriptPath(), dir_.path()};
    // With port 0 the argument is left out, and the ready line tells which port is in use.
    if (port > 0)
        args << QString::number(port);
    QByteArray out;
    if (process_.start(QStringLiteral("/usr/bin/python3"), args)) {
        // Certificates are made on the first start; wait for the ready line.
        while (!out.contains('\n') && process_.waitForReadyRead(60000))
            out += process_.readAllStandardOutput();
    }
    // "READY 4321\n" gives 4321; other output gives 0, which means failure.
    port_ = out.startsWith("READY ") ? out.mid(6).trimmed().toInt() : 0;
    if (port_ <= 0)
        error_ = QStringLiteral("fake cloud did not start: ") + QString::fromUtf8(out) +
                 QString::fromUtf8(process_.readAllStandardError());
    return port_ > 0;
}

void FakeCloud::stop()
{
    process_.kill();
    process_.waitForFinished(5000);
}

bool FakeCloud::restart()
{
    // Reusing the port keeps an origin() that a client already holds valid.
    const int port = port_;
    stop();
    return start(port);
}

FakeCloud::~FakeCloud()
{
    process_.kill();
    process_.waitForFinished(5000);
}

QString FakeCloud::origin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port_);
}

QString FakeCloud::caFile() const
{
    return dir_.filePath(QStringLiteral("ca.pem"));
}

void FakeCloud::setScript(const QJsonObject& script)
{
    QFile f(dir_.filePath(QStringLiteral("script.json.tmp")));
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(script).toJson());
    f.close();
    // QFile::rename does not overwrite, so the old script has to go first.
    QFile::remove(dir_.filePath(QStringLiteral("script.json")));
    f.rename(dir_.filePath(QStringLiteral("script.json")));
}

QList<QJsonObject> FakeCloud::requests() const
{
    QList<QJsonObject> out;
    QFile f(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

void FakeCloud::clearRequests()
{
    QFile::remove(dir_.filePath(QStringLiteral("requests.jsonl")));
}

}  // namespace vn::test
