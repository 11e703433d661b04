#pragma once

#include "FakePreviewPeers.h"
#include "FileStoreManager.h"
#include "PreviewVM.h"
#include "VnClock.h"
#include "VnGlobalSignalSlot.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// A view model on a manual clock, fake peers and a private configuration folder; the
// hub's camera selections are recorded as "sel new old" lines in the peers' call log.
struct PreviewRig {
    PreviewRig()
    {
        auto* hub = VnGlobalSignalSlot::instance();
        selConn = QObject::connect(hub, &VnGlobalSignalSlot::selectedCameraChanged, [this](uint n, uint o) {
            peers.calls << QStringLiteral("sel %1 %2").arg(n).arg(o);
        });
        paramsConn = QObject::connect(hub, &VnGlobalSignalSlot::avInputParamsChanged,
                                      [this](uint i) { peers.calls << QStringLiteral("params %1").arg(i); });
    }
    ~PreviewRig()
    {
        vm.reset();
        QObject::disconnect(selConn);
        QObject::disconnect(paramsConn);
    }
    PreviewVM& make()
    {
        PreviewVM::Options o;
        o.peers = &peers;
        o.clock = clock.clock();
        o.configFolder = dir.path();
        o.itemTiming.clock = clock.clock();
        vm = std::make_unique<PreviewVM>(o);
        vm->initView(nullptr);
        return *vm;
    }
    void advance(qint64 ms)
    {
        QCoreApplication::processEvents();
        clock.advance(ms);
        QCoreApplication::processEvents();
    }
    int count(const QString& call) const { return int(peers.calls.count(call)); }
    QStringList selections() const { return peers.calls.filter(QRegularExpression("^sel ")); }
    QString jsonPath() const { return dir.path() + "/Preview.json"; }
    // Saves go through the file store's writer: the file once the queued writes are done.
    bool jsonExists() const
    {
        FileStoreManager::waitForWrites();
        return QFile::exists(jsonPath());
    }
    // Controlled camera `key` at `index`, switched to.
    void control(const QString& key, quint32 index)
    {
        peers.controlled = {key, index};
        emit peers.controlledDeviceChanged({key, index}, {QString(), 0});
    }

    QTemporaryDir dir;
    vn::ManualClock clock;
    FakePreviewPeers peers;
    std::unique_ptr<PreviewVM> vm;
    QMetaObject::Connection selConn;
    QMetaObject::Connection paramsConn;
};

// Runs a Python script on a file; its standard output, or a null string on failure.
inline QString pythonOnFile(const QString& script, const QString& path)
{
    FileStoreManager::waitForWrites();
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, path});
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}
