// Camera sources, transforms and render state, filters and overlays.
#include "AppConfig.h"
#include "CanvasCapture.h"
#include "FileStoreManager.h"
#include "ObsCompat.h"
#include "VnOBSManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kBeautyKind = "volcengine_beauty_filter";
// The filter is looked up by this name in every beauty call, so a filter added under another name
// would not be found.
constexpr const char* kBeautyName = "vantrel_volcengine_beauty";

const char* tf(bool b)
{
    return b ? "true" : "false";
}

}  // namespace

// ---- camera sources ------------------------------------------------------------------

VnOBSSource VnOBSManager::addCameraSource(VnSceneHandle scene, const std::string& name, const std::string& kind)
{
    // Tries three ways in order: an entry of this scene with the same name whose source still
    // lives, then a libobs source of that name, then a new source. Without a scene the result is
    // empty, which callers recognise by a source of -1.
    obs_scene_t* s = scenePtr(scene);
    if (!s)
        return {};
    auto& sources = scenes_[scene].sources;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        if (it->second.name != name)
            continue;
        // A matching name doesn't prove that the source still exists, so its uuid is looked up in
        // libobs. The lookup yields a counted reference, dropped at once because only the answer
        // matters; the caller gets the handle it had before.
        if (obs_source_t* live = vn::obs::sourceByUuid(it->second.uuid)) {
            qInfo() << "[VnOBSManager] addCameraSource: reuse by UUID, name:" << name.c_str()
                    << "uuid:" << it->second.uuid.c_str();
            obs_source_release(live);
            return {this, scene, it->first};
        }
        qInfo() << "[VnOBSManager] addCameraSource: stale UUID for name:" << name.c_str() << ", clearing";
        dropSourceEntry(scene, it->first);
        // Dropping the entry can leave the iterator invalid, so the loop must end here. Control
        // goes on to the lookup by name and then to creation.
        break;
    }
    // Catches a source that libobs knows but this scene has no live entry for. The lookup returns
    // a counted reference, which is released once the source is registered.
    if (obs_source_t* byName = obs_get_source_by_name(name.c_str())) {
        qInfo() << "[VnOBSManager] addCameraSource: reuse by name:" << name.c_str()
                << "uuid:" << vn::obs::sourceUuid(byName).c_str();
        const VnSourceHandle h = registerSource(scene, byName);
        obs_source_release(byName);
        return {this, scene, h};
    }
    const char* typeId = vn::obs::latestInputTypeId(kind.c_str());
    // A null type id skips the creation and ends in the same failure branch as a failed creation.
    obs_source_t* source = typeId ? obs_source_create(typeId, name.c_str(), nullptr, nullptr) : nullptr;
    qInfo() << "[VnOBSManager] addCameraSource: obs_source_create source=" << static_cast<const void*>(source);
    qInfo() << "[VnOBSManager] addCameraSource: uuid=" << vn::obs::sourceUuid(source).c_str();
    if (!source) {
        qCritical() << "[VnOBSManager] addCameraSource: obs_source_create failed, name:" << name.c_str();
        return {};
    }
    // The source joins the scene first and is registered second. The creation reference is given
    // up only after both, when the scene item holds a reference of its own.
    ItemSetup setup;
    addToScene(s, source, setup);
    qInfo() << "[VnOBSManager] addCameraSource: new source uuid:" << vn::obs::sourceUuid(source).c_str();
    const VnSourceHandle h = registerSource(scene, source);
    obs_source_release(source);
    // A new item could cover the test pattern, so the pattern goes back to the top when this scene
    // has one.
    if (testPattern_ != -1 && isSourceValid(scene, testPattern_)) {
        if (obs_sceneitem_t* item = sceneItemPtr(scene, testPattern_))
            obs_sceneitem_set_order(item, OBS_ORDER_MOVE_TOP);
    }
    return {this, scene, h};
}

VnOBSSource VnOBSManager::addCameraSource(VnSceneHandle scene, quint32 camIndex, const std::string& name,
                                          const std::string& kind)
{
    VnOBSSource src = addCameraSource(scene, name, kind);
    // A failed add leaves the index map untouched, so -1 is never stored in it.
    if (src.source == -1)
        return src;
    for (auto it = cameraMap_.begin(); it != cameraMap_.end();) {
        // One handle keeps one index. If index 0 stood for handle 5 and the same name is now added
        // with index 2, handle 5 is reused, 0 is erased and only 2 leads to 5. The loop continues
        // from the iterator that erase returns, as the erased one can't be advanced.
        if (it->first != camIndex && it->second == src.source) {
            qInfo() << "[VnOBSManager] addCameraSource: drop stale camIndex" << it->first << "for handle" << it->second;
            it = cameraMap_.erase(it);
        } else {
            ++it;
        }
    }
    cameraMap_[camIndex] = src.source;
    qInfo() << "[VnOBSManager] addCameraSource: camIndex" << camIndex << "→ handle" << src.source;
    return src;
}

VnOBSSource VnOBSManager::getSourceByCamIndex(VnSceneHandle scene, quint32 camIndex)
{
    // The map knows nothing of scenes: the scene in the result is the one the caller passed in. An
    // index that was never added gives an empty result and an error in the log.
    auto it = cameraMap_.find(camIndex);
    if (it == cameraMap_.end()) {
        qCritical() << "[VnOBSManager] getSourceByCamIndex: camIndex not found:" << camIndex;
        return {};
    }
    return {this, scene, it->second};
}

std::string VnOBSManager::getSourceUuid(VnSourceHandle h) const
{
    auto it = uuidByHandle_.find(h);
    return it == uuidByHandle_.end() ? std::string() : it->second;
}

// Leaves the scene item, the handle and the camera index as they are, so a later addCameraSource
// with the same name can find the entry and give back the same handle.
void VnOBSManager::removeSource(VnSceneHandle scene, VnSourceHandle source)
{
    qInfo() << "[VnOBSManager] removeSource: no-op (keep in scene), scene:" << scene << "source:" << source;
}

// The source is found by its handle alone, so the scene argument plays no part.
void VnOBSManager::clearSourceFrame(VnSceneHandle, VnSourceHandle source)
{
    obs_source_t* s = sourcePtr(source);
    if (!s) {
        qWarning() << "[VnOBSManager] clearSourceFrame: source not found, handle:" << source;
        return;
    }
    // For an asynchronous video source, a null frame tells libobs to stop showing the last
    // picture. The source itself stays in place and shows video again with the next frame.
    obs_source_output_video2(s, nullptr);
    qInfo() << "[VnOBSManager] clearSourceFrame: async texture deactivated, handle:" << source
            << "name:" << obs_source_get_name(s);
    // sourcePtr gave a new reference, so it is returned here. This comes after the log line
    // because the name belongs to the source.
    obs_source_release(s);
}

void VnOBSManager::setSourceSettings(VnSourceHandle source, obs_data_t* data)
{
    obs_data_release(data);
    qWarning() << "[VnOBSManager] setSourceSettings: stub, source:" << source;
}

void VnOBSManager::dumpSceneSources(VnSceneHandle scene, const QString& tag)
{
    auto it = scenes_.find(scene);
    if (it == scenes_.end()) {
        qInfo().noquote() << "[VnOBSManager] dumpSceneSources(" + tag + "): scene not found:" << scene;
        return;
    }
    qInfo().noquote() << "[VnOBSManager] dumpSceneSources(" + tag + ") scene:" << scene
                      << "sourceCount:" << it->second.sources.size();
    for (const auto& [h, entry] : it->second.sources) {
        // The item is looked up by the stored name, not by handle. When there is none, the
        // position and scale stay zero and the line still appears with hasItem false, which shows
        // entries that have lost their item.
        obs_sceneitem_t* item = obs_scene_find_source(it->second.scene, entry.name.c_str());
        vec2 pos{};
        vec2 scale{};
        if (item) {
            obs_sceneitem_get_pos(item, &pos);
            obs_sceneitem_get_scale(item, &scale);
        }
        qInfo().noquote() << "[VnOBSManager]   handle:" << h << "name:" << entry.name.c_str() << "hasItem:" << tf(item)
                          << "visible:" << tf(item && obs_sceneitem_visible(item)) << "pos:" << pos.x << "," << pos.y
                          << "scale:" << scale.x << "," << scale.y
                          << "srcSize:" << (entry.source ? obs_source_get_width(entry.source) : 0u) << "x"
                          << (entry.source ? obs_source_get_height(entry.source) : 0u);
    }
}

// ---- transforms ----------------------------------------------------------------------

VnSourceTransform VnOBSManager::getTransform(VnSceneHandle scene, VnSourceHandle source)
{
    // A missing item yields a default transform, so a caller that must tell the two apart checks
    // the item first, as the setters below do.
    VnSourceTransform t;
    obs_sceneitem_t* item = sceneItemPtr(scene, source);
    if (!item)
        return t;
    obs_transform_info info{};
    vn::obs::sceneItemGetInfo2(item, &info);
    obs_sceneitem_crop crop{};
    obs_sceneitem_get_crop(item, &crop);
    // libobs has no flip flag: a mirrored item has a negative scale. The sign becomes the flag and
    // the size stays positive, so a scale.x of -1.5 reads as flipH with scaleX 1.5.
    t.flipH = info.scale.x < 0;
    t.flipV = info.scale.y < 0;
    t.scaleX = std::fabs(info.scale.x);
    t.scaleY = std::fabs(info.scale.y);
    t.rotation = info.rot;
    t.posX = info.pos.x;
    t.posY = info.pos.y;
    t.cropLeft = crop.left;
    t.cropTop = crop.top;
    t.cropRight = crop.right;
    t.cropBottom = crop.bottom;
    return t;
}

// Pure calculation that touches no scene item. Crop isn't part of obs_transform_info, so
// applyTransform sets it separately.
obs_transform_info VnOBSManager::toObsTransform(const VnSourceTransform& t, uint32_t width, uint32_t height)
{
    obs_transform_info info{};
    info.scale.x = t.flipH ? -t.scaleX : t.scaleX;
    info.scale.y = t.flipV ? -t.scaleY : t.scaleY;
    // A negative scale draws the picture to the left of its position, or above it for the vertical
    // flip, so the position moves by the given width or height. With posX 100, width 1920 and
    // flipH on, pos.x is 2020.
    info.pos.x = t.posX + (t.flipH ? float(width) : 0.0f);
    info.pos.y = t.posY + (t.flipV ? float(height) : 0.0f);
    info.rot = t.rotation;
    // The position names the top-left corner, and without bounds the scale alone decides the size.
    info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
    info.bounds_type = OBS_BOUNDS_NONE;
    info.bounds_alignment = 0;
    info.bounds.x = 0;
    info.bounds.y = 0;
    return info;
}

void VnOBSManager::applyTransform(VnSceneHandle scene, VnSourceHandle source, const VnSourceTransform& t)
{
    obs_sceneitem_t* item = sceneItemPtr(scene, source);
    if (!item)
        return;
    const obs_transform_info info = toObsTransform(t, canvasWidth_, canvasHeight_);
    vn::obs::sceneItemSetInfo2(item, &info);
    const obs_sceneitem_crop crop{t.cropLeft, t.cropTop, t.cropRight, t.cropBottom};
    obs_sceneitem_set_crop(item, &crop);
}

// Shared body of the setters below: read the current transform, change the named fields, write the
// whole transform back. Leaving early when there is no item avoids working from a default
// transform. A body that assigns several fields is wrapped in its own parentheses, because the
// preprocessor would otherwise split it at the commas.
#define VN_SETTER(body)                                \
    if (!sceneItemPtr(scene, source))                  \
        return;                                        \
    VnSourceTransform t = getTransform(scene, source); \
    body;                                              \
    applyTransform(scene, source, t)

void VnOBSManager::setScale(VnSceneHandle scene, VnSourceHandle source, float x, float y)
{
    VN_SETTER((t.scaleX = x, t.scaleY = y));
}
void VnOBSManager::setRotation(VnSceneHandle scene, VnSourceHandle source, float degrees)
{
    VN_SETTER(t.rotation = degrees);
}
void VnOBSManager::setFlipH(VnSceneHandle scene, VnSourceHandle source, bool on)
{
    VN_SETTER(t.flipH = on);
}
void VnOBSManager::setFlipV(VnSceneHandle scene, VnSourceHandle source, bool on)
{
    VN_SETTER(t.flipV = on);
}
void VnOBSManager::setCrop(VnSceneHandle scene, VnSourceHandle source, int left, int top, int right, int bottom)
{
    VN_SETTER((t.cropLeft = left, t.cropTop = top, t.cropRight = right, t.cropBottom = bottom));
}
void VnOBSManager::setPosition(VnSceneHandle scene, VnSourceHandle source, float x, float y)
{
    VN_SETTER((t.posX = x, t.posY = y));
}
#undef VN_SETTER

void VnOBSManager::setVisible(VnSceneHandle scene, VnSourceHandle source, bool visible)
{
    if (obs_sceneitem_t* item = sceneItemPtr(scene, source)) {
        obs_sceneitem_set_visible(item, visible);
        // Showing a source also makes it the one that CanvasCapture is told about; hiding it sends
        // no such notice. The pointer from obs_sceneitem_get_source is borrowed, so nothing is
        // released.
        if (visible)
            CanvasCapture::setDisplayedSource(obs_sceneitem_get_source(item));
    }
}

bool VnOBSManager::isVisible(VnSceneHandle scene, VnSourceHandle source)
{
    obs_sceneitem_t* item = sceneItemPtr(scene, source);
    return item && obs_sceneitem_visible(item);
}

void VnOBSManager::setZOrder(VnSceneHandle scene, VnSourceHandle source, obs_order_movement movement)
{
    if (obs_sceneitem_t* item = sceneItemPtr(scene, source))
        obs_sceneitem_set_order(item, movement);
}

void VnOBSManager::setRenderState(VnSceneHandle scene, VnSourceHandle source, const VnSourceRenderState& state)
{
    applyFullTransform(scene, source, state);
}

// Places a source in five steps: fit and centre, rotate about the canvas centre, refit for the
// rotated size, crop for the zoom, mirror. Each call starts again from the fit and not from the
// item's earlier place, so repeating it with the same state gives the same result. The source
// width and height must be above zero, because both are divisors.
void VnOBSManager::applyFullTransform(VnSceneHandle scene, VnSourceHandle source, const VnSourceRenderState& st)
{
    obs_sceneitem_t* item = sceneItemPtr(scene, source);
    if (!item)
        return;
    float Wc = float(st.canvasWidth);
    float Hc = float(st.canvasHeight);
    // The canvas that libobs reports wins over the one in the state, which serves only when no
    // video information or a zero size comes back. The warning compares orientation, not exact
    // size: 1280x720 against 1920x1080 is silent, 1080x1920 against 1920x1080 is not.
    obs_video_info ovi{};
    if (obs_get_video_info(&ovi) && ovi.base_width && ovi.base_height) {
        if ((st.canvasWidth < st.canvasHeight) != (ovi.base_width < ovi.base_height))
            qWarning() << "[AspectSwitch]"
                       << "SELFCHECK: fit called across canvas switch, expected" << st.canvasWidth << "x"
                       << st.canvasHeight << "but OBS is" << ovi.base_width << "x" << ovi.base_height
                       << "- fit uses the real canvas, result stays idempotent";
        Wc = float(ovi.base_width);
        Hc = float(ovi.base_height);
    }
    const float Ws = float(st.srcWidth);
    const float Hs = float(st.srcHeight);
    const float cx = Wc * 0.5f;
    const float cy = Hc * 0.5f;

    // Fit into the canvas, centred.
    const float f = std::min(Wc / Ws, Hc / Hs);
    vec2 scale{{{f, f}}};
    // The smaller ratio fits both sides, and the spare room is split evenly. A 640x480 source on a
    // 1920x1080 canvas gets min(3, 2.25) = 2.25, becomes 1440 wide and starts at x 240, y 0.
    vec2 pos{{{(Wc - f * Ws) * 0.5f, (Hc - f * Hs) * 0.5f}}};
    obs_sceneitem_set_scale(item, &scale);
    obs_sceneitem_set_pos(item, &pos);
    qInfo() << "[AspectSwitch]"
            << "fit: applyFullTransform: canvas=" << Wc << "x" << Hc << "src=" << Ws << "x" << Hs << "scale=" << f << f
            << "pos=" << pos.x << pos.y << "rotation=" << st.rotation;

    // Rotate the top-left corner about the canvas centre.
    int r = static_cast<int>(st.rotation) % 360;
    // The remainder keeps the sign of the angle in C++, so -90 stays -90 and becomes 270 here.
    // From now on r lies between 0 and 359, in whole degrees, as the cast dropped any fraction.
    if (r < 0)
        r += 360;
    obs_sceneitem_get_pos(item, &pos);
    const double a = r * M_PI / 180.0;
    const double dx = pos.x - cx;
    const double dy = pos.y - cy;
    // libobs turns an item about its position, here the top-left corner, so the corner itself has
    // to travel round the centre to keep the picture centred. For 1280x720 on 1920x1080 at 90
    // degrees the corner goes from (0, 0) to (1500, -420).
    pos.x = float(cx + dx * std::cos(a) - dy * std::sin(a));
    pos.y = float(cy + dx * std::sin(a) + dy * std::cos(a));
    obs_sceneitem_set_pos(item, &pos);
    obs_sceneitem_set_rot(item, float(r));

    // Refit for the rotated size; the zoom grows the picture about its position.
    obs_sceneitem_get_scale(item, &scale);
    const float sc = scale.x;
    // A quarter turn swaps the sides that must fit the canvas. Only 0 and 180 keep them as they
    // are; other angles take the swapped pair.
    const bool straight = r == 0 || r == 180;
    const float w = straight ? Ws : Hs;
    const float h = straight ? Hs : Ws;
    const float g = std::min(Wc / w, Hc / h);
    // The corner's distance from the centre shrinks or grows by the same ratio as the scale. In
    // the example the scale drops from 1.5 to 0.84375, a ratio of 0.5625, so (1500, -420) becomes
    // (1263.75, 0): the turned picture is 607.5 wide and fills the height.
    pos.x = cx + (pos.x - cx) * g / sc;
    pos.y = cy + (pos.y - cy) * g / sc;
    // With areaClip the zoom is held at 1, so the crop below stays empty as well.
    const float z = st.areaClip ? 1.0f : st.softZoom;
    scale.x = scale.y = g * z;
    obs_sceneitem_set_scale(item, &scale);
    obs_sceneitem_set_pos(item, &pos);
    obs_sceneitem_get_scale(item, &scale);
    obs_sceneitem_get_pos(item, &pos);
    qInfo() << "[AspectSwitch]"
            << "fit: final: canvas=" << Wc << "x" << Hc << "rot=" << r << "scale=" << scale.x << scale.y
            << "pos=" << pos.x << pos.y << "zoom=" << z;

    // Crop in source pixels for a zoom above 1.
    const int W = st.srcWidth;
    const int H = st.srcHeight;
    obs_sceneitem_crop crop{0, 0, 0, 0};
    // A zoom of 1 or less needs no crop. The empty crop is still written further down, which
    // clears one left by an earlier call.
    if (z > 1.0f) {
        if (st.virtualPtzEnabled) {
            // Each edge is limited by itself to between 0 and one pixel less than the side, so a
            // window reaching outside the picture never gives a negative crop.
            auto limit = [](int v, int max) { return std::max(0, std::min(v, max)); };
            crop.left = limit(int(st.ptzX * W), W - 1);
            crop.top = limit(int(st.ptzY * H), H - 1);
            // The window is given in fractions of the source, and the right and bottom crops are
            // what remains beyond it. With ptzX 0.25, ptzW 0.5 and a width of 1280, left and right
            // are both 320.
            crop.right = limit(int((1 - st.ptzX - st.ptzW) * W), W - 1);
            crop.bottom = limit(int((1 - st.ptzY - st.ptzH) * H), H - 1);
        } else {
            // Takes an equal strip from both sides so that the zoomed picture covers the same area
            // as the fitted one. At zoom 2 and width 1280, e is 0.5 and each side loses 320; the
            // 640 left, drawn at twice the scale, are as wide as before.
            const float e = 1.0f - 1.0f / z;
            crop.left = crop.right = std::min(W / 2, int(W * e * 0.5f));
            crop.top = crop.bottom = std::min(H / 2, int(H * e * 0.5f));
        }
    }
    obs_sceneitem_set_crop(item, &crop);

    // Mirror over the same area, along the rotated item axes.
    if (st.hFlip || st.vFlip) {
        // Both shifts use the zoomed scale, since they must match the size actually drawn. The
        // crop has to be settled before this point for the same reason.
        const float S = g * z;
        const float sn = std::sin(float(r) * float(M_PI) / 180.0f);
        const float cs = std::cos(float(r) * float(M_PI) / 180.0f);
        float x = pos.x;
        float y = pos.y;
        if (st.hFlip) {
            scale.x = -S;
            // Negative scale mirrors the item across its position, so it is moved by its drawn
            // width to land on the same area. That width runs along the item's own x axis: to the
            // right at 0 degrees, downwards at 90. In the example without zoom, 1280 * 0.84375
            // moves y from 0 to 1080.
            const float d = float(W - crop.left - crop.right) * S;
            x += d * cs;
            y += d * sn;
        }
        if (st.vFlip) {
            scale.y = -S;
            // The item's y axis is the x axis turned by a further 90 degrees, hence the sine with
            // a minus sign for x. At 90 degrees the shift goes left: 720 * 0.84375 takes x from
            // 1263.75 to 656.25.
            const float d = float(H - crop.top - crop.bottom) * S;
            x -= d * sn;
            y += d * cs;
        }
        // Written once after both flips, so that with both on the two shifts add up in a single
        // position.
        obs_sceneitem_set_scale(item, &scale);
        pos.x = x;
        pos.y = y;
        obs_sceneitem_set_pos(item, &pos);
    }
}

// ---- filters -------------------------------------------------------------------------

VnOBSFilter VnOBSManager::addFilter(VnSceneHandle scene, VnSourceHandle source, const VnFilterDesc& desc)
{
    obs_source_t* target = filterTargetPtr(scene, source);
    if (!target)
        return {};
    // Names are unique per target here: a second call with the same name adds nothing and returns
    // the filter already there, whatever its kind. The lookup hands out a reference, released at
    // once because the result carries only the name.
    if (obs_source_t* existing = obs_source_get_filter_by_name(target, desc.name.c_str())) {
        obs_source_release(existing);
        qInfo() << "[VnOBSManager] addFilter: filter already exists, name:" << desc.name.c_str();
        return {this, scene, source, desc.name};
    }
    obs_source_t* filter = obs_source_create(desc.kind.c_str(), desc.name.c_str(), nullptr, nullptr);
    if (!filter) {
        qCritical() << "[VnOBSManager] addFilter: obs_source_create failed, typeId:" << desc.kind.c_str();
        return {};
    }
    obs_source_filter_add(target, filter);
    // The target holds its own reference after the add, so the creation reference can go.
    obs_source_release(filter);
    qInfo() << "[VnOBSManager] addFilter: filter added, name:" << desc.name.c_str();
    return {this, scene, source, desc.name};
}

void VnOBSManager::removeFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name)
{
    obs_source_t* target = filterTargetPtr(scene, source);
    if (!target)
        return;
    // The lookup's reference keeps the filter alive through the removal and is given back
    // afterwards. A name that isn't there is logged and otherwise harmless.
    if (obs_source_t* filter = obs_source_get_filter_by_name(target, name.c_str())) {
        obs_source_filter_remove(target, filter);
        obs_source_release(filter);
        qInfo() << "[VnOBSManager] removeFilter: removed, name:" << name.c_str();
    } else {
        qInfo() << "[VnOBSManager] removeFilter: not found, nothing to remove, name:" << name.c_str();
    }
}

void VnOBSManager::enableFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name, bool enabled)
{
    obs_source_t* target = filterTargetPtr(scene, source);
    if (!target)
        return;
    if (obs_source_t* filter = obs_source_get_filter_by_name(target, name.c_str())) {
        obs_source_set_enabled(filter, enabled);
        obs_source_release(filter);
    } else {
        qWarning() << "[VnOBSManager] enableFilter: not found, name:" << name.c_str();
    }
}

void VnOBSManager::updateFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name, obs_data_t* data)
{
    obs_source_t* target = filterTargetPtr(scene, source);
    if (target) {
        if (obs_source_t* filter = obs_source_get_filter_by_name(target, name.c_str())) {
            // obs_source_update merges the given keys into the filter's settings; keys absent from
            // data keep their values. The beauty code relies on this to send parameters and log
            // settings separately.
            obs_source_update(filter, data);
            obs_source_release(filter);
        } else {
            qWarning() << "[VnOBSManager] updateFilter: not found, name:" << name.c_str();
        }
    }
    // Stands outside the branches so that the caller's reference is released on every path,
    // including a missing target.
    obs_data_release(data);
}

obs_data_t* VnOBSManager::getFilterSettings(VnSceneHandle scene, VnSourceHandle source, const std::string& name)
{
    obs_source_t* target = filterTargetPtr(scene, source);
    if (!target)
        return nullptr;
    obs_source_t* filter = obs_source_get_filter_by_name(target, name.c_str());
    if (!filter)
        return nullptr;
    // The settings come with a reference of their own, so they outlive the release of the filter
    // below and become the caller's to release.
    obs_data_t* settings = obs_source_get_settings(filter);
    obs_source_release(filter);
    return settings;
}

VnOBSFilter VnOBSManager::findFilter(VnSceneHandle scene, VnSourceHandle source, const std::string& name)
{
    if (!isFilterValid(scene, source, name))
        return {};
    return {this, scene, source, name};
}

bool VnOBSManager::isFilterValid(VnSceneHandle scene, VnSourceHandle source, const std::string& name) const
{
    // Nothing is looked up before the manager is ready or after it has let go of its scenes.
    if (!ready_)
        return false;
    obs_source_t* target = filterTargetPtr(scene, source);
    if (!target)
        return false;
    obs_source_t* filter = obs_source_get_filter_by_name(target, name.c_str());
    // Releasing null does nothing in libobs, so no test is needed. The pointer is then only
    // compared with null, not followed.
    obs_source_release(filter);
    return filter != nullptr;
}

void VnOBSManager::addBeautyFilter()
{
    if (activeScene_ == -1) {
        qCritical() << "[VnOBSManager] addBeautyFilter: no active scene";
        return;
    }
    // Must be asked before addFilter, which returns the same result for a found filter and a new
    // one. The source handle -1 leaves the choice of target to filterTargetPtr.
    const bool existed = findFilter(activeScene_, -1, kBeautyName).mgr != nullptr;
    const VnOBSFilter filter = addFilter(activeScene_, -1, {kBeautyKind, kBeautyName});
    if (!filter.mgr) {
        qCritical() << "[VnOBSManager] addBeautyFilter: failed to create filter";
        return;
    }
    if (existed) {
        // For a filter that was already there, its settings replace the values held here, so the
        // two agree from the start. For a new filter the held values stay and reach it with the
        // next applyBeautyFilter.
        if (obs_data_t* s = getFilterSettings(activeScene_, -1, kBeautyName)) {
            BeautyParams& p = beauty_;
            p.smoothEnable = obs_data_get_bool(s, "smooth_enable");
            p.smoothValue = int(obs_data_get_int(s, "smooth_value"));
            p.whitenEnable = obs_data_get_bool(s, "whiten_enable");
            p.whitenType = int(obs_data_get_int(s, "whiten_type"));
            p.whitenValue = int(obs_data_get_int(s, "whiten_value"));
            p.sharpenEnable = obs_data_get_bool(s, "sharpen_enable");
            p.sharpenValue = int(obs_data_get_int(s, "sharpen_value"));
            p.clarityEnable = obs_data_get_bool(s, "clarity_enable");
            p.clarityValue = int(obs_data_get_int(s, "clarity_value"));
            p.slimFaceEnable = obs_data_get_bool(s, "slim_face_enable");
            p.slimFaceType = int(obs_data_get_int(s, "slim_face_type"));
            p.slimFaceValue = int(obs_data_get_int(s, "slim_face_value"));
            p.bigEyeEnable = obs_data_get_bool(s, "big_eye_enable");
            p.bigEyeValue = int(obs_data_get_int(s, "big_eye_value"));
            obs_data_release(s);
        }
        qInfo() << "[VnOBSManager] addBeautyFilter: filter already existed, params synced";
    } else {
        qInfo() << "[VnOBSManager] addBeautyFilter: filter added";
    }
    // Comes last because updateFilter can only reach a filter that exists. It runs for new and
    // existing filters alike.
    setBeautySdkLogLevel(AppConfig::Instance()->beautySdkLogLevel());
}

void VnOBSManager::setBeautyParams(const BeautyParams& p)
{
    // Stored first, so the values are kept even when there is no active scene and the apply step
    // returns at once.
    beauty_ = p;
    applyBeautyFilter();
}

void VnOBSManager::applyBeautyFilter()
{
    if (activeScene_ == -1)
        return;
    const BeautyParams& p = beauty_;
    // One effect switched on is enough to enable the filter. With all six off it is disabled and
    // the method ends without sending settings; the next call with an effect on sends the full
    // set.
    const bool active =
        p.smoothEnable || p.whitenEnable || p.sharpenEnable || p.clarityEnable || p.slimFaceEnable || p.bigEyeEnable;
    enableFilter(activeScene_, -1, kBeautyName, active);
    qInfo() << "[VnOBSManager] applyBeautyFilter active =" << tf(active);
    if (!active)
        return;
    obs_data_t* s = obs_data_create();
    obs_data_set_bool(s, "smooth_enable", p.smoothEnable);
    obs_data_set_int(s, "smooth_value", p.smoothValue);
    obs_data_set_bool(s, "whiten_enable", p.whitenEnable);
    obs_data_set_int(s, "whiten_type", p.whitenType);
    obs_data_set_int(s, "whiten_value", p.whitenValue);
    obs_data_set_bool(s, "sharpen_enable", p.sharpenEnable);
    obs_data_set_int(s, "sharpen_value", p.sharpenValue);
    obs_data_set_bool(s, "clarity_enable", p.clarityEnable);
    obs_data_set_int(s, "clarity_value", p.clarityValue);
    obs_data_set_bool(s, "slim_face_enable", p.slimFaceEnable);
    obs_data_set_int(s, "slim_face_type", p.slimFaceType);
    obs_data_set_int(s, "slim_face_value", p.slimFaceValue);
    obs_data_set_bool(s, "big_eye_enable", p.bigEyeEnable);
    obs_data_set_int(s, "big_eye_value", p.bigEyeValue);
    // updateFilter takes over the reference to s, so there is no release here.
    updateFilter(activeScene_, -1, kBeautyName, s);
}

void VnOBSManager::setBeautySdkLogLevel(std::optional<BeautyLogLevel> level)
{
    if (activeScene_ == -1)
        return;
    // No level counts as 6, which gives sdk_log_enable true and sdk_log_level 6. Level 0 only
    // switches logging off; the level key is left out, so the filter keeps the one it had.
    const int value = level.value_or(6);
    obs_data_t* s = obs_data_create();
    if (value == 0) {
        obs_data_set_bool(s, "sdk_log_enable", false);
    } else {
        obs_data_set_bool(s, "sdk_log_enable", true);
        obs_data_set_int(s, "sdk_log_level", value);
    }
    updateFilter(activeScene_, -1, kBeautyName, s);
}

void VnOBSManager::removeBeautyFilter()
{
    if (activeScene_ != -1)
        removeFilter(activeScene_, -1, kBeautyName);
}

// ---- overlays ------------------------------------------------------------------------

const char* VnOBSManager::imageSourceType() const
{
    // Never returns null: if no current id is reported, the plain one is used and any failure
    // shows up in obs_source_create.
    const char* id = vn::obs::latestInputTypeId("image_source");
    return id ? id : "image_source";
}

void VnOBSManager::createLoadingOverlay(VnSceneHandle scene)
{
    // One overlay per manager, whichever scene is passed. Every failure below returns with the
    // handle still -1, so a later call starts again.
    if (loadingOverlay_ != -1) {
        qInfo() << "[VnOBSManager] createLoadingOverlay: already created";
        return;
    }
    obs_scene_t* s = scenePtr(scene);
    if (!s)
        return;
    // The caches path is joined as it stands, with no separator added between it and the file
    // name.
    if (loadingGifPath_.empty())
        loadingGifPath_ = (FileStoreManager::getCachesPath() + QStringLiteral("vantrel_loading.gif")).toStdString();
    const QString path = QString::fromStdString(loadingGifPath_);
    const QString resource = QStringLiteral(":/res/data/image/gif/loading.gif");
    // Always written afresh from the resource into the user's own cache folder: a file
    // planted there is never decoded.
    QFile::remove(path);
    qInfo() << "[VnOBSManager] createLoadingOverlay: QRC exists:" << QFile::exists(resource) << "target:" << path;
    // QFile::copy refuses to overwrite, so it works only because the old file was removed first.
    // If that removal failed, the copy fails too and no overlay is made.
    if (!QFile::copy(resource, path)) {
        qCritical() << "[VnOBSManager] createLoadingOverlay: failed to extract GIF to" << path;
        return;
    }
    // The copy takes the resource's read-only mode for everyone.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    qInfo() << "[VnOBSManager] createLoadingOverlay: GIF path:" << path << "fileSize:" << QFileInfo(path).size();

    obs_data_t* settings = obs_data_create();
    obs_data_set_string(settings, "file", loadingGifPath_.c_str());
    // Lets the image source free the picture while it isn't showing, which suits an overlay that
    // is hidden for much of its life.
    obs_data_set_bool(settings, "unload", true);
    const char* reported = vn::obs::latestInputTypeId("image_source");
    qInfo() << "[VnOBSManager] createLoadingOverlay: image_source id:" << (reported ? reported : "NULL");
    obs_source_t* source = obs_source_create(imageSourceType(), "vantrel_loading_overlay", settings, nullptr);
    obs_data_release(settings);
    if (!source) {
        qCritical() << "[VnOBSManager] createLoadingOverlay: obs_source_create failed";
        return;
    }
    qInfo() << "[VnOBSManager] createLoadingOverlay: source created:" << static_cast<const void*>(source)
            << "width:" << obs_source_get_width(source) << "height:" << obs_source_get_height(source);
    ItemSetup setup;
    // Starts hidden; showLoadingOverlay switches it on when it is needed.
    setup.visible = false;
    if (obs_sceneitem_t* item = addToScene(s, source, setup)) {
        // Puts the top-left corner where an 80 by 80 picture sits in the middle: 920, 500 on a
        // 1920x1080 canvas. The position is worked out once, from the canvas size at this moment.
        const vec2 pos{{{(float(canvasWidth_) - 80) * 0.5f, (float(canvasHeight_) - 80) * 0.5f}}};
        obs_sceneitem_set_pos(item, &pos);
    }
    loadingOverlay_ = registerSource(scene, source);
    obs_source_release(source);
    qInfo() << "[VnOBSManager] createLoadingOverlay: created, handle:" << loadingOverlay_
            << "uuid:" << getSourceUuid(loadingOverlay_).c_str();
}

void VnOBSManager::showLoadingOverlay(VnSceneHandle scene)
{
    if (loadingOverlay_ == -1)
        return;
    // Null when the overlay belongs to a different scene from the one passed, and then nothing is
    // shown.
    if (obs_sceneitem_t* item = sceneItemPtr(scene, loadingOverlay_)) {
        obs_sceneitem_set_visible(item, true);
        CanvasCapture::setDisplayedSource(obs_sceneitem_get_source(item));
        // Items added since the last showing may lie above the overlay, so it is raised each time.
        obs_sceneitem_set_order(item, OBS_ORDER_MOVE_TOP);
    }
    qInfo() << "[VnOBSManager] showLoadingOverlay";
}

void VnOBSManager::hideLoadingOverlay(VnSceneHandle scene)
{
    if (loadingOverlay_ == -1)
        return;
    // Only hides the item. The source, its handle and its place in the scene stay ready for the
    // next showing.
    if (obs_sceneitem_t* item = sceneItemPtr(scene, loadingOverlay_))
        obs_sceneitem_set_visible(item, false);
    qInfo() << "[VnOBSManager] hideLoadingOverlay";
}

void VnOBSManager::createTestPatternOverlay(VnSceneHandle scene)
{
    // The environment variable is the switch: unset or empty, the method ends without a trace in
    // the log.
    const QString path = qEnvironmentVariable("VANTREL_TEST_PATTERN");
    if (path.isEmpty())
        return;
    if (testPattern_ != -1) {
        qInfo() << "[VnOBSManager] createTestPatternOverlay: already created";
        return;
    }
    if (!QFileInfo::exists(path)) {
        qCritical() << "[VnOBSManager] createTestPatternOverlay: pattern file not found:" << path;
        return;
    }
    qInfo() << "[VnOBSManager] createTestPatternOverlay: TEST MODE, pattern:" << path;
    obs_scene_t* s = scenePtr(scene);
    if (!s)
        return;
    obs_data_t* settings = obs_data_create();
    // libobs expects UTF-8 and copies the string, so the temporary byte array may end with this
    // statement.
    obs_data_set_string(settings, "file", path.toUtf8().constData());
    obs_source_t* source = obs_source_create(imageSourceType(), "VANTREL Test Pattern", settings, nullptr);
    obs_data_release(settings);
    if (!source) {
        qCritical() << "[VnOBSManager] createTestPatternOverlay: obs_source_create failed";
        return;
    }
    ItemSetup setup;
    if (obs_sceneitem_t* item = addToScene(s, source, setup)) {
        const vec2 pos{{{0, 0}}};
        obs_sceneitem_set_pos(item, &pos);
        // Stretch bounds ignore the picture's proportions, so an image of any size covers the
        // whole canvas from the origin.
        obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_STRETCH);
        const vec2 bounds{{{float(canvasWidth_), float(canvasHeight_)}}};
        obs_sceneitem_set_bounds(item, &bounds);
    }
    testPattern_ = registerSource(scene, source);
    // Raised after registering because sceneItemPtr needs the new handle. Cameras added later
    // would cover the pattern again, so addCameraSource repeats this step.
    if (obs_sceneitem_t* item = sceneItemPtr(scene, testPattern_))
        obs_sceneitem_set_order(item, OBS_ORDER_MOVE_TOP);
    obs_source_release(source);
    qInfo() << "[VnOBSManager] createTestPatternOverlay: created, handle:" << testPattern_ << "canvas:" << canvasWidth_
            << "x" << canvasHeight_;
}
