#pragma once

// A link carries the bytes of one device connection (USB HID today; CDC, UART and
// network links implement the same interface). Links are made only by their manager
// or factory and handed out as std::shared_ptr: the owner (the manager) keeps the
// shared pointer, everyone else keeps a std::weak_ptr and locks it for each use. The
// last shared pointer must not be released on one of the link's own threads unless
// the link says it copes with that (UsbHidCtrl does).

#include <cstddef>
#include <cstdint>
#include <functional>

class VnDeviceLink {
public:
    // The transport itself.
    enum class State : std::uint8_t {
        Open = 0,    // bytes can be sent and are received
        Closed = 1,  // the transport ended (closed, read failure or failure); final
    };

    // Whether the peer answers. Failed is final: the owner replaces the link.
    enum class Health : std::uint8_t {
        Unconfirmed = 0,  // the peer has not yet reported itself ready
        Ready = 1,
        Failed = 2,
    };

    // One received message; data is valid only during the call.
    using ReceiveCallback = std::function<void(const std::uint8_t* data, std::size_t len)>;

    virtual ~VnDeviceLink() = default;
    VnDeviceLink(const VnDeviceLink&) = delete;
    VnDeviceLink& operator=(const VnDeviceLink&) = delete;

    // Any thread; never blocks on the peer. Queues the bytes: 0 accepted, -1 refused.
    virtual int send(const std::uint8_t* data, std::uint32_t len) = 0;
    // Any thread; applies from the next message. Called on the link's receive thread.
    virtual void setReceiveCallback(ReceiveCallback callback) = 0;
    // Any thread, lock-free.
    virtual State state() const = 0;
    // Any thread, lock-free.
    virtual Health health() const = 0;

protected:
    VnDeviceLink() = default;
};
