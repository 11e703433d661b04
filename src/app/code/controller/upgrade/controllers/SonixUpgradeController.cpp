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

bool SonixUpgradeController::imageFitsCamera(const QByteArray& image)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.constData());
    if (const char* fault = SonixCam_ImageFault(bytes, uint32_t(image.size()))) {
        qCritical() << "not a firmware image:" << fault << ", size:" << image.size();
        return false;
    }
    uint16_t imageChip = 0;
    uint16_t cameraChip = 0;
    SonixCam_ImageChipId(bytes, uint32_t(image.size()), &imageChip);
    if (scCtrl_->getChipId(cameraChip) != 0) {
        qCritical().noquote() << "camera chip id unknown, image is for chip: 0x" + QString::number(imageChip, 16);
        return false;
    }
    if (cameraChip != imageChip) {
        qCritical().noquote() << "image is for chip: 0x" + QString::number(imageChip, 16) + ", camera chip: 0x" +
                                     QString::number(cameraChip, 16);
        return false;
    }
    uint32_t flashSize = 0;
    if (scCtrl_->getFlashSize(flashSize) == 0) {
        if (quint64(image.size()) > flashSize) {
            qCritical() << "image larger than the serial flash, image:" << image.size() << ", flash:" << flashSize;
            return false;
        }
    } else {
        qWarning() << "serial flash size unknown, image size not checked:" << image.size();
    }
    return true;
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
        finishUpgrade(UpgradeFailed);
        return;
    }
    if (!imageFitsCamera(image)) {
        finishUpgrade(UpgradeFailed);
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
