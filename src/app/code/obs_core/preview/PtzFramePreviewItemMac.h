#pragma once

#include "CanvasPreviewItemMac.h"

#include <atomic>

struct obs_source;

// The full picture of one camera, rotated and flipped as the camera is, in a small frame
// over the canvas (type "PtzFramePreviewItem" of "OBSModule" 1.0). The same shared
// textures, writes and paint as the canvas item; only the picture differs.
class PtzFramePreviewItemMac : public CanvasPreviewItemMac {
    Q_OBJECT
    Q_PROPERTY(bool hasValidSource READ hasValidSource NOTIFY hasValidSourceChanged)
public:
    explicit PtzFramePreviewItemMac(QQuickItem* parent = nullptr);

    // The caller keeps the source alive while it is set; the OBS graphics thread reads
    // the four values atomically, each on its own.
    void setSource(obs_source* source, float rotation, bool hFlip, bool vFlip);
    bool hasValidSource() const { return hasValidSource_.load(); }
    bool isPrimaryPreview() const override { return false; }

    // Output size of a source drawn at a rotation: swapped at exactly 90 or 270.
    static void outputSizeFor(float rotation, uint32_t w, uint32_t h, uint32_t& outW, uint32_t& outH);

signals:
    void hasValidSourceChanged();

protected:
    void componentComplete() override;
    bool renderToTexrender() override;

private:
    void setValid(bool valid, const char* why);

    std::atomic<obs_source*> source_{nullptr};
    std::atomic<float> rotation_{0.0f};
    std::atomic<bool> hFlip_{false};
    std::atomic<bool> vFlip_{false};
    std::atomic<bool> hasValidSource_{false};
};
