#pragma once

#include "BaseThirdUpgradeController.h"
#include "VnClock.h"

#include <QByteArray>

#include <functional>
#include <memory>

class SonixCameraCtrl;

// Flashes a camera built on a Sonix image chip through its camera control: lifts the
// serial flash's write protection, erases the 64 KiB blocks the image needs, burns the
// image with progress and restarts the camera.
class SonixUpgradeController : public BaseThirdUpgradeController {
    Q_OBJECT
public:
    static constexpr quint32 kBlockSize = 0x10000;

    // control: the camera of the device under upgrade (null: the upgrade fails at once);
    // hasRecord: whether the session had a device record at all.
    SonixUpgradeController(QObject* parent, bool hasRecord, std::shared_ptr<SonixCameraCtrl> control,
                           vn::Clock clock = vn::Clock());
    ~SonixUpgradeController() override;

    // Replaces the wait after a quick erase (tests). Owner thread, before start.
    void setPauseFunc(std::function<void(qint64 ms)> pause) { pause_ = std::move(pause); }

    // Blocks to erase for an image of length bytes.
    static quint32 blocksFor(quint32 length) { return (length + kBlockSize - 1) / kBlockSize; }

protected:
    void upgradeDeviceFunc(QString filePath) override;

private:
    static void onBurnProgress(void* context, float fraction);
    // Why the image is not firmware for this camera (not a whole image by its own fields,
    // another chip id, larger than the flash); empty when it is.
    QString imageFault(const QByteArray& image);

    std::shared_ptr<SonixCameraCtrl> scCtrl_;
    vn::Clock clock_;
    std::function<void(qint64 ms)> pause_;
};
