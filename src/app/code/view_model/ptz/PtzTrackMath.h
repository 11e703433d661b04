#pragma once

#include <cstdint>

// Coordinate mappings, geometry key, smoother and target ids of object tracking. Plain
// C++; both coordinate systems are normalised (origin top left, 1.0 the full side).
namespace ptz_track {

// Rotation (degrees: 90, 180 and 270 act, anything else means none), mirroring and
// the soft-zoom crop window of one preview item.
struct PreviewGeometry {
    int rotation = 0;
    bool hFlip = false;
    bool vFlip = false;
    float ptzX = 0.0f;
    float ptzY = 0.0f;
    float ptzW = 1.0f;
    float ptzH = 1.0f;
};

// A box: top-left corner and size.
struct Box {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
};

// A box drawn on the preview, in the camera's video coordinates. Nothing is clamped.
Box previewToVideo(const Box& preview, const PreviewGeometry& g);
// A box the camera reports, in preview coordinates. The crop applies only to a window
// of positive size. Nothing is clamped.
Box videoToPreview(float x, float y, float w, float h, const PreviewGeometry& g);

// A hash of the geometry; changes whenever rotation, mirroring or crop change.
std::int32_t geometryKey(const PreviewGeometry& g);

bool isFinite(const Box& b);

// Keeps the tracking frame still while the target is still and follows larger moves
// quickly.
class TrackSmoother {
public:
    Box apply(int objId, std::uint32_t geometryKey, const Box& box);
    void reset()
    {
        active_ = false;
        settled_ = false;
    }
    bool active() const { return active_; }
    bool settled() const { return settled_; }

private:
    bool active_ = false;
    bool settled_ = false;
    int objId_ = 0;
    std::uint32_t geometryKey_ = 0;
    double cx_ = 0.0;
    double cy_ = 0.0;
    double w_ = 0.0;
    double h_ = 0.0;
};

// The last target id sent to one device.
struct TargetIdState {
    std::uint8_t lastId = 0;
    bool valid = false;
};

// The id of the next target request: 0 without id support, else 1 … 255 and round.
std::uint8_t nextTargetId(TargetIdState& state, bool supportsTargetId);

}  // namespace ptz_track
