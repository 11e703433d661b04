#pragma once

#include "BaseThirdUpgradeController.h"
#include "VnClock.h"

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

    // Blocks to erase for an image of length bytes.
    static quint32 blocksFor(quint32 length) { return (length + kBlockSize - 1) / kBlockSize; }

protected:
    void upgradeDeviceFunc(QString filePath) override;

private:
    static void onBurnProgress(void* context, float fraction);
    // Waits ms on the injected clock; false when a stop was asked meanwhile.
    void pause(qint64 ms);

    std::shared_ptr<SonixCameraCtrl> scCtrl_;
    vn::Clock clock_;
};
