/*
 * Carries the values that pass between the scene manager and its callers: integer handles, plain
 * parameter records, and small handle structs that pair those integers with the manager pointer. A
 * scene handle hands out source and filter handles, and a source handle hands out filter handles
 * in turn. Every handle is built unset, with a null manager and ids of -1.
 */
#pragma once

// Handles and value records of the OBS scene manager.

#include <cstdint>
#include <obs.h>
#include <string>

using VnSceneHandle = int32_t;
using VnSourceHandle = int32_t;
using VnSceneType = int32_t;

// The defaults are the neutral transform: scale 1, no rotation, flip or crop, position 0,0.
// Applying a fresh record therefore resets a source, so change a single field on a record read
// with getTransform() and not on a new one.
struct VnSourceTransform {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    bool flipH = false;
    bool flipV = false;
    float posX = 0.0f;
    float posY = 0.0f;
    int32_t cropLeft = 0;
    int32_t cropTop = 0;
    int32_t cropRight = 0;
    int32_t cropBottom = 0;
};

struct VnSourceRenderState {
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    float rotation = 0.0f;
    float softZoom = 1.0f;
    bool areaClip = false;
    bool hFlip = false;
    bool vFlip = false;
    bool virtualPtzEnabled = false;
    float ptzX = 0.0f;
    float ptzY = 0.0f;
    float ptzW = 1.0f;
    float ptzH = 1.0f;
};

struct VnFilterDesc {
    std::string kind;
    std::string name;
};

// Each effect has its own switch apart from its strength. All switches start false, so the
// non-zero default strengths are just the starting values used once an effect is switched on.
struct BeautyParams {
    bool smoothEnable = false;
    int smoothValue = 60;
    bool whitenEnable = false;
    int whitenType = 0;
    int whitenValue = 30;
    bool sharpenEnable = false;
    int sharpenValue = 40;
    bool clarityEnable = false;
    int clarityValue = 20;
    bool slimFaceEnable = false;
    int slimFaceType = 0;
    int slimFaceValue = 30;
    bool bigEyeEnable = false;
    int bigEyeValue = 30;
};

// The beauty SDK's log level (0 none .. 8 silent).
using BeautyLogLevel = int;

class VnOBSManager;
struct VnOBSSource;
struct VnOBSFilter;

// Copyable value handles; each operation checks validity first, then forwards to the
// manager. None owns anything in libobs.
struct VnOBSScene {
    VnOBSManager* mgr = nullptr;
    VnSceneHandle scene = -1;

    bool isValid() const;
    void activate() const;
    VnOBSSource addCameraSource(const std::string& name, const std::string& kind) const;
    VnOBSSource findSource(const std::string& name) const;
    void removeSource(const VnOBSSource& source) const;
    VnOBSFilter addFilter(const VnFilterDesc& desc) const;
    VnOBSFilter findFilter(const std::string& name) const;
    void removeFilter(const std::string& name) const;
};

struct VnOBSSource {
    VnOBSManager* mgr = nullptr;
    VnSceneHandle scene = -1;
    VnSourceHandle source = -1;

    bool isValid() const;
    VnSourceTransform getTransform() const;
    void applyTransform(const VnSourceTransform& t) const;
    void setScale(float x, float y) const;
    void setRotation(float degrees) const;
    void setFlipH(bool on) const;
    void setFlipV(bool on) const;
    void setCrop(int left, int top, int right, int bottom) const;
    void setPosition(float x, float y) const;
    void setVisible(bool visible) const;
    bool isVisible() const;
    void setZOrder(obs_order_movement movement) const;
    void setSourceSettings(obs_data_t* data) const;
    VnOBSFilter addFilter(const VnFilterDesc& desc) const;
    VnOBSFilter findFilter(const std::string& name) const;
    void removeFilter(const std::string& name) const;
};

// Unlike scenes and sources, a filter is identified by its name within its scene or source. It has
// no integer handle of its own.
struct VnOBSFilter {
    VnOBSManager* mgr = nullptr;
    VnSceneHandle scene = -1;
    VnSourceHandle source = -1;
    // Held by value, so the handle can outlive the string it was looked up with.
    std::string name;

    bool isValid() const;
    void enable(bool enabled) const;
    void update(obs_data_t* data) const;
    obs_data_t* getSettings() const;
};
