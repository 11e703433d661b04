#pragma once

// Motor MCU flashing through the camera's HID channel: the package's HEX image and
// flash_info.ini, the image prepared in a 128 KiB buffer, and the programming sequence
// of each chip family (AT32 byte protocol, CW32 ISP frames). A control lives on its
// stage's worker thread; setStopFlag and isActive are called from the GUI thread.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

namespace vn::os::hid {
class HidDevice;
}

class MotorUpgradeControl : public QObject {
    Q_OBJECT
public:
    explicit MotorUpgradeControl(QObject* parent = nullptr);
    ~MotorUpgradeControl() override;

    virtual void initFilePathList(QStringList files);
    // The MD5 (hex) the firmware record gives for each file path; files it omits are not compared.
    void setRecordedMd5(QHash<QString, QString> md5ByPath) { recordedMd5_ = std::move(md5ByPath); }
    // Reads the configuration, builds the image and asks the camera to start the motor
    // target; 0 or -1 (a failure has already emitted sigUpgradeComplete(false)).
    virtual int triggerUpgrade();
    virtual void startUpgrade() = 0;
    virtual void initUpgHandle(vn::os::hid::HidDevice* dev) = 0;
    // Any thread.
    virtual void setStopFlag(bool stop);
    virtual bool getStopFlag();
    virtual bool isActive();
    virtual void analyzeFilePathList(QStringList files);
    virtual int parseConfigFile(const char* path);
    virtual void upgradeExit() = 0;

    uint32_t appFlashStartAddr() const { return appFlashStartAddr_; }
    uint32_t appFlashEndAddr() const { return appFlashEndAddr_; }
    uint32_t flashPageSize() const { return flashPageSize_; }
    QByteArray chipName() const { return QByteArray(chipName_); }
    uint32_t fileSize() const { return fileSize_; }
    QString hexFilePath() const { return hexFilePath_; }
    QString iniFilePath() const { return iniFilePath_; }

signals:
    void sigControlHidThread(bool pause);
    void sigSendHidCmd(QByteArray report, int length);
    void sigUpgradeProgress(int percent);
    void sigUpgradeComplete(bool ok);
    // Before the failed sigUpgradeComplete of a package refused with nothing erased.
    void sigImageRefused(QString why);

protected:
    // Highest address + 1 the chip's commands can carry (0: no limit of their own).
    virtual uint64_t addressLimit() const { return 0; }
    // The chip's first flash address: the ini's region and the hex data start at or after it.
    virtual uint32_t flashWindowStart() const { return 0; }
    // Frees the image, reports why and fails the run; -1.
    int refuse(const QString& why);
    QString recordFault(const QString& path) const;
    void freeImage();
    // The end of a successful sequence: HID reader resumed, end commands, 100 %.
    void finishSuccess();

    QStringList filePathList_;
    QString hexFilePath_;
    QString iniFilePath_;
    std::atomic<bool> active_{false};  // written on the worker, read from the GUI thread
    uint32_t appFlashStartAddr_ = 0;
    uint32_t appFlashEndAddr_ = 0;
    uint32_t flashPageSize_ = 0;
    char chipName_[128] = {};
    uint32_t fileSize_ = 0;
    uint8_t* fileBuf_ = nullptr;
    std::atomic<bool> stopFlag_{false};
    QHash<QString, QString> recordedMd5_;
};

class At32UpgradeControl : public MotorUpgradeControl {
    Q_OBJECT
public:
    explicit At32UpgradeControl(QObject* parent = nullptr);
    ~At32UpgradeControl() override;

    void startUpgrade() override;
    void initUpgHandle(vn::os::hid::HidDevice* dev) override;
    void setStopFlag(bool stop) override;
    void upgradeExit() override;

protected:
    // The main flash block of the chip family.
    uint32_t flashWindowStart() const override { return 0x08000000; }
    uint64_t addressLimit() const override { return 0x08400000; }
};

class Cw32UpgradeControl : public MotorUpgradeControl {
    Q_OBJECT
public:
    explicit Cw32UpgradeControl(QObject* parent = nullptr);
    ~Cw32UpgradeControl() override;

    void startUpgrade() override;
    void initUpgHandle(vn::os::hid::HidDevice* dev) override;
    void upgradeExit() override;

protected:
    // Erase, write and checksum commands carry 16-bit addresses.
    uint64_t addressLimit() const override { return 0x10000; }

private:
    // Set before the first erase: only then does an exit blank sector 0, so that a run
    // that failed before touching the flash leaves the working firmware in place.
    bool flashTouched_ = false;
};
