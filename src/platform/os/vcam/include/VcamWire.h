#pragma once

// The frame-relay protocol between the extension and its clients: one SOCK_SEQPACKET
// datagram per message, a 16-byte little-endian header (magic "VCAM", version, type,
// request id, payload length) and a payload of length-prefixed fields. Pixel buffers
// travel as memfds (SCM_RIGHTS) the first time each one is used on a connection and
// by id afterwards.

#include "VcamHost.h"
#include "VcamTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vn::vcam::wire {

inline constexpr uint32_t kMagic = 0x4d414356;  // "VCAM"
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kMaxMessage = 65536;
inline constexpr size_t kMaxText = 4096;

enum class Type : uint16_t {
    // client -> extension (each answered by a Reply with the same request id)
    Hello = 1,  // role, token
    ListDevices = 2,
    GetProperty = 3,  // object, name
    SetProperty = 4,  // object, name, value
    StartStream = 5,  // object = stream
    StopStream = 6,
    Enqueue = 7,  // object = stream, buffer (fd the first time), timing
    QueueFull = 8,
    // client -> extension, no reply
    ReleaseFrame = 20,  // the client is done with a source frame (bufferId)
    ForgetBuffer = 21,  // a sink buffer the client no longer has (bufferId)
    // extension -> client events
    Frame = 40,            // object = stream, buffer (fd the first time), timing
    ScheduledOutput = 41,  // object = stream, sequence, host time
    StreamsChanged = 42,
    BufferReleased = 43,  // the extension dropped a sink buffer of the client
    ForgetFrameBuffer = 44,
    Reply = 100,  // status, description, and the request's answer
};

enum class Role : uint8_t {
    Viewer = 0,
    SinkClient = 1
};

struct BufferRef {
    uint64_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    bool hasFd = false;  // an fd travels with this message
};

struct Message {
    Type type = Type::Reply;
    uint32_t requestId = 0;
    // requests and events
    Role role = Role::Viewer;
    std::string token;
    std::string object;
    std::string name;
    PropertyValue value;
    BufferRef buffer;
    uint64_t presentationNs = 0;
    bool presentationValid = false;
    uint64_t sequence = 0;
    uint64_t hostTimeNs = 0;
    // replies
    Status status = Status::Ok;
    std::string description;
    bool hasProperty = false;
    PropertyState property;
    bool flag = false;
    std::vector<DeviceInfo> devices;
};

std::vector<uint8_t> encode(const Message& message);
// Nullopt for anything malformed: wrong magic or version, a length that disagrees
// with the datagram, unknown types, fields out of bounds, trailing bytes.
std::optional<Message> decode(const uint8_t* data, size_t size);

}  // namespace vn::vcam::wire
