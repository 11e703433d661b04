#pragma once

// Publishes the virtual camera as a PipeWire video source node, named after the device,
// offering the source stream's modes. A consumer's format sets the stream's active
// format and rate as a client would; its connect and disconnect start and stop the
// source stream. Once every consumer has left, the node is suspended, so the next one
// gets buffers of its own.

#include "VcamHost.h"

#include <memory>
#include <string>

class PipeWireCamera {
public:
    // Null (with the reason) when no PipeWire daemon answers.
    static std::unique_ptr<PipeWireCamera> start(const std::shared_ptr<vn::vcam::InProcessHost>& host,
                                                 std::string* error);
    ~PipeWireCamera();
    PipeWireCamera(const PipeWireCamera&) = delete;
    PipeWireCamera& operator=(const PipeWireCamera&) = delete;

    struct Impl;

private:
    explicit PipeWireCamera(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
