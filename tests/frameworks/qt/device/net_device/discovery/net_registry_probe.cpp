// Runs the network-camera registry on the real clock: one scan (and an immediate second
// request, which must be refused), printing what the registry reports, one line each:
//   scan <rc>            result of a beginScanNetDevice call
//   added <index> <control address> <name>
//   changed <index>
//   scanend <tid> <auto>
// It stays until its standard input closes. Options: --key TEXT (16 bytes), --loopback.

#include "NetDeviceManager.h"
#include "NetLinkSettings.h"
#include "VnNetDevice.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

void out(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int k = args.indexOf("--key");
    if (k > 0 && k + 1 < args.size() && !NetLinkSettings::setLinkKey(args.at(k + 1).toUtf8()))
        return 2;
    if (args.contains("--loopback"))
        NetLinkSettings::setLoopbackDiscovery(true);

    NetDeviceManager* mgr = NetDeviceManager::instance();
    QObject::connect(mgr, &NetDeviceManager::deviceAddedSig, &app, [mgr](QString, QString name, quint32 index) {
        const auto device = mgr->getNetDevice(index);
        out(QStringLiteral("added %1 %2 %3").arg(index).arg(device ? device->ipTo() : QString()).arg(name));
    });
    QObject::connect(mgr, &NetDeviceManager::deviceInfoChgSig, &app,
                     [](quint32 index) { out(QStringLiteral("changed %1").arg(index)); });
    QObject::connect(mgr, &NetDeviceManager::deviceScanEndSig, &app, [](quint64 tid, bool autoFlag) {
        out(QStringLiteral("scanend %1 %2").arg(tid).arg(autoFlag ? 1 : 0));
    });
    mgr->initialize(0);
    out(QStringLiteral("scan %1").arg(mgr->beginScanNetDevice()));
    out(QStringLiteral("scan %1").arg(mgr->beginScanNetDevice()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            app.quit();
    });
    return app.exec();
}
