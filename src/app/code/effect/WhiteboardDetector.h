#pragma once

#include <array>
#include <functional>
#include <memory>

extern "C" {
#include "image_types.h"
}

// One whiteboard search task: the frame path offers frames, the detection thread runs.
class WhiteboardDetector {
public:
    struct Result {
        int count = 0;                   // detections
        std::array<float, 8> corners{};  // detection 0: x0, y0 ... x3, y3 in frame pixels
    };
    virtual ~WhiteboardDetector() = default;
    // Taken only while run() waits; I420 planes of width x height.
    virtual void put(image_planes_s planes, int width, int height) = 0;
    // Blocks until a put frame was analysed (0) or the task was released (-1).
    virtual int run(Result& result) = 0;
    // Releases a waiting run().
    virtual void snapExit() = 0;

    using Factory = std::function<std::unique_ptr<WhiteboardDetector>()>;
    // The keypoint network (512 x 288 input) unless a test installs another.
    static std::unique_ptr<WhiteboardDetector> create();
    static void setFactory(Factory factory);
};
