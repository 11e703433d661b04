#pragma once

// Upgrade controller of the camera families whose firmware spans several chips
// flashed one after the other: decides from the local and remote versions which
// stages run, advances from stage to stage, maps each stage's progress onto one
// overall band and routes the device's acknowledgements and restart to the stage that
// waits for them. GUI thread.

#include "BaseDeviceUpgradeController.h"
#include "UpgradeStages.h"
#include "VnClockTimer.h"

#include <QByteArray>
#include <QList>

#include <memory>

class StagedUpgradeController : public BaseDeviceUpgradeController {
    Q_OBJECT
public:
    struct StageEntry {
        UpgradeStage* stage = nullptr;
        int startPercent = 0;
        int weight = 0;
    };

    explicit StagedUpgradeController(QObject* parent = nullptr, vn::Clock clock = {});
    ~StagedUpgradeController() override;

    bool initUpgradeModel(VnUpgradeInfoModel* model) override;
    void startUpgradeDevice() override;
    void startUpgradeIC(UpgradeICType type) override;
    void onDeviceRestartComplete() override;
    bool isReadyRelease() override;
    void stopUpgrade() override;

    void addStage(UpgradeStage* stage, int weight);
    quint8 getNeedFlagArray(QByteArray& flags, int& count);
    int indexOfStage(UpgradeStage* stage) const;
    void advanceToStage(int index);

    const QList<StageEntry>& stages() const { return stages_; }
    int currentIndex() const { return currentIndex_; }

public slots:
    void onStageProgress(int percent);
    void onStageCompleted(bool isComplete);

private:
    QList<StageEntry> stages_;
    int currentIndex_ = -1;
    int lastProgress_ = -1;
    QByteArray needFlags_;
    int needCnt_ = 0;
    vn::Clock clock_;
    std::unique_ptr<vn::ClockTimer> preArm_;
};

class Fic760xSingleUpgradeController : public StagedUpgradeController {
    Q_OBJECT
public:
    Fic760xSingleUpgradeController(QObject* parent, int snOffset, UpgradeStageEnv env = UpgradeStageEnv::session());
};

class KessaUpgradeController : public StagedUpgradeController {
    Q_OBJECT
public:
    KessaUpgradeController(QObject* parent, int snOffset, int chipVariant,
                           UpgradeStageEnv env = UpgradeStageEnv::session());
};

class DravikUpgradeController : public StagedUpgradeController {
    Q_OBJECT
public:
    DravikUpgradeController(QObject* parent, int snOffset, int chipVariant,
                            UpgradeStageEnv env = UpgradeStageEnv::session());
};
