#pragma once

#include <QObject>

class LandscapeTipsFlag;
class LiveVM;
class RecordVM;
class VCameraVM;

// Decides what a record, live or virtual-camera button does: the landscape-mode tips
// first (unless in mini mode or switched off), the virtual camera's close
// confirmation, extension guide and restart request; one start waits at a time.
// GUI thread only.
class OutputFlowVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool quickMode READ quickMode WRITE setQuickMode NOTIFY quickModeChanged)
public:
    enum PendingAction {
        None = 0,
        StartRecording = 1,
        StartLive = 2,
        StartVcam = 3
    };

    OutputFlowVM(RecordVM* record, LiveVM* live, VCameraVM* vcam, LandscapeTipsFlag* global, QObject* parent = nullptr);

    bool quickMode() const { return quickMode_; }
    void setQuickMode(bool value);
    int pendingAction() const { return pendingAction_; }
    int pendingLiveIndex() const { return pendingLiveIndex_; }

    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void toggleLive(int index);
    Q_INVOKABLE void toggleVcam();
    Q_INVOKABLE void confirmPendingAction();
    Q_INVOKABLE void confirmVcamClose();

signals:
    void quickModeChanged();
    void sigLandscapeTipsRequired();
    void sigVcamCloseConfirmRequired();
    void sigVcamExtensionGuideRequired();
    void sigVcamRestartRequired();

private:
    bool tipsSkipped() const;

    RecordVM* record_ = nullptr;
    LiveVM* live_ = nullptr;
    VCameraVM* vcam_ = nullptr;
    LandscapeTipsFlag* global_ = nullptr;
    int pendingAction_ = None;
    int pendingLiveIndex_ = -1;
    bool quickMode_ = false;
};
