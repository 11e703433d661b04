#include "UpgradeStages.h"

#include "Fic760xUpgradeControl.h"
#include "ListenUpgradeControl.h"
#include "MotorUpgradeControl.h"
#include "VnDeviceUpgradeInfo.h"
#include "VnHandedOverConnect.h"
#include "VnThreadName.h"

#include <QDebug>
#include <QThread>

void UpgradeStage::makeThread(const char* name)
{
    thread_ = new QThread;
    connect(
        thread_, &QThread::started, thread_, [name] { vnSetThreadName(name); }, Qt::DirectConnection);
    connect(
        thread_, &QThread::finished, thread_, [this] { workerEnded_.store(true, std::memory_order_release); },
        Qt::DirectConnection);
}

void UpgradeStage::releaseWorker(QObject* control)
{
    if (thread_) {
        thread_->quit();
        thread_->wait();
        (void)workerEnded_.load(std::memory_order_acquire);
        delete thread_;
        thread_ = nullptr;
    }
    if (control) {
        disconnect(control, nullptr, nullptr, nullptr);
        delete control;
    }
}

QHash<QString, QString> UpgradeStage::recordedMd5Of(const VnUpgradeInfoModel& model, const QList<QString>& files)
{
    QHash<QString, QString> out;
    for (const QString& f : files) {
        const QString md5 = f.isEmpty() ? QString() : model.recordedMd5(f);
        if (!md5.isEmpty())
            out.insert(f, md5);
    }
    return out;
}

bool UpgradeStage::skipUnneeded(const char* chip)
{
    if (needUpgrade)
        return false;
    qInfo().nospace() << chip << " not need";
    emit sigCompleted(true);
    return true;
}

template <typename Control>
ArmedFlasherStage<Control>::ArmedFlasherStage(QObject* parent, UpgradeStageEnv env) : UpgradeStage(parent)
{
    env_ = std::move(env);
}

template <typename Control> ArmedFlasherStage<Control>::~ArmedFlasherStage()
{
    ArmedFlasherStage::release();
}

template <typename Control> bool ArmedFlasherStage<Control>::isActive() const
{
    return control_ && control_->isActive();
}

template <typename Control> void ArmedFlasherStage<Control>::release()
{
    releaseWorker(control_);
    control_ = nullptr;
}

template class ArmedFlasherStage<ListenUpgradeControl>;
template class ArmedFlasherStage<MotorUpgradeControl>;

template <typename Control>
template <typename Stage>
void ArmedFlasherStage<Control>::wireFlasher(Stage* stage, const char* threadName)
{
    makeThread(threadName);
    connect(thread_, &QThread::started, control_, &Control::triggerUpgrade);
    if (env_.controlHidThread)
        vn::connectHandedOver(control_, &Control::sigControlHidThread, this, env_.controlHidThread);
    if (env_.sendHidCmd)
        vn::connectHandedOver(control_, &Control::sigSendHidCmd, this, env_.sendHidCmd);
    vn::connectHandedOver(control_, &Control::sigImageRefused, static_cast<UpgradeStage*>(stage),
                          &UpgradeStage::sigImageRefused);
    vn::connectHandedOver(control_, &Control::sigUpgradeComplete, stage, &Stage::onUpgradeComplete);
    vn::connectHandedOver(control_, &Control::sigUpgradeProgress, stage, &Stage::receiveUpgradeProgress);
}

// FIC760x

Fic760xUpgradeStage::Fic760xUpgradeStage(QObject* parent, int snOffset, UpgradeStageEnv env)
    : UpgradeStage(parent), snOffset(snOffset), restartTimer_(env.clock)
{
    env_ = std::move(env);
    control_ = new Fic760xUpgradeControl(nullptr, snOffset);
    makeThread("[UPGRADE][FIC760x upgrade]");
    connect(thread_, &QThread::started, control_, &Fic760xUpgradeControl::startUpgrade);
    vn::connectHandedOver(control_, &Fic760xUpgradeControl::sigFic760xProgress, this,
                          &Fic760xUpgradeStage::receiveUpgradeProgress);
    vn::connectHandedOver(control_, &Fic760xUpgradeControl::sigImageRefused, static_cast<UpgradeStage*>(this),
                          &UpgradeStage::sigImageRefused);
    vn::connectHandedOver(control_, &Fic760xUpgradeControl::sigUpgradeComplete, this,
                          &Fic760xUpgradeStage::onUpgradeComplete);
    connect(&restartTimer_, &vn::ClockTimer::timeout, this, &Fic760xUpgradeStage::waitRestartTimeout);
}

Fic760xUpgradeStage::~Fic760xUpgradeStage()
{
    release();
}

bool Fic760xUpgradeStage::init(VnUpgradeInfoModel* model)
{
    if (!model || !control_)
        return false;
    const std::optional<UpgradeStageDevice> record = env_.usbRecord ? env_.usbRecord() : std::nullopt;
    if (!record) {
        qCritical() << "handle is null!";
        return false;
    }
    QString image = model->findFile("fic760");
    if (image.isEmpty())
        image = model->findFile("fic762");
    control_->initFilePath(image, record->vendorId, record->productId, record->realProductId, record->serialNumber,
                           record->ficHandle);
    control_->setRecordedMd5(model->recordedMd5(image));
    return true;
}

void Fic760xUpgradeStage::startImmediately()
{
    if (!skipUnneeded("Fic760x"))
        trigger();
}

void Fic760xUpgradeStage::trigger()
{
    if (!control_ || !thread_)
        return;
    control_->moveToThread(thread_);
    thread_->start();
}

void Fic760xUpgradeStage::stop()
{
    restartTimer_.stop();
    restartPending_ = false;
    release();
}

void Fic760xUpgradeStage::release()
{
    releaseWorker(control_);
    control_ = nullptr;
}

void Fic760xUpgradeStage::onUpgradeComplete(bool isComplete)
{
    if (!control_)
        return;
    if (!isComplete) {
        qCritical() << "upgrade fail in Fic760xUpgradeStage::onUpgradeComplete";
        emit sigCompleted(false);
        return;
    }
    release();
    qInfo() << "fic760x upgrade data transfer complete, waiting for device restart...";
    restartPending_ = true;
    emit sigWaitingForRestart();
    restartTimer_.start(env_.restartWaitMs);
}

void Fic760xUpgradeStage::receiveUpgradeProgress(int progress)
{
    emit sigProgress(progress);
}

void Fic760xUpgradeStage::onDeviceRestartComplete()
{
    if (!restartPending_)
        return;
    qInfo() << "device restart complete, fic760x upgrade succeed!";
    restartTimer_.stop();
    restartPending_ = false;
    emit sigCompleted(true);
}

void Fic760xUpgradeStage::waitRestartTimeout()
{
    qCritical() << "upgrade failed: device restart timeout!";
    restartTimer_.stop();
    restartPending_ = false;
    emit sigCompleted(false);
}

// Audio chip

ListenUpgradeStage::ListenUpgradeStage(QObject* parent, int chipVariant, UpgradeStageEnv env)
    : ArmedFlasherStage(parent, std::move(env))
{
    control_ = chipVariant == 2 ? new ListenUpgradeControl(true, false, 0xA00000, nullptr)
                                : new ListenUpgradeControl(false, true, 0x700000, nullptr);
    wireFlasher(this, "[UPGRADE][Listen upgrade]");
    vn::connectHandedOver(control_, &ListenUpgradeControl::sigUpgradeStopComplete, static_cast<UpgradeStage*>(this),
                          &UpgradeStage::sigStopComplete);
}

bool ListenUpgradeStage::init(VnUpgradeInfoModel* model)
{
    if (!model || !control_)
        return false;
    const QList<QString> files{model->findFile("_ap"), model->findFile("_cp"), model->findFile("_res"),
                               model->findFile("firmware_config.ini")};
    control_->initFilePathList(files);
    control_->setRecordedMd5(recordedMd5Of(*model, files));
    return true;
}

void ListenUpgradeStage::arm()
{
    if (skipUnneeded("Listen"))
        return;
    if (!control_ || !thread_)
        return;
    control_->moveToThread(thread_);
    control_->initCskHandle(env_.hidDevice ? env_.hidDevice() : nullptr);
    connect(this, &ListenUpgradeStage::sigStartListenUpgrade, control_, &ListenUpgradeControl::startUpgrade);
    thread_->start();
}

void ListenUpgradeStage::trigger()
{
    qInfo() << "trigger listen upgrade!";
    emit sigStartListenUpgrade();
}

void ListenUpgradeStage::stop()
{
    qInfo() << "ListenUpgradeStage::stop";
    if (control_)
        control_->upgradeStop();
}

void ListenUpgradeStage::onUpgradeComplete(bool isComplete)
{
    if (!control_)
        return;
    if (isComplete) {
        qInfo() << "listen ai upgrade complete!";
        release();
        emit sigCompleted(true);
        return;
    }
    qCritical() << "upgrade fail in ListenUpgradeStage::onUpgradeComplete";
    emit sigCompleted(false);
}

void ListenUpgradeStage::receiveUpgradeProgress(int progress)
{
    emit sigProgress(progress);
}

// Motor MCU

MotorUpgradeStage::MotorUpgradeStage(QObject* parent, int chipVariant, UpgradeStageEnv env)
    : ArmedFlasherStage(parent, std::move(env))
{
    if (chipVariant == 2)
        control_ = new At32UpgradeControl(nullptr);
    else
        control_ = new Cw32UpgradeControl(nullptr);
    wireFlasher(this, "[UPGRADE][MCU upgrade]");
}

bool MotorUpgradeStage::init(VnUpgradeInfoModel* model)
{
    if (!model || !control_)
        return false;
    const QStringList files{model->findFile(".hex"), model->findFile("flash_info.ini")};
    control_->initFilePathList(files);
    control_->setRecordedMd5(recordedMd5Of(*model, files));
    return true;
}

void MotorUpgradeStage::arm()
{
    if (skipUnneeded("Motor"))
        return;
    if (!control_ || !thread_)
        return;
    if (control_->getStopFlag()) {
        qDebug() << "motor upgrade stopped before arm!";
        emit sigCompleted(false);
        return;
    }
    control_->moveToThread(thread_);
    control_->initUpgHandle(env_.hidDevice ? env_.hidDevice() : nullptr);
    connect(this, &MotorUpgradeStage::sigStartMotorUpgrade, control_, &MotorUpgradeControl::startUpgrade);
    thread_->start();
}

void MotorUpgradeStage::trigger()
{
    qDebug() << "ready upgrade motor!";
    emit sigStartMotorUpgrade();
}

void MotorUpgradeStage::stop()
{
    if (control_ && control_->isActive()) {
        qInfo() << "Motor upgrade stop!";
        control_->setStopFlag(true);
    }
}

void MotorUpgradeStage::onUpgradeComplete(bool isComplete)
{
    if (!control_)
        return;
    if (isComplete) {
        release();
        emit sigCompleted(true);
        return;
    }
    qWarning() << "upgrade fail in MotorUpgradeStage::onUpgradeComplete";
    emit sigCompleted(false);
}

void MotorUpgradeStage::receiveUpgradeProgress(int progress)
{
    emit sigProgress(progress);
}
