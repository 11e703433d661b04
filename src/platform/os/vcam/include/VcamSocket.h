#pragma once

// The frame-relay transport: the extension's socket service and the client's
// connection to it. The socket is "$XDG_RUNTIME_DIR/<group>/vcam.sock" in a folder of
// our own with mode 0700; one extension holds it at a time. Peers must run as the
// same user (SO_PEERCRED, checked both ways); the sink only takes a client that shows
// the token the extension writes (0600) into the group container at start.

#include "VcamHost.h"
#include "VcamWire.h"

#include <functional>
#include <memory>
#include <string>

namespace vn::vcam {

struct SocketPaths {
    std::string folder;
    std::string socket;
    std::string lock;
};
// Nullopt (with the reason) when XDG_RUNTIME_DIR is not set.
std::optional<SocketPaths> socketPaths(std::string* error);
// Creates the folder (0700) when missing; false unless it is a real folder (not a
// link) owned by this user with no access for others.
bool ensurePrivateFolder(const std::string& path, std::string* error);
bool checkPrivateFolder(const std::string& path, std::string* error);
// "<group container>/vcam.token".
std::string sinkTokenPath();

// Where the transport reports refused peers and failures (default: standard error).
void setTransportLog(std::function<void(const std::string&)> log);

class SocketService final : public ServiceBackend {
public:
    static std::shared_ptr<SocketService> create();
    ~SocketService() override;
    // Binds the socket and serves the provider; AlreadyExists when another extension
    // holds the socket.
    Error publish(const std::shared_ptr<Provider>& provider) override;
    void stop();
    std::shared_ptr<InProcessHost> host() const;

private:
    SocketService();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A connection to the running extension; null with the reason when there is none or
// the peer is not the same user. A sink client sends the token from the container.
std::shared_ptr<Connection> connectToService(wire::Role role, std::string* error = nullptr);

}  // namespace vn::vcam
