#include "DfuUpgradeController.h"

#include "VnThreadName.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr qsizetype kCollectCap = 16384;

QString exitStatusName(QProcess::ExitStatus status)
{
    return QString::fromLatin1(QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(status));
}

// dfu-util's exit code for an I/O failure; after a finished download it comes from the
// reset phase (the device left USB while being reset).
constexpr int kResetPhaseExitCode = 74;

}  // namespace

void DfuOutputLines::feed(const QByteArray& bytes)
{
    pending_.append(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        const char c = pending_.at(i);
        if (c == '\r' || c == '\n') {
            handleLine(pending_.mid(start, i - start));
            start = i + 1;
        }
    }
    pending_.remove(0, start);
}

void DfuOutputLines::finish()
{
    if (!pending_.trimmed().isEmpty())
        handleLine(pending_);
    pending_.clear();
}

void DfuOutputLines::handleLine(const QByteArray& raw)
{
    const QByteArray line = raw.trimmed();
    if (line.isEmpty())
        return;
    collected_.append(line).append('\n');
    if (collected_.size() > kCollectCap)
        collected_.remove(0, collected_.size() - kCollectCap);
    const QString text = QString::fromLocal8Bit(line);
    qInfo().noquote() << "[dfu-util]" << text;
    static const QRegularExpression progress(QStringLiteral("Download\\s*\\[[^\\]]*\\]\\s*(\\d{1,3})\\s*%"));
    const QRegularExpressionMatch m = progress.match(text);
    if (m.hasMatch()) {
        const int percent = m.captured(1).toInt();
        if (percent >= 0 && percent <= 100 && percent != lastPercent_) {
            lastPercent_ = percent;
            if (onProgress_)
                onProgress_(percent);
        }
    }
    if (line.toLower().contains("dfuerror"))
        sawDfuError_ = true;
    if (line.contains("Download done."))
        downloadDone_ = true;
}

DfuUpgradeController::DfuUpgradeController(QObject* parent, vn::Clock clock)
    : BaseThirdUpgradeController(parent), clock_(clock)
{}

DfuUpgradeController::~DfuUpgradeController()
{
    qInfo() << "~DfuUpgradeController";
    joinWorker();
}

QString DfuUpgradeController::findProgram(const QString& appDir)
{
    const QString name = QStringLiteral("dfu-util");
    for (const QString& candidate : {appDir + QStringLiteral("/") + name, appDir + QStringLiteral("/tools/") + name,
                                     QStringLiteral("/usr/bin/") + name}) {
        const QFileInfo info(candidate);
        if (info.exists() && info.isFile() && info.isExecutable())
            return QDir::cleanPath(candidate);
    }
    return QStandardPaths::findExecutable(name);
}

QStringList DfuUpgradeController::arguments(quint16 productId, const QString& firmwarePath, const QString& sn)
{
    const QString id = QStringLiteral("%1:%2")
                           .arg(kVendorId, 4, 16, QLatin1Char('0'))
                           .arg(productId, 4, 16, QLatin1Char('0'))
                           .toLower();
    QStringList args{QStringLiteral("-d"), id,           QStringLiteral("-a"), QStringLiteral("0"),
                     QStringLiteral("-D"), firmwarePath, QStringLiteral("-R")};
    if (!sn.isEmpty())
        args << QStringLiteral("-S") << sn;
    return args;
}

void DfuUpgradeController::fail(const QString& message)
{
    qCritical().noquote() << "Dfu upgrade failed:" << message;
    finishUpgrade(UpgradeFailed);
}

void DfuUpgradeController::upgradeDeviceFunc(QString firmwarePath)
{
    vnSetThreadName("[UPGRADE][Dfu upgrade]");
    if (!upgradeModel_) {
        fail(QStringLiteral("modelInfo_ is null"));
        return;
    }
    const quint16 pid = quint16(upgradeModel_->deviceType());
    const QString sn = upgradeModel_->getLocalInfo().sn;
    qInfo().noquote() << "upgradeDeviceFunc filePath:" << firmwarePath
                      << ", vid:0x328f, pid:" << QString::number(pid, 16) << ", sn:" << sn;

    const QFileInfo file(firmwarePath);
    if (!file.exists() || !file.isFile() || file.size() <= 0) {
        fail(QStringLiteral("invalid firmware file: %1").arg(firmwarePath));
        return;
    }
    const QString program = programPath_.isEmpty() ? findProgram(QCoreApplication::applicationDirPath()) : programPath_;
    if (program.isEmpty()) {
        fail(QStringLiteral("dfu-util not found, put %1 next to the app or in PATH").arg(QStringLiteral("dfu-util")));
        return;
    }
    if (sn.isEmpty())
        qWarning() << "device sn is empty, dfu-util matches by vid/pid only";
    const QStringList args = arguments(pid, firmwarePath, sn);
    qInfo().noquote() << "Start dfu-util:" << program << args.join(QLatin1Char(' '));

    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, args, QIODevice::ReadWrite);
    if (!process->waitForStarted(10000)) {
        fail(QStringLiteral("dfu-util start failed: %1").arg(process->errorString()));
        return;
    }

    DfuOutputLines lines([this](int percent) { enqueueTask([this, percent] { emit sigProgressUpdate(percent); }); });
    const auto drain = [&] {
        lines.feed(process->readAllStandardOutput());
        lines.feed(process->readAllStandardError());
    };
    bool timedOut = false;
    bool stopped = false;
    const qint64 startMs = clock_.nowMs();
    while (process->state() != QProcess::NotRunning) {
        process->waitForReadyRead(200);
        drain();
        if (process->state() == QProcess::NotRunning)
            break;
        if (stopRequested()) {
            qWarning() << "dfu-util stopped on request, kill process";
            process->kill();
            process->waitForFinished(3000);
            stopped = true;
            break;
        }
        if (clock_.nowMs() - startMs >= kKillAfterMs) {
            qCritical() << "dfu-util upgrade timeout, kill process";
            process->kill();
            process->waitForFinished(3000);
            timedOut = true;
            break;
        }
    }
    process->waitForFinished(3000);
    drain();
    lines.finish();

    const QProcess::ExitStatus status = process->exitStatus();
    const int code = process->exitCode();
    const bool normal = status == QProcess::NormalExit && !timedOut && !stopped;
    if (normal && code == 0 && !lines.sawDfuError()) {
        qInfo() << "dfu-util upgrade completed";
        finishUpgrade(UpgradeSucceeded);
        return;
    }
    // Only the reset phase's own failure after a finished download is forgiven; a crash,
    // a kill or another exit code after it is not.
    if (normal && code == kResetPhaseExitCode && lines.downloadDone() && !lines.sawDfuError()) {
        qWarning().noquote() << "dfu-util exited abnormally after download completed (exitStatus:"
                             << exitStatusName(status) << ", exitCode:" << code
                             << ", timedOut:" << (timedOut ? "true" : "false") << "), ignore reset-phase error";
        qInfo() << "dfu-util upgrade completed (firmware downloaded, reset phase interrupted)";
        finishUpgrade(UpgradeSucceeded);
        return;
    }
    qCritical().noquote() << "dfu-util exitStatus:" << exitStatusName(status) << ", exitCode:" << code
                          << ", timedOut:" << (timedOut ? "true" : "false")
                          << ", sawDfuError:" << (lines.sawDfuError() ? "true" : "false");
    qCritical().noquote() << "dfu-util output tail:\n" + QString::fromLocal8Bit(lines.tail());
    fail(QStringLiteral("dfu-util exit code %1").arg(code));
}
