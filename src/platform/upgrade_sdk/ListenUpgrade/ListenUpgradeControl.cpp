#include "ListenUpgradeControl.h"

#include "VnDeviceUpgrade.h"
#include "VnHidChecksum.h"
#include "cskburn_usb.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

constexpr LibHidDeviceType_e kAudioChip = LibHidDeviceType_e(2);
constexpr quint32 kMaxBlock = 4096;
// Where the module starts its AP image; a failed run blanks the block there.
constexpr quint32 kBootAddress = 0;

QString hex(quint64 v)
{
    return "0x" + QString::number(v, 16);
}

}  // namespace

QString int2String(const unsigned char* digest)
{
    QString s;
    for (int i = 0; i < 16; ++i)
        s += QString::asprintf("%02x", digest[i]);
    return s;
}

ListenUpgradeControl::ListenUpgradeControl(bool needChgBaud, bool hasCpChip, quint32 eraseFlashSize, QObject* parent)
    : QObject(parent), eraseFlashSize(eraseFlashSize), needChgBaud(needChgBaud), hasCpChip(hasCpChip)
{}

ListenUpgradeControl::~ListenUpgradeControl()
{
    disconnect();
    active = false;
    cskHandleClose();
}

void ListenUpgradeControl::initFilePathList(QList<QString> files)
{
    filePathList = files;
}

void ListenUpgradeControl::initCskHandle(vn::os::hid::HidDevice* dev)
{
    if (!dev) {
        qCritical() << "initCskHandle: hid device is null, csk usb handle not created";
        return;
    }
    cskburn_usb_device_t* h = cskburn_usb_open(dev, 0);
    if (!h) {
        qCritical() << "initCskHandle: cskburn_usb_open failed";
        return;
    }
    cskHandleClose();
    cskburnUsbDev_ = h;
    qInfo() << "initCskHandle: cskburn usb open ok";
}

void ListenUpgradeControl::cskHandleClose()
{
    cskburn_usb_device_t* h = cskburnUsbDev_.exchange(nullptr);
    if (h)
        cskburn_usb_close(&h);
}

void ListenUpgradeControl::upgradeStop()
{
    qInfo() << "ListenUpgradeControl::upgradeStop, isActive:" << (active ? "true" : "false");
    cskburn_usb_device_t* h = cskburnUsbDev_.load();
    if (h && h->slip)
        h->slip->stop = 1;
}

void ListenUpgradeControl::analyzeFilePathList(QList<QString> files)
{
    for (const QString& f : files) {
        csk_firmware_info_s* image = nullptr;
        if (f.contains("_ap") || f.contains("_AP"))
            image = &apFirmware;
        else if (f.contains("_cp") || f.contains("_CP"))
            image = &cpFirmware;
        else if (f.contains("_res") || f.contains("_RES"))
            image = &resFirmware;
        else if (f.contains(".ini"))
            configFilePath = f;
        if (!image)
            continue;
        image->filePath = f;
        image->fileSize = QFileInfo(f).size();
        image->md5 = VnDeviceUpgrade::calFileMd5(f);
    }
}

int ListenUpgradeControl::parseConfigFile(const char* path)
{
    if (!path) {
        qCritical() << "parseConfigFile: file path is null";
        return -1;
    }
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical() << "can't open firmware ini file:" << path;
        return -1;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (line.isEmpty() || line[0] == '\n' || line[0] == '#' || line[0] == '0' || !line.contains('='))
            continue;
        const QStringList parts = line.split('=');
        const QString& key = parts.first();
        bool ok = false;
        const quint32 value = parts.last().toUInt(&ok, 16);
        if (!ok) {
            qDebug() << "value error!";
            return -1;
        }
        if (key.contains("ap_"))
            apFirmware.flashAddr = value;
        else if (key.contains("cp_"))
            cpFirmware.flashAddr = value;
        else if (key.contains("res_"))
            resFirmware.flashAddr = value;
        else if (key.contains("flash_"))
            flashBlockSize_ = value;
    }
    if (flashBlockSize_ == 0) {
        qCritical() << "parseConfigFile: flash block size not found in ini, parse failed";
        return -1;
    }
    for (csk_firmware_info_s* image : {&apFirmware, &cpFirmware, &resFirmware})
        image->blockCount =
            image->filePath.isEmpty() ? 0 : quint32((image->fileSize + flashBlockSize_ - 1) / flashBlockSize_);
    qInfo() << "parseConfigFile ok, flashBlockSize:" << flashBlockSize_;
    return 0;
}

void ListenUpgradeControl::triggerUpgrade()
{
    qInfo() << "ListenUpgradeControl::triggerUpgrade begin";
    if (!cskburnUsbDev_.load()) {
        qCritical() << "triggerUpgrade: start_update_csk6012_ic null, csk usb handle not ready";
        emit sigUpgradeComplete(false);
        return;
    }
    qInfo() << "triggerUpgrade: analyze firmware file list begin, file count:" << filePathList.size();
    analyzeFilePathList(filePathList);
    qInfo() << "triggerUpgrade: analyze firmware file list ok, config file:" << configFilePath;
    const int ret = parseConfigFile(configFilePath.toUtf8().constData());
    qInfo() << "triggerUpgrade: parse firmware config file ret:" << ret;
    configParsed_ = ret == 0;
    // Refused here, before the start command: nothing is erased, not even the first block.
    if (const QString fault = imageFault(); !fault.isEmpty()) {
        qCritical().noquote() << "triggerUpgrade: firmware set refused before any erase:" << fault;
        emit sigImageRefused(fault);
        emit sigUpgradeComplete(false);
        return;
    }
    qInfo() << "triggerUpgrade: send start upgrade target cmd begin";
    emit sigSendHidCmd(genStartUpgTargetCmd(kAudioChip), 32);
    qInfo() << "triggerUpgrade: send start upgrade target cmd emitted";
}

QString ListenUpgradeControl::imageFault() const
{
    struct Part {
        const char* name;
        const csk_firmware_info_s* image;
    };
    std::vector<Part> parts{{"AP", &apFirmware}};
    if (hasCpChip)
        parts.push_back({"CP", &cpFirmware});
    parts.push_back({"RES", &resFirmware});
    for (const Part& p : parts) {
        if (p.image->filePath.isEmpty() || p.image->fileSize <= 0)
            return QStringLiteral("%1 image missing or empty").arg(p.name);
        const QString recorded = recordedMd5_.value(p.image->filePath);
        if (!recorded.isEmpty() && recorded.toLower() != p.image->md5.toLower())
            return QStringLiteral(
                       "%1 image %2 is not the file of the firmware record (MD5 %3, the record's %4, %5 bytes)")
                .arg(p.name, QFileInfo(p.image->filePath).fileName(), p.image->md5, recorded.toLower())
                .arg(p.image->fileSize);
    }
    if (!configParsed_)
        return QStringLiteral("firmware_config.ini missing or not readable");
    // The module boots the AP image at the flash start; CP and RES follow it in that order.
    if (apFirmware.flashAddr != kBootAddress)
        return QStringLiteral("the ini puts the AP image at %1, the module starts it at %2")
            .arg(hex(apFirmware.flashAddr), hex(kBootAddress));
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].image->flashAddr <= parts[i - 1].image->flashAddr)
            return QStringLiteral("the ini puts the %1 image at %2, not after the %3 image at %4")
                .arg(parts[i].name, hex(parts[i].image->flashAddr), parts[i - 1].name,
                     hex(parts[i - 1].image->flashAddr));
    // In that order, each partition ends before the next one starts and inside the chip's flash.
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        const quint64 end = quint64(p.image->flashAddr) + quint64(p.image->fileSize);
        const bool last = i + 1 == parts.size();
        const quint64 limit = last ? quint64(eraseFlashSize) : quint64(parts[i + 1].image->flashAddr);
        if (end > limit)
            return QStringLiteral("%1 image of %2 bytes at %3 reaches past %4 (%5)")
                .arg(p.name)
                .arg(p.image->fileSize)
                .arg(hex(p.image->flashAddr), hex(limit),
                     last ? QStringLiteral("the flash end")
                          : QStringLiteral("the %1 partition").arg(parts[i + 1].name));
    }
    return {};
}

bool ListenUpgradeControl::eraseRegionBlock(quint32 start, quint32 end, quint32 blockSize)
{
    cskburn_usb_device_t* dev = cskburnUsbDev_.load();
    if (blockSize == 0)
        return start >= end;
    for (quint32 addr = start; addr < end; addr += blockSize) {
        if (!cskburn_usb_erase_region(dev, addr, blockSize, 4)) {
            qCritical() << "csk erase region failed, addr:" << hex(addr) << ", size:" << hex(blockSize);
            return false;
        }
        qDebug() << "csk erase region ok, addr:" << hex(addr) << ", size:" << hex(blockSize);
        if (addr + blockSize < addr)
            break;
    }
    return true;
}

bool ListenUpgradeControl::burnFirmwareChunk(const csk_firmware_info_s& image, const QString& name, int& sentSize,
                                             int totalSize)
{
    cskburn_usb_device_t* dev = cskburnUsbDev_.load();
    qInfo() << "burnFirmwareChunk begin," << name << ", path:" << image.filePath << ", addr:" << hex(image.flashAddr)
            << ", len:" << image.fileSize << ", blocks:" << image.blockCount << ", expect md5:" << image.md5;
    QElapsedTimer clock;
    clock.start();
    if (flashBlockSize_ < 1 || flashBlockSize_ > kMaxBlock) {
        qCritical() << QString("ERROR: %1 invalid flash block size:").arg(name) << flashBlockSize_
                    << ", max allowed:" << kMaxBlock;
        return false;
    }
    qInfo() << QString("burnFirmwareChunk %1: burn_start begin").arg(name);
    if (!cskburn_burn_start(dev, image.flashAddr, quint32(image.fileSize), image.blockCount)) {
        qCritical() << QString("ERROR: %1 cskburn_burn_start err").arg(name);
        return false;
    }
    qInfo() << QString("burnFirmwareChunk %1: burn_start ok, elapsed:").arg(name) << clock.elapsed();
    QFile file(image.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << QString("Error %1 opening file").arg(name);
        return false;
    }
    qInfo() << QString("burnFirmwareChunk %1: open file ok").arg(name);
    QByteArray block(int(flashBlockSize_), '\0');
    quint32 index = 0;
    int threshold = 10;
    while (!file.atEnd()) {
        const qint64 n = file.read(block.data(), flashBlockSize_);
        if (n <= 0)
            break;
        if (!cskburn_usb_write_one(dev, reinterpret_cast<const uint8_t*>(block.constData()), quint32(n), index)) {
            qCritical() << QString("%1 write flash 4K block: %2 failed").arg(name).arg(index + 1);
            return false;
        }
        ++index;
        sentSize += int(n);
        const int progress = totalSize > 0 ? int(float(sentSize) / float(totalSize) * 100.0f) : 0;
        if (progress > lastProgress) {
            lastProgress = progress;
            emit sigUpgradeProgress(progress);
        }
        if (progress >= threshold) {
            qInfo() << QString("burnFirmwareChunk %1: write progress").arg(name) << progress << "%, block:" << index
                    << ", sendSize:" << sentSize << "/" << totalSize;
            threshold = progress / 10 * 10 + 10;
        }
    }
    file.close();
    qInfo() << QString("burnFirmwareChunk %1: all blocks written, block count:").arg(name) << index
            << ", elapsed:" << clock.elapsed();
    qInfo() << QString("burnFirmwareChunk %1: flash finish begin").arg(name);
    if (!cskburn_usb_finish(dev)) {
        qCritical() << QString("%1 flash finish failed").arg(name);
        return false;
    }
    qInfo() << QString("burnFirmwareChunk %1: flash finish ok, elapsed:").arg(name) << clock.elapsed();
    qInfo() << QString("burnFirmwareChunk %1: md5 verify begin").arg(name);
    unsigned char digest[16] = {};
    if (!cskburn_usb_verify(dev, image.flashAddr, quint32(image.fileSize), digest)) {
        qCritical() << QString("ERROR: %1 verify get md5 failed").arg(name);
        return false;
    }
    qInfo().noquote() << QString::asprintf(
        "%s flash md5: %02X%02X%02X%02X%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x", name.toUtf8().constData(),
        digest[0], digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8], digest[9],
        digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
    const QString chip = int2String(digest).toLower();
    qDebug() << "md5:" << chip << " genarate md5:" << image.md5;
    if (chip != image.md5.toLower()) {
        qCritical() << QString("ERROR: %1 md5 verify failed").arg(name);
        return false;
    }
    qInfo() << QString("burnFirmwareChunk %1: md5 verify ok, total elapsed:").arg(name) << clock.elapsed();
    return true;
}

void ListenUpgradeControl::failCleanup(quint8 attempts, bool flashTouched)
{
    if (flashTouched) {
        qInfo() << "startUpgrade fail cleanup: erase first block begin, addr:" << hex(0)
                << ", size:" << hex(flashBlockSize_);
        cskburn_usb_device_t* dev = cskburnUsbDev_.load();
        if (cskburn_usb_erase_region(dev, 0, flashBlockSize_, attempts))
            qInfo() << "startUpgrade fail cleanup: erase first block ok";
        else
            qCritical() << "startUpgrade fail cleanup: csk eraseall flash chip failed";
    } else {
        qInfo() << "startUpgrade fail cleanup: nothing erased yet, the working firmware is kept";
    }
    qInfo() << "startUpgrade fail cleanup: restart hid thread";
    emit sigControlHidThread(false);
    active = false;
    emit sigUpgradeComplete(false);
}

void ListenUpgradeControl::startUpgrade()
{
    qInfo() << "ListenUpgradeControl::startUpgrade begin, needChgBaud:" << needChgBaud << ", hasCpChip:" << hasCpChip
            << ", eraseFlashSize:" << hex(eraseFlashSize);
    QElapsedTimer total;
    total.start();
    active = true;
    lastProgress = -1;
    const quint8 attempts = hasCpChip ? 10 : 4;
    cskburn_usb_device_t* dev = cskburnUsbDev_.load();
    if (!dev) {
        qCritical() << "cskburnUsbDev_ is null, csk usb handle not ready";
        active = false;
        emit sigControlHidThread(false);
        emit sigUpgradeComplete(false);
        return;
    }
    bool flashTouched = false;
    auto fail = [&] {
        qCritical() << "ListenUpgradeControl::startUpgrade failed, total elapsed:" << total.elapsed();
        failCleanup(attempts, flashTouched);
    };
    qInfo() << "check upgrade params begin";
    if (dev->slip && dev->slip->stop) {
        qCritical() << "slip is in stop state, upgrade aborted";
        return fail();
    }
    if (flashBlockSize_ == 0) {
        qCritical() << "flashBlockSize_ is 0, firmware config not parsed";
        return fail();
    }
    for (const auto* image : {&apFirmware, &cpFirmware, &resFirmware})
        qInfo() << "firmware file:" << image->filePath << ", size:" << image->fileSize
                << ", addr:" << hex(image->flashAddr);
    if (apFirmware.filePath.isEmpty() || apFirmware.fileSize == 0) {
        qCritical() << "ap firmware file missing";
        return fail();
    }
    if (hasCpChip && (cpFirmware.filePath.isEmpty() || cpFirmware.fileSize == 0)) {
        qCritical() << "cp firmware file missing but hasCpChip is true";
        return fail();
    }
    if (resFirmware.filePath.isEmpty() || resFirmware.fileSize == 0) {
        qCritical() << "res firmware file missing";
        return fail();
    }
    const int totalSize = int(quint32(apFirmware.fileSize) + quint32(resFirmware.fileSize) +
                              (hasCpChip ? quint32(cpFirmware.fileSize) : 0));
    if (totalSize < 1) {
        qCritical() << "total firmware size is 0, upgrade aborted";
        return fail();
    }
    qInfo() << "check upgrade params ok, sendTotalSize:" << totalSize << ", flashBlockSize:" << flashBlockSize_;

    qInfo() << "change baud begin, needChgBaud:" << needChgBaud << ", baud: 460800, old baud: 115200";
    if (needChgBaud) {
        QElapsedTimer t;
        t.start();
        if (!cskburn_usb_change_baud(dev, 460800, 115200)) {
            qCritical() << "change baud failed, elapsed:" << t.elapsed();
            return fail();
        }
        qInfo() << "change baud ok, elapsed:" << t.elapsed() << "ms";
    } else {
        qInfo() << "change baud skipped";
    }

    qInfo() << "erase flash begin, addr:" << hex(0) << ", size:" << hex(eraseFlashSize);
    QElapsedTimer erase;
    erase.start();
    flashTouched = true;
    const bool erased = hasCpChip ? cskburn_usb_erase_region(dev, 0, eraseFlashSize, attempts)
                                  : eraseRegionBlock(eraseFlashSize - 0x100000, eraseFlashSize, flashBlockSize_);
    if (!erased) {
        qCritical() << "erase flash chip failed, elapsed:" << erase.elapsed();
        return fail();
    }
    qInfo() << "erase flash ok, elapsed:" << erase.elapsed();
    qInfo().noquote() << QString::asprintf("ap addr: 0x%x, cp addr: 0x%x, res addr: 0x%x, block size: 0x%x",
                                           apFirmware.flashAddr, cpFirmware.flashAddr, resFirmware.flashAddr,
                                           flashBlockSize_);
    qInfo().noquote() << QString::asprintf("ap blocks: %d, cp blocks: %d, res blocks: %d", int(apFirmware.blockCount),
                                           int(cpFirmware.blockCount), int(resFirmware.blockCount));
    int sentSize = 0;
    qInfo() << "burn AP firmware begin";
    if (!burnFirmwareChunk(apFirmware, "E_CSK_AP_FIRMWARE", sentSize, totalSize)) {
        qCritical() << "burn AP firmware failed, sendSize:" << sentSize;
        return fail();
    }
    if (hasCpChip) {
        qInfo() << "burn CP firmware begin";
        if (!burnFirmwareChunk(cpFirmware, "E_CSK_CP_FIRMWARE", sentSize, totalSize)) {
            qCritical() << "burn CP firmware failed, sendSize:" << sentSize;
            return fail();
        }
    } else {
        qInfo() << "burn CP firmware skipped";
    }
    qInfo() << "burn RES firmware begin";
    if (!burnFirmwareChunk(resFirmware, "E_CSK_RES_FIRMWARE", sentSize, totalSize)) {
        qCritical() << "burn RES firmware failed, sendSize:" << sentSize;
        return fail();
    }
    qInfo() << "restart hid thread begin";
    emit sigControlHidThread(false);
    qInfo() << "restart hid thread emitted";
    qInfo() << "send end upgrade target cmd begin";
    emit sigSendHidCmd(genEndUpgTargetCmd(kAudioChip), 32);
    qInfo() << "send end upgrade target cmd emitted";
    active = false;
    qInfo() << "ListenUpgradeControl::startUpgrade success, total elapsed:" << total.elapsed() << "ms";
    emit sigUpgradeComplete(true);
}
