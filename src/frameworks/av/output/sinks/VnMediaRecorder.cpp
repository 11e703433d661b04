#include "VnMediaRecorder.h"

#include "VnRecorderInputTrace.h"

#include <QtDebug>

VnMediaRecorder::VnMediaRecorder(QObject* parent) : VnSyncerSink("VnMediaRecorder", parent) {}

VnMediaRecorder::~VnMediaRecorder()
{
    shutDown();
}

void VnMediaRecorder::setAudioDropPpm(double ppm)
{
    vn::LockGuard lock(mutex_);
    audioDropPpm_ = ppm;
    if (syncer_)
        syncer_->setAudioDropPpm(ppm);
}

void VnMediaRecorder::setAudioLeadMs(int ms)
{
    vn::LockGuard lock(mutex_);
    audioLeadMs_ = ms;
    if (syncer_)
        syncer_->setAudioLeadMs(ms);
}

void VnMediaRecorder::setRecAnchorVideo(bool on)
{
    vn::LockGuard lock(mutex_);
    recAnchorVideo_ = on;
    if (syncer_)
        syncer_->setRecAnchorVideo(on);
}

void VnMediaRecorder::startWork()
{
    startWork(0, false);
}

void VnMediaRecorder::startWork(int segmentDurationS, bool vntpOnly)
{
    vn::LockGuard lock(mutex_);
    if (workingLocked())
        return;
    const int flags = vntpOnly && qEnvironmentVariableIntValue("VNS_VNTP_RECORD_SHARED_ORIGIN") == 1 ? 14 : 6;
    syncer_ = std::make_shared<VnSyncer>(true, flags, std::string());
    // The file runs from the click: no first second dropped, and a microphone opened with
    // the recording comes in on the pictures' origin, after silence.
    syncer_->setRecordFromStart(true);
    syncer_->setAudioDropPpm(audioDropPpm_);
    syncer_->setAudioLeadMs(audioLeadMs_);
    syncer_->setRecAnchorVideo(recAnchorVideo_);
    qInfo() << "record path" << path() << "segmentDurationS" << segmentDurationS;
    watchSyncer(this);
    PusherErrInfo_T err;
    if (!syncer_->addSender(path().toStdString(), &context_, err, segmentDurationS)) {
        syncer_.reset();
        emit sigStartResp(false, err.code);
        return;
    }
    createStreams();
    trace_.reset();
    if (vntpOnly && qEnvironmentVariableIntValue("VNS_RECORD_INPUT_TRACE") == 1)
        trace_ = std::make_shared<VnRecorderInputTrace>(path());
    startStreams();
    emit sigStartResp(true, 0);
}

void VnMediaRecorder::stopWork()
{
    vn::LockGuard lock(mutex_);
    if (!workingLocked())
        return;
    // Joins the receiving threads: no frame reaches the syncer after this.
    audioStream_->stop();
    videoStream_->stop();
    QString url = path();
    if (syncer_) {
        const std::string current = syncer_->getCurrentUrl();
        if (!current.empty()) {
            url = QString::fromStdString(current);
            qInfo() << "VnMediaRecorder::stopWork - using actual path:" << url;
        }
        syncer_->removeSender(path().toStdString());
    }
    if (trace_) {
        trace_->save();
        trace_.reset();
    }
    emit sigStopResp(url);
}
