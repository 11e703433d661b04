#include "Fic760xUpgradeControl.h"

#include "FileStoreManager.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// The vendor id of the device family, which the customer memory's sign carries.
constexpr quint16 kFamilyVendorId = 0x328F;
constexpr int kSnUnits = 64;

QString fromUtf16(const char16_t* text)
{
    return QString::fromUtf16(text, qsizetype(char16_strlen(text)));
}

QString hexVersion(unsigned version)
{
    return QString("%1").arg(version, 3, 16, QChar('0')).toUpper();
}

}  // namespace

FILE* vnUpgradeFopenUtf8(const char* path, const char* mode)
{
    if (!path || !mode || !*path)
        return nullptr;
    return std::fopen(path, mode);
}

int GetFile2Mem(char* path, void** buffer, int* length)
{
    if (!path || !buffer || !length)
        return -1;
    FILE* f = vnUpgradeFopenUtf8(path, "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size <= 0 || size > 0x7FFFFFFD) {
        std::fclose(f);
        return -1;
    }
    void* out = std::calloc(size_t(size) + 2, 1);
    if (!out) {
        std::fclose(f);
        return -3;
    }
    const size_t got = std::fread(out, 1, size_t(size), f);
    std::fclose(f);
    if (got != size_t(size)) {
        std::free(out);
        return -1;
    }
    *buffer = out;
    *length = int(size);
    return 0;
}

void ReleaseMem(void** buffer)
{
    if (!buffer || !*buffer)
        return;
    std::free(*buffer);
    *buffer = nullptr;
}

int SaveMem2File(char* path, void* data, int length)
{
    if (!path || !data || length < 0)
        return -2;
    FILE* f = vnUpgradeFopenUtf8(path, "wb");
    if (!f)
        return -2;
    const bool ok = std::fwrite(data, 1, size_t(length), f) == size_t(length);
    if (std::fclose(f) != 0 || !ok)
        return -2;
    return 0;
}

AbstractFic760xUpgradeControl::AbstractFic760xUpgradeControl(QObject* parent, int snOffset_)
    : QObject(parent), snOffset(snOffset_)
{}

bool AbstractFic760xUpgradeControl::isSnValid(QString sn)
{
    if (sn.isEmpty())
        return false;
    static const QRegularExpression kPattern("^[A-Za-z]\\d{15}$");
    if (!kPattern.match(sn).hasMatch() || sn.contains("0101000100001")) {
        qCritical() << "isSnValid invalid:" << sn;
        return false;
    }
    return true;
}

int AbstractFic760xUpgradeControl::getRealSnFromFlash(unsigned offset, QString& sn)
{
    unsigned char bytes[16] = {};
    if (getOpaqueDataFromFlash(offset, bytes, sizeof bytes) != 0) {
        qCritical() << "get memory error!";
        return -1;
    }
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), sizeof bytes);
    if (isSnValid(text)) {
        qDebug() << "fic760x real sn:" << text;
        sn = text;
        return 0;
    }
    qCritical() << "fic760x sn format invalid:" << text;
    return -1;
}

int AbstractFic760xUpgradeControl::getCusMemFromFlash(void* handle, _Customer_Memory_t* memory, unsigned address)
{
    if (!handle || !memory)
        return -1;
    return Fic760x_CustomerMemory_Get(*static_cast<FicDeviceHandle*>(handle), memory, address) ? 0 : -1;
}

int AbstractFic760xUpgradeControl::getRealPidFromFlash(void* handle)
{
    _Customer_Memory_t memory;
    if (getCusMemFromFlash(handle, &memory, 0x55000) != 0 && getCusMemFromFlash(handle, &memory, 0x75000) != 0) {
        qCritical() << "get memory error!";
        return -1;
    }
    if (memory.bytes[2] != 0x00 || memory.bytes[3] != 0x01)
        return -1;
    const char* sign = reinterpret_cast<const char*>(memory.bytes + 8);
    const size_t signLength = strnlen(sign, sizeof memory.bytes - 8);
    const QString text = QString::fromLatin1(sign, qsizetype(signLength));
    qDebug() << "fic760x sign:" << text;
    QString lower = text.toLower();
    if (!lower.contains("328f"))
        return -1;
    lower.remove("328f");
    qCritical() << "fic760x device typeStr:" << lower;
    bool ok = false;
    const uint value = lower.toUInt(&ok, 16);
    if (!ok || value >= 0x10000) {
        qCritical() << "unknow fic760x device type!";
        return -1;
    }
    return int(value);
}

int AbstractFic760xUpgradeControl::failEnd(void** image)
{
    ReleaseMem(image);
    emit sigUpgradeComplete(false);
    return -1;
}

int AbstractFic760xUpgradeControl::refuse(const QString& why, void** image)
{
    qCritical().noquote() << "fic760x image refused before any write:" << why;
    emit sigImageRefused(why);
    return failEnd(image);
}

QString AbstractFic760xUpgradeControl::imageFault(unsigned char* image, int length, quint16 vendorId, quint16 productId)
{
    if (!image || length <= 0)
        return QStringLiteral("empty image");
    const uint32_t size = uint32_t(length);
    if (Fic_Firmware_IsImagePlus(image, size)) {
        const uint32_t count = Fic_Firmware_SectionCount(image, size);
        if (count == 0)
            return QStringLiteral("image without sections");
        uint64_t end = 1024;
        for (uint32_t i = 0; i < count; ++i) {
            FicImageSection s;
            if (!Fic_Firmware_SectionGet(image, size, i, &s))
                return QStringLiteral("section %1 lies past the end of the file (%2 bytes)").arg(i).arg(size);
            end = std::max<uint64_t>(end, uint64_t(s.offset) + s.size);
        }
        // The image checksum covers whole 32-bit words: at most the padding to the next one.
        const uint64_t allowed = (end + 3) / 4 * 4;
        if (size > allowed)
            return QStringLiteral("%1 bytes past the last section's end at %2").arg(size - end).arg(end);
    } else if (!Fic_Firmware_RawCheck(image, size)) {
        return QStringLiteral("neither an \"IMAGE+\" nor a raw FIC760x image");
    }
    unsigned index = 0;
    for (; index < 15; ++index) {
        uint8_t* block = nullptr;
        if (Fic_Firmware_ToFlashUsbDesc(image, size, &block, index) != 0)
            break;
        const uint64_t inFile = uint64_t(image + size - block);
        if (Fic_UsbDescFlash_Check(block, uint32_t(std::min<uint64_t>(inFile, kFicUsbDescBlockSize))) != 0)
            return QStringLiteral("USB descriptor block %1 fails its check").arg(index);
        uint16_t vid = 0, pid = 0;
        if (!Fic_UsbDescFlash_GetVid(block, &vid))
            return QStringLiteral("USB descriptor block %1 names no vendor id").arg(index);
        if (vendorId != 0 && vid != vendorId)
            return QStringLiteral("USB descriptor block %1 is for vendor id 0x%2, the camera's is 0x%3")
                .arg(index)
                .arg(vid, 4, 16, QLatin1Char('0'))
                .arg(vendorId, 4, 16, QLatin1Char('0'));
        if (!Fic_UsbDescFlash_GetPid(block, &pid))
            return QStringLiteral("USB descriptor block %1 names no product id").arg(index);
        if (productId != 0 && pid != productId)
            return QStringLiteral("USB descriptor block %1 is for product id 0x%2, the camera is 0x%3")
                .arg(index)
                .arg(pid, 4, 16, QLatin1Char('0'))
                .arg(productId, 4, 16, QLatin1Char('0'));
    }
    if (index == 0)
        return QStringLiteral("no USB descriptor block in the image");
    return {};
}

int AbstractFic760xUpgradeControl::startUpgrade()
{
    // An empty path (no image in the set) fails the read below and is reported.
    const QByteArray path = firmwarePath_.toUtf8();
    void* image = nullptr;
    int length = 0;
    if (GetFile2Mem(const_cast<char*>(path.constData()), &image, &length) != 0) {
        qWarning() << QString("get firmware to memory failed. %1").arg(firmwarePath_);
        emit sigUpgradeComplete(false);
        return -1;
    }
    auto* bytes = static_cast<unsigned char*>(image);
    // Before the device is looked for: the file the record names, then firmware for this model.
    if (!recordedMd5_.isEmpty()) {
        const QString md5 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(bytes, length), QCryptographicHash::Md5).toHex());
        if (md5 != recordedMd5_)
            return refuse(
                QStringLiteral("%1 is not the file of the firmware record (MD5 %2, the record's %3, %4 bytes)")
                    .arg(QFileInfo(firmwarePath_).fileName(), md5, recordedMd5_)
                    .arg(length),
                &image);
    }
    if (const QString fault = imageFault(bytes, length, modelVendorId_, modelProductId_); !fault.isEmpty())
        return refuse(fault, &image);
    uint32_t fwVersion = 0;
    if (FIC760x_FW_Version_Get(bytes, uint32_t(length), &fwVersion))
        qDebug() << QString("Firmware Version: V%1.").arg(hexVersion(fwVersion));
    if (prepareFic760xDevice() != 0) {
        qWarning() << "Can't find Fic760x Camera.";
        return failEnd(&image);
    }
    unsigned deviceVersion = 0;
    if (getDeviceVersionFromFlash(deviceVersion) == 0)
        qDebug() << QString("Device Version: V%1.").arg(hexVersion(deviceVersion));
    if (checkFic760xDevice() != 0) {
        qWarning() << "checkFic760xDevice fail.";
        return failEnd(&image);
    }

    for (unsigned index = 0; index < 2; ++index) {
        uint8_t* imageBlock = nullptr;
        if (Fic_Firmware_ToFlashUsbDesc(bytes, uint32_t(length), &imageBlock, index) != 0) {
            if (index == 0) {
                qInfo() << QString("Failed to Get Usb Descriptor(%1) from firmware.\n").arg(0);
                return failEnd(&image);
            }
            break;
        }
        char16_t sn[kSnUnits + 1] = {};
        bool found = false;
        unsigned char* deviceBlock = nullptr;
        int deviceLength = 0;
        unsigned address = 0;
        const bool deviceRead = getUsbDescFromFlash(&deviceBlock, deviceLength, &address, index) == 0;
        if (!deviceRead) {
            qInfo() << QString("Failed to Get Usb Descriptor(%1) from device.\n").arg(index);
        } else {
            qDebug() << QString("Success to Get Usb Descriptor(%1) from device.\n").arg(index);
            Fic_UsbDescFlash_GetUsbSnStr(deviceBlock, sn, kSnUnits);
            Fic_Memory_Release(&deviceBlock);
            const QString text = fromUtf16(sn);
            if (isSnValid(text)) {
                qDebug() << "fic760x sn from Usb Descriptor:" << text;
                found = true;
            } else {
                qCritical() << "fic760x sn format invalid:" << text;
            }
        }
        if (!found && snOffset != -1) {
            QString realSn;
            if (getRealSnFromFlash(unsigned(snOffset), realSn) == 0 && isSnValid(realSn)) {
                qDebug() << "getRealSnFromFlash offset:" << snOffset << ", realSn:" << realSn;
                if (realSn.size() >= 1 && realSn.size() <= 63) {
                    std::fill(sn, sn + kSnUnits + 1, u'\0');
                    std::memcpy(sn, realSn.utf16(), size_t(realSn.size()) * 2);
                    found = true;
                }
            }
        }
        if (!deviceRead && !found)
            break;
        if (found) {
            Fic_UsbDescFlash_SetUsbSnStr(imageBlock, sn);
            Fic_UsbDescFlash_CheckSet(imageBlock);
            Fic_Firmware_CheckSet(bytes, uint32_t(length));
        }
    }

    const int started = startUpgradeThread(bytes, length);
    if (started != 0) {
        qWarning() << QString("Failed to start upgrade thread(%1).").arg(started);
        return failEnd(&image);
    }
    float lastPolled = 0.0f;
    bool firstPhaseDone = false;
    bool firstCheck = true;
    while (isUpgradeRunning()) {
        if (!firstCheck)
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs_));
        firstCheck = false;
        const float progress = getUpgradeProgress();
        if (progress == lastPolled)
            continue;
        if (progress < lastPolled) {
            qDebug() << "Upgrade progress = 100%";
            firstPhaseDone = true;
        }
        lastPolled = progress;
        if (firstPhaseDone)
            continue;
        const int p = int(progress * 100.0f);
        if (p <= 99 && p > lastProgress_) {
            lastProgress_ = p;
            emit sigFic760xProgress(p);
        }
    }
    const int p = int(getUpgradeProgress() * 100.0f);
    if (p > lastProgress_) {
        lastProgress_ = p;
        emit sigFic760xProgress(p);
    }
    if (isUpgradeSucceed()) {
        qInfo() << "UsbCamera upgrade success. ";
        ReleaseMem(&image);
        emit sigUpgradeComplete(true);
        return 0;
    }
    qWarning() << "UsbCamera upgrade failed";
    return failEnd(&image);
}

Fic760xUpgradeControl::Fic760xUpgradeControl(QObject* parent, int snOffset_)
    : AbstractFic760xUpgradeControl(parent, snOffset_)
{}

Fic760xUpgradeControl::~Fic760xUpgradeControl()
{
    if (deviceHandle_ != 0)
        FicCloseDevice(deviceHandle_);
}

void Fic760xUpgradeControl::initFilePath(QString firmwarePath, quint16 vendorId, quint16 productId,
                                         quint16 realProductId, QString serialNumber, quint64 deviceHandle)
{
    firmwarePath_ = firmwarePath;
    vendorId_ = vendorId;
    productId_ = productId;
    realProductId_ = realProductId;
    serialNumber_ = serialNumber;
    deviceHandle_ = deviceHandle;
    modelProductId_ = realProductId != 0 ? realProductId : productId;
    // A boot-mode chip shows the chip maker's ids; its real product id comes from a sign
    // that names the family's vendor.
    modelVendorId_ = realProductId != 0 ? kFamilyVendorId : vendorId;
}

bool Fic760xUpgradeControl::getFic760xDevice(quint16 productId, QString serialNumber, unsigned index,
                                             unsigned long* count, FicDeviceHandle* handle)
{
    Q_UNUSED(index);
    if (count)
        *count = 0;
    if (handle)
        *handle = 0;
    FicDeviceInfo_t* list = nullptr;
    uint64_t n = 0;
    if (!FicFoundDeviceEx(&list, &n))
        return false;
    bool found = false;
    for (uint64_t i = 0; i < n && !found; ++i) {
        const FicDeviceHandle h = list[i].handle;
        if (!FIC760_Device_Check(h))
            continue;
        uint8_t* block = nullptr;
        int length = 0;
        uint32_t address = 0;
        if (!Fic_UsbDescFlash_Get(h, &block, &length, &address, 0))
            continue;
        uint16_t pid = 0;
        char16_t sn[kSnUnits + 1] = {};
        Fic_UsbDescFlash_GetPid(block, &pid);
        Fic_UsbDescFlash_GetUsbSnStr(block, sn, kSnUnits);
        Fic_Memory_Release(&block);
        const QString text = fromUtf16(sn);
        qDebug() << "snCode" << text;
        if (pid != productId || text != serialNumber || !FicRetainDevice(h))
            continue;
        if (count)
            *count = 1;
        if (handle)
            *handle = h;
        found = true;
    }
    FicFreeDeviceEx(&list, &n);
    return found;
}

bool Fic760xUpgradeControl::getFic760xDevices(quint16& realProductId, FicDeviceHandle& handle)
{
    realProductId = 0;
    handle = 0;
    FicDeviceInfo_t* list = nullptr;
    uint64_t n = 0;
    if (!FicFoundDeviceEx(&list, &n))
        return false;
    for (uint64_t i = 0; i < n; ++i) {
        FicDeviceHandle h = list[i].handle;
        if (!FIC760_Device_Check(h))
            continue;
        uint8_t* block = nullptr;
        int length = 0;
        uint32_t address = 0;
        if (Fic_UsbDescFlash_Get(h, &block, &length, &address, 0)) {
            Fic_Memory_Release(&block);
            uint32_t version = 0;
            if (FIC760x_Device_Version_Get(h, &version) && version != 0)
                continue;
            qInfo() << "FIC760x_Device_Version_Get err";
        } else {
            qInfo() << "Fic_UsbDescFlash_Get err";
        }
        const int pid = getRealPidFromFlash(&h);
        if (pid < 0) {
            qCritical() << "unknow fic760x device type!";
            continue;
        }
        if (FicRetainDevice(h)) {
            realProductId = quint16(pid);
            handle = h;
            break;
        }
    }
    FicFreeDeviceEx(&list, &n);
    return realProductId != 0;
}

int Fic760xUpgradeControl::prepareFic760xDevice()
{
    if (deviceHandle_ != 0)
        return 0;
    qDebug() << "Fic760x get info.";
    unsigned long count = 0;
    FicDeviceHandle handle = 0;
    if (getFic760xDevice(productId_, serialNumber_, 0, &count, &handle)) {
        deviceHandle_ = handle;
        return 0;
    }
    qCritical() << "can't find Fic Camera";
    return -1;
}

int Fic760xUpgradeControl::getDeviceVersionFromFlash(unsigned& version)
{
    uint32_t v = 0;
    if (!FIC760x_Device_Version_Get(deviceHandle_, &v))
        return -1;
    version = v;
    return 0;
}

int Fic760xUpgradeControl::getUsbDescFromFlash(unsigned char** block, int& length, unsigned* address, unsigned index)
{
    uint32_t at = 0;
    if (Fic_UsbDescFlash_Get(deviceHandle_, block, &length, &at, index)) {
        if (address)
            *address = at;
        return 0;
    }
    qInfo() << QString("Failed to Get Usb Descriptor(%1) from device.\n").arg(index);
    return -1;
}

int Fic760xUpgradeControl::getOpaqueDataFromFlash(unsigned offset, unsigned char* buffer, unsigned length)
{
    if (FIC_FlashCtrl_Read(deviceHandle_, buffer, offset, length))
        return 0;
    qInfo() << "Failed to Get Opaque Data from device.\n";
    return -1;
}

int Fic760xUpgradeControl::checkFic760xDevice()
{
    if (!FIC760_Device_Check(deviceHandle_)) {
        qCritical() << "FIC760_Device_Check err";
        return -1;
    }
    const int pid = getRealPidFromFlash(&deviceHandle_);
    if (pid < 0) {
        qCritical() << "unknow fic760x device type!";
        return -1;
    }
    const int expected = realProductId_ != 0 ? realProductId_ : productId_;
    if (pid != expected) {
        qCritical() << "fic760x pid err, need pid:" << expected << ", get pid:" << pid;
        return -1;
    }
    return 0;
}

void* Fic760xUpgradeControl::writerMain(void* arg)
{
    auto* a = static_cast<ThreadArg*>(arg);
    a->result.store(FicUpdateCode(a->handle, a->path, &a->progress, a->verifyAfterLoad, a->runAfterLoad));
    return nullptr;
}

int Fic760xUpgradeControl::startUpgradeThread(unsigned char* image, int length)
{
    const QByteArray folder = QDir::cleanPath(FileStoreManager::getCachesPath()).toUtf8();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Two upgrades started in the same second must not share (and overwrite) one file: the
    // name is reserved with an exclusive create, with a counter after the first.
    for (int attempt = 0;; ++attempt) {
        char suffix[16] = {};
        if (attempt > 0)
            std::snprintf(suffix, sizeof suffix, "-%d", attempt);
        const int n =
            std::snprintf(upgradeFilePath_, sizeof upgradeFilePath_, "%s/FW-New-%04d%02d%02d-%02d%02d%02d%s.bin",
                          folder.constData(), d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), suffix);
        // A cut path or a file not written would hand the writer something else than this image.
        if (n < 0 || size_t(n) >= sizeof upgradeFilePath_) {
            qCritical() << "upgrade file path too long:" << folder;
            upgradeFilePath_[0] = '\0';
            return -2;
        }
        const int fd = ::open(upgradeFilePath_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST || attempt >= 99) {
            qCritical() << "cannot create the upgrade file:" << upgradeFilePath_ << std::strerror(errno);
            upgradeFilePath_[0] = '\0';
            return -2;
        }
    }
    if (SaveMem2File(upgradeFilePath_, image, length) != 0) {
        qCritical() << "SaveMem2File failed:" << upgradeFilePath_;
        return -2;
    }
    threadArg_.handle = deviceHandle_;
    threadArg_.path = upgradeFilePath_;
    threadArg_.progress = 0.0f;
    // Every flash section is read back after the load: a write the chip took wrongly fails.
    threadArg_.verifyAfterLoad = true;
    threadArg_.runAfterLoad = true;
    threadArg_.result.store(10);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &Fic760xUpgradeControl::writerMain, &threadArg_) != 0) {
        threadArg_.result.store(-1);
        qCritical() << "Create thread for upgrade error";
        return -1;
    }
    pthread_detach(thread);
    return 0;
}

bool Fic760xUpgradeControl::isUpgradeRunning()
{
    return threadArg_.result.load() == 10;
}

bool Fic760xUpgradeControl::isUpgradeSucceed()
{
    return threadArg_.result.load() == 0;
}

float Fic760xUpgradeControl::getUpgradeProgress()
{
    return FicUpgradeProgressGet(&threadArg_.progress);
}
