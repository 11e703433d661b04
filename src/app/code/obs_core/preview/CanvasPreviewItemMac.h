#pragma once

#include "CanvasPreviewItemBase.h"

#include <QPointer>
#include <QRectF>
#include <QSize>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

struct gs_texture;
struct gs_texture_render;
struct gs_stage_surface;
struct gs_effect;
class QOpenGLContext;
class QSGTexture;
class QSGSimpleTextureNode;
namespace vn {
class ClockTimer;
}

// Shows the composed OBS canvas in QML (type "CanvasPreviewItem" of "OBSModule" 1.0).
// Once per OBS frame, on the OBS graphics thread, the main texture is rendered at the
// item's size in device pixels into one of four slots, and the Qt render thread shows
// one of them, two frames behind the newest. Two ways to fill a slot:
// - shared: libobs render targets exported as EGL images, each write marked by a fence;
//   the Qt render thread binds the images to textures of its own context (the same EGL
//   display). No frame passes through the CPU.
// - copy (copyFrames(), for software renderers, whose contexts on one display are not
//   safe to use from two threads): the frame is read back into memory, and the Qt
//   render thread uploads it into a texture only its context knows.
class CanvasPreviewItemMac : public CanvasPreviewItemBase {
    Q_OBJECT
public:
    static constexpr int kSlots = 4;
    static constexpr int kPresentDepth = 2;

    explicit CanvasPreviewItemMac(QQuickItem* parent = nullptr);
    ~CanvasPreviewItemMac() override;

    bool initObsSide(int outputWidth, int outputHeight) override;
    void shutdownObsSide() override;
    void setFramePublishPaused(bool paused) override;
    void setSourceAspect(double aspect) override;
    double sourceAspect() const { return sourceAspect_.load(); }

    // GUI thread: the size of the shared textures.
    QSize previewSize() const { return {previewWidth_, previewHeight_}; }
    int surfaceGeneration() const { return surfaceGeneration_.load(); }
    bool firstFrameWritten() const;
    qint64 writeSeq() const;
    qint64 shownSeq() const;
    // Paint passes' work on the frames: uploads into Qt's texture (copy path) and reads
    // of the shown texture (the probe's signature).
    int uploads() const { return uploadCount_.load(); }
    int readBacks() const { return readBackCount_.load(); }

    // Shared-texture size for an item of itemPixels (device pixels, truncated) showing a
    // canvas of the output size: 468 high with the canvas aspect when the item is empty.
    static QSize previewSizeFor(QSize itemPixels, int outputWidth, int outputHeight);
    // The frame shown after a paint pass, from the newest written count W and the shown
    // sequence on entry.
    struct Selection {
        qint64 shown = -1;
        bool steady = false;
    };
    static Selection selectShownFrame(qint64 writeSeq, qint64 shownSeq, bool steady);
    // Average RGB of the 5 x 5 box around (x, y) of an RGBA picture, clipped to it.
    static bool averageBox(const uint8_t* rgba, int width, int height, int x, int y, int& r, int& g, int& b);
    // Signature and mean luma of an 8 x 8 grid of RGBA samples (row-major).
    static void signatureOf(const uint8_t* rgba64, unsigned long long& signature, int& meanLuma);
    // Grid positions of the signature samples in a width x height picture.
    static std::vector<int> signatureGrid(int width, int height);
    // Whether libobs's default bilinear effect scales a source to the target as well as
    // the area effect: a downscale of at most half, or an upscale. On a software renderer
    // the area effect's many samples a pixel are then work for nothing.
    static bool bilinearIsArea(QSize source, QSize target);
    // Source rectangle (texture pixels) and target rectangle (item) of the shown picture.
    static void pictureRects(bool contain, double aspect, QSize sourceSize, QSize textureSize, const QRectF& bounds,
                             QRectF& source, QRectF& target);

public slots:
    void cleanupRenderResources() override;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    // The item leaves its window (moved into another one, or the window goes): the Qt-side
    // textures are deleted by that window's render thread, in the context they belong to,
    // and the next window builds its own.
    void releaseResources() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // Draws the picture into the render target current on the OBS graphics thread.
    virtual bool renderToTexrender();

    std::atomic<int> canvasTexWidth_{0};
    std::atomic<int> canvasTexHeight_{0};

private:
    struct PresentSlot {
        gs_texture* gsTex = nullptr;  // OBS side
        void* image = nullptr;        // EGL image over gsTex (OBS side)
        void* fence = nullptr;        // end of the last write (OBS side)
        uint32_t qtTex = 0;           // Qt side: a texture of Qt's context over image
        QSGTexture* sgTex = nullptr;  // Qt side
        int64_t writeTimeNs = 0;
        bool camera = false;  // written once a camera's picture was in the canvas
        // Copy path: the slot's staging buffer (OBS side), mapped with the frame's BGRA
        // rows until the slot is written again; the frame's sequence, and the sequence the
        // Qt texture holds (Qt side; only the first slot has one).
        gs_stage_surface* stage = nullptr;
        bool mapped = false;  // OBS side, graphics context
        // Set while a paint pass uploads from pixels outside the frame lock.
        bool reading = false;
        const uint8_t* pixels = nullptr;
        int pixelsStride = 0;
        qint64 pixelsSeq = -1;
        qint64 uploadedSeq = -1;
    };
    // Qt-side textures let go of off the render thread, deleted in their own context.
    struct QtOrphans {
        QPointer<QOpenGLContext> context;
        std::vector<uint32_t> textures;
        std::vector<QSGTexture*> sgTextures;
    };

    // Deletes the orphans in their own context, as a render job of `window`.
    static void releaseOrphansIn(QQuickWindow* window, QtOrphans orphans);
    static void obsMainRenderedCallback(void* param);
    void onObsFrame();
    bool publishBlocked(int n) const;
    bool createPresentSlots(int width, int height);
    void destroyObsSlots();
    bool slotsReady() const;
    // Unmaps and destroys the slot's staging buffer (graphics context entered).
    static void releaseStage(PresentSlot& slot);
    // Writes the rendered frame (OBS frame n) into the next slot and publishes it; the
    // copy path reads it back outside the frame lock.
    bool writeSlot(gs_texture* rendered, int n);
    void publishLocked(PresentSlot& slot, qint64 seq, int n);
    // Frame lock held: waits until no paint pass uploads from the slot's pixels.
    void waitSlotUnread(const PresentSlot& slot);
    bool initQtSide();
    void destroyQtSlots();
    void releaseOrphans();
    void samplePickColour(const PresentSlot& slot);
    void loadAreaEffect();

    std::atomic<uint64_t> publishedSourceSize_{0};
    std::atomic<double> sourceAspect_{0.0};
    std::atomic<bool> framePublishPaused_{false};
    std::atomic<int> publishResumeFrame_{0};

    mutable std::mutex frameMutex_;
    std::condition_variable_any slotRead_;  // a slot's reading cleared
    // Guarded by frameMutex_: the slots, the sequences, the shown state, the Qt side.
    std::array<PresentSlot, kSlots> slots_{};
    qint64 writeSeq_ = 0;
    bool firstFrameWritten_ = false;
    double publishedAspect_ = 0.0;
    QSize shownSourceSize_;
    double shownAspect_ = 0.0;
    qint64 shownSeq_ = -1;
    bool shownSeqSteady_ = false;
    // Signature of the shown frame, read when it was first shown (render thread).
    qint64 shownContentSeq_ = -1;
    unsigned long long shownSignature_ = 0;
    int shownLuma_ = -1;
    std::atomic<int> uploadCount_{0};
    std::atomic<int> readBackCount_{0};
    bool pictureShown_ = false;  // a shown frame was brighter than the empty canvas
    bool cameraPictureShown_ = false;  // a shown frame was written with a camera's picture in the canvas
    int qtGeneration_ = -1;
    QOpenGLContext* qtContext_ = nullptr;
    QtOrphans orphans_;

    gs_texture_render* texrender_ = nullptr;
    // Copy path, fixed when the OBS side starts.
    bool copyMode_ = false;
    gs_effect* areaEffect_ = nullptr;
    void* obsDisplay_ = nullptr;
    int previewWidth_ = 0;
    int previewHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    vn::ClockTimer* resizeDebounceTimer_ = nullptr;
    std::atomic<int> surfaceGeneration_{0};
};
