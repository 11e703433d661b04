#pragma once

#include <QObject>
#include <QString>

#include <utility>

// The output view models' view of the AV orchestration, the media controller, the user
// settings and the virtual camera. The program installs one that forwards to them; tests
// give a scripted one. Signals arrive on the GUI thread. GUI thread only.
class OutputPeers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Reachability {
        Unknown,  // nothing can tell (no backend): treated as worth a try
        Offline,
        Online
    };

    // Requests to the AV orchestration.
    virtual void enablePusher(const QString& url, bool enable) = 0;
    virtual void enableRecording(bool enable, int segmentSeconds) = 0;
    virtual void enableVirtualDevice(bool enable) = 0;
    virtual void canvasScreenshot(const QString& saveDir, const QString& fileName, const QString& format) = 0;

    // Canvas frame rate and the recording output size (width, height).
    virtual double canvasFps() const = 0;
    virtual std::pair<int, int> outputResolution() const = 0;
    // User settings: segment length in seconds, the recording folder.
    virtual int recordSegDuration() const = 0;
    virtual QString recordFilePath() const = 0;

    virtual Reachability reachability() const = 0;

    // The virtual camera's presence and the page that lets the user allow it.
    virtual bool checkExtensionInstalled() = 0;
    virtual void openCameraExtensionSetting() = 0;

signals:
    void pusherEventRecv(const QString& url, int event, int errType, int errCode);
    void pusherTimeRecv(const QString& url, qulonglong ms);
    void pusherFailed(const QString& url);
    // The media controller's own reconnection run for a URL: an attempt scheduled, the
    // run succeeded, the run gave up.
    void pusherReconnecting(const QString& url, int count);
    void pusherReconnectSuccess(const QString& url);
    void pusherReconnectFailed(const QString& url);
    void recordTimeRecv(const QString& url, qulonglong ms);
    void recordSegmentEvent(const QString& url, int event, int errCode);
    void recordFinish(const QString& filePath);
    void recordStartFailed(int errCode);
    void canvasScreenshotSaved(bool ok, const QString& filePath);
};

// The "do not remind me again" choice of the landscape-mode tips.
class LandscapeTipsFlag {
public:
    virtual ~LandscapeTipsFlag() = default;
    virtual bool landscapeModeTips() const = 0;
    virtual void changeLandscapeModeTips(bool value) = 0;
};
