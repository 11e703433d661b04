#pragma once

#include "VnSyncerSink.h"

#include <QObject>
#include <QString>

#include <memory>

// Recording sink: canvas video and mixed audio arrive through two streams of its own
// and go to a file-output syncer; the syncer's callbacks come back as signals.
// Called on the owner's thread; the deliveries run on the streams' receiving threads.
class VnMediaRecorder : public VnSyncerSink {
    Q_OBJECT
public:
    explicit VnMediaRecorder(QObject* parent = nullptr);
    ~VnMediaRecorder() override;

    virtual void startWork() override;
    virtual void stopWork() override;

    // segmentDurationS > 0 cuts a new file each time it elapses; vntpOnly selects the
    // shared-origin timing and permits the input trace.
    void startWork(int segmentDurationS, bool vntpOnly);
    void setAudioDropPpm(double ppm);
    void setAudioLeadMs(int ms);
    void setRecAnchorVideo(bool on);

signals:
    void sigStartResp(bool sta, int errCode);
    void sigStopResp(QString url);
    void sigEventRecv(QString url, PusherEvent_E event, PusherErrType_E errType, int errCode);
    void sigTimeRecv(QString url, quint64 ms);

private:
    double audioDropPpm_ VN_GUARDED_BY(mutex_) = 0.0;
    int32_t audioLeadMs_ VN_GUARDED_BY(mutex_) = 0;
    bool recAnchorVideo_ VN_GUARDED_BY(mutex_) = false;
};
