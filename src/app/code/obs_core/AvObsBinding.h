#pragma once

// The OBS side of the AV device manager: the main scene and overlays once OBS is up,
// the start-up camera open, and the cameras' render state, in front of the manager's
// camera table. The AV device manager implements the table and owns one binding.

#include "VnOBSTypes.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class VnOBSApp;

class AvObsCameraTable {
public:
    virtual ~AvObsCameraTable() = default;
    // Camera indexes in table order.
    virtual std::vector<quint32> cameraIndexes() const = 0;
    // The camera's render state, empty while its resolution is not valid.
    virtual std::optional<VnSourceRenderState> renderState(quint32 camIndex) const = 0;
};

class AvObsBinding : public QObject {
    Q_OBJECT
public:
    explicit AvObsBinding(AvObsCameraTable& table, QObject* parent = nullptr);

    // Follows the host's obsInitialized and refreshes the cameras after its guarded resets.
    void connectHost(VnOBSApp* host);
    // The start-up timer's part: whether it still waits for OBS, and what stops it and
    // opens the selected camera once OBS is initialised.
    void setStartupOpen(std::function<bool()> waiting, std::function<void()> open);
    VnSceneHandle mainScene() const { return mainScene_; }

    void refreshRenderStateForAllCams();
    void applyRenderStateForCam(quint32 camIndex);
    void moveSceneItem(quint32 camIndex, obs_order_movement movement);

public slots:
    void onObsInitialized();

private:
    AvObsCameraTable& table_;
    std::function<bool()> startupWaiting_;
    std::function<void()> openSelected_;
    VnSceneHandle mainScene_ = -1;
};
