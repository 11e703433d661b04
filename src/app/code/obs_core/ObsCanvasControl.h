#pragma once

#include <functional>

// The canvas-capture calls the guarded video reset makes on the media controller. The
// media controller binds itself here; with none bound the canvas counts as not working.
class ObsCanvasControl {
public:
    virtual ~ObsCanvasControl() = default;
    virtual bool isCanvasWork() = 0;
    virtual void stopCanvasCaptureSlot() = 0;
    virtual void startCanvasCaptureSlot(int width, int height) = 0;
    // Runs f while the canvas capture is stopped (a start waits for it); false when it works.
    virtual bool runWhileCanvasIdle(const std::function<void()>& f) = 0;
};
