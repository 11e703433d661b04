#include "SonixUpgradeController.h"

#include "SonixCam.h"
#include "SonixCameraCtrl.h"

#include <QDebug>
#include <QFile>
#include <QThread>

SonixUpgradeController::SonixUpgradeController(QObject* parent, bool hasRecord,
                                               std::shared_ptr<SonixCameraCtrl> control, vn::Clock clock)
    : BaseThirdUpgradeController(parent), scCtrl_(std::move(control)), clock_(clock),
      pause_([](qint64 ms) { QThread::msleep(quint32(ms)); })
{
    if (!hasRecord) {
        qCritical() << "handle is null!";
        emitUpgradeFailed();
    } else if (!scCtrl_) {
        qCritical() << "getSonixCameraCtrl fail!";
        emitUpgradeFailed();
    }
}

SonixUpgradeController::~SonixUpgradeController()
{
    qDebug() << "~SonixUpgradeController";
    joinWorker();
    scCtrl_.reset();
}

void SonixUpgradeController::onBurnProgress(void* context, float fraction)
{
    qInfo() << "burnerFW process:" << fraction;
    auto* self = static_cast<SonixUpgradeController*>(context);
    if (!self)
        return;
    const int p = int(fraction * 100.0f);
    self->enqueueTask([self, p] { emit self->sigProgressUpdate(p); });
}

QString SonixUpgradeController::imageFault(const QByteArray& image)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.constData());
    if (const char* fault = SonixCam_ImageFault(bytes, uint32_t(image.size()))) {
        qCritical() << "not a firmware image:" << fault << ", size:" << image.size();
        return QStringLiteral("not a firmware image: %1 (%2 bytes)").arg(QString::fromUtf8(fault)).arg(image.size());
    }
    uint16_t imageChip = 0;
    uint16_t cameraChip = 0;
    SonixCam_ImageChipId(bytes, uint32_t(image.size()), &imageChip);
    if (scCtrl_->getChipId(cameraChip) != 0) {
        qCritical().noquote() << "camera chip id unknown, image is for chip: 0x" + QString::number(imageChip, 16);
        return QStringLiteral("the camera's chip id is unknown, the image is for chip 0x%1")
            .arg(QString::number(imageChip, 16));
    }
    if (cameraChip != imageChip) {
        qCritical().noquote() << "image is for chip: 0x" + QString::number(imageChip, 16) + ", camera chip: 0x" +
                                     QString::number(cameraChip, 16);
        return QStringLiteral("the image is for chip 0x%1, the camera's chip is 0x%2")
            .arg(QString::number(imageChip, 16), QString::number(cameraChip, 16));
    }
    // The vendor and product the image's parameter table names against those the camera's own
    // table gives; a camera whose table is gone (an interrupted burn) cannot say.
    uint16_t imageVendor = 0, imageProduct = 0, cameraVendor = 0, cameraProduct = 0;
    if (!SonixCam_ImageIds(bytes, uint32_t(image.size()), &imageVendor, &imageProduct))
        return QStringLiteral("not a firmware image: no vendor and product id (%1 bytes)").arg(image.size());
    if (scCtrl_->getTableIds(cameraVendor, cameraProduct) == 0) {
        const auto id = [](uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')); };
        if (imageVendor != cameraVendor || imageProduct != cameraProduct) {
            qCritical().noquote() << "image is for " + id(imageVendor) + ":" + id(imageProduct) + ", camera is " +
                                         id(cameraVendor) + ":" + id(cameraProduct);
            return QStringLiteral("the image is for device %1:%2, the camera is %3:%4")
                .arg(id(imageVendor), id(imageProduct), id(cameraVendor), id(cameraProduct));
        }
    } else {
        qWarning() << "camera's own vendor and product id unknown, the image's not compared";
    }
    uint32_t flashSize = 0;
    if (scCtrl_->getFlashSize(flashSize) == 0) {
        if (quint64(image.size()) > flashSize) {
            qCritical() << "image larger than the serial flash, image:" << image.size() << ", flash:" << flashSize;
            return QStringLiteral("the image of %1 bytes is larger than the camera's serial flash of %2")
                .arg(image.size())
                .arg(flashSize);
        }
    } else {
        qWarning() << "serial flash size unknown, image size not checked:" << image.size();
    }
    return {};
}

void SonixUpgradeController::upgradeDeviceFunc(QString filePath)
{
    if (!scCtrl_) {
        qCritical() << "scCtrl_ is null";
        finishUpgrade(UpgradeFailed);
        return;
    }
    qInfo() << "upgradeDeviceFunc filePath:" << filePath;
    QFile file(filePath);
    if (!file.exists()) {
        qCritical() << "file not exists:" << filePath;
        finishUpgrade(UpgradeFailed);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "failed to open file:" << file.errorString();
        finishUpgrade(UpgradeFailed);
        return;
    }
    QByteArray image = file.readAll();
    file.close();
    if (image.isEmpty()) {
        qCritical() << "firmware file is empty:" << filePath;
        refuseImage(QStringLiteral("the firmware file is empty"));
        return;
    }
    if (const QString fault = imageFault(image); !fault.isEmpty()) {
        refuseImage(fault);
        return;
    }
    if (scCtrl_->setWriteProtectedSF(true) != 0) {
        qCritical() << "Failed to disable serial flash write protection.";
        finishUpgrade(UpgradeFailed);
        return;
    }
    // Every block the image covers is erased, not only the first four.
    const quint32 blocks = blocksFor(quint32(image.size()));
    for (quint32 b = 0; b < blocks; ++b) {
        if (stopRequested()) {
            qWarning() << "Sonix upgrade stopped before block:" << b;
            finishUpgrade(UpgradeFailed);
            return;
        }
        const quint32 address = b * kBlockSize;
        const qint64 t0 = clock_.nowMs();
        qInfo() << "blockEraseSF begin:" << address;
        if (scCtrl_->blockEraseSF(address) != 0) {
            qCritical() << "Failed to blockEraseSF:" << address;
            finishUpgrade(UpgradeFailed);
            return;
        }
        const qint64 elapsed = clock_.nowMs() - t0;
        qInfo() << "blockEraseSF end:" << address << ", elapsedMs:" << elapsed;
        if (elapsed < 500) {
            qInfo() << "blockEraseSF sleepMs:" << 1000 - elapsed;
            pause_(1000 - elapsed);
        }
    }
    if (stopRequested()) {
        finishUpgrade(UpgradeFailed);
        return;
    }
    const int ret = scCtrl_->burnerFW(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), nullptr,
                                      &SonixUpgradeController::onBurnProgress, this, true);
    qInfo() << "burnerFW ret:" << ret;
    if (ret < 0) {
        finishUpgrade(UpgradeFailed);
        return;
    }
    const int restarted = scCtrl_->restart();
    qInfo() << "restart ret:" << restarted;
    if (restarted != 0)
        qWarning() << "camera restart failed after a successful burn; the new firmware runs after a power cycle";
    finishUpgrade(UpgradeSucceeded);
}
