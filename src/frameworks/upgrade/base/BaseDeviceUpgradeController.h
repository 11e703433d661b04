#pragma once

#include "LineTaskObjet.h"
#include "VnDeviceUpgradeInfo.h"

#include <QByteArray>

#include <memory>

// State of an upgrade as a controller reports it.
enum UpgradeState : int {
    UpgradeStarted = 0,
    UpgradeInProgress = 1,
    UpgradeFailed = 2,
    UpgradeSucceeded = 3,
};

// Which part acknowledged an upgrade start: 0 the whole device, else the sub-device
// number (2 the audio chip, 3 the motor MCU).
using UpgradeICType = int;

// Base of every upgrade controller: writes one model's firmware into one device.
// Created on the GUI thread; subclasses that work on other threads queue their
// signals through enqueueTask so they are emitted on the controller's thread.
class BaseDeviceUpgradeController : public LineTaskObjet {
    Q_OBJECT
public:
    explicit BaseDeviceUpgradeController(QObject* parent = nullptr);
    ~BaseDeviceUpgradeController() override;

    // Keeps the model alive for as long as the controller lives.
    void holdUpgradeModel(std::shared_ptr<VnUpgradeInfoModel> model) { modelHold_ = std::move(model); }

    virtual bool initUpgradeModel(VnUpgradeInfoModel* model);
    virtual void startUpgradeDevice() {}
    virtual void startUpgradeIC(UpgradeICType type) { Q_UNUSED(type); }
    virtual void onDeviceRestartComplete() {}
    virtual bool isReadyRelease() { return true; }
    virtual void stopUpgrade() {}
    virtual void onCmdVerUpdAck(quint8 result) { Q_UNUSED(result); }

signals:
    void sigProgressUpdate(int progress);
    void sigUpgradeStatusChanged(UpgradeState state);
    // Before the UpgradeFailed of a file that is not firmware for this device, refused
    // with nothing written; why names the check.
    void sigImageRefused(QString why);
    void sigWaitingRestart();
    void sigSendHidCmd(QByteArray cmd, int length);
    void sigReadyReleaseSelf();

public slots:
    void stopUpgradeComplete();

protected:
    VnUpgradeInfoModel* upgradeModel_ = nullptr;

private:
    std::shared_ptr<VnUpgradeInfoModel> modelHold_;
};

Q_DECLARE_METATYPE(UpgradeState)
