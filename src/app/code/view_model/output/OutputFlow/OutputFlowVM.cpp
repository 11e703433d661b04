#include "OutputFlowVM.h"

#include "LiveItem.h"
#include "LiveVM.h"
#include "OutputPeers.h"
#include "RecordVM.h"
#include "VCameraVM.h"
#include "VmProperty.h"

#include <QDebug>

OutputFlowVM::OutputFlowVM(RecordVM* record, LiveVM* live, VCameraVM* vcam, LandscapeTipsFlag* global, QObject* parent)
    : QObject(parent), record_(record), live_(live), vcam_(vcam), global_(global)
{}

VN_VM_SETTER(OutputFlowVM, setQuickMode, bool, quickMode_, quickModeChanged)

bool OutputFlowVM::tipsSkipped() const
{
    return quickMode_ || (global_ && global_->landscapeModeTips());
}

void OutputFlowVM::toggleRecording()
{
    if (!record_)
        return;
    if (record_->recording() || tipsSkipped()) {
        record_->setRecording(!record_->recording());
        return;
    }
    pendingAction_ = StartRecording;
    emit sigLandscapeTipsRequired();
}

void OutputFlowVM::toggleLive(int index)
{
    const QList<LiveItem*> list = live_ ? live_->liveList() : QList<LiveItem*>();
    if (index < 0 || index >= list.size()) {
        qWarning() << "[OutputFlowVM] toggleLive: index out of range:" << index;
        return;
    }
    LiveItem* item = list.at(index);
    if (item->playing() || tipsSkipped()) {
        item->setPlaying(!item->playing());
        return;
    }
    pendingAction_ = StartLive;
    pendingLiveIndex_ = index;
    emit sigLandscapeTipsRequired();
}

void OutputFlowVM::toggleVcam()
{
    if (!vcam_)
        return;
    if (vcam_->running()) {
        if (!quickMode_) {
            emit sigVcamCloseConfirmRequired();
            return;
        }
        vcam_->setRunning(false);
        return;
    }
    if (vcam_->openVirtualCameraNotOpenDlg()) {
        emit sigVcamExtensionGuideRequired();
        vcam_->startTimer();
        return;
    }
    if (vcam_->openRestartApp()) {
        emit sigVcamRestartRequired();
        return;
    }
    if (!tipsSkipped()) {
        pendingAction_ = StartVcam;
        emit sigLandscapeTipsRequired();
        return;
    }
    vcam_->setRunning(true);
}

void OutputFlowVM::confirmPendingAction()
{
    const int action = std::exchange(pendingAction_, int(None));
    switch (action) {
    case StartRecording:
        if (record_)
            record_->setRecording(true);
        break;
    case StartLive: {
        const QList<LiveItem*> list = live_ ? live_->liveList() : QList<LiveItem*>();
        if (pendingLiveIndex_ >= 0 && pendingLiveIndex_ < list.size() && !list.at(pendingLiveIndex_)->playing())
            list.at(pendingLiveIndex_)->setPlaying(true);
        pendingLiveIndex_ = -1;
        break;
    }
    case StartVcam:
        if (vcam_ && !vcam_->running())
            vcam_->setRunning(true);
        break;
    default: qWarning() << "[OutputFlowVM] confirmPendingAction with no pending action"; break;
    }
}

void OutputFlowVM::confirmVcamClose()
{
    if (vcam_ && vcam_->running())
        vcam_->setRunning(false);
}
