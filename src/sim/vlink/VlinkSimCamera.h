#pragma once
// A simulated network camera: the device side of lib_vlink answering from its own
// state, plus an application-side endpoint, so two instances can talk through an
// in-memory pipe or over loopback TCP.

#include "lib_vlink.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vn::sim {

using Bytes = std::vector<uint8_t>;

struct VlinkLinkConfig {
    std::array<uint8_t, 16> key{};
    bool crypto = true;
    uint32_t userId = 0;
};

// The camera. Set commands store their request and answer with `result(id)`;
// image-parameter sets also move the current value of the matching get. Get
// commands answer with the reply record stored by setReply (zero otherwise).
// Thread rule: used by one thread at a time (the one that feeds it).
class VlinkSimCamera {
public:
    using Sender = std::function<void(const uint8_t *, size_t)>;
    VlinkSimCamera(const VlinkLinkConfig &config, Sender out);
    ~VlinkSimCamera();
    VlinkSimCamera(const VlinkSimCamera &) = delete;
    VlinkSimCamera &operator=(const VlinkSimCamera &) = delete;

    void feed(const uint8_t *data, size_t len);
    // A reply set here is what the camera keeps reporting: a set of one number does not move it.
    void setReply(lib_vlink_cmd_id_e id, const void *record, size_t size);
    void setResult(lib_vlink_cmd_id_e id, int result);
    // A silent command is taken (and counted) but never answered.
    void setSilent(lib_vlink_cmd_id_e id, bool silent);
    // The next n requests of the command are taken (and counted) but not answered.
    void setSilentCount(lib_vlink_cmd_id_e id, int n);
    // The reply text of a raw row (the vntp push commands); {"status_code": 32, or 64
    // when setResult gave a negative result} unless set.
    void setRawReply(lib_vlink_cmd_id_e id, const std::string &text);
    // Called for every request before it is answered; a result it returns replaces the
    // one of setResult. Runs with the camera's lock held.
    using RequestHook = std::function<std::optional<int>(lib_vlink_cmd_id_e id, const void *request)>;
    void setRequestHook(RequestHook hook);
    Bytes lastRequest(lib_vlink_cmd_id_e id) const;
    int requestCount(lib_vlink_cmd_id_e id) const;
    // Every request taken, in arrival order.
    std::vector<lib_vlink_cmd_id_e> requestLog() const;
    lib_vlink_t *instance() const { return inst_; }

    // Sends an unsolicited reply frame through the device-side reply senders.
    template <class F> int send(F &&f) { return f(inst_); }

private:
    static void onSend(lib_vlink_init_info info, const uint8_t *frame, uint16_t len);
    static int onRequest(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info,
                         const void *request, void *reply, uint32_t requestLen);
    int handle(const lib_vlink_cmd_desc_s *cmd, const void *request, void *reply, uint32_t requestLen);
    void answerRaw(const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info, const void *request);
    void answerRecord(const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info, const void *reply);

    lib_vlink_t *inst_ = nullptr;
    Sender out_;
    mutable std::mutex mutex_;
    std::map<int, Bytes> replies_;
    std::map<int, bool> pinned_;
    std::map<int, Bytes> requests_;
    std::map<int, int> counts_;
    std::map<int, int> results_;
    std::map<int, bool> silent_;
    std::map<int, int> silentCount_;
    std::map<int, std::string> rawReplies_;
    std::vector<lib_vlink_cmd_id_e> log_;
    std::atomic<bool> dropAnswer_{false};
    bool rawSilent_ = false;
    RequestHook hook_;
};

// The application side: a lib_vlink instance that records every reply it parses.
class VlinkAppEndpoint {
public:
    struct Reply {
        lib_vlink_cmd_id_e id;
        Bytes record;
    };
    using Sender = std::function<void(const uint8_t *, size_t)>;
    VlinkAppEndpoint(const VlinkLinkConfig &config, Sender out);
    ~VlinkAppEndpoint();
    VlinkAppEndpoint(const VlinkAppEndpoint &) = delete;
    VlinkAppEndpoint &operator=(const VlinkAppEndpoint &) = delete;

    void feed(const uint8_t *data, size_t len);
    lib_vlink_t *instance() const { return inst_; }
    std::vector<Reply> replies() const;
    size_t replyCount() const;
    template <class T> bool lastReply(lib_vlink_cmd_id_e id, T *out) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = replies_.rbegin(); it != replies_.rend(); ++it)
            if (it->id == id && it->record.size() >= sizeof(T)) {
                std::memcpy(out, it->record.data(), sizeof(T));
                return true;
            }
        return false;
    }

private:
    static void onSend(lib_vlink_init_info info, const uint8_t *frame, uint16_t len);
    static int onResponse(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info,
                          const void *reply);

    lib_vlink_t *inst_ = nullptr;
    Sender out_;
    mutable std::mutex mutex_;
    std::vector<Reply> replies_;
};

// Two endpoints joined by queues; pump() delivers until both directions are empty.
class VlinkPipe {
public:
    explicit VlinkPipe(const VlinkLinkConfig &config);
    VlinkAppEndpoint &app() { return app_; }
    VlinkSimCamera &camera() { return camera_; }
    // Delivers queued frames, each direction's bytes concatenated and cut into
    // pieces of `chunk` bytes (0: one piece per frame). Returns the frames moved.
    int pump(size_t chunk = 0);

private:
    std::deque<Bytes> toCamera_;
    std::deque<Bytes> toApp_;
    VlinkAppEndpoint app_;
    VlinkSimCamera camera_;
};

// The camera served on a loopback TCP port; one client at a time, on its own thread.
class VlinkTcpCamera {
public:
    explicit VlinkTcpCamera(const VlinkLinkConfig &config);
    ~VlinkTcpCamera();
    uint16_t port() const { return port_; }
    VlinkSimCamera &camera() { return *camera_; }

private:
    void run();
    int listenFd_ = -1;
    std::atomic<int> clientFd_{-1};
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::unique_ptr<VlinkSimCamera> camera_;
    std::thread thread_;
};

} // namespace vn::sim
