#pragma once

// Recording of the media controller: the recorder's start and stop, its replies, and its
// audio timing over the bus's lines. Controller's thread.

#include "VnMediaController.h"
#include "VnOutputPlan.h"

#include <QString>

#include <functional>

class VnMediaControllerVideo;
class VnMediaControllerVntp;
struct VnMediaGraph;

class VnMediaControllerRecord {
public:
    struct Events {
        std::function<void(QString path)> finished;
        std::function<void(QString url, qulonglong ms)> timeRecv;
        std::function<void(QString url, int event, int errCode)> segmentEvent;
        std::function<void(int errCode)> startFailed;
    };
    VnMediaControllerRecord(VnMediaGraph& graph, const VnMediaController::Hooks& hooks,
                            const VnMediaControllerVideo& cameras, const VnMediaControllerVntp& vntp, Events events);

    // At thread start, once the recorder and the bus exist.
    void connectRecorder();
    void start(int segmentDurationS);
    void stop();
    void onStartResp(bool success);
    void onStop(const QString& url);
    void updateAudioDropPpm();
    void setContext(const VnEncoderParamContext& context);
    VnEncoderParamContext context() const;
    QString fileName() const { return fileName_; }

private:
    VnMediaGraph& graph_;
    const VnMediaController::Hooks& hooks_;
    const VnMediaControllerVideo& cameras_;
    const VnMediaControllerVntp& vntp_;
    Events events_;
    QString dir_;
    QString fileName_;
    int startErr_ = 0;
    vn::output::UsbAudioTiming lastUsbTiming_;
    bool usbTimingLogged_ = false;  // the first evaluation always logs
};
