#pragma once

// Flashes the CSK audio chip through the camera's HID channel: the firmware set (AP,
// CP, RES images and their ini), the erase, each image written in blocks and verified
// by the chip's MD5. Lives on its stage's worker thread; upgradeStop and isActive are
// called from the stage's thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

struct _cskburn_usb_device_t;

namespace vn::os::hid {
class HidDevice;
}

struct csk_firmware_info_s {
    QString filePath;
    QString md5;  // 32 lower-case hex digits of the file
    quint32 flashAddr = 0;
    quint32 blockCount = 0;
    qint64 fileSize = 0;
};

// A 16-byte digest as 32 lower-case hex digits.
QString int2String(const unsigned char* digest);

class ListenUpgradeControl : public QObject {
    Q_OBJECT
public:
    explicit ListenUpgradeControl(bool needChgBaud = false, bool hasCpChip = false, quint32 eraseFlashSize = 0x700000,
                                  QObject* parent = nullptr);
    ~ListenUpgradeControl() override;

    void initFilePathList(QList<QString> files);
    // The MD5 (hex) the firmware record gives for each file path; files it omits are not compared.
    void setRecordedMd5(QHash<QString, QString> md5ByPath) { recordedMd5_ = std::move(md5ByPath); }
    // Why the analysed and parsed set is not firmware this chip can take: a file not the
    // record's, an image missing or empty, a partition past the flash or reaching into the
    // next partition; empty when none.
    QString imageFault() const;
    void initCskHandle(vn::os::hid::HidDevice* dev);
    // Any thread: makes every transport operation fail promptly.
    void upgradeStop();
    bool isActive() const { return active.load(); }
    void cskHandleClose();
    int parseConfigFile(const char* path);
    void analyzeFilePathList(QList<QString> files);
    bool eraseRegionBlock(quint32 start, quint32 end, quint32 blockSize);
    bool burnFirmwareChunk(const csk_firmware_info_s& image, const QString& name, int& sentSize, int totalSize);

    quint32 flashBlockSize() const { return flashBlockSize_; }
    const csk_firmware_info_s& ap() const { return apFirmware; }
    const csk_firmware_info_s& cp() const { return cpFirmware; }
    const csk_firmware_info_s& res() const { return resFirmware; }

public slots:
    void triggerUpgrade();
    void startUpgrade();

signals:
    void sigControlHidThread(bool isStop);
    void sigUpgradeComplete(bool isComplete);
    void sigSendHidCmd(QByteArray cmd, int length);
    void sigUpgradeProgress(int progress);
    void sigUpgradeStopComplete();
    // Before the failed sigUpgradeComplete of a set refused with nothing erased.
    void sigImageRefused(QString why);

private:
    // flashTouched: the erase has begun, so the first block is blanked; before it the
    // working firmware is left as it is.
    void failCleanup(quint8 attempts, bool flashTouched);

    csk_firmware_info_s apFirmware;
    csk_firmware_info_s cpFirmware;
    csk_firmware_info_s resFirmware;
    QString configFilePath;
    quint32 flashBlockSize_ = 0;
    quint32 eraseFlashSize;
    std::atomic<_cskburn_usb_device_t*> cskburnUsbDev_{nullptr};
    QList<QString> filePathList;
    int lastProgress = -1;
    std::atomic<bool> active{false};
    bool needChgBaud;
    bool hasCpChip;
    QHash<QString, QString> recordedMd5_;
    bool configParsed_ = false;
};
