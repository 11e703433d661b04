#pragma once

// Writes one firmware image into the FIC760x chip of one device: finds and checks the
// device, carries its serial number into the image's USB descriptors, runs the
// library's writer on a detached thread and reports its progress. Also finds a chip
// waiting in boot mode for the USB layer's upgrade-mode enumeration.

#include "Fic760xLib.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdio>

FILE* vnUpgradeFopenUtf8(const char* path, const char* mode);
int GetFile2Mem(char* path, void** buffer, int* length);
void ReleaseMem(void** buffer);
int SaveMem2File(char* path, void* data, int length);

class AbstractFic760xUpgradeControl : public QObject {
    Q_OBJECT
public:
    AbstractFic760xUpgradeControl(QObject* parent, int snOffset);

    virtual int prepareFic760xDevice() = 0;
    virtual int getDeviceVersionFromFlash(unsigned& version) = 0;
    virtual int getUsbDescFromFlash(unsigned char** block, int& length, unsigned* address, unsigned index) = 0;
    virtual int getOpaqueDataFromFlash(unsigned offset, unsigned char* buffer, unsigned length) = 0;
    virtual int checkFic760xDevice() = 0;
    virtual int startUpgradeThread(unsigned char* image, int length) = 0;
    virtual bool isUpgradeRunning() = 0;
    virtual bool isUpgradeSucceed() = 0;
    virtual float getUpgradeProgress() = 0;

    int getRealSnFromFlash(unsigned offset, QString& sn);
    static bool isSnValid(QString sn);
    static int getRealPidFromFlash(void* handle);
    static int getCusMemFromFlash(void* handle, _Customer_Memory_t* memory, unsigned address);

    // Poll interval of the writer's progress; tests shorten it.
    void setPollIntervalMs(int ms) { pollMs_ = ms; }
    // The MD5 (hex) the firmware record gives for the image; empty when no record says.
    void setRecordedMd5(QString md5) { recordedMd5_ = md5.toLower(); }

    // Why an image is not firmware for the model with that vendor and product id, from
    // the image alone: not an "IMAGE+" or raw image, a section outside the file or bytes
    // past the last section (beyond the padding to whole 32-bit words its checksum covers),
    // a descriptor block that fails its check or names another vendor or product; empty
    // when none. An id of 0 is not compared.
    static QString imageFault(unsigned char* image, int length, quint16 vendorId, quint16 productId);

signals:
    void sigFic760xProgress(int progress);
    void sigUpgradeComplete(bool isSucceed);
    // Before the failed sigUpgradeComplete of an image refused with nothing written.
    void sigImageRefused(QString why);

public slots:
    int startUpgrade();

protected:
    QString firmwarePath_;
    QString serialNumber_;
    int snOffset;
    int lastProgress_ = -1;
    // The model's vendor and product id the image must name; 0 when not known.
    quint16 modelVendorId_ = 0;
    quint16 modelProductId_ = 0;

private:
    int failEnd(void** image);
    int refuse(const QString& why, void** image);
    QString recordedMd5_;
    int pollMs_ = 30;
};

class Fic760xUpgradeControl : public AbstractFic760xUpgradeControl {
    Q_OBJECT
public:
    Fic760xUpgradeControl(QObject* parent, int snOffset);
    ~Fic760xUpgradeControl() override;

    void initFilePath(QString firmwarePath, quint16 vendorId, quint16 productId, quint16 realProductId,
                      QString serialNumber, quint64 deviceHandle);

    int prepareFic760xDevice() override;
    int getDeviceVersionFromFlash(unsigned& version) override;
    int getUsbDescFromFlash(unsigned char** block, int& length, unsigned* address, unsigned index) override;
    int getOpaqueDataFromFlash(unsigned offset, unsigned char* buffer, unsigned length) override;
    int checkFic760xDevice() override;
    int startUpgradeThread(unsigned char* image, int length) override;
    bool isUpgradeRunning() override;
    bool isUpgradeSucceed() override;
    float getUpgradeProgress() override;

    static bool getFic760xDevice(quint16 productId, QString serialNumber, unsigned index, unsigned long* count,
                                 FicDeviceHandle* handle);
    static bool getFic760xDevices(quint16& realProductId, FicDeviceHandle& handle);

    // The file the writer reads (after a run).
    QString upgradeFilePath() const { return QString::fromUtf8(upgradeFilePath_); }

private:
    struct ThreadArg {
        FicDeviceHandle handle = 0;
        const char* path = nullptr;
        float progress = 0;
        bool verifyAfterLoad = false;
        bool runAfterLoad = true;
        std::atomic<int> result{10};
    };
    static void* writerMain(void* arg);

    quint16 vendorId_ = 0;
    quint16 productId_ = 0;
    quint16 realProductId_ = 0;
    FicDeviceHandle deviceHandle_ = 0;
    char upgradeFilePath_[256] = {};
    ThreadArg threadArg_;
};
