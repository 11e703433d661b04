#pragma once

#include "BaseThirdUpgradeController.h"
#include "VnClock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// dfu-util's output as the DFU controller follows it: bytes in any chunks, lines cut at
// CR and LF, progress lines and the two markers.
class DfuOutputLines {
public:
    // Called with each new percentage (0 to 100, only when it changes).
    explicit DfuOutputLines(std::function<void(int)> onProgress = {}) : onProgress_(std::move(onProgress)) {}

    void feed(const QByteArray& bytes);
    // The process has ended: a last line without a separator is handled.
    void finish();

    bool sawDfuError() const { return sawDfuError_; }
    bool downloadDone() const { return downloadDone_; }
    int lastPercent() const { return lastPercent_; }
    // The last bytes of the non-empty lines, each followed by LF.
    QByteArray tail(qsizetype bytes = 4096) const { return collected_.right(bytes); }

private:
    void handleLine(const QByteArray& raw);

    std::function<void(int)> onProgress_;
    QByteArray pending_;
    QByteArray collected_;
    int lastPercent_ = -1;
    bool sawDfuError_ = false;
    bool downloadDone_ = false;
};

// Upgrades a device in DFU mode by running dfu-util on the firmware file (argument
// list, no shell) and judging its output and exit.
class DfuUpgradeController : public BaseThirdUpgradeController {
    Q_OBJECT
public:
    static constexpr quint16 kVendorId = 0x328F;
    static constexpr qint64 kKillAfterMs = 180000;

    explicit DfuUpgradeController(QObject* parent = nullptr, vn::Clock clock = vn::Clock());
    ~DfuUpgradeController() override;

    // A fixed program instead of the search (tests, settings). Owner thread, before start.
    void setProgramPath(const QString& path) { programPath_ = path; }

    // Beside the application, then its tools folder, then the system's /usr/bin, then PATH;
    // empty when none is found.
    static QString findProgram(const QString& appDir);
    static QStringList arguments(quint16 productId, const QString& firmwarePath, const QString& sn);
    // Why a file is not DFU firmware for the device vendorId:productId by its DFU suffix
    // (the last 16 bytes: "UFD" signature, its length, the CRC-32 over everything before
    // the CRC field, the vendor and product ids); empty when it is.
    static QString suffixFault(const QByteArray& file, quint16 vendorId, quint16 productId);

protected:
    void upgradeDeviceFunc(QString firmwarePath) override;

private:
    void fail(const QString& message);

    vn::Clock clock_;
    QString programPath_;
};
