#include "DfuUpgradeController.h"

#include "VnThreadName.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr qsizetype kCollectCap = 16384;

// One run of the program: started from an argument list (no shell) with its output on
// two pipes and its input held open; spawned without sharing this process's memory.
class ChildRun {
public:
    ~ChildRun()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            reap(-1);
        }
        closeFd(out_);
        closeFd(err_);
        closeFd(in_);
    }

    // An empty text on success, else why the start failed.
    QString start(const QString& program, const QStringList& arguments)
    {
        int out[2], err[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) {
            const int e = errno;
            ::close(out[0]), ::close(out[1]);
            return QString::fromLocal8Bit(std::strerror(e));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        const QByteArray path = QFile::encodeName(program);
        std::vector<QByteArray> args{path};
        for (const QString& a : arguments)
            args.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, path.constData(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        ::close(in[0]);
        out_ = out[0];
        err_ = err[0];
        in_ = in[1];
        ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
        ::fcntl(err_, F_SETFL, ::fcntl(err_, F_GETFL) | O_NONBLOCK);
        if (rc != 0) {
            pid_ = -1;
            return QString::fromLocal8Bit(std::strerror(rc));
        }
        return {};
    }

    // Waits up to ms for output or the end of both pipes.
    void waitForOutput(int ms)
    {
        pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        const int n = (out_ >= 0 ? 1 : 0) + (err_ >= 0 ? 1 : 0);
        if (n == 0) {
            reap(ms);
            return;
        }
        ::poll(out_ >= 0 ? p : p + 1, nfds_t(n), ms);
    }
    QByteArray readOut() { return drain(out_); }
    QByteArray readErr() { return drain(err_); }
    bool running()
    {
        reap(0);
        return !ended_;
    }
    void kill()
    {
        if (pid_ > 0 && !ended_)
            ::kill(pid_, SIGKILL);
    }
    // Waits up to ms for the child's end; true once it has ended.
    bool waitForFinished(int ms)
    {
        reap(ms);
        return ended_;
    }
    bool crashed() const { return ended_ && WIFSIGNALED(status_); }
    int exitCode() const
    {
        if (!ended_)
            return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : WIFSIGNALED(status_) ? WTERMSIG(status_) : -1;
    }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    static QByteArray drain(int& fd)
    {
        QByteArray got;
        char buf[4096];
        while (fd >= 0) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, n);
                continue;
            }
            if (n == 0)
                closeFd(fd);  // the writer's end is gone
            else if (errno != EINTR && errno != EAGAIN)
                closeFd(fd);
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        return got;
    }
    // ms < 0: wait without a limit.
    void reap(int ms)
    {
        if (pid_ <= 0 || ended_)
            return;
        for (int waited = 0;; waited += 5) {
            const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) {
                ended_ = true;
                return;
            }
            if (ms >= 0 && waited >= ms)
                return;
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 5);
        }
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1, in_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The DFU suffix's CRC: CRC-32 (reflected 0xEDB88320) from 0xFFFFFFFF, no final inversion.
quint32 dfuCrc(const QByteArray& bytes, qsizetype n)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

quint16 le16At(const QByteArray& b, qsizetype at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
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

QString DfuUpgradeController::suffixFault(const QByteArray& file, quint16 vendorId, quint16 productId)
{
    constexpr qsizetype kSuffix = 16;
    const qsizetype n = file.size();
    if (n <= kSuffix)
        return QStringLiteral("no DFU suffix: the file holds only %1 bytes").arg(n);
    const qsizetype at = n - kSuffix;
    // The signature is stored reversed: "UFD".
    if (file.mid(at + 8, 3) != QByteArrayLiteral("UFD"))
        return QStringLiteral("no DFU suffix at the end of the file (cut short, or bytes after it)");
    if (uchar(file[at + 11]) < kSuffix || uchar(file[at + 11]) >= n)
        return QStringLiteral("the DFU suffix's length %1 is not valid").arg(uchar(file[at + 11]));
    const quint32 stored = quint32(le16At(file, n - 4)) | quint32(le16At(file, n - 2)) << 16;
    const quint32 crc = dfuCrc(file, n - 4);
    if (stored != crc)
        return QStringLiteral("the DFU suffix's CRC 0x%1 does not match the file's 0x%2")
            .arg(stored, 8, 16, QLatin1Char('0'))
            .arg(crc, 8, 16, QLatin1Char('0'));
    const quint16 product = le16At(file, at + 2), vendor = le16At(file, at + 4);
    if (vendor != vendorId || product != productId)
        return QStringLiteral("the file is for device %1:%2, the camera is %3:%4")
            .arg(vendor, 4, 16, QLatin1Char('0'))
            .arg(product, 4, 16, QLatin1Char('0'))
            .arg(vendorId, 4, 16, QLatin1Char('0'))
            .arg(productId, 4, 16, QLatin1Char('0'));
    return {};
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
    {
        QFile f(firmwarePath);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read the firmware file: %1").arg(f.errorString()));
            return;
        }
        // Before dfu-util touches the device: the file must name this device in its suffix.
        if (const QString fault = suffixFault(f.readAll(), kVendorId, pid); !fault.isEmpty()) {
            refuseImage(fault);
            return;
        }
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

    ChildRun process;
    const QString startError = process.start(program, args);
    if (!startError.isEmpty()) {
        fail(QStringLiteral("dfu-util start failed: %1").arg(startError));
        return;
    }

    DfuOutputLines lines([this](int percent) { enqueueTask([this, percent] { emit sigProgressUpdate(percent); }); });
    const auto drain = [&] {
        lines.feed(process.readOut());
        lines.feed(process.readErr());
    };
    bool timedOut = false;
    bool stopped = false;
    const qint64 startMs = clock_.nowMs();
    while (process.running()) {
        process.waitForOutput(200);
        drain();
        if (!process.running())
            break;
        if (stopRequested()) {
            qWarning() << "dfu-util stopped on request, kill process";
            process.kill();
            process.waitForFinished(3000);
            stopped = true;
            break;
        }
        if (clock_.nowMs() - startMs >= kKillAfterMs) {
            qCritical() << "dfu-util upgrade timeout, kill process";
            process.kill();
            process.waitForFinished(3000);
            timedOut = true;
            break;
        }
    }
    process.waitForFinished(3000);
    drain();
    lines.finish();

    const char* status = process.crashed() ? "CrashExit" : "NormalExit";
    const int code = process.exitCode();
    const bool normal = !process.crashed() && !timedOut && !stopped;
    if (normal && code == 0 && !lines.sawDfuError()) {
        qInfo() << "dfu-util upgrade completed";
        finishUpgrade(UpgradeSucceeded);
        return;
    }
    // Only the reset phase's own failure after a finished download is forgiven; a crash,
    // a kill or another exit code after it is not.
    if (normal && code == kResetPhaseExitCode && lines.downloadDone() && !lines.sawDfuError()) {
        qWarning().noquote() << "dfu-util exited abnormally after download completed (exitStatus:" << status
                             << ", exitCode:" << code << ", timedOut:" << (timedOut ? "true" : "false")
                             << "), ignore reset-phase error";
        qInfo() << "dfu-util upgrade completed (firmware downloaded, reset phase interrupted)";
        finishUpgrade(UpgradeSucceeded);
        return;
    }
    qCritical().noquote() << "dfu-util exitStatus:" << status << ", exitCode:" << code
                          << ", timedOut:" << (timedOut ? "true" : "false")
                          << ", sawDfuError:" << (lines.sawDfuError() ? "true" : "false");
    qCritical().noquote() << "dfu-util output tail:\n" + QString::fromLocal8Bit(lines.tail());
    fail(QStringLiteral("dfu-util exit code %1").arg(code));
}
