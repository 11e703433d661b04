/*
 * Shows the main canvas of libobs as an item in a Qt Quick scene. On the graphics thread each
 * canvas frame is drawn at preview size and published into a ring of kSlots slots; on Qt's render
 * thread updatePaintNode() picks a frame slightly behind the newest and hands its texture to a
 * scene graph node. Frames cross over as GPU textures shared through EGL images and ordered by
 * fences, or, in copy mode, as mapped pixels uploaded into one Qt texture. Frame numbers count up
 * from 0 and frame seq lives in slot seq % kSlots. frameMutex_ guards what both sides touch, and
 * where the graphics context is needed too, it is entered first. The Qt side is built once a first
 * frame is written, and rebuilt when surfaceGeneration_ moves on.
 */
#include "CanvasPreviewItemMac.h"

#include "ObsCompat.h"
#include "RenderFrameProbe.h"
#include "VnClockTimer.h"
#include "VnGpuShare.h"
#include "VnTsanHandover.h"
#include "VnTsanPostedCall.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGSimpleTextureNode>
#include <QThread>
#include <QtQuick/qsgtexture_platform.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <obs.h>
#include <util/bmem.h>

namespace {

// libobs renders into a target with its first row at the top of the picture, as the
// scene graph samples textures.
constexpr uint64_t kFenceWaitNs = 100'000'000;
// Mean luma (0-255) of the 64 probe points up to which a shown frame is the empty canvas.
constexpr int kEmptyCanvasLuma = 24;

int64_t monoNs()
{
    return vn_probe_now_ns();
}

}  // namespace

CanvasPreviewItemMac::CanvasPreviewItemMac(QQuickItem* parent) : CanvasPreviewItemBase(parent)
{
    qInfo() << "[CanvasPreviewMac] constructed";
}

CanvasPreviewItemMac::~CanvasPreviewItemMac()
{
    shutdownObsSide();
    // shutdownObsSide() returns at once when the OBS side is already down, so the Qt side is
    // checked on its own. Called outside the render context, the cleanup turns the textures into
    // orphans, which are collected just below.
    if (qtSideReady_.load())
        cleanupRenderResources();
    // Qt textures still held go with a render job of the window, or with the process.
    QtOrphans orphans;
    {
        vn::LockGuard lock(frameMutex_);
        orphans = std::move(orphans_);
        orphans_ = {};
    }
    releaseOrphansIn(window(), std::move(orphans));
    qInfo() << "[CanvasPreviewMac] destroyed";
}

// An OpenGL texture can be deleted only with its context current, so the work is posted to the
// window's render thread. The job captures the orphans by value and uses nothing of the item,
// which may be gone before it runs. Without a window or a context nothing is scheduled.
void CanvasPreviewItemMac::releaseOrphansIn(QQuickWindow* window, QtOrphans orphans)
{
    if (!orphans.context || !window || (orphans.textures.empty() && orphans.sgTextures.empty()))
        return;
    window->scheduleRenderJob(QRunnable::create(vn::tsanPosted([orphans] {
                                  if (QOpenGLContext::currentContext() != orphans.context)
                                      return;
                                  // The QSGTexture objects wrap the OpenGL textures without owning
                                  // them, so wrapper and texture name are each deleted here.
                                  for (QSGTexture* t : orphans.sgTextures)
                                      delete t;
                                  for (uint32_t t : orphans.textures)
                                      vn::gpushare::deleteTexture(t);
                                  qInfo() << "[CanvasPreviewMac] textures deleted in their own context:"
                                          << orphans.textures.size();
                              })),
                              // After the window's next sync, which drops the item's old node: a
                              // frame drawn without a sync (a render-thread animation) still uses
                              // the node and its textures.
                              QQuickWindow::AfterSynchronizingStage);
}

void CanvasPreviewItemMac::releaseResources()
{
    // Qt calls this on the GUI thread while the item still has its window, so the pointer is taken
    // before anything else. The OBS side keeps running: with qtSideReady_ false, the first paint
    // pass in another window builds the Qt side again from the current slots.
    QQuickWindow* win = window();
    QtOrphans orphans;
    {
        vn::LockGuard lock(frameMutex_);
        if (qtContext_) {
            // The slots' textures join those already waiting for this context.
            if (orphans_.context != qtContext_) {
                // One orphan record covers a single context. Entries that belong to another
                // context have to leave it before the slots' textures are added under qtContext_.
                releaseOrphans();
                orphans_ = {};
            }
            destroyQtSlots();  // not in the render context here: they become orphans
        }
        orphans = std::move(orphans_);
        orphans_ = {};
        qtSideReady_ = false;
        qtGeneration_ = -1;
        shownSeq_ = -1;
        shownSeqSteady_ = false;
        // Cleared after destroyQtSlots(), which takes a null qtContext_ to mean that textures may
        // be deleted on the spot.
        qtContext_ = nullptr;
    }
    qInfo() << "[CanvasPreviewMac] leaving window" << static_cast<const void*>(win) << ": its textures"
            << orphans.textures.size() << "go with its render thread";
    // Scheduled after the lock is released, from a local copy, so the window's render thread is
    // not held up by this item's mutex.
    releaseOrphansIn(win, std::move(orphans));
    CanvasPreviewItemBase::releaseResources();
}

// ---- pure parts -----------------------------------------------------------------------

QSize CanvasPreviewItemMac::previewSizeFor(QSize itemPixels, int outputWidth, int outputHeight)
{
    if (itemPixels.width() > 0 && itemPixels.height() > 0)
        return itemPixels;
    // An item without a size yet gets a 468 pixel high preview in the output's aspect. With 1920 x
    // 1080 the width is 1920 * 468 / 1080 = 832, which is also the width used when the output
    // height is unusable. The integer division rounds down: 1080 x 1920 gives 263.
    const int h = 468;
    const int w = outputHeight < 1 ? 832 : outputWidth * 468 / outputHeight;
    return {w, h};
}

// Here w is the number of frames written, so the newest frame is w - 1, and s0 is the frame on
// screen, or -1. Start-up shows frame 0 at w = 1, keeps it at w = 2, and at w = 3 settles on 3 - 3
// = 0 and turns steady. From then on each pass moves one frame forward, which leaves a small
// reserve that hides uneven timing between the writing and the painting side.
CanvasPreviewItemMac::Selection CanvasPreviewItemMac::selectShownFrame(qint64 w, qint64 s0, bool steady)
{
    Selection sel{s0, steady};
    // Nothing has been written since the start or a resize. The frame on screen is kept, since the
    // Qt texture still holds its picture.
    if (w == 0)
        return sel;
    if (steady) {
        // At the newest frame the pass repeats it: w = 8 with frame 7 shown stays at 7.
        if (sel.shown < w - 1)
            ++sel.shown;
        // Falling too far back is cut short. With w = 12 and frame 7 shown, the step gives 8,
        // which is 3 behind 11, so the choice jumps to 9. Without this limit the reader would
        // drift onto slots that the ring has already reused for later frames.
        if ((w - 1) - sel.shown >= 3)
            sel.shown = w - 3;
    } else if (w >= 3) {
        sel.shown = w - 3;
        sel.steady = true;
    } else if (s0 < 0) {
        sel.shown = w - 1;
    }
    return sel;
}

bool CanvasPreviewItemMac::averageBox(const uint8_t* rgba, int width, int height, int x, int y, int& r, int& g, int& b)
{
    // The mean is taken over a 5 x 5 box around x, y, cut off at the picture's edges: at the
    // corner 0,0 it covers 3 x 3 = 9 pixels. A point more than two pixels outside leaves the box
    // empty, and the function returns false with r, g and b untouched.
    if (!rgba || width <= 0 || height <= 0)
        return false;
    long sr = 0, sg = 0, sb = 0, n = 0;
    for (int yy = std::max(0, y - 2); yy <= std::min(height - 1, y + 2); ++yy) {
        for (int xx = std::max(0, x - 2); xx <= std::min(width - 1, x + 2); ++xx) {
            const uint8_t* p = rgba + (size_t(yy) * size_t(width) + size_t(xx)) * 4;
            sr += p[0];
            sg += p[1];
            sb += p[2];
            ++n;
        }
    }
    if (n == 0)
        return false;
    r = int(sr / n);
    g = int(sg / n);
    b = int(sb / n);
    return true;
}

// Returns x, y pairs for the centres of an 8 x 8 grid of cells. At a width of 1920 the columns are
// 120, 360 and so on up to 1800. The order is row by row, and signatureOf() depends on it when it
// reads sample i * 8 + j.
std::vector<int> CanvasPreviewItemMac::signatureGrid(int width, int height)
{
    std::vector<int> xy;
    xy.reserve(128);
    for (int i = 0; i < 8; ++i) {
        const int row = std::min(height - 1, height * (2 * i + 1) / 16);
        for (int j = 0; j < 8; ++j) {
            const int col = std::min(width - 1, width * (2 * j + 1) / 16);
            xy.push_back(col);
            xy.push_back(row);
        }
    }
    return xy;
}

void CanvasPreviewItemMac::signatureOf(const uint8_t* rgba64, unsigned long long& signature, int& meanLuma)
{
    int v[8][8];
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const uint8_t* p = rgba64 + (i * 8 + j) * 4;
            // The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps the luma within 0
            // to 255; white gives exactly 255.
            v[i][j] = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
            sum += v[i][j];
        }
    }
    meanLuma = sum >> 6;
    // The signature fills all 64 bits: 8 rows of 7 comparisons between neighbours make 56, and the
    // top row against the bottom row adds 8. It records brightness differences and not levels, so
    // any evenly coloured picture gives 0. The mean luma is what tells a black frame from a grey
    // one.
    unsigned long long sig = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 1; j < 8; ++j)
            sig = (sig << 1) | (v[i][j - 1] < v[i][j] ? 1u : 0u);
    for (int j = 0; j < 8; ++j)
        sig = (sig << 1) | (v[0][j] < v[7][j] ? 1u : 0u);
    signature = sig;
}

// With contain set, cuts the centred part of aspect a out of the canvas and fits it centred into
// the bounds. Take src 1920 x 1080, tex 960 x 540, a = 4/3 and bounds 800 x 800. Then m = 1440, so
// source starts at x = 120 and is 720 x 540; m2 = 800, so target starts at y = 100 and is 800 x
// 600.
void CanvasPreviewItemMac::pictureRects(bool contain, double a, QSize src, QSize tex, const QRectF& bounds,
                                        QRectF& source, QRectF& target)
{
    // Both results are set before the checks, so each early return means the whole texture
    // stretched over the whole bounds.
    source = QRectF(0, 0, tex.width(), tex.height());
    target = bounds;
    if (!contain || a <= 0 || bounds.width() <= 0 || bounds.height() <= 0 || src.width() <= 0 || src.height() <= 0 ||
        tex.width() <= 0 || tex.height() <= 0)
        return;
    const double sw = src.width(), sh = src.height(), tw = tex.width(), th = tex.height();
    const double m = std::min(sw, a * sh);
    // The cut is worked out in canvas pixels and scaled by tw and th, because the texture has the
    // preview's size and not the canvas's.
    source = QRectF((sw - m) / (2 * sw) * tw, (sh - m / a) / (2 * sh) * th, m / sw * tw, m / a / sh * th);
    const double w = bounds.width(), h = bounds.height();
    const double m2 = std::min(w, a * h);
    target = QRectF(bounds.x() + (w - m2) / 2, bounds.y() + (h - m2 / a) / 2, m2, m2 / a);
}

bool CanvasPreviewItemMac::bilinearIsArea(QSize source, QSize target)
{
    // Up to halving, the 2 x 2 texels of one bilinear sample take in every source pixel.
    return target.width() > 0 && target.height() > 0 && source.width() <= 2 * target.width() &&
           source.height() <= 2 * target.height();
}

bool CanvasPreviewItemMac::texelOnPixel(const QRectF& sceneTarget, const QRectF& source, QSize texture, double dpr)
{
    // Scene coordinates are multiplied by the device pixel ratio before they are compared. At a
    // ratio of 2, a target 400 wide matches a texture of 800, but an x of 10.25 lands on 20.5 and
    // fails. The small tolerance absorbs rounding in the item's mapping to the scene.
    constexpr double eps = 1e-4;
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < eps; };
    return texture.width() > 0 && texture.height() > 0 && dpr > 0 &&
           source == QRectF(0, 0, texture.width(), texture.height()) &&
           std::abs(sceneTarget.width() * dpr - texture.width()) < eps &&
           std::abs(sceneTarget.height() * dpr - texture.height()) < eps && whole(sceneTarget.x() * dpr) &&
           whole(sceneTarget.y() * dpr);
}

// ---- GUI thread -----------------------------------------------------------------------

void CanvasPreviewItemMac::setFramePublishPaused(bool paused)
{
    if (!paused)
        publishResumeFrame_ = obsFrameCount_.load() + 1;
    framePublishPaused_ = paused;
}

void CanvasPreviewItemMac::setSourceAspect(double aspect)
{
    sourceAspect_ = aspect;
}

bool CanvasPreviewItemMac::firstFrameWritten() const
{
    // The lock is needed because the graphics thread changes this plain field while other threads
    // ask for it.
    vn::LockGuard lock(frameMutex_);
    return firstFrameWritten_;
}

qint64 CanvasPreviewItemMac::writeSeq() const
{
    vn::LockGuard lock(frameMutex_);
    return writeSeq_;
}

qint64 CanvasPreviewItemMac::shownSeq() const
{
    vn::LockGuard lock(frameMutex_);
    return shownSeq_;
}

void CanvasPreviewItemMac::loadAreaEffect()
{
    // The effect is loaded once and kept until shutdownObsSide(). The call has to be made inside
    // the graphics context. When the file is missing or fails to load, areaEffect_ stays null and
    // renderToTexrender() draws with the default effect.
    if (areaEffect_)
        return;
    char* path = obs_find_data_file("area.effect");
    if (path)
        areaEffect_ = gs_effect_create_from_file(path, nullptr);
    bfree(path);
    qInfo() << "[CanvasPreviewMac] area.effect" << (areaEffect_ ? "loaded OK" : "load FAILED");
}

// Serves the first start and later resizes alike. A first start creates slots, render targets and
// effect, then registers the render callback; a resize replaces just the slots while the callback
// stays registered. False on a first start means nothing was left running, and false on a resize
// means the old slots stay in use.
bool CanvasPreviewItemMac::initObsSide(int outputWidth, int outputHeight)
{
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    obs_video_info ovi{};
    setCanvasRate(obs_get_video_info(&ovi) && ovi.fps_den > 0 ? double(ovi.fps_num) / ovi.fps_den : 0.0);
    QQuickWindow* win = window();
    const double dpr = win ? win->devicePixelRatio() : 1.0;
    // The preview is sized in device pixels: an item of 400 x 300 at a ratio of 2 gets 800 x 600
    // textures.
    const QSize size = previewSizeFor(QSize(int(width() * dpr), int(height() * dpr)), outputWidth, outputHeight);
    qInfo() << "[CanvasPreviewMac] initObsSide:" << (obsReady_.load() ? "RESIZE" : "INIT") << "widget=" << width()
            << "x" << height() << "dpr=" << dpr << "sharedTex=" << size.width() << "x" << size.height();
    // This call already works with the current size, so a resize still waiting on the timer has
    // nothing left to do.
    if (resizeDebounceTimer_)
        resizeDebounceTimer_->stop();

    if (obsReady_.load()) {
        if (size == previewSize())
            return true;
        obs_enter_graphics();
        bool ok = false;
        {
            vn::LockGuard lock(frameMutex_);
            ok = createPresentSlots(size.width(), size.height());
            if (ok) {
                // With no frame yet in the new size, the Qt side keeps showing its old textures.
                // It rebuilds once it sees both the new generation and a first written frame. The
                // render targets need no change here, because gs_texrender_begin() is given the
                // size with each frame.
                firstFrameWritten_ = false;
                previewWidth_ = size.width();
                previewHeight_ = size.height();
                writeSeq_ = 0;
                ++surfaceGeneration_;
            }
            // A frame drawn but not yet read back has the old size, so it is dropped. Changing
            // drawn_ is allowed here because the graphics context is held.
            drawn_ = DrawnFrame{};
        }
        obs_leave_graphics();
        if (ok)
            qInfo() << "[CanvasPreviewMac] resize: hot-swap OK, sharedTex=" << size.width() << "x" << size.height();
        else
            qWarning() << "[CanvasPreviewMac] resize: createPresentSlots failed, keep old surfaces";
        return ok;
    }

    qInfo() << "[CanvasPreviewMac] initObsSide start: this=" << static_cast<const void*>(this)
            << "  output=" << outputWidth << "x" << outputHeight << "  preview=" << size.width() << "x"
            << size.height();
    obs_enter_graphics();
    {
        vn::LockGuard lock(frameMutex_);
        previewWidth_ = size.width();
        previewHeight_ = size.height();
        copyMode_ = copyFrames();
        // Asked for while libobs' context is current, because initQtSide() later compares this
        // display with Qt's own.
        obsDisplay_ = copyMode_ ? nullptr : vn::gpushare::currentDisplay();
        const std::string missing = copyMode_ ? std::string() : vn::gpushare::missingDisplayExtension(obsDisplay_);
        if (!missing.empty()) {
            qCritical() << "[CanvasPreviewMac] initObsSide: libobs' EGL display lacks" << missing.c_str();
            obs_leave_graphics();
            return false;
        }
        if (!createPresentSlots(previewWidth_, previewHeight_)) {
            obs_leave_graphics();
            return false;
        }
        texrender_ = gs_texrender_create(GS_BGRA_UNORM, GS_ZS_NONE);
        // Copy mode reads each frame back one frame after drawing it, so it needs a second target
        // to keep that frame while the next one is drawn.
        backTexrender_ = copyMode_ ? gs_texrender_create(GS_BGRA_UNORM, GS_ZS_NONE) : nullptr;
        drawn_ = DrawnFrame{};
        // Either target may be missing, so whichever was made is destroyed, and the slots created
        // above go with it.
        if (!texrender_ || (copyMode_ && !backTexrender_)) {
            if (texrender_)
                gs_texrender_destroy(texrender_);
            if (backTexrender_)
                gs_texrender_destroy(backTexrender_);
            texrender_ = backTexrender_ = nullptr;
            destroyObsSlots();
            obs_leave_graphics();
            qCritical() << "[CanvasPreviewMac] initObsSide: gs_texrender_create() FAILED";
            return false;
        }
        loadAreaEffect();
    }
    obs_leave_graphics();
    // From here the callback can already arrive on the graphics thread, but onObsFrame() returns
    // at once until obsReady_ is set below. That leaves time to reset writeSeq_ first.
    vn::obs::addMainRenderedCallback(&CanvasPreviewItemMac::obsMainRenderedCallback, this);
    void* image0 = nullptr;
    const void* gsTex0 = nullptr;
    {
        vn::LockGuard lock(frameMutex_);
        writeSeq_ = 0;
        image0 = slots_[0].image;
        gsTex0 = slots_[0].gsTex;
    }
    obsReady_ = true;
    ++surfaceGeneration_;
    qInfo() << "[CanvasPreviewMac] initObsSide COMPLETE" << (copyMode_ ? "  frames=copy" : "  frames=shared")
            << "  image[0]=" << image0 << "  gsTex[0]=" << gsTex0 << "  slots=" << kSlots << " depth=" << kPresentDepth
            << previewWidth_.load() << "x" << previewHeight_.load();
    return true;
}

// Replaces all slots or none: the new objects are created first, and the old ones are given up
// only when every creation has worked. The caller must hold the graphics context and frameMutex_.
// A width or height of 0 counts as a failed creation.
bool CanvasPreviewItemMac::createPresentSlots(int width, int height)
{
    if (copyMode_) {
        std::array<gs_stagesurf_t*, kSlots> stages{};
        for (gs_stagesurf_t*& stage : stages) {
            stage = width > 0 && height > 0 ? gs_stagesurface_create(uint32_t(width), uint32_t(height), GS_BGRA_UNORM)
                                            : nullptr;
            if (!stage) {
                qCritical() << "[CanvasPreviewMac] createPresentSlots: gs_stagesurface_create FAILED  size=" << width
                            << "x" << height;
                for (gs_stagesurf_t* made : stages) {
                    if (made)
                        gs_stagesurface_destroy(made);
                }
                return false;
            }
        }
        for (size_t i = 0; i < size_t(kSlots); ++i) {
            // A paint pass may be uploading from this slot's mapped memory without the lock.
            // Destroying the staging buffer before it finishes would pull the pixels away from
            // under it.
            waitSlotUnread(slots_[i]);
            releaseStage(slots_[i], stages_[i]);
            stages_[i].stage = stages[i];
            slots_[i].writeTimeNs = 0;
        }
        qInfo() << "[CanvasPreviewMac] createPresentSlots OK  count=" << kSlots << width << "x" << height << "  copy";
        return true;
    }
    std::array<PresentSlot, kSlots> fresh{};
    auto dropFresh = [&fresh, this] {
        for (PresentSlot& s : fresh) {
            vn::gpushare::destroyImage(obsDisplay_, s.image);
            if (s.gsTex)
                gs_texture_destroy(s.gsTex);
        }
    };
    for (int i = 0; i < kSlots; ++i) {
        PresentSlot& s = fresh[size_t(i)];
        s.gsTex = width > 0 && height > 0 ? gs_texture_create(uint32_t(width), uint32_t(height), GS_BGRA_UNORM, 1,
                                                              nullptr, GS_RENDER_TARGET)
                                          : nullptr;
        if (!s.gsTex) {
            qCritical() << "[CanvasPreviewMac] createPresentSlots: gs_texture_create FAILED  slot=" << i
                        << "  size=" << width << "x" << height;
            dropFresh();
            return false;
        }
        // With libobs' OpenGL renderer the returned object is a pointer to the texture name, which
        // is what the export needs.
        const auto* obj = static_cast<const uint32_t*>(gs_texture_get_obj(s.gsTex));
        s.image = obj ? vn::gpushare::exportTexture(*obj) : nullptr;
        if (!s.image) {
            qCritical() << "[CanvasPreviewMac] createPresentSlots: EGL image export FAILED"
                        << "  slot=" << i << "  gsTex=" << static_cast<const void*>(s.gsTex);
            dropFresh();
            return false;
        }
    }
    for (int i = 0; i < kSlots; ++i) {
        PresentSlot& cur = slots_[size_t(i)];
        // Qt textures over the old images keep their storage until the Qt side rebuilds.
        vn::gpushare::destroyFence(obsDisplay_, cur.fence);
        vn::gpushare::destroyImage(obsDisplay_, cur.image);
        if (cur.gsTex)
            gs_texture_destroy(cur.gsTex);
        cur.gsTex = fresh[size_t(i)].gsTex;
        cur.image = fresh[size_t(i)].image;
        // The old fence belonged to a copy into the old texture. The slot has none until
        // writeSlot() fills it again.
        cur.fence = nullptr;
        cur.writeTimeNs = 0;
    }
    qInfo() << "[CanvasPreviewMac] createPresentSlots OK  count=" << kSlots << width << "x" << height
            << "  surf[0]=" << slots_[0].image;
    return true;
}

void CanvasPreviewItemMac::destroyObsSlots()
{
    // Handles both modes, since each slot's unused members are simply empty. The caller must hold
    // the graphics context and frameMutex_, the latter because the wait below releases and retakes
    // it. Everything is reset, so a later initObsSide() starts from empty slots.
    for (size_t i = 0; i < size_t(kSlots); ++i) {
        PresentSlot& s = slots_[i];
        waitSlotUnread(s);
        releaseStage(s, stages_[i]);
        vn::gpushare::destroyFence(obsDisplay_, s.fence);
        vn::gpushare::destroyImage(obsDisplay_, s.image);
        if (s.gsTex)
            gs_texture_destroy(s.gsTex);
        s.fence = nullptr;
        s.image = nullptr;
        s.gsTex = nullptr;
        s.writeTimeNs = 0;
    }
}

void CanvasPreviewItemMac::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    CanvasPreviewItemBase::geometryChange(newGeometry, oldGeometry);
    // A pure move needs no new textures.
    if (qFuzzyCompare(newGeometry.width(), oldGeometry.width()) &&
        qFuzzyCompare(newGeometry.height(), oldGeometry.height()))
        return;
    if (!obsReady_.load() || outputWidth_ <= 0)
        return;
    QQuickWindow* win = window();
    const double dpr = win ? win->devicePixelRatio() : 1.0;
    const QSize pixel(int(newGeometry.width() * dpr), int(newGeometry.height() * dpr));
    // Going back to the current size leaves a timer that was started earlier alone. When it fires,
    // initObsSide() finds the size unchanged and returns without rebuilding.
    if (pixel == previewSize())
        return;
    qInfo() << "[CanvasPreviewMac] geometryChange:" << oldGeometry.width() << "x" << oldGeometry.height() << "->"
            << newGeometry.width() << "x" << newGeometry.height() << "pixel=" << pixel.width() << "x" << pixel.height();
    if (!resizeDebounceTimer_) {
        resizeDebounceTimer_ = new vn::ClockTimer(clock(), this);
        resizeDebounceTimer_->setSingleShot(true);
        connect(resizeDebounceTimer_, &vn::ClockTimer::timeout, this, [this] {
            // The OBS side may have been shut down while the timer ran.
            if (!obsReady_.load() || outputWidth_ <= 0)
                return;
            qInfo() << "[CanvasPreviewMac] resize debounce: reinit shared textures";
            initObsSide(outputWidth_, outputHeight_);
        });
    }
    // New textures wait 300 ms rather than being made for each step of a drag. Until then the
    // picture in the old size is fitted into the new bounds by buildNode().
    resizeDebounceTimer_->start(300);
}

// Takes things down in dependency order: stop the frames, destroy the drawing objects, let the
// render thread release its textures, and destroy the shared slots last. Runs on the GUI thread
// and may process events, so callers must expect other queued work to run inside it.
void CanvasPreviewItemMac::shutdownObsSide()
{
    if (!obsReady_.load())
        return;
    // Cleared first, as both other threads act on it: onObsFrame() stops drawing, and the next
    // paint pass takes down the Qt side.
    obsReady_ = false;
    {
        vn::LockGuard lock(frameMutex_);
        firstFrameWritten_ = false;
        writeSeq_ = 0;
    }
    qInfo() << "[CanvasPreviewMac] shutdownObsSide: removing OBS render callback...";
    // The callback has to be gone before the render targets and the effect it draws with are
    // destroyed.
    vn::obs::removeMainRenderedCallback(&CanvasPreviewItemMac::obsMainRenderedCallback, this);
    obs_enter_graphics();
    {
        vn::LockGuard lock(frameMutex_);
        if (texrender_) {
            gs_texrender_destroy(texrender_);
            texrender_ = nullptr;
            qInfo() << "[CanvasPreviewMac] shutdownObsSide: texrender destroyed";
        }
        if (backTexrender_) {
            gs_texrender_destroy(backTexrender_);
            backTexrender_ = nullptr;
        }
        drawn_ = DrawnFrame{};
        if (areaEffect_) {
            gs_effect_destroy(areaEffect_);
            areaEffect_ = nullptr;
        }
    }
    obs_leave_graphics();
    // Asks for one more paint pass. There prepareQtSide() sees obsReady_ false and frees the Qt
    // textures in their own context, which the loop below waits for.
    if (window())
        update();
    // At most 150 rounds, each giving events up to 5 ms and then sleeping 1 ms. User input is held
    // back so that a click cannot start something new halfway through the shutdown.
    for (int i = 0; i < 150 && qtSideReady_.load(); ++i) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(1);
    }
    if (qtSideReady_.load()) {
        qWarning() << "[CanvasPreviewMac] shutdownObsSide: Qt side cleanup TIMEOUT (>150ms), forcing cleanup";
        // No paint pass came, for instance because the window is hidden. Away from the render
        // context the textures are not deleted but set aside as orphans for a later pass or render
        // job.
        cleanupRenderResources();
    } else {
        qInfo() << "[CanvasPreviewMac] shutdownObsSide: Qt side cleanup confirmed";
    }
    obs_enter_graphics();
    {
        vn::LockGuard lock(frameMutex_);
        destroyObsSlots();
    }
    obs_leave_graphics();
    qInfo() << "[CanvasPreviewMac] shutdownObsSide COMPLETE";
}

// ---- OBS graphics thread --------------------------------------------------------------

void CanvasPreviewItemMac::obsMainRenderedCallback(void* param)
{
    static_cast<CanvasPreviewItemMac*>(param)->onObsFrame();
}

bool CanvasPreviewItemMac::publishBlocked(int n) const
{
    return framePublishPaused_.load() || n < publishResumeFrame_.load();
}

void CanvasPreviewItemMac::onObsFrame()
{
    if (!obsReady_.load())
        return;
    // Frames are counted before any of the checks below, so that the resume threshold of
    // setFramePublishPaused() keeps moving towards its end even while nothing is drawn.
    const int n = obsFrameCount_.fetch_add(1);
    const bool gated = !previewActive_.load();
    if (gated) {
        const unsigned skipped = ++gateSkippedFrames_;
        if (skipped == 1 || skipped % 300 == 0)
            qInfo() << "[CanvasPreviewMac] gate=OFF skipped" << skipped << "frames (previewActive=false)";
    }
    // This callback runs on the graphics thread outside its context. The render target, the
    // slots' OBS side, the preview size and the copy path's pending frame (drawn a frame ago,
    // read back now) change only inside it: the frame is drawn without the frame lock, so
    // paint passes go on. The pending frame is dropped, not shown late, when this frame is
    // paused, gated or off the screen (a window off the screen gets nothing drawn or read back).
    obs_enter_graphics();
    // The pending frame is copied and marked invalid before the first early return. Every way out
    // that does not draw a new frame therefore leaves nothing pending.
    const DrawnFrame previous = drawn_;
    drawn_.valid = false;
    if (gated || publishBlocked(n) || !windowShown_.load() || !texrender_ || !slotsReady()) {
        obs_leave_graphics();
        return;
    }
    const int64_t holdStart = monoNs();
    // gs_texrender_begin() refuses a target that has been drawn to and not reset since, so without
    // this call just the first frame would be drawn.
    if (!vnprobe::envOn("VN_NO_TEXRESET"))
        gs_texrender_reset(texrender_);
    if (!gs_texrender_begin(texrender_, uint32_t(previewWidth_), uint32_t(previewHeight_))) {
        if ((n + 1) % 300 == 0)
            qWarning() << "[CanvasPreviewMac] onObsFrame #" << n + 1 << "  gs_texrender_begin FAILED";
        obs_leave_graphics();
        return;
    }
    vec4 clear{};
    gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
    gs_blend_state_push();
    // One and zero copy the canvas over the cleared target unchanged, alpha included. The state is
    // pushed and popped around it so that later drawing by libobs is unaffected.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    const bool drawn = renderToTexrender();
    gs_blend_state_pop();
    gs_texrender_end(texrender_);
    const int64_t drawEnd = monoNs();
    gs_texture_t* rendered = drawn ? gs_texrender_get_texture(texrender_) : nullptr;
    if (!drawn) {
        if (n < 59 || (n + 1) % 300 == 0)
            qWarning() << "[CanvasPreviewMac] onObsFrame #" << n + 1
                       << "  renderToTexrender() returned false — this frame skips the shared-texture write";
    } else if (!rendered) {
        if ((n + 1) % 300 == 0)
            qInfo() << "[CanvasPreviewMac] onObsFrame #" << n + 1 << "  gs_texrender_get_texture() null";
    }
    DrawnFrame current;
    if (rendered) {
        // Width goes into the upper and height into the lower 32 bits, so the Qt side gets a
        // matching pair from a single atomic load. The casts through uint32_t keep a sign from
        // spreading into the other half. renderToTexrender() has just stored both values for this
        // frame.
        const uint64_t sourceSize =
            (uint64_t(uint32_t(canvasTexWidth_.load())) << 32) | uint32_t(canvasTexHeight_.load());
        current = {true, n, sourceSize, sourceAspect_.load(), vnprobe::cameraFrameTaken(), monoNs()};
    }
    if (!copyMode_) {
        // The pause is checked again because the GUI thread may have set it during the draw. The
        // signal goes out after writeSlot() has released frameMutex_, so a directly connected slot
        // can call writeSeq() or shownSeq().
        if (rendered && !publishBlocked(n) && writeSlot(rendered, current))
            emit frameReady();
    } else {
        // The frame drawn a frame ago is long finished by the renderer: reading it back never
        // waits for the frame just queued. This one is kept for the next frame, and the next
        // draw goes into the other target.
        gs_texture_t* previousTex = previous.valid ? gs_texrender_get_texture(backTexrender_) : nullptr;
        if (previousTex && !publishBlocked(n) && writeSlot(previousTex, previous))
            emit frameReady();
        // The targets are swapped only after a successful draw. If the draw failed, drawn_ stays
        // invalid, and the next frame does not read an old picture from the back target.
        if (rendered) {
            std::swap(texrender_, backTexrender_);
            drawn_ = current;
        }
    }
    noteHold(holdStart, drawEnd, monoNs());
    obs_leave_graphics();
}

void CanvasPreviewItemMac::noteHold(int64_t start, int64_t drawEnd, int64_t end)
{
    // Sums up 300 completed frames, logs one line and starts over; frames that left onObsFrame()
    // early are not counted. All inputs are nanoseconds, and ms turns a sum into a mean in
    // milliseconds: 600,000,000 ns over 300 frames gives 2 ms.
    HoldStats& h = hold_;
    ++h.frames;
    h.totalNs += end - start;
    h.drawNs += drawEnd - start;
    h.maxNs = std::max(h.maxNs, end - start);
    if (h.frames < 300)
        return;
    const double ms = 1e-6 / double(h.frames);
    qInfo().nospace().noquote() << "[PREVIEW-HOLD] " << h.frames << " frames (" << (copyMode_ ? "copy" : "shared")
                                << "): graphics thread held " << QString::number(double(h.totalNs) * ms, 'f', 2)
                                << " ms a frame (max " << QString::number(double(h.maxNs) * 1e-6, 'f', 2) << "), draw "
                                << QString::number(double(h.drawNs) * ms, 'f', 2) << " ms, read-back and publish "
                                << QString::number(double(h.totalNs - h.drawNs) * ms, 'f', 2) << " ms";
    h = HoldStats{};
}

bool CanvasPreviewItemMac::slotsReady() const
{
    // Staging buffers change only inside the graphics context, which the caller holds, so no lock
    // is taken here. In both modes slot 0 stands for all, because createPresentSlots() fills all
    // slots or none.
    if (copyMode_)
        return stages_[0].stage != nullptr;
    vn::LockGuard lock(frameMutex_);
    return slots_[0].gsTex != nullptr;
}

void CanvasPreviewItemMac::releaseStage(PresentSlot& slot, StageBuffer& stage)
{
    // A mapped buffer is unmapped before it is destroyed. The slot's pixel pointer leads into that
    // mapping, so it is cleared as well, and a pixelsSeq of -1 keeps takeUpload() away. The caller
    // must already have waited until no upload reads the slot.
    if (stage.stage) {
        if (stage.mapped)
            gs_stagesurface_unmap(stage.stage);
        gs_stagesurface_destroy(stage.stage);
    }
    stage.stage = nullptr;
    stage.mapped = false;
    slot.pixels = nullptr;
    slot.pixelsSeq = -1;
}

// Publishes one rendered frame into the next slot and returns true if the Qt side can now see it.
// Shared mode does everything under the lock. Copy mode locks twice, with the slow read-back in
// between, and checks afterwards that the sequence has not moved. Must be called inside the
// graphics context.
bool CanvasPreviewItemMac::writeSlot(gs_texture* rendered, const DrawnFrame& frame)
{
    const int width = previewWidth_.load(), height = previewHeight_.load();
    qint64 seq = 0;
    size_t i = 0;
    {
        vn::LockGuard lock(frameMutex_);
        if (!obsReady_.load())
            return false;
        seq = writeSeq_;
        i = size_t(seq % kSlots);
        if (!copyMode_) {
            // A copy on the GPU, ordered by the fence the Qt side waits on.
            PresentSlot& slot = slots_[i];
            if (!slot.gsTex)
                return false;
            gs_copy_texture(slot.gsTex, rendered);
            vn::gpushare::destroyFence(obsDisplay_, slot.fence);
            // Inserted after the copy, so that once the fence is passed the slot's texture holds
            // this frame. Inserted before it, the Qt side could sample a half-written picture.
            slot.fence = vn::gpushare::insertFence();
            publishLocked(slot, seq, frame);
            return true;
        }
        // A frame drawn before a resize does not fit the new staging buffers and is skipped.
        if (!stages_[i].stage || gs_stagesurface_get_width(stages_[i].stage) != uint32_t(width) ||
            gs_stagesurface_get_height(stages_[i].stage) != uint32_t(height) ||
            gs_texture_get_width(rendered) != uint32_t(width) || gs_texture_get_height(rendered) != uint32_t(height))
            return false;
        // The slot is three frames behind the newest: a paint pass may still be uploading
        // its last picture. It takes the slot's pixels away from the Qt side until written.
        waitSlotUnread(slots_[i]);
        // Hidden before the unmapping below, so that a paint pass running meanwhile finds nothing
        // to upload from memory that is going away.
        slots_[i].pixels = nullptr;
        slots_[i].pixelsSeq = -1;
    }
    // The slot's staging buffer stays mapped until the slot is written again, and the Qt
    // side uploads from it: the frame is not copied in memory on the way. Read back without
    // the frame lock; only the graphics context touches a staging buffer.
    StageBuffer& stage = stages_[i];
    if (stage.mapped)
        gs_stagesurface_unmap(stage.stage);
    stage.mapped = false;
    gs_stage_texture(stage.stage, rendered);
    uint8_t* data = nullptr;
    uint32_t linesize = 0;
    stage.mapped = gs_stagesurface_map(stage.stage, &data, &linesize);
    // Rows may be longer than the picture but must hold it and consist of whole 4-byte pixels. A
    // width of 833 needs at least 3332 bytes. On failure writeSeq_ stays put, so the next frame
    // tries the same slot again.
    if (!stage.mapped || !data || linesize < uint32_t(width) * 4 || linesize % 4 != 0) {
        // The flag limits the log to one warning for each run of failures, and the success below
        // clears it.
        if (!stageMapFailed_) {
            stageMapFailed_ = true;
            qWarning() << "[CanvasPreviewMac] writeSlot: the staging buffer of slot" << i
                       << "cannot be mapped  mapped=" << stage.mapped << " linesize=" << linesize << " width=" << width
                       << "  the preview keeps its last picture";
        }
        return false;
    }
    if (stageMapFailed_) {
        stageMapFailed_ = false;
        qInfo() << "[CanvasPreviewMac] writeSlot: staging buffers map again";
    }
    vn::LockGuard lock(frameMutex_);
    // Shut down, or restarted, while the frame was read back.
    if (!obsReady_.load() || writeSeq_ != seq)
        return false;
    PresentSlot& slot = slots_[i];
    slot.pixels = data;
    slot.pixelsStride = int(linesize);
    slot.pixelsSeq = seq;
    publishLocked(slot, seq, frame);
    return true;
}

void CanvasPreviewItemMac::publishLocked(PresentSlot& slot, qint64 seq, const DrawnFrame& frame)
{
    // Call with frameMutex_ held: slot data, source size, aspect and the new writeSeq_ then appear
    // to the paint pass as one step. The time stored is that of the drawing, so in copy mode the
    // age measured later includes the frame spent waiting for read-back.
    const int n = frame.n;
    slot.writeTimeNs = frame.timeNs;
    slot.camera = frame.camera;
    publishedSourceSize_ = frame.sourceSize;
    publishedAspect_ = frame.aspect;
    writeSeq_ = seq + 1;
    if (!firstFrameWritten_) {
        firstFrameWritten_ = true;
        qInfo() << "[CanvasPreviewMac] onObsFrame #" << n + 1
                << "  firstFrameWritten=true — the shared textures hold a valid frame";
    }
    if ((n + 1) % 300 == 0)
        qInfo() << "[CanvasPreviewMac] onObsFrame #" << n + 1 << "  texrender+copy OK  preview=" << previewWidth_.load()
                << "x" << previewHeight_.load() << "  slot=" << seq % kSlots << " seq=" << seq;
}

void CanvasPreviewItemMac::waitSlotUnread(const PresentSlot& slot)
{
    // Call with frameMutex_ held. The wait releases it, which lets finishUpload() take it, clear
    // the reading flag and wake this thread. Other shared state can therefore have changed on
    // return. The counter goes up just for calls that really had to wait.
    if (!slot.reading)
        return;
    ++slotWaitCount_;
    slotRead_.wait(frameMutex_, [&slot] { return !slot.reading; });
}

bool CanvasPreviewItemMac::uploadPixels(uint32_t texture, int width, int height, const uint8_t* pixels, int stride,
                                        qint64)
{
    return vn::gpushare::uploadBgra(texture, width, height, pixels, stride);
}

bool CanvasPreviewItemMac::renderToTexrender()
{
    gs_texture_t* tex = obs_get_main_texture();
    if (!tex) {
        if (obsFrameCount_.load() % 300 == 0)
            qWarning() << "[CanvasPreviewMac] renderToTexrender: obs_get_main_texture() null — OBS 未出图";
        return false;
    }
    const uint32_t w = gs_texture_get_width(tex);
    const uint32_t h = gs_texture_get_height(tex);
    canvasTexWidth_ = int(w);
    canvasTexHeight_ = int(h);
    // The projection spans the canvas in its own pixels while the target has the preview's size,
    // so the drawing itself does the scaling.
    gs_ortho(0.0f, float(w), 0.0f, float(h), -100.0f, 100.0f);
    // The area effect averages the source pixels when shrinking by more than half, where plain
    // bilinear sampling would skip some. Copy mode leaves it out when bilinear sampling already
    // covers them all.
    const bool useArea = areaEffect_ && !vnprobe::envOn("VN_NO_AREA") &&
                         !(copyMode_ && bilinearIsArea(QSize(int(w), int(h)), QSize(previewWidth_, previewHeight_)));
    gs_effect_t* effect = useArea ? areaEffect_ : obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), tex);
    if (useArea) {
        // The effect is given the canvas size and its reciprocal, such as 1920 and 1/1920. Each is
        // set only if the effect has a parameter of that name.
        if (gs_eparam_t* p = gs_effect_get_param_by_name(effect, "base_dimension")) {
            vec2 v{{{float(w), float(h)}}};
            gs_effect_set_vec2(p, &v);
        }
        if (gs_eparam_t* p = gs_effect_get_param_by_name(effect, "base_dimension_i")) {
            vec2 v{{{1.0f / float(w), 1.0f / float(h)}}};
            gs_effect_set_vec2(p, &v);
        }
    }
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(tex, 0, w, h);
    return true;
}

// ---- Qt render thread -----------------------------------------------------------------

bool CanvasPreviewItemMac::initQtSide()
{
    // Runs inside the paint pass, with Qt's OpenGL context current and frameMutex_ held. Each
    // failure returns with no textures left behind, and prepareQtSide() tries again on the next
    // pass.
    QQuickWindow* win = window();
    if (!win) {
        qCritical() << "[CanvasPreviewMac] initQtSide: window() is null";
        return false;
    }
    if (previewWidth_ < 1 || previewHeight_ < 1) {
        qCritical() << "[CanvasPreviewMac] initQtSide: invalid texture size" << previewWidth_.load() << "x"
                    << previewHeight_.load();
        return false;
    }
    QSGRendererInterface* rif = win->rendererInterface();
    if (!rif) {
        qCritical() << "[CanvasPreviewMac] initQtSide: rendererInterface() is null";
        return false;
    }
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    auto* egl = ctx ? ctx->nativeInterface<QNativeInterface::QEGLContext>() : nullptr;
    // Shared mode imports EGL images and so needs a context made through EGL. Copy mode uploads
    // ordinary pixels and works with any OpenGL context.
    if (rif->graphicsApi() != QSGRendererInterface::OpenGL || (!egl && !copyMode_)) {
        qCritical() << "[CanvasPreviewMac] initQtSide: Qt's scene graph has no EGL OpenGL context"
                    << "  graphicsApi=" << int(rif->graphicsApi())
                    << "  — needs the OpenGL scene graph on xcb_egl (QT_XCB_GL_INTEGRATION)";
        return false;
    }
    // An EGL image is valid only within the display it was created on, so both sides must use the
    // same one.
    if (!copyMode_ && egl->display() != obsDisplay_) {
        qCritical() << "[CanvasPreviewMac] initQtSide: Qt's EGL display" << static_cast<const void*>(egl->display())
                    << "is not the same EGL display as libobs" << obsDisplay_;
        return false;
    }
    const std::string missing = copyMode_ ? std::string() : vn::gpushare::missingContextExtension();
    if (!missing.empty()) {
        qCritical() << "[CanvasPreviewMac] initQtSide: Qt's OpenGL context lacks" << missing.c_str();
        return false;
    }
    qInfo() << "[CanvasPreviewMac] initQtSide: slots=" << kSlots << "  qtContext=" << static_cast<const void*>(ctx)
            << previewWidth_.load() << "x" << previewHeight_.load();
    // Copy path: the shown slot's pixels are uploaded into one texture, the first
    // slot's; the other slots keep only their pixels.
    const int textures = copyMode_ ? 1 : kSlots;
    for (int i = 0; i < textures; ++i) {
        PresentSlot& s = slots_[size_t(i)];
        if (!s.image && !copyMode_) {
            qCritical() << "[CanvasPreviewMac] initQtSide: slot" << i << "image is null";
            destroyQtSlots();
            return false;
        }
        // No frame number equals -1, so the first picture chosen in copy mode is uploaded into the
        // new texture.
        s.uploadedSeq = -1;
        s.qtTex =
            copyMode_ ? vn::gpushare::createTexture(previewWidth_, previewHeight_) : vn::gpushare::importImage(s.image);
        if (!s.qtTex) {
            qCritical() << "[CanvasPreviewMac] initQtSide:" << (copyMode_ ? "createTexture()" : "importImage()")
                        << "FAILED slot" << i << "  image=" << s.image;
            destroyQtSlots();
            return false;
        }
        // The wrapper does not own the OpenGL texture, so destroyQtSlots() frees the two
        // separately.
        s.sgTex = QNativeInterface::QSGOpenGLTexture::fromNative(s.qtTex, win, QSize(previewWidth_, previewHeight_));
        if (!s.sgTex) {
            qCritical() << "[CanvasPreviewMac] initQtSide: QSGOpenGLTexture::fromNative() FAILED"
                        << "slot" << i << "  qtTex=" << s.qtTex;
            destroyQtSlots();
            return false;
        }
    }
    // Recorded once every texture exists. If the loop above fails on a first build, qtContext_ is
    // still null, and destroyQtSlots() deletes the partial set directly.
    qtContext_ = ctx;
    // A resize changes slots and generation together under frameMutex_, held here too, so this
    // number matches the images just imported.
    qtGeneration_ = surfaceGeneration_.load();
    // Frame numbers start again at 0 with new slots. The old position would lie ahead of the
    // writer and freeze the picture.
    shownSeq_ = -1;
    shownSeqSteady_ = false;
    const uint64_t packed = publishedSourceSize_.load();
    shownSourceSize_ = QSize(int(packed >> 32), int(packed & 0xFFFFFFFFu));
    shownAspect_ = publishedAspect_;
    qtSideReady_ = true;
    qInfo() << "[CanvasPreviewMac] initQtSide COMPLETE"
            << "  slots=" << kSlots << "  sgTex[0]=" << static_cast<const void*>(slots_[0].sgTex)
            << "  gen=" << qtGeneration_;
    return true;
}

void CanvasPreviewItemMac::destroyQtSlots()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // A null qtContext_ means the textures were made in the running call of initQtSide(), so the
    // current context is theirs.
    const bool inContext = qtContext_ == nullptr || current == qtContext_;
    for (PresentSlot& s : slots_)
        waitSlotUnread(s);  // a paint pass uploading into the first slot's texture
    for (PresentSlot& s : slots_) {
        if (inContext) {
            delete s.sgTex;
            vn::gpushare::deleteTexture(s.qtTex);
        } else {
            // Not on the render thread: they go at its next pass.
            orphans_.context = qtContext_;
            if (s.sgTex)
                orphans_.sgTextures.push_back(s.sgTex);
            if (s.qtTex)
                orphans_.textures.push_back(s.qtTex);
        }
        s.sgTex = nullptr;
        s.qtTex = 0;
    }
}

void CanvasPreviewItemMac::releaseOrphans()
{
    if (orphans_.textures.empty() && orphans_.sgTextures.empty())
        return;
    if (!orphans_.context) {
        // Their context is gone, and its textures with it.
        orphans_ = {};
        return;
    }
    // The orphans stay listed until a pass runs with their context current. Deleting here would
    // hit textures of the same number in another context.
    if (QOpenGLContext::currentContext() != orphans_.context)
        return;
    for (QSGTexture* t : orphans_.sgTextures)
        delete t;
    for (uint32_t t : orphans_.textures)
        vn::gpushare::deleteTexture(t);
    orphans_ = {};
}

void CanvasPreviewItemMac::cleanupRenderResources()
{
    vn::LockGuard lock(frameMutex_);
    cleanupRenderResourcesLocked();
}

void CanvasPreviewItemMac::cleanupRenderResourcesLocked()
{
    // For callers that already hold frameMutex_, such as the paint pass. The order matters:
    // destroyQtSlots() needs qtContext_ to decide between deleting and setting aside, so that
    // pointer is cleared last.
    qtSideReady_ = false;
    qtGeneration_ = -1;
    shownSeq_ = -1;
    shownSeqSteady_ = false;
    destroyQtSlots();
    releaseOrphans();
    qtContext_ = nullptr;
    qInfo() << "[CanvasPreviewMac] cleanupRenderResources done";
}

void CanvasPreviewItemMac::samplePickColour(const PresentSlot& slot)
{
    if (pickX_.load() < 0 || pickY_.load() < 0 || shownSeq_ < 0 || !slot.qtTex)
        return;
    const int w = previewWidth_, h = previewHeight_;
    // The pick position is given in ten-thousandths of the picture, and a negative value means no
    // pick. On a width of 1920, 5000 gives column 960, and 10000 gives 1920, which is clamped to
    // 1919.
    const int x = std::clamp(int(w * (pickX_.load() / 10000.0)), 0, w - 1);
    const int y = std::clamp(int(h * (pickY_.load() / 10000.0)), 0, h - 1);
    // Only the small box around the point is read back, clipped at the edges. At column 0 it
    // starts at 0 and is 3 wide, so the point is passed on relative to the box.
    const int x0 = std::max(0, x - 2), y0 = std::max(0, y - 2);
    const int bw = std::min(w - 1, x + 2) - x0 + 1, bh = std::min(h - 1, y + 2) - y0 + 1;
    std::vector<uint8_t> box(size_t(bw * bh * 4));
    if (!vn::gpushare::readPixels(slot.qtTex, x0, y0, bw, bh, box.data()))
        return;
    int r = 0, g = 0, b = 0;
    if (!averageBox(box.data(), bw, bh, x - x0, y - y0, r, g, b))
        return;
    // This runs on the render thread with frameMutex_ held. The queued call emits the signal on
    // the item's own thread and without the lock, and Qt drops it if the item is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, r, g, b] {
            const QColor c(r, g, b);
            emit colorSampled(c.hslHue(), c.hslSaturation(), c.lightness(), c.name().toUpper());
        },
        Qt::QueuedConnection);
}

// One paint pass: bring the Qt side up to date, choose a frame, wait for its fence or upload its
// pixels, then set up the node. Where nothing can be shown, the old node is deleted and null is
// returned.
QSGNode* CanvasPreviewItemMac::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // The sync: the GUI thread waits in the render loop meanwhile (marked for the race
    // detector, which does not see the loop's locks).
    vn::tsanAcquire(this);
    // Declared before the lock and thus destroyed after it, so the handover is marked on every
    // return path once the mutex is free.
    struct Handback {
        const void* item;
        ~Handback() { vn::tsanRelease(item); }
    } handback{this};
    vn::UniqueLock lock(frameMutex_);
    releaseOrphans();
    // Qt leaves deleting the old node to the item when null is returned. The pointer is captured
    // by reference because prepareQtSide() may already have deleted the node and set it to null.
    auto nothing = [&oldNode]() -> QSGNode* {
        delete oldNode;
        return nullptr;
    };
    const int p = ++paintCount_;
    if (p <= 59 || p % 300 == 0)
        qInfo() << "[CanvasPreviewMac] updatePaintNode #" << p << "  qtSideReady=" << qtSideReady_.load()
                << "  obsReady=" << obsReady_.load() << "  newFrame=" << newFrame_.load()
                << "  firstFrameWritten=" << firstFrameWritten_ << "  obsInitComplete=" << obsInitComplete_.load()
                << "  writeSeq=" << writeSeq_ << "  shownSeq=" << shownSeq_ << "  gen=" << surfaceGeneration_.load();
    if (!prepareQtSide(p, oldNode))
        return nothing();
    const qint64 s0 = shownSeq_;
    const int shown = chooseShownSlot(p);
    if (shown < 0)
        return nothing();
    const size_t i = size_t(shown);
    // In copy mode i names the slot with the frame's pixels and times, while the texture on screen
    // is that of slot 0. In shared mode both are the same slot.
    const size_t v = copyMode_ ? 0 : i;
    if (!slots_[v].sgTex) {
        if (p % 300 == 0)
            qWarning() << "[CanvasPreviewMac] updatePaintNode  slot texture null";
        return nothing();
    }
    // A pass that shows the frame on screen again touches neither the frame nor the
    // texture: the shown slot is not written while it is the newest shown.
    const bool fresh = shownSeq_ != s0;
    // Waits until the graphics thread's copy into this texture is done, with a limit of 100 ms. A
    // repeated frame has been waited for already.
    if (fresh && slots_[i].fence)
        vn::gpushare::waitFence(obsDisplay_, slots_[i].fence, kFenceWaitNs);
    Upload upload;
    if (takeUpload(i, upload)) {
        // Uploaded without the frame lock, so that the OBS side goes on writing the other
        // slots; it waits for this one's pixels only when it comes round to it.
        lock.unlock();
        const bool uploaded =
            uploadPixels(upload.texture, upload.width, upload.height, upload.pixels, upload.stride, upload.seq);
        // From here the lock is kept until the function returns. A resize or cleanup woken by
        // finishUpload() cannot go on before the node is complete.
        lock.lock();
        finishUpload(upload, uploaded);
    }
    probeShown(i, slots_[v], fresh);
    return buildNode(oldNode, slots_[v], fresh);
}

// Settles, in this order, a shutdown, a replaced OpenGL context, a first build and a rebuild after
// a resize. It returns true only when the textures match the context, and it needs frameMutex_
// held. Because oldNode is a reference, the caller sees when the node was deleted here.
bool CanvasPreviewItemMac::prepareQtSide(int p, QSGNode*& oldNode)
{
    if (qtSideReady_.load() && !obsReady_.load()) {
        qInfo() << "[CanvasPreviewMac] updatePaintNode  obsReady=false, cleaning up Qt side";
        // The mutex is already held by updatePaintNode(), hence the Locked variant. Clearing
        // qtSideReady_ in it is what shutdownObsSide() waits for.
        cleanupRenderResourcesLocked();
        return false;
    }
    if (qtSideReady_.load() && qtContext_ && QOpenGLContext::currentContext() != qtContext_) {
        qWarning() << "[CanvasPreviewMac] updatePaintNode  OpenGL context changed! old="
                   << static_cast<const void*>(qtContext_)
                   << "  new=" << static_cast<const void*>(QOpenGLContext::currentContext())
                   << "  the scene graph rebuilt its context: the Qt side is rebuilt";
        // There is no return here: if a frame is available, the block below rebuilds the Qt side
        // in the new context within the same pass.
        cleanupRenderResourcesLocked();
    }
    if (obsReady_.load() && !qtSideReady_.load()) {
        if (!firstFrameWritten_) {
            if (p % 60 == 0)
                qInfo() << "[CanvasPreviewMac] updatePaintNode  waiting for first OBS frame before initQtSide";
            return false;
        }
        if (!obsInitComplete_.load()) {
            if (p % 60 == 0)
                qInfo() << "[CanvasPreviewMac] updatePaintNode  OBS init not yet complete, deferring initQtSide";
            return false;
        }
        qInfo() << "[CanvasPreviewMac] updatePaintNode  calling initQtSide()";
        if (!initQtSide()) {
            qWarning() << "[CanvasPreviewMac] updatePaintNode  initQtSide() FAILED, will retry next frame";
            return false;
        }
    }
    // Waiting for firstFrameWritten_ keeps the last picture in the old size on screen until the
    // new slots hold one, so a resize shows no blank frame.
    if (qtSideReady_.load() && surfaceGeneration_.load() != qtGeneration_ && firstFrameWritten_ &&
        obsInitComplete_.load()) {
        qInfo() << "[CanvasPreviewMac] updatePaintNode  surface generation changed  old=" << qtGeneration_
                << " new=" << surfaceGeneration_.load() << " — rebuilding Qt textures";
        // The node shows a texture about to go.
        delete oldNode;
        oldNode = nullptr;
        destroyQtSlots();
        qtSideReady_ = false;
        if (!initQtSide()) {
            qWarning() << "[CanvasPreviewMac] updatePaintNode  initQtSide() FAILED after resize, will retry next frame";
            return false;
        }
    }
    if (!qtSideReady_.load()) {
        if (p % 300 == 0)
            qWarning() << "[CanvasPreviewMac] updatePaintNode  not ready, skip frame";
        return false;
    }
    return true;
}

int CanvasPreviewItemMac::chooseShownSlot(int p)
{
    const Selection sel = selectShownFrame(writeSeq_, shownSeq_, shownSeqSteady_);
    shownSeq_ = sel.shown;
    shownSeqSteady_ = sel.steady;
    // Still negative when no frame has been written since the Qt side was built. Taking the
    // remainder would then give a negative slot index.
    if (shownSeq_ < 0) {
        if (p % 300 == 0)
            qInfo() << "[CanvasPreviewMac] updatePaintNode  no frame published yet";
        return -1;
    }
    return int(shownSeq_ % kSlots);
}

bool CanvasPreviewItemMac::takeUpload(size_t i, Upload& upload)
{
    PresentSlot& slot = slots_[i];
    const PresentSlot& view = slots_[0];
    // Nothing to do in shared mode, when the texture already holds this frame, or when the slot's
    // pixels have been withdrawn for writing or a resize. In the last case the texture keeps its
    // earlier picture.
    if (!copyMode_ || view.uploadedSeq == slot.pixelsSeq || slot.pixelsSeq < 0 || !slot.pixels)
        return false;
    // Everything the upload needs is copied out, because it runs without the lock. The reading
    // flag set below makes writeSlot() and the cleanup paths wait before they touch this slot.
    upload.slot = i;
    upload.seq = slot.pixelsSeq;
    upload.pixels = slot.pixels;
    upload.stride = slot.pixelsStride;
    upload.width = previewWidth_.load();
    upload.height = previewHeight_.load();
    upload.texture = view.qtTex;
    slot.reading = true;
    return true;
}

void CanvasPreviewItemMac::finishUpload(const Upload& upload, bool uploaded)
{
    // Cleared after failed uploads too, since a writer may be waiting for it. A failure leaves
    // uploadedSeq as it was, so the next pass showing this frame tries again.
    slots_[upload.slot].reading = false;
    slotRead_.notify_all();
    if (uploaded) {
        slots_[0].uploadedSeq = upload.seq;
        ++uploadCount_;
    }
}

void CanvasPreviewItemMac::probeShown(size_t i, const PresentSlot& view, bool fresh)
{
    if (!isPrimaryPreview())
        return;
    const PresentSlot& slot = slots_[i];
    const int64_t now = monoNs();
    // A slot without a time, or a time later than now, counts as age 0, so a negative age is not
    // reported.
    const int64_t age = slot.writeTimeNs == 0 || now < slot.writeTimeNs ? 0 : now - slot.writeTimeNs;
    vnprobe::noteShownFrame(shownSeq_, age);
    if (!cameraPictureShown_ && slot.camera) {
        cameraPictureShown_ = true;
        qInfo() << "[CanvasPreviewMac] first camera picture shown  seq=" << shownSeq_;
    }
    if (!vnprobe::enabled())
        return;
    // Reading pixels back makes the CPU wait for the GPU, so it is done once per picture and the
    // stored result is reported for repeats.
    if (!fresh && shownContentSeq_ == shownSeq_) {
        // The same picture: its signature is the one read when it was first shown.
        vnprobe::noteShownContent(shownSignature_, shownLuma_, false);
        return;
    }
    const std::vector<int> grid = signatureGrid(previewWidth_.load(), previewHeight_.load());
    uint8_t samples[64 * 4];
    // Invalidated before the read, so that after a failed one the stored signature is not taken
    // for this frame's, and the next pass reads again.
    shownContentSeq_ = -1;
    ++readBackCount_;
    if (!vn::gpushare::readPoints(view.qtTex, grid.data(), 64, samples))
        return;
    unsigned long long sig = 0;
    int luma = -1;
    signatureOf(samples, sig, luma);
    shownContentSeq_ = shownSeq_;
    shownSignature_ = sig;
    shownLuma_ = luma;
    vnprobe::noteShownContent(sig, luma, fresh);
    // The empty canvas is black: the first brighter frame is the first picture on screen.
    if (!pictureShown_ && luma > kEmptyCanvasLuma) {
        pictureShown_ = true;
        qInfo() << "[CanvasPreviewMac] first picture shown  seq=" << shownSeq_ << " luma=" << luma;
    }
}

QSGNode* CanvasPreviewItemMac::buildNode(QSGNode* oldNode, const PresentSlot& view, bool fresh)
{
    auto* node = static_cast<QSGSimpleTextureNode*>(oldNode);
    // The node is reused from pass to pass. The slots own the textures, so ownership is switched
    // off; otherwise deleting the node would delete a texture that destroyQtSlots() deletes again.
    if (!node) {
        node = new QSGSimpleTextureNode();
        node->setOwnsTexture(false);
    }
    node->setTexture(view.sgTex);
    // Between a resize and its first new frame the old picture is still on screen, so the size and
    // aspect that belong to it are kept.
    if (firstFrameWritten_) {
        const uint64_t packed = publishedSourceSize_.load();
        shownSourceSize_ = QSize(int(packed >> 32), int(packed & 0xFFFFFFFFu));
        shownAspect_ = publishedAspect_;
    }
    newFrame_ = false;
    if (fresh || vsyncPumpArmed())
        node->markDirty(QSGNode::DirtyMaterial);
    if (fresh) {
        // Frame counting and colour picking follow new pictures, so a pass that repeats a frame
        // does not count or sample it twice.
        notePaintFrame();
        if (colorPickActive_.load())
            samplePickColour(view);
    }
    QRectF source, target;
    // Recomputed on each pass, because the item's bounds can change without a new frame arriving.
    pictureRects(pictureContain_, shownAspect_, shownSourceSize_, view.sgTex->textureSize(), boundingRect(), source,
                 target);
    node->setRect(target);
    node->setSourceRect(source);
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Nearest sampling gives an exact copy when each texel falls on one screen pixel. In any other
    // position it would drop or double pixels, so linear filtering is used there.
    const bool nearest =
        nearestTexelOnPixel_.load() && texelOnPixel(mapRectToScene(target), source, view.sgTex->textureSize(), dpr);
    node->setFiltering(nearest ? QSGTexture::Nearest : QSGTexture::Linear);
    return node;
}
