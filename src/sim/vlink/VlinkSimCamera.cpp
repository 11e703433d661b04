#include "VlinkSimCamera.h"

#include "VnLockedAccess.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vn::sim {

namespace {

lib_vlink_init_info makeInfo(const VlinkLinkConfig &config, void *self)
{
    lib_vlink_init_info info{};
    info.user_id = config.userId;
    std::memcpy(info.key, config.key.data(), sizeof info.key);
    info.crypto_enable = config.crypto ? 1 : 0;
    info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
    info.user_data = self;
    return info;
}

const lib_vlink_cmd_desc_s *matchingGet(const lib_vlink_cmd_desc_s *set)
{
    if (!set->uvc_kind || set->is_get)
        return nullptr;
    const lib_vlink_cmd_desc_s *t = lib_vlink_cmd_table();
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i)
        if (t[i].is_get && t[i].uvc_kind == set->uvc_kind)
            return &t[i];
    return nullptr;
}

// The get of a one-number setting: "<name>_get" beside "<name>_set", both one int32.
const lib_vlink_cmd_desc_s *matchingValueGet(const lib_vlink_cmd_desc_s *set)
{
    if (set->is_get || set->uvc_kind || set->special != LIB_VLINK_SP_NONE || set->req_size != sizeof(int32_t))
        return nullptr;
    const std::string name = set->name ? set->name : "";
    if (name.size() < 4 || name.compare(name.size() - 4, 4, "_set") != 0)
        return nullptr;
    const std::string getName = name.substr(0, name.size() - 4) + "_get";
    const lib_vlink_cmd_desc_s *t = lib_vlink_cmd_table();
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i)
        if (t[i].is_get && t[i].rep_size == sizeof(int32_t) && t[i].name && getName == t[i].name)
            return &t[i];
    return nullptr;
}

}  // namespace

VlinkSimCamera::VlinkSimCamera(const VlinkLinkConfig &config, Sender out) : out_(std::move(out))
{
    lib_vlink_init_info info = makeInfo(config, this);
    info.send_cb = &VlinkSimCamera::onSend;
    info.request_cb = &VlinkSimCamera::onRequest;
    inst_ = lib_vlink_create(&info);
    lib_vlink_start(inst_);
}

VlinkSimCamera::~VlinkSimCamera()
{
    lib_vlink_exit(inst_);
}

void VlinkSimCamera::feed(const uint8_t *data, size_t len)
{
    lib_vlink_receive_stream(inst_, data, len);
}

void VlinkSimCamera::setReply(lib_vlink_cmd_id_e id, const void *record, size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto p = static_cast<const uint8_t *>(record);
    replies_[id] = Bytes(p, p + size);
    pinned_[id] = true;
}

VN_LOCKED_DO(VlinkSimCamera::setResult(lib_vlink_cmd_id_e id, int result), mutex_, results_[id] = result)

VN_LOCKED_DO(VlinkSimCamera::setSilent(lib_vlink_cmd_id_e id, bool silent), mutex_, silent_[id] = silent)

VN_LOCKED_DO(VlinkSimCamera::setSilentCount(lib_vlink_cmd_id_e id, int n), mutex_, silentCount_[id] = n)

VN_LOCKED_DO(VlinkSimCamera::setRawReply(lib_vlink_cmd_id_e id, const std::string &text), mutex_,
             rawReplies_[id] = text)

VN_LOCKED_SETTER(VlinkSimCamera::setRequestHook, RequestHook, mutex_, hook_)

Bytes VlinkSimCamera::lastRequest(lib_vlink_cmd_id_e id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requests_.find(id);
    return it == requests_.end() ? Bytes{} : it->second;
}

int VlinkSimCamera::requestCount(lib_vlink_cmd_id_e id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts_.find(id);
    return it == counts_.end() ? 0 : it->second;
}

VN_LOCKED_GETTER(std::vector<lib_vlink_cmd_id_e> VlinkSimCamera::requestLog, mutex_, log_)

void VlinkSimCamera::onSend(lib_vlink_init_info info, const uint8_t *frame, uint16_t len)
{
    auto *self = static_cast<VlinkSimCamera *>(info.user_data);
    // the answer of a silent command is the frame sent right after its handler ran
    if (self->dropAnswer_.exchange(false))
        return;
    self->out_(frame, len);
}

int VlinkSimCamera::onRequest(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info,
                              const void *request, void *reply, uint32_t requestLen)
{
    auto *self = static_cast<VlinkSimCamera *>(lib_vlink_get_init_info(inst)->user_data);
    const int rc = self->handle(cmd, request, reply, requestLen);
    if (cmd->special == LIB_VLINK_SP_RAW)
        self->answerRaw(cmd, info, request);
    else if (cmd->flags & LIB_VLINK_Q_NO_REPLY)
        self->answerRecord(cmd, info, reply);
    return rc;
}

// Rows the library does not answer by itself: the camera sends the reply record as a
// real camera's handler does. A silent row sends nothing.
void VlinkSimCamera::answerRecord(const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info,
                                  const void *reply)
{
    if (dropAnswer_.exchange(false) || !reply || !cmd->rep_size)
        return;
    lib_vlink_packet_info_s ai{info ? info->kind : 0, info ? info->device_type : 0, 1};
    lib_vlink_cmd_send_resp(inst_, cmd, static_cast<uint8_t>(LIB_VLINK_DATA_TYPE_ENCRYPT_JSON), &ai, reply);
}

// The library does not answer raw rows: the camera sends its reply itself, on the
// request's ids and data type.
void VlinkSimCamera::answerRaw(const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info,
                               const void *request)
{
    const int id = static_cast<int>(cmd - lib_vlink_cmd_table());
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (rawSilent_)
            return;
        auto it = rawReplies_.find(id);
        if (it != rawReplies_.end()) {
            text = it->second;
        } else {
            auto r = results_.find(id);
            text = std::string("{\"status_code\":") + (r != results_.end() && r->second < 0 ? "64" : "32") + "}";
        }
    }
    const auto *pkt = static_cast<const lib_vlink_high_speed_complete_ctrl_packet_s *>(request);
    lib_vlink_packet_info_s ai{info ? info->kind : 0, info ? info->device_type : 0, 1};
    const uint8_t dt =
        pkt ? static_cast<uint8_t>(pkt->flags >> 5) : static_cast<uint8_t>(LIB_VLINK_DATA_TYPE_ENCRYPT_JSON);
    lib_vlink_high_speed_send_ctrl_packet(inst_, &ai, dt, cmd->function_type, cmd->cmd, cmd->subcmd,
                                          reinterpret_cast<const uint8_t *>(text.data()),
                                          static_cast<uint32_t>(text.size()));
}

int VlinkSimCamera::handle(const lib_vlink_cmd_desc_s *cmd, const void *request, void *reply, uint32_t requestLen)
{
    const int id = static_cast<int>(cmd - lib_vlink_cmd_table());
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[id];
    log_.push_back(static_cast<lib_vlink_cmd_id_e>(id));
    bool silent = false;
    if (auto s = silent_.find(id); s != silent_.end() && s->second)
        silent = true;
    if (auto c = silentCount_.find(id); c != silentCount_.end() && c->second > 0) {
        --c->second;
        silent = true;
    }
    rawSilent_ = silent && cmd->special == LIB_VLINK_SP_RAW;
    if (silent && cmd->special != LIB_VLINK_SP_RAW)
        dropAnswer_ = true;
    size_t reqSize = cmd->special == LIB_VLINK_SP_DATA_STREAM ? requestLen : cmd->req_size;
    if (cmd->special == LIB_VLINK_SP_HEARTBEAT)
        reqSize = 0;
    if (cmd->special == LIB_VLINK_SP_RAW && request) {
        // a raw row's request is the packet: keep its payload bytes
        const auto *pkt = static_cast<const lib_vlink_high_speed_complete_ctrl_packet_s *>(request);
        const size_t n = pkt->length >= LIB_VLINK_HS_CTRL_HEAD_LEN ? pkt->length - LIB_VLINK_HS_CTRL_HEAD_LEN : 0u;
        requests_[id] = Bytes(pkt->payload, pkt->payload + n);
        reqSize = 0;
    }
    if (request && reqSize) {
        auto p = static_cast<const uint8_t *>(request);
        requests_[id] = Bytes(p, p + reqSize);
    }
    if (reply) {
        auto it = replies_.find(id);
        if (it != replies_.end())
            std::memcpy(reply, it->second.data(), std::min<size_t>(it->second.size(), cmd->rep_size));
    }
    // An image parameter set moves the value that the matching get reports.
    if (const lib_vlink_cmd_desc_s *get = matchingGet(cmd); get && request) {
        int32_t value;
        std::memcpy(&value, request, sizeof value);
        const int gid = static_cast<int>(get - lib_vlink_cmd_table());
        Bytes &rec = replies_[gid];
        rec.resize(get->rep_size, 0);
        std::memcpy(rec.data(), &value, sizeof value);  // current_value or the single value
    } else if (const lib_vlink_cmd_desc_s *got = matchingValueGet(cmd); got && request) {
        // so does a one-number setting (device mode, privacy time, ...) unless its answer is pinned
        const int gid = static_cast<int>(got - lib_vlink_cmd_table());
        auto p = static_cast<const uint8_t *>(request);
        if (!pinned_[gid])
            replies_[gid] = Bytes(p, p + sizeof(int32_t));
    }
    if (hook_ && cmd->special != LIB_VLINK_SP_RAW)
        if (std::optional<int> hooked = hook_(static_cast<lib_vlink_cmd_id_e>(id), request))
            return *hooked;
    auto r = results_.find(id);
    return r == results_.end() ? 0 : r->second;
}

VlinkAppEndpoint::VlinkAppEndpoint(const VlinkLinkConfig &config, Sender out) : out_(std::move(out))
{
    lib_vlink_init_info info = makeInfo(config, this);
    info.send_cb = &VlinkAppEndpoint::onSend;
    info.response_cb = &VlinkAppEndpoint::onResponse;
    inst_ = lib_vlink_create(&info);
    lib_vlink_start(inst_);
}

VlinkAppEndpoint::~VlinkAppEndpoint()
{
    lib_vlink_exit(inst_);
}

void VlinkAppEndpoint::feed(const uint8_t *data, size_t len)
{
    lib_vlink_receive_stream(inst_, data, len);
}

VN_LOCKED_GETTER(std::vector<VlinkAppEndpoint::Reply> VlinkAppEndpoint::replies, mutex_, replies_)

VN_LOCKED_GETTER(size_t VlinkAppEndpoint::replyCount, mutex_, replies_.size())

void VlinkAppEndpoint::onSend(lib_vlink_init_info info, const uint8_t *frame, uint16_t len)
{
    static_cast<VlinkAppEndpoint *>(info.user_data)->out_(frame, len);
}

int VlinkAppEndpoint::onResponse(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *,
                                 const void *reply)
{
    auto *self = static_cast<VlinkAppEndpoint *>(lib_vlink_get_init_info(inst)->user_data);
    Reply r{static_cast<lib_vlink_cmd_id_e>(cmd - lib_vlink_cmd_table()), {}};
    size_t size = cmd->rep_size;
    if (cmd->special == LIB_VLINK_SP_HEARTBEAT || cmd->special == LIB_VLINK_SP_RAW)
        size = 0;
    if (reply && size) {
        auto p = static_cast<const uint8_t *>(reply);
        r.record.assign(p, p + size);
    }
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->replies_.push_back(std::move(r));
    return 0;
}

VlinkPipe::VlinkPipe(const VlinkLinkConfig &config)
    : app_(config, [this](const uint8_t *f, size_t n) { toCamera_.emplace_back(f, f + n); }),
      camera_(config, [this](const uint8_t *f, size_t n) { toApp_.emplace_back(f, f + n); })
{}

int VlinkPipe::pump(size_t chunk)
{
    int moved = 0;
    auto deliver = [&](std::deque<Bytes> &q, auto &&feed) {
        Bytes all;
        while (!q.empty()) {
            all.insert(all.end(), q.front().begin(), q.front().end());
            q.pop_front();
            ++moved;
        }
        if (all.empty())
            return;
        size_t step = chunk ? chunk : all.size();
        for (size_t off = 0; off < all.size(); off += step)
            feed(all.data() + off, std::min(step, all.size() - off));
    };
    for (int rounds = 0; rounds < 64 && (!toCamera_.empty() || !toApp_.empty()); ++rounds) {
        deliver(toCamera_, [&](const uint8_t *p, size_t n) { camera_.feed(p, n); });
        deliver(toApp_, [&](const uint8_t *p, size_t n) { app_.feed(p, n); });
    }
    return moved;
}

VlinkTcpCamera::VlinkTcpCamera(const VlinkLinkConfig &config)
{
    camera_ = std::make_unique<VlinkSimCamera>(config, [this](const uint8_t *f, size_t n) {
        int fd = clientFd_.load();
        size_t off = 0;
        while (fd >= 0 && off < n) {
            ssize_t w = ::send(fd, f + off, n - off, MSG_NOSIGNAL);
            if (w <= 0)
                break;
            off += static_cast<size_t>(w);
        }
    });
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::listen(listenFd_, 1) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
}

VlinkTcpCamera::~VlinkTcpCamera()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (clientFd_ >= 0)
        ::close(clientFd_);
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void VlinkTcpCamera::run()
{
    std::vector<uint8_t> buf(65536);
    while (!stop_) {
        int fd = clientFd_.load();
        pollfd p{fd >= 0 ? fd : listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        if (fd < 0) {
            clientFd_ = ::accept(listenFd_, nullptr, nullptr);
            continue;
        }
        ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0) {
            ::close(fd);
            clientFd_ = -1;
            continue;
        }
        camera_->feed(buf.data(), static_cast<size_t>(n));
    }
}

}  // namespace vn::sim
