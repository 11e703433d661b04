/*
 * Converts tracking boxes between preview and video coordinates, steadies the box that is
 * displayed and numbers the target requests. The two mappings apply rotation, mirroring and crop
 * in opposite orders, so a change to one needs the matching change in the other. The smoother
 * starts afresh when its target id or geometry key changes, because old coordinates mean nothing
 * in a new geometry. State lives only in the TrackSmoother object and in the TargetIdState the
 * caller passes in.
 */
#include "PtzTrackMath.h"

#include <algorithm>
#include <cmath>

namespace ptz_track {

namespace {

// Both bands are fractions of the full side: 0.002 is about 4 pixels across a width of 1920.
constexpr double kCentreDeadBand = 0.002;
constexpr double kSizeDeadBand = 0.003;

std::uint32_t mix(std::uint32_t k, std::int32_t v)
{
    // Unsigned arithmetic wraps by definition, where a signed product could overflow with
    // undefined behaviour.
    return k * 31u + static_cast<std::uint32_t>(v);
}

std::int32_t milli(float v)
{
    const float scaled = v * 1000.0f;
    // Converting a non-finite or out-of-range value to an integer is undefined, hence this test
    // and the two limits below.
    if (!std::isfinite(scaled))
        return 0;
    const double r = std::round(static_cast<double>(scaled));
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

double gain(double deviation, double deadBand, double span)
{
    if (deviation <= deadBand)
        return 0.0;
    // The gain runs from 0.15 to 0.85. With a dead band of 0.002 and a span of 0.018, a deviation
    // of 0.011 gives 0.15 + 0.7 * 0.5 = 0.5.
    return 0.15 + 0.7 * std::min(1.0, (deviation - deadBand) / span);
}

}  // namespace

Box previewToVideo(const Box& p, const PreviewGeometry& g)
{
    Box v;
    switch (g.rotation) {
    // A quarter turn swaps width and height: {0.1, 0.2, 0.3, 0.4} becomes {0.2, 0.6, 0.4, 0.3}.
    case 90: v = {p.y, 1.0 - p.x - p.w, p.h, p.w}; break;
    case 180: v = {1.0 - p.x - p.w, 1.0 - p.y - p.h, p.w, p.h}; break;
    case 270: v = {1.0 - p.y - p.h, p.x, p.h, p.w}; break;
    default: v = p; break;
    }
    if (g.hFlip)
        v.x = 1.0 - v.x - v.w;
    if (g.vFlip)
        v.y = 1.0 - v.y - v.h;
    const double cx = g.ptzX, cy = g.ptzY, cw = g.ptzW, ch = g.ptzH;
    return {v.x * cw + cx, v.y * ch + cy, v.w * cw, v.h * ch};
}

Box videoToPreview(float x, float y, float w, float h, const PreviewGeometry& g)
{
    // Also prevents a division by zero. With a window at 0.25 of width 0.5, x = 0.5 stays 0.5 and
    // a width of 0.1 becomes 0.2.
    if (g.ptzW > 0.0f && g.ptzH > 0.0f) {
        x = (x - g.ptzX) / g.ptzW;
        y = (y - g.ptzY) / g.ptzH;
        w = w / g.ptzW;
        h = h / g.ptzH;
    }
    Box v{x, y, w, h};
    if (g.hFlip)
        v.x = 1.0 - v.x - v.w;
    if (g.vFlip)
        v.y = 1.0 - v.y - v.h;
    switch (g.rotation) {
    case 90: return {1.0 - v.y - v.h, v.x, v.h, v.w};
    case 180: return {1.0 - v.x - v.w, 1.0 - v.y - v.h, v.w, v.h};
    case 270: return {v.y, 1.0 - v.x - v.w, v.h, v.w};
    default: return v;
    }
}

std::int32_t geometryKey(const PreviewGeometry& g)
{
    std::uint32_t k = static_cast<std::uint32_t>(g.rotation / 90);
    k = mix(k, g.hFlip ? 1 : 0);
    k = mix(k, g.vFlip ? 1 : 0);
    k = mix(k, milli(g.ptzX));
    k = mix(k, milli(g.ptzY));
    k = mix(k, milli(g.ptzW));
    k = mix(k, milli(g.ptzH));
    return static_cast<std::int32_t>(k);
}

bool isFinite(const Box& b)
{
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h);
}

Box TrackSmoother::apply(int objId, std::uint32_t key, const Box& b)
{
    // A box that is not finite would poison the reference until the target changes.
    if (!(b.w > 0.0) || !(b.h > 0.0) || !isFinite(b)) {
        // The negated comparisons above are true for NaN as well. The box goes back unsmoothed,
        // and the next valid one becomes the new reference.
        reset();
        return b;
    }
    const double cx = b.x + b.w * 0.5;
    const double cy = b.y + b.h * 0.5;
    if (!active_ || objId != objId_ || key != geometryKey_) {
        active_ = true;
        settled_ = false;
        objId_ = objId;
        geometryKey_ = key;
        cx_ = cx;
        cy_ = cy;
        w_ = b.w;
        h_ = b.h;
    } else {
        const double dc = std::max(std::abs(cx - cx_), std::abs(cy - cy_));
        const double ds = std::max(std::abs(b.w - w_), std::abs(b.h - h_));
        // A settled frame ignores deviations inside the dead bands, so detection jitter does not
        // move it.
        if (settled_ && (dc > kCentreDeadBand || ds > kSizeDeadBand))
            settled_ = false;
        if (!settled_) {
            const double gc = gain(dc, kCentreDeadBand, 0.02 - kCentreDeadBand);
            const double gs = gain(ds, kSizeDeadBand, 0.02 - kSizeDeadBand);
            if (gc > 0.0) {
                // Both axes use the same gain, so the centre moves in a straight line towards the
                // target.
                cx_ += (cx - cx_) * gc;
                cy_ += (cy - cy_) * gc;
            }
            if (gs > 0.0) {
                w_ += (b.w - w_) * gs;
                h_ += (b.h - h_) * gs;
            }
            if (std::max(std::abs(cx - cx_), std::abs(cy - cy_)) <= kCentreDeadBand)
                settled_ = true;
        }
    }
    return {cx_ - w_ * 0.5, cy_ - h_ * 0.5, w_, h_};
}

std::uint8_t nextTargetId(TargetIdState& state, bool supportsTargetId)
{
    if (!supportsTargetId) {
        // Leaves the state valid at 0, so if support appears later the next id is 1.
        state.lastId = 0;
        state.valid = true;
        return 0;
    }
    if (!state.valid) {
        state.lastId = 1;
        state.valid = true;
        return 1;
    }
    state.lastId = static_cast<std::uint8_t>(state.lastId + 1);
    // 255 + 1 wraps to 0 in eight bits, and 0 is kept for devices without ids.
    if (state.lastId == 0)
        state.lastId = 1;
    return state.lastId;
}

}  // namespace ptz_track
