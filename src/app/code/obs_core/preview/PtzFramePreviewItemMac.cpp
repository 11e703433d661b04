/*
 * Supplies the picture for a preview item: setSource stores a source and its orientation in
 * atomics, and each renderToTexrender call loads them, fits a projection to the turned picture and
 * draws the source through a matching matrix. Both report through setValid whether there is a
 * picture, which QML sees as hasValidSource. componentComplete hands the item to the application
 * object.
 */
#include "PtzFramePreviewItemMac.h"

#include "VnOBSApp.h"

#include <QDebug>

#include <obs.h>

namespace {

// Counts render calls over all items of this class and paces the log lines; the first call is
// number 1.
std::atomic<long long> g_renderCalls{0};

}  // namespace

PtzFramePreviewItemMac::PtzFramePreviewItemMac(QQuickItem* parent) : CanvasPreviewItemMac(parent) {}

void PtzFramePreviewItemMac::setSource(obs_source* source, float rotation, bool hFlip, bool vFlip)
{
    if (source == source_.load() && rotation == rotation_.load() && hFlip == hFlip_.load() && vFlip == vFlip_.load())
        return;
    qInfo() << "[PtzFramePreviewMac] setSource: source=" << static_cast<const void*>(source) << "rotation=" << rotation
            << "hFlip=" << hFlip << "vFlip=" << vFlip;
    // The source is stored last and loaded first by renderToTexrender, so a frame that sees a new
    // source also sees the orientation set with it.
    rotation_ = rotation;
    hFlip_ = hFlip;
    vFlip_ = vFlip;
    source_ = source;
    // Clearing turns the flag off at once. Setting a source doesn't turn it on: that waits for a
    // render that finds a non-zero size.
    if (!source)
        setValid(false, "(source cleared)");
}

void PtzFramePreviewItemMac::setValid(bool valid, const char* why)
{
    // The exchange lets only the call that really flips the flag go on, so repeated frames in one
    // state emit nothing.
    if (hasValidSource_.exchange(valid) == valid)
        return;
    qInfo().noquote() << "[PtzFramePreviewMac] hasValidSource ->" << (valid ? "true" : "false") << why;
    // Queued, because the render path can call this outside the item's own thread, where the
    // signal has to be emitted.
    QMetaObject::invokeMethod(this, "hasValidSourceChanged", Qt::QueuedConnection);
}

void PtzFramePreviewItemMac::componentComplete()
{
    qInfo() << "[PtzFramePreviewMac] componentComplete: registering with App()";
    // Calls QQuickItem's version directly, so an override in CanvasPreviewItemMac would not run
    // for this item.
    QQuickItem::componentComplete();
    if (VnOBSApp* app = getVnOBSApp())
        app->setPtzFramePreviewItem(this);
    qInfo() << "[PtzFramePreviewMac] componentComplete: done, obsReady=" << obsReady();
}

void PtzFramePreviewItemMac::outputSizeFor(float rotation, uint32_t w, uint32_t h, uint32_t& outW, uint32_t& outH)
{
    // A 1920x1080 source at 90 gives 1080x1920; any other angle than these two keeps w by h.
    const bool swap = rotation == 90.0f || rotation == 270.0f;
    outW = swap ? h : w;
    outH = swap ? w : h;
}

bool PtzFramePreviewItemMac::renderToTexrender()
{
    const long long k = ++g_renderCalls;
    obs_source_t* source = source_.load();
    const float rotation = rotation_.load();
    const bool hFlip = hFlip_.load();
    const bool vFlip = vFlip_.load();
    const bool chatty = k < 60 || k % 300 == 0;
    if (chatty)
        qInfo() << "[PtzFramePreviewMac] renderToTexrender #" << k << "source_=" << static_cast<const void*>(source)
                << "rotation_=" << rotation;
    if (!source) {
        if (chatty)
            qWarning() << "[PtzFramePreviewMac] renderToTexrender: source_ is null —— updatePtzFramePreview "
                          "尚未调用或相机未激活";
        setValid(false, "(source null)");
        return false;
    }
    const uint32_t w = obs_source_get_width(source);
    const uint32_t h = obs_source_get_height(source);
    if (w == 0 || h == 0) {
        if (k < 5 || k % 300 == 0)
            qWarning() << "[PtzFramePreviewMac] renderToTexrender: source size 0x0, skip";
        setValid(false, "(source size 0x0)");
        return false;
    }
    // Checked first so that the size text isn't built for every frame once the flag is on.
    if (!hasValidSource_.load())
        setValid(true, QStringLiteral("(srcW= %1 srcH= %2 )").arg(w).arg(h).toUtf8().constData());
    if (k < 5 || k % 300 == 0)
        qInfo() << "[PtzFramePreviewMac] renderToTexrender: srcW=" << w << "srcH=" << h;
    uint32_t outW = 0, outH = 0;
    outputSizeFor(rotation, w, h, outW, outH);
    gs_ortho(0.0f, float(outW), 0.0f, float(outH), -100.0f, 100.0f);
    if (rotation != 0.0f || hFlip || vFlip) {
        gs_matrix_push();
        // The transforms act on the picture in reverse order of the calls: centre on the origin,
        // flip, turn, move to the output's centre. For 1920x1080 at 90, corner (0, 0) becomes
        // (-960, -540), then (540, -960), then (1080, 0), the top right of the 1080x1920 output.
        gs_matrix_translate3f(float(outW) / 2.0f, float(outH) / 2.0f, 0.0f);
        gs_matrix_rotaa4f(0.0f, 0.0f, 1.0f, rotation * 0.017453292f);
        // The flip acts before the turn, so it mirrors along the source's own axes, not those of
        // the output.
        if (hFlip)
            gs_matrix_scale3f(-1.0f, vFlip ? -1.0f : 1.0f, 1.0f);
        else if (vFlip)
            gs_matrix_scale3f(1.0f, -1.0f, 1.0f);
        gs_matrix_translate3f(-float(w) / 2.0f, -float(h) / 2.0f, 0.0f);
        obs_source_video_render(source);
        gs_matrix_pop();
    } else {
        obs_source_video_render(source);
    }
    return true;
}
