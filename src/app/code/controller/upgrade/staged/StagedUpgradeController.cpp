#include "StagedUpgradeController.h"

#include "VnDeviceUpgrade.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnHidChecksum.h"

#include <QDebug>

StagedUpgradeController::StagedUpgradeController(QObject* parent, vn::Clock clock)
    : BaseDeviceUpgradeController(parent), clock_(clock)
{}

StagedUpgradeController::~StagedUpgradeController()
{
    preArm_.reset();
    for (StageEntry& e : stages_) {
        e.stage->release();
        delete e.stage;
    }
    stages_.clear();
}

void StagedUpgradeController::addStage(UpgradeStage* stage, int weight)
{
    if (!stage)
        return;
    const int start = stages_.isEmpty() ? 10 : stages_.last().startPercent + stages_.last().weight;
    stages_.append({stage, start, weight});
    connect(stage, &UpgradeStage::sigProgress, this, &StagedUpgradeController::onStageProgress);
    connect(stage, &UpgradeStage::sigCompleted, this, &StagedUpgradeController::onStageCompleted);
    connect(stage, &UpgradeStage::sigImageRefused, this, &BaseDeviceUpgradeController::sigImageRefused);
    connect(stage, &UpgradeStage::sigWaitingForRestart, this, &BaseDeviceUpgradeController::sigWaitingRestart);
    connect(stage, &UpgradeStage::sigStopComplete, this, &BaseDeviceUpgradeController::stopUpgradeComplete);
}

int StagedUpgradeController::indexOfStage(UpgradeStage* stage) const
{
    if (!stage)
        return -1;
    for (int i = 0; i < stages_.size(); ++i)
        if (stages_[i].stage == stage)
            return i;
    return -1;
}

bool StagedUpgradeController::initUpgradeModel(VnUpgradeInfoModel* model)
{
    if (!model)
        return false;
    upgradeModel_ = model;
    for (const StageEntry& e : stages_) {
        if (!e.stage->init(model)) {
            emit sigUpgradeStatusChanged(UpgradeFailed);
            return false;
        }
    }
    return true;
}

quint8 StagedUpgradeController::getNeedFlagArray(QByteArray& flags, int& count)
{
    count = int(stages_.size());
    const VnDeviceRemoteInfo* remote = upgradeModel_ ? upgradeModel_->getRemoteInfo() : nullptr;
    if (!remote || remote->version.isEmpty()) {
        qInfo() << "StagedUpgradeController::getNeedFlagArray, no remote version info, upgrade all stages, stageCount:"
                << count;
        flags = QByteArray(count, char(1));
        return quint8(count);
    }
    const QStringList local = upgradeModel_->getLocalInfo().version.split('/');
    const QStringList remoteParts = remote->version.split('/');
    count = int(std::min(stages_.size(), remoteParts.size()));
    flags = QByteArray(count, char(0));
    quint8 n = 0;
    for (int i = 0; i < count; ++i) {
        QString lv = local.size() > i + 1 ? local[i + 1] : QStringLiteral("0.0.0");
        if (i == 0 && lv == QStringLiteral("0.0.0"))
            lv = local[0];
        if (VnDeviceUpgrade::compareSingleVersion(lv, remoteParts[i]) != 0) {
            flags[i] = 1;
            ++n;
        }
    }
    return n;
}

void StagedUpgradeController::startUpgradeDevice()
{
    if (stages_.isEmpty())
        return;
    if (getNeedFlagArray(needFlags_, needCnt_) == 0) {
        qInfo() << "needCnt is zero";
        needFlags_ = QByteArray(needCnt_, char(1));
    }
    for (int i = 0; i < needCnt_ && i < stages_.size(); ++i)
        stages_[i].stage->needUpgrade = needFlags_[i] == 1;
    currentIndex_ = 0;
    stages_[0].stage->startImmediately();
}

void StagedUpgradeController::startUpgradeIC(UpgradeICType type)
{
    if (currentIndex_ < 0 || currentIndex_ >= stages_.size())
        return;
    qDebug() << "StagedUpgradeController::startUpgradeIC, currentIndex_:" << currentIndex_ << ", type:" << type;
    UpgradeStage* s = stages_[currentIndex_].stage;
    if (s->matchesIcType(type))
        s->trigger();
}

void StagedUpgradeController::onDeviceRestartComplete()
{
    if (currentIndex_ < 0 || currentIndex_ >= stages_.size())
        return;
    qDebug() << "StagedUpgradeController::onDeviceRestartComplete, currentIndex_:" << currentIndex_;
    UpgradeStage* s = stages_[currentIndex_].stage;
    if (s->waitsForDeviceRestart())
        s->onDeviceRestartComplete();
}

bool StagedUpgradeController::isReadyRelease()
{
    for (const StageEntry& e : stages_)
        if (e.stage->isActive())
            return false;
    return true;
}

void StagedUpgradeController::stopUpgrade()
{
    qInfo() << "StagedUpgradeController::stopUpgrade";
    for (const StageEntry& e : stages_)
        e.stage->stop();
}

void StagedUpgradeController::advanceToStage(int index)
{
    currentIndex_ = index;
    UpgradeStage* s = stages_[index].stage;
    const int d = s->preArmDelayMs();
    if (d < 1) {
        s->arm();
        return;
    }
    preArm_ = std::make_unique<vn::ClockTimer>(clock_);
    preArm_->setSingleShot(true);
    connect(preArm_.get(), &vn::ClockTimer::timeout, this, [this, s, d] {
        qInfo() << "StagedUpgradeController::advanceToStage, delaying arm() by" << d << "ms";
        s->arm();
    });
    preArm_->start(d);
}

void StagedUpgradeController::onStageProgress(int percent)
{
    const int i = indexOfStage(qobject_cast<UpgradeStage*>(sender()));
    if (i < 0)
        return;
    const StageEntry& e = stages_[i];
    const int overall = int(e.weight / 100.0 * percent) + e.startPercent;
    if (overall > lastProgress_ && overall >= 0 && overall <= 100) {
        lastProgress_ = overall;
        emit sigProgressUpdate(overall);
    }
}

void StagedUpgradeController::onStageCompleted(bool isComplete)
{
    const int i = indexOfStage(qobject_cast<UpgradeStage*>(sender()));
    if (i < 0)
        return;
    if (!isComplete) {
        qCritical() << "upgrade fail in StagedUpgradeController::onStageCompleted, stage index:" << i;
        emit sigUpgradeStatusChanged(UpgradeFailed);
        return;
    }
    stages_[i].stage->release();
    if (i + 1 < stages_.size()) {
        qInfo() << "stage index:" << i << "completed, advancing to next stage";
        advanceToStage(i + 1);
        return;
    }
    if (stages_.size() >= 2)
        emit sigSendHidCmd(genEndUpgDeviceCmd(), 32);
    emit sigUpgradeStatusChanged(UpgradeSucceeded);
}

Fic760xSingleUpgradeController::Fic760xSingleUpgradeController(QObject* parent, int snOffset, UpgradeStageEnv env)
    : StagedUpgradeController(parent, env.clock)
{
    addStage(new Fic760xUpgradeStage(this, snOffset, env), 90);
}

KessaUpgradeController::KessaUpgradeController(QObject* parent, int snOffset, int chipVariant, UpgradeStageEnv env)
    : StagedUpgradeController(parent, env.clock)
{
    addStage(new Fic760xUpgradeStage(this, snOffset, env), 10);
    addStage(new ListenUpgradeStage(this, chipVariant, env), 80);
}

DravikUpgradeController::DravikUpgradeController(QObject* parent, int snOffset, int chipVariant, UpgradeStageEnv env)
    : StagedUpgradeController(parent, env.clock)
{
    addStage(new Fic760xUpgradeStage(this, snOffset, env), 10);
    addStage(new ListenUpgradeStage(this, chipVariant, env), 70);
    addStage(new MotorUpgradeStage(this, chipVariant, env), 10);
}
