/*
 * Plays the camera extension's side of a vn::vcam::Connection in memory: the test fills in
 * devices, properties and status codes, the code under test calls the interface, and the test then
 * reads what was recorded. Property reads ask the test's function first and the stored map second.
 * Nothing here locks, so calls from several threads need a subclass that does.
 */
#pragma once

#include "VcamHost.h"
#include "VcamPixelBuffer.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A camera extension as a client sees it, set up by the test.
class FakeVcamConnection : public vn::vcam::Connection {
public:
    std::vector<vn::vcam::DeviceInfo> deviceList;
    // Keyed by object, then property name. Writes through setProperty() don't land here; a test
    // that wants them read back stores them from onSetProperty.
    std::map<std::pair<std::string, std::string>, vn::vcam::PropertyState> props;
    // Answers property reads the test computes (the 'cvsz' poll).
    std::function<std::optional<vn::vcam::PropertyState>(const std::string&, const std::string&)> onProperty;
    std::function<void(const std::string&, const std::string&, const vn::vcam::PropertyValue&)> onSetProperty;
    bool full = false;
    bool present = true;  // the extension answers
    vn::vcam::Status enqueueStatus = vn::vcam::Status::Ok;
    vn::vcam::Status startStatus = vn::vcam::Status::Ok;
    std::vector<std::string> started, stopped;
    std::vector<vn::vcam::SampleBuffer> enqueued;

    std::vector<vn::vcam::DeviceInfo> devices() override { return deviceList; }
    std::optional<vn::vcam::PropertyState> property(const std::string& object, const std::string& name) override
    {
        // An empty answer from the function is no final "missing": the lookup goes on to the map,
        // so a test can compute one property and leave the rest fixed.
        if (onProperty)
            if (auto v = onProperty(object, name))
                return v;
        auto it = props.find({object, name});
        if (it == props.end())
            return std::nullopt;
        return it->second;
    }
    vn::vcam::Error setProperty(const std::string& object, const std::string& name,
                                const vn::vcam::PropertyValue& value) override
    {
        if (onSetProperty)
            onSetProperty(object, name, value);
        return {};
    }
    vn::vcam::Error startStream(const std::string& stream) override
    {
        // Recorded before the status is looked at, so a start set up to fail counts too.
        started.push_back(stream);
        return vn::vcam::Error::make(startStatus, "");
    }
    vn::vcam::Error stopStream(const std::string& stream) override
    {
        stopped.push_back(stream);
        return {};
    }
    vn::vcam::Status enqueue(const std::string&, const vn::vcam::SampleBuffer& buffer) override
    {
        // Only accepted buffers are kept; a refused one leaves no trace but the returned status.
        if (enqueueStatus == vn::vcam::Status::Ok)
            enqueued.push_back(buffer);
        return enqueueStatus;
    }
    bool queueFull(const std::string&) override { return full; }
    void setHandlers(std::shared_ptr<Handlers>) override {}
    void close() override {}

    static vn::vcam::StreamInfo stream(const std::string& id, vn::vcam::Direction d, size_t formats)
    {
        vn::vcam::StreamInfo s;
        s.uuid = id;
        s.direction = d;
        s.formats.resize(formats);
        return s;
    }
    // The extension's device: a source of several formats and a sink of one.
    void addCamera(const char* name = "VANTREL STUDIO Virtual Camera")
    {
        // The ids are fixed, so a second call adds another device with the same ids.
        vn::vcam::DeviceInfo d;
        d.uuid = "dev-1";
        d.name = name;
        d.streams = {stream("src-1", vn::vcam::Direction::Source, 3), stream("sink-1", vn::vcam::Direction::Sink, 1)};
        deviceList.push_back(d);
    }
};
