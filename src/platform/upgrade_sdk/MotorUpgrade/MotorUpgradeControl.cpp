/*
 * Brings a motor firmware package from a list of files to a running chip in two stages.
 * triggerUpgrade checks the files, reads the ini, lays the hex data out in fileBuf_ and emits the
 * command that starts the motor target; startUpgrade of the chip's subclass then talks to the
 * chip: handshake, erase, write, checksum, jump. The stages share the flash region, page size,
 * fileSize_ and fileBuf_, so the file list and triggerUpgrade come first, and initUpgHandle has to
 * supply the device before startUpgrade. A failed run ends in sigUpgradeComplete(false), a good
 * one in finishSuccess.
 */
#include "MotorUpgradeControl.h"

#include "VnHidChecksum.h"
#include "at32_isp.h"
#include "crc16_x25.h"
#include "hex2bin.h"
#include "mcu_isp.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr LibHidDeviceType_e kMotorChip = LibHidDeviceType_e(3);

// The value of a numeric key: hexadecimal, with or without 0x, blanks around it ignored.
bool hexValue(const QByteArray& text, uint32_t* out)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok, 16);
    // Values past 32 bits are refused instead of cut: 100000000 would otherwise become 0. On
    // failure *out keeps the caller's value. Digits are hexadecimal even without a prefix, so 800
    // means 2048.
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *out = uint32_t(v);
    return true;
}

}  // namespace

MotorUpgradeControl::MotorUpgradeControl(QObject* parent) : QObject(parent) {}

MotorUpgradeControl::~MotorUpgradeControl()
{
    freeImage();
}

void MotorUpgradeControl::freeImage()
{
    std::free(fileBuf_);
    fileBuf_ = nullptr;
}

void MotorUpgradeControl::initFilePathList(QStringList files)
{
    filePathList_ = files;
    analyzeFilePathList(files);
}

void MotorUpgradeControl::analyzeFilePathList(QStringList files)
{
    if (files.isEmpty()) {
        qWarning() << "mcu file path list is null!";
        return;
    }
    // The search is case-sensitive and looks at the whole path, and it ends as soon as both paths
    // are set.
    for (const QString& f : files) {
        if (f.contains(".hex"))
            hexFilePath_ = f;
        if (f.contains(".ini"))
            iniFilePath_ = f;
        if (!hexFilePath_.isEmpty() && !iniFilePath_.isEmpty())
            break;
    }
}

int MotorUpgradeControl::parseConfigFile(const char* path)
{
    if (!path)
        return -1;
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "can't open firmware ini file.";
        return -1;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Lines that start with # or 0, blank lines and lines without = are passed over and do not
        // count as errors.
        if (line.isEmpty() || line[0] == '\n' || line[0] == '#' || line[0] == '0' || !line.contains('='))
            continue;
        // The key is the text before the first = and the value the text after the last one: a=b=10
        // gives key a and value 0x10.
        const QList<QByteArray> parts = line.split('=');
        const QByteArray& key = parts.first();
        const QByteArray& value = parts.last();
        uint32_t v = 0;
        const bool numeric = hexValue(value, &v);
        // Each key except chipname must carry a number, including keys that are not used below, or
        // the whole file fails.
        if (!numeric && !key.contains("chipname")) {
            qWarning() << "value error!";
            return -1;
        }
        // Keys are matched by containment, so blanks around them do no harm. A key the file lacks
        // leaves its field as it was, 0 on a fresh object; for the page size triggerUpgrade
        // catches that.
        if (key.contains("app_flash_start_addr")) {
            appFlashStartAddr_ = v;
        } else if (key.contains("app_flash_end_addr")) {
            appFlashEndAddr_ = v;
        } else if (key.contains("flash_page_size")) {
            flashPageSize_ = v;
        } else if (key.contains("chipname")) {
            // The name is cut at the line end and at 127 bytes, so the cleared array keeps a
            // terminating zero. Blanks are not trimmed and take part in the CW32 chip comparison.
            std::memset(chipName_, 0, sizeof(chipName_));
            int n = value.indexOf('\n');
            if (n < 0)
                n = int(value.size());
            std::memcpy(chipName_, value.constData(), size_t(std::min<int>(n, int(sizeof(chipName_)) - 1)));
        }
    }
    return 0;
}

int MotorUpgradeControl::refuse(const QString& why)
{
    qWarning().noquote() << "mcu firmware refused before any erase:" << why;
    freeImage();
    // Cleared before the signals, so a directly connected slot that calls isActive already gets
    // false.
    active_ = false;
    emit sigImageRefused(why);
    emit sigUpgradeComplete(false);
    return -1;
}

QString MotorUpgradeControl::recordFault(const QString& path) const
{
    // The path is the lookup key and has to be spelled as in the record. The recorded sum is
    // lowered because toHex yields lower-case digits.
    const QString recorded = recordedMd5_.value(path).toLower();
    if (recorded.isEmpty())
        return {};
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reports false if the device cannot be read to its end, so a partly read file counts
    // as unreadable and not as a mismatch.
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QStringLiteral("%1 cannot be read").arg(QFileInfo(path).fileName());
    const QString md5 = QString::fromLatin1(hash.result().toHex());
    if (md5 != recorded)
        return QStringLiteral("%1 is not the file of the firmware record (MD5 %2, the record's %3, %4 bytes)")
            .arg(QFileInfo(path).fileName(), md5, recorded)
            .arg(f.size());
    return {};
}

int MotorUpgradeControl::triggerUpgrade()
{
    active_ = true;
    qDebug() << "motor_mcu_ic update begin";
    if (hexFilePath_.isEmpty() || iniFilePath_.isEmpty()) {
        emit sigControlHidThread(false);
        qWarning() << "file info is null!";
        active_ = false;
        emit sigUpgradeComplete(false);
        return -1;
    }
    // The HID reader keeps running while the package is prepared; startUpgrade pauses it when the
    // exchange with the chip begins.
    emit sigControlHidThread(false);
    // The files the record names, before anything of them is used.
    for (const QString& f : {hexFilePath_, iniFilePath_})
        if (const QString fault = recordFault(f); !fault.isEmpty())
            return refuse(fault);
    if (parseConfigFile(iniFilePath_.toUtf8().constData()) != 0)
        return refuse(QStringLiteral("flash_info.ini missing or not readable"));
    // Every size below is rounded to whole pages; without a page size nothing can be laid out.
    if (flashPageSize_ == 0) {
        qWarning() << "mcu flash page size is 0, update fail.";
        active_ = false;
        emit sigUpgradeComplete(false);
        return -1;
    }
    // The ini's region inside this chip's flash: another chip's package names another one.
    const uint64_t limit = addressLimit();
    // The end address is the last byte of the region, not one past it. With the CW32 limit of
    // 0x10000 an end of 0xFFFF passes and 0x10000 is refused; for the AT32 the start must be at
    // least 0x08000000 and the end below 0x08400000.
    if (appFlashEndAddr_ < appFlashStartAddr_ || appFlashStartAddr_ < flashWindowStart() ||
        (limit != 0 && uint64_t(appFlashEndAddr_) >= limit))
        return refuse(QStringLiteral("the ini's flash region 0x%1-0x%2 is not in this chip's flash (0x%3-0x%4)")
                          .arg(appFlashStartAddr_, 8, 16, QLatin1Char('0'))
                          .arg(appFlashEndAddr_, 8, 16, QLatin1Char('0'))
                          .arg(flashWindowStart(), 8, 16, QLatin1Char('0'))
                          .arg(limit == 0 ? 0xFFFFFFFFull : limit - 1, 8, 16, QLatin1Char('0')));
    fileBuf_ = static_cast<uint8_t*>(std::malloc(size_t(HEX2BIN_IMAGE_SIZE)));
    if (!fileBuf_) {
        qWarning() << "mcu file buffer malloc failed!";
        active_ = false;
        emit sigUpgradeComplete(false);
        return -1;
    }
    // 0xFF is what erased flash reads as. Gaps in the hex data are therefore programmed as erased
    // bytes, and the unused tail of the buffer matches what the AT32 checksum finds on the chip.
    std::memset(fileBuf_, 0xFF, size_t(HEX2BIN_IMAGE_SIZE));
    long size = 0, span = 0;
    const char* fault = nullptr;
    // fileBuf_[0] stands for appFlashStartAddr_, since startUpgrade writes fileBuf_ + off to start
    // + off. A hex file that parses but holds no data is refused too.
    if (hex2BinInRegion(hexFilePath_.toUtf8().constData(), {appFlashStartAddr_, appFlashEndAddr_}, fileBuf_, &size,
                        &span, &fault) != 0 ||
        size <= 0) {
        qWarning() << "hex2Bin failed, hex path:" << hexFilePath_ << ", size:" << size;
        return refuse(QString::fromUtf8(fault ? fault : "a hex file without data"));
    }
    // From the region's start to the highest data byte, gaps included.
    uint64_t rounded = uint64_t(span);
    // With pages of 2048 bytes a span of 5000 becomes 6144, three pages. A span below one page is
    // left as it is, so 1500 stays 1500.
    if (rounded >= flashPageSize_)
        rounded = (rounded + flashPageSize_ - 1) / flashPageSize_ * flashPageSize_;
    // The image holds 128 KiB; a rounding past it would program bytes it does not have.
    fileSize_ = uint32_t(std::min<uint64_t>(rounded, uint64_t(HEX2BIN_IMAGE_SIZE)));
    qDebug() << "fileSize_:" << fileSize_;
    // The + 1 follows from the inclusive end: 0x08000000 to 0x0801FFFF holds 0x20000 bytes, and an
    // image of exactly that size still passes.
    if (fileSize_ > uint32_t(appFlashEndAddr_ - appFlashStartAddr_ + 1u))
        return refuse(QStringLiteral("the image of %1 bytes is larger than the app partition").arg(fileSize_));
    if (limit != 0 && uint64_t(appFlashStartAddr_) + fileSize_ > limit)
        return refuse(QStringLiteral("the image ends past the addresses the chip's commands carry"));
    // Preparation ends here with active_ still true and the image still held. Both last until
    // startUpgrade finishes, by success or through upgradeExit.
    emit sigSendHidCmd(genStartUpgTargetCmd(kMotorChip), 32);
    return 0;
}

void MotorUpgradeControl::setStopFlag(bool stop)
{
    // This only records the request. The loops of startUpgrade read it between chunks or sectors,
    // and upgradeExit clears it so that the next run is not stopped at once.
    stopFlag_.exchange(stop);
}

bool MotorUpgradeControl::getStopFlag()
{
    return stopFlag_.load();
}

bool MotorUpgradeControl::isActive()
{
    return active_;
}

void MotorUpgradeControl::finishSuccess()
{
    // The reader is resumed before the end commands go out, the target's first and then the
    // device's.
    emit sigControlHidThread(false);
    emit sigSendHidCmd(genEndUpgTargetCmd(kMotorChip), 32);
    qInfo() << "motor write end";
    emit sigSendHidCmd(genEndUpgDeviceCmd(), 32);
    emit sigUpgradeProgress(100);
    emit sigUpgradeComplete(true);
    freeImage();
    // Dropped last, so isActive stays true for slots that the signals above call directly.
    active_ = false;
}

// AT32

At32UpgradeControl::At32UpgradeControl(QObject* parent) : MotorUpgradeControl(parent) {}

At32UpgradeControl::~At32UpgradeControl() = default;

void At32UpgradeControl::initUpgHandle(vn::os::hid::HidDevice* dev)
{
    // at32_set_hid_dev also clears the protocol layer's own stop flag. Both ends of startUpgrade
    // release the device again, so each run needs a new call here; a null pointer changes nothing.
    if (dev)
        at32_set_hid_dev(dev);
}

void At32UpgradeControl::setStopFlag(bool stop)
{
    // Two flags are needed: this one is read by the write loop, while at32_request_stop breaks the
    // waits and retries inside a running command. Passing false resets the first one only.
    MotorUpgradeControl::setStopFlag(stop);
    if (stop)
        at32_request_stop();
}

void At32UpgradeControl::upgradeExit()
{
    freeImage();
    emit sigControlHidThread(false);
    emit sigUpgradeComplete(false);
    active_ = false;
    // The base version resets just the loop's flag; the one in the protocol layer stays raised
    // until the next at32_set_hid_dev.
    MotorUpgradeControl::setStopFlag(false);
    at32_release_hid_dev();
}

void At32UpgradeControl::startUpgrade()
{
    if (fileSize_ == 0 || !fileBuf_)
        return upgradeExit();
    emit sigControlHidThread(true);
    const uint32_t start = appFlashStartAddr_;
    // Sectors in the region, rounded up. For 0x08000000 to 0x0801FFFF with pages of 2048 bytes
    // this is (131071 + 2047) / 2048 = 64.
    const uint16_t count = uint16_t((appFlashEndAddr_ - start + flashPageSize_ - 1) / flashPageSize_);
    if (at32_sync_baudrate() != 0) {
        qWarning() << "mcu isp pps isp cmd err";
        return upgradeExit();
    }
    qInfo() << "pps isp cmd success";
    emit sigUpgradeProgress(20);
    // Two of the three option bytes are filled below; the third stays 0 and ends the string for
    // the %s in the log.
    uint8_t version = 0, option[3] = {};
    if (at32_get_version_cmd(&version, &option[0], &option[1]) != 0) {
        qWarning() << "mcu isp query isp cmd err";
        return upgradeExit();
    }
    qInfo() << QString::asprintf("version %d", version);
    qInfo() << QString::asprintf("bid: %s", reinterpret_cast<const char*>(option));
    emit sigUpgradeProgress(30);
    bool written = false;
    // Up to five full passes. A chunk that failed may be partly programmed, and flash has to be
    // erased before it is programmed again, so a new pass starts over from the erase and not from
    // the failed chunk.
    for (int attempt = 0; attempt < 5 && !written; ++attempt) {
        // After a failed write the chip may still be waiting for the rest of a command. The byte
        // stream has to be lined up again before the erase command, and if that fails further
        // passes are pointless.
        if (attempt > 0 && at32_resync_cmd_session() != 0) {
            qWarning() << "AT32 resync cmd session failed, give up restarting write";
            break;
        }
        at32_erase_sectors_cmd(0, count);
        qInfo() << QString::asprintf("erase done: %d sectors", count);
        emit sigUpgradeProgress(50);
        bool chunkFailed = false;
        // 256 bytes is the most at32_write_memory_cmd takes. An image of 1500 bytes goes out as
        // five chunks of 256 and one of 220.
        for (uint32_t off = 0; off < fileSize_; off += 256) {
            // A stop request leaves the run at once and is not treated as a failed pass that could
            // be repeated.
            if (getStopFlag())
                return upgradeExit();
            const uint32_t chunk = std::min<uint32_t>(256, fileSize_ - off);
            qDebug() << QString::asprintf("write page: %d data, data size: %d", int(off / flashPageSize_ + 1),
                                          int(chunk));
            if (at32_write_memory_cmd(start + off, fileBuf_ + off, chunk) != 0) {
                qWarning() << "mcu isp write data isp cmd err";
                chunkFailed = true;
                break;
            }
        }
        written = !chunkFailed;
    }
    if (!written) {
        qWarning() << "mcu isp write data isp cmd err, retry failed";
        return upgradeExit();
    }
    qInfo() << QString::asprintf("write done: %d bytes", int(fileSize_));
    emit sigUpgradeProgress(80);
    uint32_t crc = 0;
    if (at32_firmware_crc_cmd(start, count, &crc) != 0) {
        qWarning() << "mcu isp firmware crc isp cmd err";
        return upgradeExit();
    }
    // The chip's checksum covers whole sectors: the image, then erased bytes.
    const uint64_t covered = uint64_t(count) * flashPageSize_;
    // 64 sectors of 2048 bytes are 131072, just the size of the buffer. With 128 sectors the other
    // 131072 bytes lie past it, and the loop below feeds them to the checksum one 0xFF at a time.
    const uint32_t inImage = uint32_t(std::min<uint64_t>(covered, uint64_t(HEX2BIN_IMAGE_SIZE)));
    uint32_t local = at32_crc32_update(0xFFFFFFFFu, fileBuf_, inImage);
    const uint8_t erased = 0xFF;
    for (uint64_t n = inImage; n < covered; ++n)
        local = at32_crc32_update(local, &erased, 1);
    qInfo() << QString::asprintf("mcu update data real crc32: 0x%08x, firmware crc isp cmd crc32: 0x%08x", local, crc);
    if (local != crc) {
        qWarning() << "mcu update crc32 verify failed";
        return upgradeExit();
    }
    // The new firmware is started only once both checksums agree.
    if (at32_jump_cmd(start) != 0) {
        qWarning() << "mcu isp jump isp cmd err";
        return upgradeExit();
    }
    qInfo() << "set flash jump isp cmd success";
    emit sigUpgradeProgress(90);
    finishSuccess();
    // Dropped after finishSuccess; AT32 sends and receives then fail on the null device until
    // initUpgHandle supplies one again.
    at32_release_hid_dev();
}

// CW32

Cw32UpgradeControl::Cw32UpgradeControl(QObject* parent) : MotorUpgradeControl(parent) {}

Cw32UpgradeControl::~Cw32UpgradeControl()
{
    MotorUpgradeControl::setStopFlag(false);
}

void Cw32UpgradeControl::initUpgHandle(vn::os::hid::HidDevice* dev)
{
    if (dev)
        mcu_isp_set_hid_dev(dev);
}

void Cw32UpgradeControl::upgradeExit()
{
    freeImage();
    // Sector 0 is blanked while the HID reader is still paused, since the signal that resumes it
    // comes further down. A failure here is only logged, as the run has already failed.
    if (flashTouched_) {
        if (mcu_isp_erase_flash_sector_cmd(0) != 0)
            qWarning() << "mcu isp erase flash sector isp cmd err";
    } else {
        qInfo() << "mcu flash not touched, the working firmware is kept";
    }
    flashTouched_ = false;
    emit sigControlHidThread(false);
    emit sigUpgradeComplete(false);
    active_ = false;
    setStopFlag(false);
}

void Cw32UpgradeControl::startUpgrade()
{
    flashTouched_ = false;
    emit sigControlHidThread(true);
    uint8_t chipId[MCU_ISP_REPLY_MAX] = {};
    // One byte is held back from the length, so the zeroed buffer still ends in 0 when it is
    // logged with %s.
    uint32_t chipIdLen = sizeof(chipId) - 1;
    if (mcu_isp_query_cmd(chipId, &chipIdLen) != 0) {
        qWarning() << "mcu isp query isp cmd err";
        return upgradeExit();
    }
    qInfo() << QString::asprintf("chipIdLen: %d", int(chipIdLen));
    qInfo() << QString::asprintf("chipId %s", reinterpret_cast<const char*>(chipId));
    qInfo() << QString::asprintf("chipName_ %s", chipName_);
    // The chip's reply sets the length of the comparison, capped at the 128 bytes of chipName_. A
    // name shorter than the reply is compared with its zero padding and so differs, unless the
    // reply has zeros there as well.
    if (std::memcmp(chipId, chipName_, std::min<size_t>(chipIdLen, sizeof(chipName_))) != 0) {
        qWarning() << "motor mcu chip name verify err";
        const QString chip = QString::fromLatin1(reinterpret_cast<const char*>(chipId),
                                                 qsizetype(strnlen(reinterpret_cast<const char*>(chipId), chipIdLen)));
        // No erase has been sent yet, so flashTouched_ is false and upgradeExit leaves the working
        // firmware in place.
        emit sigImageRefused(QStringLiteral("the package is for chip %1, the motor chip is %2")
                                 .arg(QString::fromLatin1(chipName_), chip));
        return upgradeExit();
    }
    qInfo() << "chipname get success";
    emit sigUpgradeProgress(20);
    if (mcu_isp_pps_cmd() != 0) {
        qWarning() << "mcu isp pps isp cmd err";
        return upgradeExit();
    }
    qInfo() << "pps isp cmd success";
    emit sigUpgradeProgress(30);
    const uint32_t start = appFlashStartAddr_, end = appFlashEndAddr_;
    // One erase per page: 0x0000 to 0xFFFF with pages of 512 bytes takes 128 of them, the last at
    // 0xFE00.
    for (uint32_t a = start; a < end; a += flashPageSize_) {
        if (getStopFlag())
            return upgradeExit();
        // Set before the command and not after it: an erase whose reply is lost may still have
        // happened.
        flashTouched_ = true;
        // The cast loses nothing, as triggerUpgrade has refused regions that end at 0x10000 or
        // above.
        if (mcu_isp_erase_flash_sector_cmd(uint16_t(a)) != 0) {
            qWarning() << "mcu isp erase flash sector isp cmd err";
            return upgradeExit();
        }
        qDebug() << QString::asprintf("erase flash sector 0x%x success", a);
        // Ends the loop if the 32-bit address would wrap. From 0x200 a page size of 0xFFFFFF00
        // leads to 0x100, which is below end again, and the loop would go on.
        if (a + flashPageSize_ < a)
            break;
    }
    qInfo() << QString::asprintf("erase done, startAddr=0x%x, endAddr=0x%x", start, end);
    if (mcu_isp_set_base_addr_cmd() != 0) {
        qWarning() << "mcu isp set base addr isp cmd err";
        return upgradeExit();
    }
    qInfo() << "set base addr isp cmd success";
    emit sigUpgradeProgress(50);
    if (fileSize_ == 0 || !fileBuf_)
        return upgradeExit();
    // Chunks of 48 bytes: an image of 1500 bytes takes 31 full ones and a last one of 12. A chunk
    // that fails ends the run; there is no second pass as for the AT32.
    for (uint32_t off = 0; off < fileSize_; off += 48) {
        if (getStopFlag())
            return upgradeExit();
        const uint32_t chunk = std::min<uint32_t>(48, fileSize_ - off);
        qDebug() << QString::asprintf("write page: %d data, data size: %d", int(off / flashPageSize_ + 1), int(chunk));
        if (mcu_isp_write_data_cmd(uint16_t(start + off), fileBuf_ + off, chunk) != 0) {
            qWarning() << "mcu isp write data isp cmd err";
            return upgradeExit();
        }
    }
    qInfo() << QString::asprintf("write done: %d bytes", int(fileSize_));
    emit sigUpgradeProgress(80);
    uint16_t deviceCrc = 0;
    if (mcu_isp_verify_data_crc_cmd(uint16_t(start), uint16_t(fileSize_), &deviceCrc) != 0) {
        qWarning() << "mcu isp verify data crc isp cmd err";
        return upgradeExit();
    }
    // Covers just the bytes that were written, including the 0xFF fill up to the page end, whereas
    // the AT32 checksum spans the whole region.
    const uint16_t local = crc16_x25(fileBuf_, fileSize_);
    qInfo() << QString::asprintf("mcu update data real crc16: 0x%x, verify data isp cmd crc16: 0x%x", local, deviceCrc);
    if (local != deviceCrc) {
        qWarning() << "mcu updata crc16 verify failed";
        return upgradeExit();
    }
    qInfo() << "mcu updata crc16 verify success";
    // Comes after the checksum has matched. If it fails, the run still goes through upgradeExit,
    // which blanks sector 0 because the flash has been touched.
    if (mcu_isp_set_flash_read_out_level_cmd() != 0) {
        qWarning() << "mcu isp set flash read out level isp cmd err";
        return upgradeExit();
    }
    qInfo() << "set flash read out level isp cmd success";
    if (mcu_isp_jump_cmd(start) != 0) {
        qWarning() << "mcu isp jump isp cmd err";
        return upgradeExit();
    }
    qInfo() << "set flash jump isp cmd success";
    emit sigUpgradeProgress(90);
    finishSuccess();
}
