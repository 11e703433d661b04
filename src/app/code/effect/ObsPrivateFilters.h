#pragma once

#include "VnClock.h"

#include <obs.h>
#include <string>

// Re-encodes a BT.709-coded camera picture with the sRGB transfer curve when OBS draws
// the source (filter id "vn_color_trc"). Graphics thread.
class ObsColorTrc {
public:
    static constexpr const char* kId = "vn_color_trc";
    static constexpr const char* kName = "Vn Color TRC (BT.709 -> sRGB)";

    // True when the source carries the filter after the call; only transfer 1 (BT.709)
    // attaches.
    static bool attachIfNeeded(obs_source_t* source, int colorTrc);
    static void registerFilterType();
    // libobs forgets its source types at its shutdown: the next libobs gets it again.
    static void forgetRegistration();
    // The curve on the CPU: BT.709-coded value to sRGB-coded value.
    static double encode(double rec709);
    // The filter's effect text.
    static std::string effectText();
    // The shader's fitted form of encode(), computed as the shader does (in float).
    static double fitted(double rec709);
    // On the graphics thread: the filter's picture, drawn now, maps each texel onto one
    // pixel of the canvas (the curve pass then samples the nearest texel).
    static bool texelOnPixel();
};

// Watches every async frame of a camera source on its way to rendering: output frame
// rate reports and the rendered timestamps of the canvas capture (filter id "vn_frame_tap").
class ObsFrameTap {
public:
    static constexpr const char* kId = "vn_frame_tap";
    static constexpr const char* kName = "Vn Frame Tap (debug)";

    static void registerFilterType();
    // As ObsColorTrc::forgetRegistration().
    static void forgetRegistration();
    static void attachTo(obs_source_t* source, bool writePts, int camIndex);
    // Steady clock of the frame-rate windows and wall clock of the rendered timestamps (tests).
    static void setClocks(vn::Clock steady, vn::Clock wall);
    // Where each rendered frame's capture stamp (OBS time / 1e6) is reported as node 7.
    using LatencyReportFn = void (*)(int node, int64_t ptsMs);
    static void setLatencyReport(LatencyReportFn report);
};
