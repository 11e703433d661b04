#pragma once

#include "VnChildProcess.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace vn::test {

// The fake cloud (fake_cloud.py) on a loopback port with its own test CA. Started with
// posix_spawn (ChildProcess), so that threaded tests may use it under ThreadSanitizer.
class FakeCloud {
public:
    FakeCloud();
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    bool isRunning() const { return port_ > 0 && process_.running(); }
    // Stops the server (the port then refuses connections) and starts it again on the
    // same port with the same certificates.
    void stop();
    bool restart();
    QString error() const { return error_; }
    QString origin() const;  // https://127.0.0.1:<port>
    QString caFile() const;
    QString dir() const { return dir_.path(); }

    // The answers (script.json), read by the fake at every request.
    void setScript(const QJsonObject& script);
    // Every request so far, in order.
    QList<QJsonObject> requests() const;
    void clearRequests();

    static QString scriptPath();

private:
    bool start(int port);

    QTemporaryDir dir_;
    ChildProcess process_;
    int port_ = 0;
    QString error_;
};

}  // namespace vn::test
