/*
 * Drives the firmware upgrade dialog: it judges an offline package before use, starts an online or
 * offline upgrade and follows its reports to the end. A start locks the device key, validates the
 * device and passes through `handOver()`, which holds back any status reported during the call
 * until the upgrade counts as running. Later reports are filtered by the locked key and the
 * current status before they change a property. Cancel and init clear the key, after which reports
 * are dropped until the next lock.
 */
#include "FirmwareUpgradeVM.h"

#include "OfflineFirmwareInspector.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <utility>

namespace {

// Applies to wireless devices only. A level of 49 is refused, 50 passes.
constexpr quint32 kBatteryFloor = 50;

// The answer when the target model cannot be read from the file. It does not block, so the page
// can let the user go on with weak evidence.
QVariantMap fileVerdict()
{
    return {{"level", QStringLiteral("unknown")}, {"pidText", QString()}, {"weakEvidence", true}, {"blocking", false}};
}

// The answer for a folder whose package description cannot be used. A later step overwrites only
// the fields it could determine.
QVariantMap dirVerdict()
{
    return {{"level", QStringLiteral("unknown")},
            {"pidText", QString()},
            {"weakEvidence", false},
            {"blocking", false},
            {"fileCount", 0}};
}

// Pads to four digits, so 0x1a2 gives "0x01a2".
QString hex4(quint32 v)
{
    return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0'));
}

}  // namespace

FirmwareUpgradeVM::FirmwareUpgradeVM(VideoDeviceManage* registry, FirmwareUpgradePeers* peers, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers)
{
    if (peers_) {
        connect(peers_, &FirmwareUpgradePeers::upgradeProgressChanged, this,
                &FirmwareUpgradeVM::onUpgradeProgressChanged);
        connect(peers_, &FirmwareUpgradePeers::upgradeStatusChanged, this, &FirmwareUpgradeVM::onUpgradeStatusChanged);
        connect(peers_, &FirmwareUpgradePeers::upgradeFailed, this, &FirmwareUpgradeVM::onUpgradeFailed);
        connect(peers_, &FirmwareUpgradePeers::failedUpgradeDuringUpgrade, this, [this] {
            // A failure is shown only for an upgrade that is running; in any other state the
            // signal changes nothing.
            if (status_ == Upgrading)
                setStatus(InFailed);
        });
    }
    // The object listens to its own signal, so a refusal in `validateUpgrade()` reaches
    // `onAbnormalInfo()`, which adds the translated dialog text.
    connect(this, &FirmwareUpgradeVM::sigShowFirmwareUpgradeAbnormalInfo, this, &FirmwareUpgradeVM::onAbnormalInfo);
}

int FirmwareUpgradeVM::offlineUpgradeFileCount(const QString& deviceKey) const
{
    if (deviceKey.isEmpty() || !registry_)
        return 0;
    const auto device = registry_->findVideoDeviceByKey(deviceKey);
    if (!device)
        return 0;
    // A negative count is reported as 0, the same answer as for an unknown device. Neither offline
    // start accepts 0.
    return qMax(0, SupportDeviceConfig::getUpgradeFileCount(device->deviceType()));
}

void FirmwareUpgradeVM::fillModelVerdict(QVariantMap& verdict, quint16 pid, const QString& deviceKey) const
{
    verdict["pidText"] = hex4(pid).toUpper();
    // Zero stands for an unknown current model. The comparison below is then skipped, and a
    // supported package is rated "ok".
    quint32 current = 0;
    if (registry_ && !deviceKey.isEmpty())
        if (const auto device = registry_->findVideoDeviceByKey(deviceKey))
            current = quint32(device->deviceType());
    // An unsupported target is checked first and wins over a model change. With a current model of
    // 0x0102, a supported package for 0x0103 gives "modelChange" and blocks, and one for 0x0102
    // gives "ok".
    QString level = QStringLiteral("ok");
    if (SupportDeviceConfig::isUnknownDeviceType(DeviceType(pid)))
        level = QStringLiteral("unsupported");
    else if (current != 0 && current != pid)
        level = QStringLiteral("modelChange");
    verdict["level"] = level;
    verdict["blocking"] = level == QLatin1String("unsupported") || level == QLatin1String("modelChange");
    // Carried for the callers' log lines only; both remove it before the verdict is returned.
    verdict["currentPid"] = current;
}

QVariantMap FirmwareUpgradeVM::inspectOfflineFirmware(const QString& deviceKey, const QString& filePath) const
{
    QVariantMap verdict = fileVerdict();
    const OfflineFirmwareInfo info = OfflineFirmwareInspector::inspect(filePath);
    if (!info.found) {
        qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmware, target id unknown, pass through, file:"
                             << filePath;
        return verdict;
    }
    fillModelVerdict(verdict, info.pid, deviceKey);
    // The evidence is strong only if the content confirmed the id and no other candidate made it
    // ambiguous. One of the two alone is still weak.
    verdict["weakEvidence"] = !(info.confirmedByContent && !info.ambiguous);
    qInfo().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmware, level:" << verdict.value("level").toString()
                      << "blocking:" << verdict.value("blocking").toBool() << "target:" << hex4(info.pid)
                      << "current:" << hex4(verdict.value("currentPid").toUInt())
                      << "weakEvidence:" << verdict.value("weakEvidence").toBool();
    verdict.remove("currentPid");
    return verdict;
}

// Reads the file count and the target id independently. A bad id leaves `parsed` true and the
// count filled in, with the reason in `pidError`; only broken JSON or a root that is not an object
// leaves `parsed` false.
FirmwareUpgradeVM::PackageJson FirmwareUpgradeVM::readPackageJson(const QByteArray& bytes)
{
    PackageJson out;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        out.error = err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not an object");
        return out;
    }
    out.parsed = true;
    const QJsonObject root = doc.object();
    // Sums the "list" arrays of all firmwares, so lists of 2 and 3 entries give 5. A missing or
    // mistyped field reads as an empty array and adds nothing. The sum is 64-bit and capped before
    // it is narrowed to int.
    qint64 count = 0;
    for (const QJsonValue& fw : root.value("firmwares").toArray())
        count += fw.toObject().value("list").toArray().size();
    out.fileCount = int(qMin<qint64>(count, std::numeric_limits<int>::max()));
    const QString pidText = root.value("device").toObject().value("pid").toString().trimmed();
    if (pidText.isEmpty()) {
        out.pidError = QStringLiteral("missing");
        return out;
    }
    // The id is hexadecimal with or without the prefix: "0x0102" and "0102" both give 258.
    QString digits = pidText;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // The id must fit 16 bits. Without the upper limit the cast below would turn 0x10102 into
    // 0x0102, another model's id.
    if (!ok || value == 0 || value > 0xFFFF) {
        out.pidError = pidText;
        return out;
    }
    out.hasPid = true;
    out.pid = quint16(value);
    return out;
}

QVariantMap FirmwareUpgradeVM::inspectOfflineFirmwareDir(const QString& deviceKey, const QString& dirPath) const
{
    QVariantMap verdict = dirVerdict();
    const QDir dir(dirPath);
    // An empty path needs its own test, because QDir takes it for the current directory, which
    // exists.
    if (dirPath.isEmpty() || !dir.exists()) {
        qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, dir not exist:" << dirPath;
        return verdict;
    }
    const QStringList jsons = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted);
    // The description file is found by its extension, not by a fixed name. With none or several
    // the choice would be a guess, so the verdict stays "unknown".
    if (jsons.size() != 1) {
        qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, need exactly one json, found:" << jsons;
        return verdict;
    }
    QFile file(dir.filePath(jsons.first()));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, open json failed:" << jsons.first();
        return verdict;
    }
    const PackageJson pkg = readPackageJson(file.readAll());
    if (!pkg.parsed) {
        qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, json parse error:" << pkg.error;
        return verdict;
    }
    // Stored before the id is checked, so the page learns the count even when the verdict stays
    // "unknown".
    verdict["fileCount"] = pkg.fileCount;
    if (!pkg.hasPid) {
        if (pkg.pidError == QLatin1String("missing"))
            qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, no device.pid in json";
        else
            qWarning().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, bad device.pid:" << pkg.pidError;
        return verdict;
    }
    fillModelVerdict(verdict, pkg.pid, deviceKey);
    qInfo().noquote() << "[FirmwareUpgradeVM] inspectOfflineFirmwareDir, level:" << verdict.value("level").toString()
                      << "blocking:" << verdict.value("blocking").toBool() << "target:" << hex4(pkg.pid)
                      << "current:" << hex4(verdict.value("currentPid").toUInt()) << "fileCount:" << pkg.fileCount;
    verdict.remove("currentPid");
    return verdict;
}

// The key locked here is what `acceptReport()` compares reports with. It stays locked after an
// upgrade ends or is refused, until cancel or init clears it or another key replaces it.
VN_VM_SETTER(FirmwareUpgradeVM, lock, const QString&, upgradingKey_, upgradingDeviceKeyChanged)

void FirmwareUpgradeVM::setUpgradeDevice(const QString& deviceKey)
{
    lock(deviceKey);
}

bool FirmwareUpgradeVM::validateUpgrade(const QString& deviceKey)
{
    // A null registry is treated like a device that was not found: the upgrade is refused, without
    // a dialog signal.
    const auto device = registry_ ? registry_->findVideoDeviceByKey(deviceKey) : std::nullopt;
    if (!device) {
        qWarning().noquote() << "validateUpgrade,not find videoDevice";
        return false;
    }
    if (VideoDeviceManage::isWirelessDevice(device->deviceType()) && device->batteryLevel() < kBatteryFloor) {
        qWarning().noquote() << "validateUpgrade, battery too low:" << device->batteryLevel()
                             << "deviceKey:" << deviceKey;
        emit sigShowFirmwareUpgradeAbnormalInfo(deviceKey, FirmwareUpgradeErrType::BatteryLow);
        return false;
    }
    return true;
}

void FirmwareUpgradeVM::onAbnormalInfo(const QString& deviceKey, FirmwareUpgradeErrType err)
{
    if (err == FirmwareUpgradeErrType::BatteryLow)
        emit sigShowFirmwareUpgradeAbnormalDlg(
            deviceKey, QCoreApplication::translate("VANTRELSTUDIO", "FirmwareUpgradeBatteryLow"));
}

// The key is locked before validation and stays locked if that fails. A refusal here leaves the
// status as it was, while the offline starts set it to InFailed.
void FirmwareUpgradeVM::startUpgrade(const QString& deviceKey)
{
    lock(deviceKey);
    if (!validateUpgrade(deviceKey))
        return;
    changeUpgradeStatusNum(deviceKey, Upgrading);
}

void FirmwareUpgradeVM::changeUpgradeStatusNum(const QString& deviceKey, int status)
{
    // A refused value of -1 tells `handOver()` to leave the status alone if the framework
    // declines.
    if (peers_)
        handOver([&] { return peers_->upgradeFirmware(deviceKey); }, status, -1);
}

// Runs `start` and moves to `accepted` or `refused`. The service may report the end from inside
// `start()`, when the status is not yet Upgrading and `applyStatus()` would ignore a failure. Such
// a report is parked in `startReport_` and applied after `accepted` is set: a failure during the
// call gives Upgrading, then InFailed. Applied at once, it would be lost and the dialog would stay
// in Upgrading.
bool FirmwareUpgradeVM::handOver(const std::function<bool()>& start, int accepted, int refused)
{
    // Cleared before the call and not after it, so a reason reported while `start()` runs is kept.
    setFailureKey({});
    starting_ = true;
    startReport_ = -1;
    const bool ok = start();
    starting_ = false;
    if (!ok) {
        if (refused >= 0)
            setStatus(refused);
        return false;
    }
    setStatus(accepted);
    // Takes the parked report and resets the slot to -1, the mark for "none". If several came
    // during the call, the last one counts.
    const int report = std::exchange(startReport_, -1);
    if (report >= 0) {
        qInfo().noquote() << "upgrade ended while it was handed over, status:" << report;
        applyStatus(report);
    }
    return true;
}

bool FirmwareUpgradeVM::offlineReady(const QString& deviceKey, const QString& path, const char* emptyText,
                                     bool (*fits)(int), const char* typeText)
{
    // An empty path is tested first and wins over a wrong file count. `fits` is a plain function
    // pointer, so the callers' lambdas cannot capture anything.
    const char* failed = path.isEmpty() ? emptyText : !fits(offlineUpgradeFileCount(deviceKey)) ? typeText : nullptr;
    if (failed)
        qWarning().noquote() << failed << deviceKey;
    // Each refusal, including a low battery, ends in InFailed, so the dialog leaves its waiting
    // state without a report from the framework.
    if (failed || !validateUpgrade(deviceKey)) {
        setStatus(InFailed);
        return false;
    }
    return true;
}

// For devices whose upgrade consists of exactly one file; those with two or more go through the
// folder variant. Missing peers make the lambda answer false, which sets InFailed.
void FirmwareUpgradeVM::startOfflineUpgrade(const QString& deviceKey, const QString& filePath)
{
    lock(deviceKey);
    if (offlineReady(
            deviceKey, filePath, "startOfflineUpgrade,empty file path,deviceKey:", [](int files) { return files == 1; },
            "startOfflineUpgrade,device is not single firmware type,deviceKey:"))
        handOver([&] { return peers_ && peers_->upgradeFirmwareOffline(deviceKey, filePath); }, Upgrading, InFailed);
}

void FirmwareUpgradeVM::startOfflineUpgradeFromDir(const QString& deviceKey, const QString& dirPath)
{
    lock(deviceKey);
    if (offlineReady(
            deviceKey, dirPath, "startOfflineUpgradeFromDir,empty dir,deviceKey:", [](int files) { return files >= 2; },
            "startOfflineUpgradeFromDir,device is single firmware type,deviceKey:"))
        handOver([&] { return peers_ && peers_->upgradeFirmwareOfflineDir(deviceKey, dirPath); }, Upgrading, InFailed);
}

// Only one upgrade runs in the system, so while this dialog's upgrade runs a report under
// another key (a device that re-enumerated during the flash) belongs to it; outside a
// running upgrade such a report is another device's and is dropped.
bool FirmwareUpgradeVM::acceptReport(const QString& deviceKey, const char* what) const
{
    if (upgradingKey_.isEmpty())
        return false;
    if (deviceKey == upgradingKey_)
        return true;
    // `starting_` is tested too because during the hand-over the status is not yet Upgrading,
    // though reports may already arrive.
    if (status_ == Upgrading || starting_) {
        qWarning().noquote() << "upgrade" << what << "key drift, locked:" << upgradingKey_ << ", incoming:" << deviceKey
                             << ", accepting (single-channel upgrade)";
        return true;
    }
    qWarning().noquote() << "upgrade" << what << "for another device dropped, locked:" << upgradingKey_
                         << ", incoming:" << deviceKey;
    return false;
}

void FirmwareUpgradeVM::onUpgradeProgressChanged(const QString& deviceKey, int progress)
{
    // A repeated value is dropped before the key check, so it causes neither a signal nor a log
    // line.
    if (progress == progress_ || !acceptReport(deviceKey, "progress"))
        return;
    progress_ = progress;
    emit upgradeProgressChanged();
    // Success comes only from the status report: a progress of 100 ends the transfer,
    // not the upgrade (the device still has to restart and answer).
}

void FirmwareUpgradeVM::onUpgradeStatusChanged(const QString& deviceKey, int status)
{
    if (!acceptReport(deviceKey, "status"))
        return;
    // The upgrade is still being handed over, so the status waits for `handOver()` to apply it.
    if (starting_) {
        startReport_ = status;
        return;
    }
    applyStatus(status);
}

void FirmwareUpgradeVM::applyStatus(int status)
{
    // A failure counts only while an upgrade runs, so a late one cannot replace Idle or Succeeded.
    // Other statuses are taken over as they come.
    if (status == InFailed) {
        if (status_ == Upgrading)
            setStatus(InFailed);
        return;
    }
    setStatus(status);
    if (status == Succeeded) {
        // Progress goes back to 0 so that the next upgrade does not start from the old value, and
        // its first nonzero report passes the duplicate test.
        progress_ = 0;
        emit upgradeProgressChanged();
    }
}

// Maps the reason code to a text key. An unknown code gives an empty key, the same as no stated
// reason.
QString FirmwareUpgradeVM::failureKeyOf(int why)
{
    switch (why) {
    case 1: return QStringLiteral("FirmwareUpgradeNoPackage");
    case 2: return QStringLiteral("FirmwareUpgradeDisconnected");
    case 3: return QStringLiteral("FirmwareUpgradeFlasherFailed");
    case 4: return QStringLiteral("FirmwareUpgradeTimedOut");
    case 5: return QStringLiteral("FirmwareUpgradeNotFirmware");
    default: return {};
    }
}

void FirmwareUpgradeVM::onUpgradeFailed(const QString& deviceKey, int why)
{
    if (!acceptReport(deviceKey, "failure"))
        return;
    // The reason comes before the failure status, so the upgrade must still be running or being
    // handed over. A reason arriving after the end is ignored.
    if (status_ != Upgrading && !starting_)
        return;
    setFailureKey(failureKeyOf(why));
}

void FirmwareUpgradeVM::cancelUpgrade()
{
    // A cancel goes to the framework only while an upgrade of this dialog runs: a close
    // after the end must not announce a second end of upgrade mode.
    if (status_ == Upgrading && peers_)
        peers_->cancelUpgrade(upgradingKey_);
    // Set after the framework was told, so Idle wins over a status reported during the cancel
    // call. From here a late failure no longer counts.
    setStatus(Idle);
    setFailureKey({});
    progress_ = 0;
    emit upgradeProgressChanged();
    if (!upgradingKey_.isEmpty()) {
        // Cleared last, because the cancel call above needs the key. With it empty,
        // `acceptReport()` drops whatever still arrives.
        upgradingKey_.clear();
        emit upgradingDeviceKeyChanged();
    }
}

// Returns to Idle without asking the framework to stop anything. As the key is cleared, reports of
// an upgrade still under way are dropped from then on.
void FirmwareUpgradeVM::initUpgradeStatus()
{
    setStatus(Idle);
    setFailureKey({});
    if (!upgradingKey_.isEmpty()) {
        upgradingKey_.clear();
        emit upgradingDeviceKeyChanged();
    }
}

// Checks no transitions itself. The rule that a failure counts only during an upgrade is kept by
// the callers that handle reports.
VN_VM_SETTER(FirmwareUpgradeVM, setStatus, int, status_, upgradeStatusChanged)

VN_VM_SETTER(FirmwareUpgradeVM, setFailureKey, const QString&, failureKey_, upgradeFailureKeyChanged)
