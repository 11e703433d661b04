#pragma once

#include "BaseDeviceUpgradeController.h"
#include "VnMutex.h"

#include <QString>

#include <atomic>
#include <thread>

class PostDeviceRemoteInfo;

// Base of the controllers whose flashing is one long blocking call (an outside program
// or a chip library): picks the firmware file, runs upgradeDeviceFunc on a worker
// thread and reports through the task queue, so every signal is emitted on the
// controller's thread. A final subclass calls joinWorker() first in its destructor.
class BaseThirdUpgradeController : public BaseDeviceUpgradeController {
    Q_OBJECT
public:
    explicit BaseThirdUpgradeController(QObject* parent = nullptr);
    ~BaseThirdUpgradeController() override;

    // Owner thread.
    bool initUpgradeModel(VnUpgradeInfoModel* model) override;
    void startUpgradeDevice() override;
    void onDeviceRestartComplete() override {}
    // Any thread.
    bool isReadyRelease() override { return readyRelease_.load(); }
    // Asks a running worker to stop where it can; once no worker runs the controller
    // reports itself ready for release (sigReadyReleaseSelf).
    void stopUpgrade() override;

    // The file a model's description points at: the last file of the last group that
    // has files, found among the model's files or in the firmware folder; empty when
    // there is none.
    static QString selectFirmwarePath(const VnUpgradeInfoModel* model, const PostDeviceRemoteInfo* remote);

protected:
    // Worker thread: flash the file and end with finishUpgrade.
    virtual void upgradeDeviceFunc(QString firmwarePath) = 0;

    // Any thread.
    void emitUpgradeFailed();
    void finishUpgrade(UpgradeState state);
    // The file is not firmware for this device, refused with nothing written: why, then
    // UpgradeFailed.
    void refuseImage(const QString& why);
    bool stopRequested() const { return stopAsked_.load(); }
    // Waits for a running worker. Owner thread (destructors).
    void joinWorker();

    PostDeviceRemoteInfo* remoteInfo_ = nullptr;

private:
    void workerDone();

    std::thread worker_;
    std::atomic<bool> readyRelease_{false};
    std::atomic<bool> stopAsked_{false};
    vn::Mutex runMutex_;
    bool running_ VN_GUARDED_BY(runMutex_) = false;
    bool releaseOnEnd_ VN_GUARDED_BY(runMutex_) = false;
};
