#pragma once

#include "CanvasPreviewItemBase.h"
#include "VnMutex.h"

#include <QPointer>
#include <QRectF>
#include <QSize>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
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

    // The size of the shared textures.
    QSize previewSize() const { return {previewWidth_.load(), previewHeight_.load()}; }
    int surfaceGeneration() const { return surfaceGeneration_.load(); }
    bool firstFrameWritten() const;
    qint64 writeSeq() const;
    qint64 shownSeq() const;
    // Paint passes' work on the frames: uploads into Qt's texture (copy path) and reads
    // of the shown texture (the probe's signature).
    int uploads() const { return uploadCount_.load(); }
    int readBacks() const { return readBackCount_.load(); }
    // Times the OBS side, come round to a slot, waited for a paint pass still reading it.
    int slotWaits() const { return slotWaitCount_.load(); }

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
    // Whether the whole texture lands texel on pixel: the target (scene units) is the
    // texture's size in device pixels at a whole-pixel position. Sampling nearest there
    // gives what bilinear gives, for less work on a software renderer.
    static bool texelOnPixel(const QRectF& sceneTarget, const QRectF& source, QSize texture, double dpr);
    // Nearest sampling where texelOnPixel holds (on by default); off, always bilinear.
    void setNearestTexelOnPixel(bool on) { nearestTexelOnPixel_ = on; }
    // Source rectangle (texture pixels) and target rectangle (item) of the shown picture.
    static void pictureRects(bool contain, double aspect, QSize sourceSize, QSize textureSize, const QRectF& bounds,
                             QRectF& source, QRectF& target);

public slots:
    void cleanupRenderResources() override VN_EXCLUDES(frameMutex_);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    // The item leaves its window (moved into another one, or the window goes): the Qt-side
    // textures are deleted by that window's render thread, in the context they belong to,
    // and the next window builds its own.
    void releaseResources() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // Draws the picture into the render target current on the OBS graphics thread.
    virtual bool renderToTexrender();
    // Copy path, Qt render thread, without the frame lock: uploads frame `seq`'s BGRA rows
    // into Qt's texture.
    virtual bool uploadPixels(uint32_t texture, int width, int height, const uint8_t* pixels, int stride, qint64 seq)
        VN_EXCLUDES(frameMutex_);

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
        // Copy path: the frame's BGRA rows in the slot's mapped staging buffer, valid until
        // the slot is written again; the frame's sequence, and the sequence the Qt texture
        // holds (Qt side; only the first slot has one).
        // Set while a paint pass uploads from pixels outside the frame lock.
        bool reading = false;
        const uint8_t* pixels = nullptr;
        int pixelsStride = 0;
        qint64 pixelsSeq = -1;
        qint64 uploadedSeq = -1;
    };
    // Copy path: a slot's staging buffer, touched only inside the graphics context (OBS side).
    struct StageBuffer {
        gs_stage_surface* stage = nullptr;
        bool mapped = false;
    };
    // A paint pass's upload of the shown slot's pixels, made without the frame lock.
    struct Upload {
        size_t slot = 0;
        qint64 seq = -1;
        const uint8_t* pixels = nullptr;
        int stride = 0;
        int width = 0;
        int height = 0;
        uint32_t texture = 0;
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
    bool createPresentSlots(int width, int height) VN_REQUIRES(frameMutex_);
    void destroyObsSlots() VN_REQUIRES(frameMutex_);
    bool slotsReady() const VN_EXCLUDES(frameMutex_);
    // Unmaps and destroys the slot's staging buffer (graphics context entered) and takes its
    // pixels away from the Qt side.
    static void releaseStage(PresentSlot& slot, StageBuffer& stage);
    // A frame drawn into a render target: OBS frame n, what it showed, when it was drawn.
    struct DrawnFrame {
        bool valid = false;
        int n = 0;
        uint64_t sourceSize = 0;
        double aspect = 0.0;
        bool camera = false;
        int64_t timeNs = 0;
    };
    // Writes the rendered frame into the next slot and publishes it; the copy path reads it
    // back outside the frame lock.
    bool writeSlot(gs_texture* rendered, const DrawnFrame& frame) VN_EXCLUDES(frameMutex_);
    void publishLocked(PresentSlot& slot, qint64 seq, const DrawnFrame& frame) VN_REQUIRES(frameMutex_);
    // The graphics thread's time in onObsFrame (monotonic ns), logged every 300 frames.
    void noteHold(int64_t start, int64_t drawEnd, int64_t end);
    // Frame lock held: waits until no paint pass uploads from the slot's pixels.
    void waitSlotUnread(const PresentSlot& slot) VN_REQUIRES(frameMutex_);
    bool initQtSide() VN_REQUIRES(frameMutex_);
    void destroyQtSlots() VN_REQUIRES(frameMutex_);
    void releaseOrphans() VN_REQUIRES(frameMutex_);
    void cleanupRenderResourcesLocked() VN_REQUIRES(frameMutex_);
    void samplePickColour(const PresentSlot& slot) VN_REQUIRES(frameMutex_);
    void loadAreaEffect();

    // The steps of a paint pass (Qt render thread, frame lock held).
    // Resources: the Qt side follows the OBS side (built, rebuilt after a resize or a
    // context change, or released); false when there is nothing to show.
    bool prepareQtSide(int pass, QSGNode*& oldNode) VN_REQUIRES(frameMutex_);
    // Choose frame: the slot to show, or -1.
    int chooseShownSlot(int pass) VN_REQUIRES(frameMutex_);
    // Upload (copy path): the shown slot's pixels to take into Qt's texture, marking the slot
    // as read; finishUpload clears the mark once done.
    bool takeUpload(size_t slot, Upload& upload) VN_REQUIRES(frameMutex_);
    void finishUpload(const Upload& upload, bool uploaded) VN_REQUIRES(frameMutex_);
    // Probe: the shown frame's age, signature and first-picture notes.
    void probeShown(size_t slot, const PresentSlot& view, bool fresh) VN_REQUIRES(frameMutex_);
    // Node: the texture node showing the slot's texture.
    QSGNode* buildNode(QSGNode* oldNode, const PresentSlot& view, bool fresh) VN_REQUIRES(frameMutex_);

    std::atomic<uint64_t> publishedSourceSize_{0};
    std::atomic<double> sourceAspect_{0.0};
    std::atomic<bool> framePublishPaused_{false};
    std::atomic<int> publishResumeFrame_{0};

    mutable vn::Mutex frameMutex_;
    std::condition_variable_any slotRead_;  // a slot's reading cleared
    // The slots, the sequences, the shown state and the Qt side.
    std::array<PresentSlot, kSlots> slots_ VN_GUARDED_BY(frameMutex_){};
    qint64 writeSeq_ VN_GUARDED_BY(frameMutex_) = 0;
    bool firstFrameWritten_ VN_GUARDED_BY(frameMutex_) = false;
    double publishedAspect_ VN_GUARDED_BY(frameMutex_) = 0.0;
    QSize shownSourceSize_ VN_GUARDED_BY(frameMutex_);
    double shownAspect_ VN_GUARDED_BY(frameMutex_) = 0.0;
    qint64 shownSeq_ VN_GUARDED_BY(frameMutex_) = -1;
    bool shownSeqSteady_ VN_GUARDED_BY(frameMutex_) = false;
    // Signature of the shown frame, read when it was first shown (render thread).
    qint64 shownContentSeq_ VN_GUARDED_BY(frameMutex_) = -1;
    unsigned long long shownSignature_ VN_GUARDED_BY(frameMutex_) = 0;
    int shownLuma_ VN_GUARDED_BY(frameMutex_) = -1;
    std::atomic<int> uploadCount_{0};
    std::atomic<int> readBackCount_{0};
    std::atomic<int> slotWaitCount_{0};
    // A shown frame was brighter than the empty canvas.
    bool pictureShown_ VN_GUARDED_BY(frameMutex_) = false;
    // A shown frame was written with a camera's picture in the canvas.
    bool cameraPictureShown_ VN_GUARDED_BY(frameMutex_) = false;
    int qtGeneration_ VN_GUARDED_BY(frameMutex_) = -1;
    QOpenGLContext* qtContext_ VN_GUARDED_BY(frameMutex_) = nullptr;
    QtOrphans orphans_ VN_GUARDED_BY(frameMutex_);

    // Graphics context only (OBS side): the staging buffers, the render target, the effect.
    std::array<StageBuffer, kSlots> stages_{};
    bool stageMapFailed_ = false;  // logged once until a map succeeds again
    struct HoldStats {
        int frames = 0;
        int64_t totalNs = 0;
        int64_t drawNs = 0;
        int64_t maxNs = 0;
    };
    HoldStats hold_;
    gs_texture_render* texrender_ = nullptr;
    // Copy path: the target drawn a frame ago, read back while the next frame is drawn.
    gs_texture_render* backTexrender_ = nullptr;
    DrawnFrame drawn_;
    // Copy path, fixed when the OBS side starts.
    bool copyMode_ = false;
    std::atomic<bool> nearestTexelOnPixel_{true};
    gs_effect* areaEffect_ = nullptr;
    void* obsDisplay_ = nullptr;
    // Changed inside the graphics context with the frame lock held; read by all three threads.
    std::atomic<int> previewWidth_{0};
    std::atomic<int> previewHeight_{0};
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    vn::ClockTimer* resizeDebounceTimer_ = nullptr;
    std::atomic<int> surfaceGeneration_{0};
};
