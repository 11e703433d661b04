// UART package streaming through the V2Single controller over a socat pty pair, beside a
// bare pyserial stop-and-wait sender (same device peer, same 2048-byte chunks) in the
// same run. The counter "ratio" is the controller's time over the sender's (bar: at or
// below 1.0).
#include "PostDeviceClientSevice.h"
#include "UartPackageControllers.h"
#include "UsbUartCtrl.h"
#include "VnUpgradeModule.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Times the sending of one 2 MB image twice per pass, first by the upgrade controller and then by
// a Python script, each over a new pty pair with its own device peer. The controller finds its
// port and firmware folder through process-wide hooks that controllerSeconds sets and then clears,
// so runs must follow one another. Either run reports failure as a value of zero or less, which
// ends the benchmark.
constexpr int kSize = 2 * 1024 * 1024;
const QString kPeer = QStringLiteral(VN_BENCH_SOURCE_DIR "/../../tests/app/controller/upgrade/uart_upgrade_device.py");
const QString kSender = QStringLiteral(VN_BENCH_SOURCE_DIR "/uart_bare_sender.py");

// A socat pair with the device peer on one end.
struct Pair {
    // Declared first and so destroyed last: the directory with the links outlives both processes.
    QTemporaryDir dir;
    QString app = dir.filePath("app"), cam = dir.filePath("cam");
    QProcess socat, peer;
    bool ok = false;
    Pair()
    {
        socat.start("socat", {"pty,raw,echo=0,link=" + app, "pty,raw,echo=0,link=" + cam});
        // socat creates the links some time after it starts, and the peer needs its path to exist.
        // This polls for at most 500 x 10 ms, or 5 seconds.
        for (int i = 0; i < 500 && !(QFileInfo::exists(app) && QFileInfo::exists(cam)); ++i)
            QThread::msleep(10);
        peer.start("/usr/bin/python3", {kPeer, cam});
        // Waiting for the peer's ready line keeps its start-up out of the measured transfer.
        ok = peer.waitForReadyRead(10000) && peer.readLine().startsWith("ready");
    }
    ~Pair()
    {
        // Both are told to stop before either is waited for, and the waits let them exit before
        // their QProcess objects go.
        peer.kill();
        socat.kill();
        peer.waitForFinished();
        socat.waitForFinished();
    }
};

// Returns the seconds from start to success, or -1 if the pair, the setup or the upgrade fails or
// time runs out.
double controllerSeconds(const QString& folder, const QString& fileName, const QByteArray& md5)
{
    Pair pair;
    if (!pair.ok)
        return -1;
    const QString port = pair.app;
    // The listed port carries the same ids and serial number as the device described below.
    UsbUartCtrl::setPortLister([port] { return QList<UartPortInfo>{UartPortInfo{port, 0x328F, 0x0139, "SN9"}}; });
    VnUpgradeModule::setFirmwareFolderProvider([folder] { return folder; });
    PostDeviceRemoteInfo remote;
    remote.version = "1.1";
    // The address ends in the name of the file already written to the folder, and md5 is the
    // digest of its bytes.
    remote.firmwares.append(PostFirmwareGroup{1, "1.1", {{"single", "https://fw.vantrel.invalid/" + fileName, md5}}});
    VnUpgradeInfoModel model(DeviceType(0x0139), 1);
    model.configRemoteInfo(&remote);
    VnUsbDevice device;
    device.vendorId = 0x328F;
    device.productId = 0x0139;
    device.serialNumber = "SN9";
    double seconds = -1;
    {
        // The inner scope destroys the controller before the hooks are cleared and the pty pair
        // closes.
        V2SingleUpgradeController c(nullptr, &device);
        QEventLoop loop;
        QElapsedTimer t;
        QObject::connect(&c, &BaseDeviceUpgradeController::sigUpgradeStatusChanged, &loop, [&](UpgradeState s) {
            if (s == UpgradeSucceeded)
                seconds = double(t.nsecsElapsed()) / 1e9;
            if (s == UpgradeSucceeded || s == UpgradeFailed)
                loop.quit();
        });
        if (c.initUpgradeModel(&model)) {
            // Started after initUpgradeModel, so preparing the model is not counted.
            t.start();
            c.startUpgradeDevice();
            // Ends the wait after 120 seconds with seconds still at -1. With loop as its context,
            // the timer does nothing once the loop is gone.
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    UsbUartCtrl::setPortLister({});
    VnUpgradeModule::setFirmwareFolderProvider({});
    return seconds;
}

double senderSeconds(const QString& path)
{
    Pair pair;
    if (!pair.ok)
        return -1;
    QProcess sender;
    sender.start("/usr/bin/python3", {kSender, pair.app, path});
    if (!sender.waitForFinished(120000) || sender.exitCode() != 0)
        return -1;
    // The script prints its own time. Output that is not a number converts to 0, which the caller
    // counts as a failure.
    return sender.readAllStandardOutput().trimmed().toDouble();
}

void BM_UartStreamVsBarePyserial(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString fileName = "single.bin";
    QByteArray data(kSize, '\0');
    for (int i = 0; i < kSize; ++i)
        data[i] = char((i * 2654435761u) >> 24);
    QFile f(folder + fileName);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    // Closing flushes the data, so both senders read the complete file.
    f.close();
    const QByteArray md5 = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double a = controllerSeconds(folder, fileName, md5);
        const double b = senderSeconds(folder + fileName);
        if (a <= 0 || b <= 0) {
            state.SkipWithError("a run failed");
            return;
        }
        ours += a;
        theirs += b;
        // Only the controller's time becomes the benchmark's own time; the script's shows up in
        // the counters.
        state.SetIterationTime(a);
    }
    // Totals over all passes: three passes of 2097152 bytes in 6 seconds give about 1049 kB/s.
    state.counters["controller_kBps"] = double(kSize) * double(state.iterations()) / ours / 1e3;
    state.counters["pyserial_kBps"] = double(kSize) * double(state.iterations()) / theirs / 1e3;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_UartStreamVsBarePyserial)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

// Written out because the controller's event loop and timer need a QCoreApplication first.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops Qt's log messages, so printing them does not add to the timed transfer.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
