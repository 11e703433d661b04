#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A lossy UDP relay on loopback between a sender and a receiver: datagrams to
// listenPort() go on to the target port, the receiver's answers go back to the last
// sender. A script decides per datagram, in each direction, whether to drop, delay
// or hold it back behind the next one. Needs no privileges.
class VnSimUdpRelay {
public:
    enum class Direction {
        ToReceiver,
        ToSender
    };
    struct Action {
        bool drop = false;
        int delayMs = 0;
        bool holdForNext = false;  // swapped with the next datagram of the direction
    };
    // Called on the relay's thread with the direction and the datagram's number in it.
    using Script = std::function<Action(Direction, uint64_t index)>;

    VnSimUdpRelay(uint16_t targetPort, Script script);
    ~VnSimUdpRelay();
    VnSimUdpRelay(const VnSimUdpRelay&) = delete;
    VnSimUdpRelay& operator=(const VnSimUdpRelay&) = delete;

    bool ok() const { return listenFd_ >= 0 && targetFd_ >= 0; }
    uint16_t listenPort() const { return listenPort_; }
    uint64_t dropped(Direction d) const { return dropped_[int(d)].load(); }
    uint64_t forwarded(Direction d) const { return forwarded_[int(d)].load(); }
    void setScript(Script script);

private:
    void run();

    uint16_t targetPort_;
    uint16_t listenPort_ = 0;
    int listenFd_ = -1;
    int targetFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::mutex scriptMutex_;
    Script script_;
    std::atomic<uint64_t> dropped_[2] = {0, 0};
    std::atomic<uint64_t> forwarded_[2] = {0, 0};
    std::thread thread_;
};
