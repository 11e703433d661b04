#include "VnDevSim.h"

#include "VnLockedAccess.h"
#include "VnSimVntpSender.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vn::sim {

namespace {

constexpr char kGroup[] = "224.0.0.251";

bool toAddr(const std::string &text, in_addr *out)
{
    return ::inet_pton(AF_INET, text.c_str(), out) == 1;
}

template <size_t N> void putText(char (&field)[N], const std::string &value)
{
    std::strncpy(field, value.c_str(), N - 1);
    field[N - 1] = '\0';
}

std::string errText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

uint32_t nextRandom(uint32_t &seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// A byte that never starts a frame, so whatever the receiver skips after a refused header
// leaves it waiting for the next start code.
uint8_t quietByte(uint32_t &seed)
{
    for (;;) {
        const auto b = static_cast<uint8_t>(nextRandom(seed));
        if (b != 0x55 && b != 0xAA)
            return b;
    }
}

uint8_t xor8Of(const uint8_t *data, size_t len)
{
    uint8_t x = 0;
    lib_vlink_xor8(&x, data, static_cast<int>(len));
    return x;
}

// A high-speed control frame the receiver drops, one of six kinds (index % 6), with values
// that change from frame to frame: a payload that cannot be decrypted, a wrong payload
// checksum, a wrong header checksum, a wrong second end code, a clear payload on the
// encrypted link, a wrong second start code. Each is dropped whole.
std::vector<uint8_t> malformedFrame(long index, uint32_t &seed)
{
    const int kind = static_cast<int>(index % 6);
    if (kind == 5) {
        uint8_t second = quietByte(seed);
        if (second == 0x66)
            second = 0x67;
        return {0x55, second};
    }
    // 17 to 47 bytes, never whole AES blocks: no decryption can succeed.
    size_t plen = 17 + nextRandom(seed) % 31;
    if (plen % 16 == 0)
        ++plen;
    std::vector<uint8_t> frame(2 + LIB_VLINK_HS_CTRL_HEAD_LEN + plen + 2);
    frame[0] = 0x55;
    frame[1] = 0x66;
    uint8_t *b = frame.data() + 2;
    const auto len = static_cast<uint16_t>(LIB_VLINK_HS_CTRL_HEAD_LEN + plen);
    b[0] = static_cast<uint8_t>(len & 0xFF);
    b[1] = static_cast<uint8_t>(len >> 8);
    b[2] = quietByte(seed);
    b[3] = quietByte(seed);
    b[4] = kind == 4 ? 0x00 : 0x80;  // encrypted JSON, or clear
    b[5] = 0x01;                     // a control function, never the data type
    b[6] = quietByte(seed);
    b[7] = quietByte(seed);
    uint8_t x = 0;
    lib_vlink_xor4(&x, b, 8);
    b[8] = x & 0x0F;
    uint8_t *payload = b + LIB_VLINK_HS_CTRL_HEAD_LEN;
    for (size_t i = 0; i < plen; ++i)
        payload[i] = quietByte(seed);
    // The checksum byte is read as idle bytes after a refused header: keep it quiet too.
    while (xor8Of(payload, plen) == 0x55 || xor8Of(payload, plen) == 0xAA)
        payload[plen - 1] = quietByte(seed);
    b[9] = xor8Of(payload, plen);
    if (kind == 1)
        b[9] ^= static_cast<uint8_t>(1 + nextRandom(seed) % 255);
    if (kind == 2)
        b[8] ^= static_cast<uint8_t>(1 + nextRandom(seed) % 15);
    frame[frame.size() - 2] = 0x77;
    frame[frame.size() - 1] = 0x88;
    if (kind == 3)
        frame[frame.size() - 1] = static_cast<uint8_t>(0x89 + nextRandom(seed) % 0x40);
    return frame;
}

}  // namespace

std::array<uint8_t, 16> DevSimConfig::defaultKey()
{
    static const char k[] = "QORVA-STLUP-MAZ4";
    std::array<uint8_t, 16> key{};
    std::memcpy(key.data(), k, key.size());
    return key;
}

DevSim::DevSim(DevSimConfig config) : config_(std::move(config)) {}

DevSim::~DevSim()
{
    stop();
}

bool DevSim::start(std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    in_addr self{};
    if (!toAddr(config_.address, &self))
        return fail("bad address " + config_.address);

    VlinkLinkConfig link;
    link.key = config_.key;
    link.crypto = true;
    camera_ = std::make_unique<VlinkSimCamera>(link, [this](const uint8_t *f, size_t n) {
        if (collecting_)
            pendingOut_.insert(pendingOut_.end(), f, f + n);
        else
            sendToClient(f, n);
    });
    if (config_.verify == DevSimConfig::Verify::Refuse)
        camera_->setResult(LIB_VLINK_CMD_identity_verify_set, -1);
    if (config_.verify == DevSimConfig::Verify::Missing)
        camera_->setSilent(LIB_VLINK_CMD_identity_verify_set, true);
    if (config_.silentHeartbeat)
        camera_->setSilent(LIB_VLINK_CMD_heart_beat_get, true);
    lib_vlink_device_basic_info_s basic{};
    putText(basic.device_name, config_.name);
    putText(basic.device_model, config_.model);
    putText(basic.device_id, config_.id);
    camera_->setReply(LIB_VLINK_CMD_device_basic_info_get, &basic, sizeof basic);
    if (!config_.alias.empty()) {
        lib_vlink_device_alias_info_s alias{};
        putText(alias.device_alias_name, config_.alias);
        camera_->setReply(LIB_VLINK_CMD_device_alias_get, &alias, sizeof alias);
    }
    if (!config_.ssid.empty()) {
        lib_vlink_sta_network_info_s sta{};
        putText(sta.ssid, config_.ssid);
        sta.connection_status = 1;
        sta.rssi = -40;
        putText(sta.local_ipv4, config_.address);
        camera_->setReply(LIB_VLINK_CMD_sta_network_get, &sta, sizeof sta);
    }
    if (config_.privacyTime > 0)
        camera_->setReply(LIB_VLINK_CMD_system_mode_privacy_trigger_time_get, &config_.privacyTime,
                          sizeof config_.privacyTime);
    if (!config_.pushFormats.empty()) {
        lib_vlink_rist_supported_video_params_list_info_s formats{};
        formats.count = static_cast<int32_t>(std::min<size_t>(config_.pushFormats.size(), std::size(formats.list)));
        std::copy_n(config_.pushFormats.begin(), formats.count, formats.list);
        camera_->setReply(LIB_VLINK_CMD_rist_push_supported_video_params_get, &formats, sizeof formats);
    }
    if (config_.ntpExchange)
        camera_->setRequestHook([this](lib_vlink_cmd_id_e id, const void *request) -> std::optional<int> {
            if (id != LIB_VLINK_CMD_ntp_time_sync_start_set || !request)
                return std::nullopt;
            return askTimeServer(*static_cast<const lib_vlink_ntp_time_sync_info_s *>(request)) ? 0 : -1;
        });

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr = self;
    addr.sin_port = htons(config_.controlPort);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0)
        return fail(errText("control socket"));
    socklen_t alen = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &alen);
    controlPort_ = ntohs(addr.sin_port);

    if (config_.discoveryPort) {
        udpFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ::setsockopt(udpFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(udpFd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(config_.discoveryPort);
        if (udpFd_ < 0 || ::bind(udpFd_, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0)
            return fail(errText("discovery socket"));
        std::vector<std::string> itfs = config_.interfaces;
        if (itfs.empty())
            itfs.push_back(config_.address);
        for (const std::string &itf : itfs) {
            ip_mreq m{};
            if (!toAddr(kGroup, &m.imr_multiaddr) || !toAddr(itf, &m.imr_interface))
                return fail("bad interface address " + itf);
            if (::setsockopt(udpFd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0)
                return fail(errText(("join on " + itf).c_str()));
        }
        answerFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr = self;
        if (answerFd_ < 0 || ::bind(answerFd_, reinterpret_cast<sockaddr *>(&own), sizeof own) != 0)
            return fail(errText("answer socket"));

        discovery_ = std::make_unique<VlinkSimCamera>(link, [this](const uint8_t *f, size_t n) {
            if (probeFrom_.size() == sizeof(sockaddr_in))
                ::sendto(answerFd_, f, n, 0, reinterpret_cast<const sockaddr *>(probeFrom_.data()),
                         sizeof(sockaddr_in));
        });
        lib_vlink_device_discovery_probe_resp_info_s &answer = answer_;
        answer = {};
        putText(answer.src_ip, config_.address);
        putText(answer.device_name, config_.name);
        putText(answer.device_model, config_.model);
        putText(answer.device_id, config_.id);
        answer.battery_level = 80;
        putText(answer.wifi_ssid, config_.ssid.empty() ? "sim-wifi" : config_.ssid);
        answer.wifi_rssi = -40;
        discovery_->setReply(LIB_VLINK_CMD_device_discovery_probe_set, &answer, sizeof answer);
    }
    if (::pipe2(pipe_, O_CLOEXEC) != 0)
        return fail(errText("pipe"));
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void DevSim::stop()
{
    stop_ = true;
    if (pipe_[1] >= 0) {
        char c = 0;
        (void)!::write(pipe_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int *fd : {&udpFd_, &answerFd_, &listenFd_, &pipe_[0], &pipe_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    closeClient();
    stopPush();
    std::lock_guard<std::mutex> lock(cameraMutex_);
    stopVntpPush();
}

namespace {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void putDouble(uint8_t *at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double getDouble(const uint8_t *at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

// One exchange with the application's time server: our transmit time goes out in bytes
// 24..31; the reply must echo it in bytes 8..15 and carries the server time first.
bool DevSim::askTimeServer(const lib_vlink_ntp_time_sync_info_s &request)
{
    ++ntpExchanges_;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(request.ntp_server_port));
    const std::string ip(request.ntp_server_ip, strnlen(request.ntp_server_ip, sizeof request.ntp_server_ip));
    if (request.ntp_server_port <= 0 || request.ntp_server_port > 65535 ||
        ::inet_pton(AF_INET, ip.c_str(), &to.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    uint8_t out[32] = {};
    const double sent = nowSeconds();
    putDouble(out + 24, sent);
    bool ok = false;
    if (::sendto(fd, out, sizeof out, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) == sizeof out) {
        pollfd p{fd, POLLIN, 0};
        uint8_t in[64];
        if (::poll(&p, 1, 1000) > 0 && ::recv(fd, in, sizeof in, 0) == 32 && getDouble(in + 8) == sent) {
            clockOffsetMs_ = static_cast<int64_t>((getDouble(in) - nowSeconds()) * 1000.0);
            ok = true;
        }
    }
    ::close(fd);
    return ok;
}

// The test pattern, encoded and sent over RIST to the URL the application gave. The
// URL is passed as one argument, never through a shell.
void DevSim::startPush(const lib_vlink_rist_push_start_info_s &request)
{
    stopPush();
    std::string url(request.rist_url, strnlen(request.rist_url, sizeof request.rist_url));
    if (url.rfind("rist://", 0) != 0)
        return;
    auto clamp = [](int v, int lo, int hi, int dflt) { return v <= 0 ? dflt : std::min(std::max(v, lo), hi); };
    const int width = clamp(request.video_width, 16, 3840, 640) & ~1;
    const int height = clamp(request.video_height, 16, 2160, 360) & ~1;
    const int fps = clamp(request.video_fps, 1, 60, 30);
    const std::string source =
        "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(fps);
    std::vector<std::string> args = {config_.pushProgram,
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-nostdin",
                                     "-re",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     source,
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "ultrafast",
                                     "-tune",
                                     "zerolatency",
                                     "-g",
                                     std::to_string(fps),
                                     "-f",
                                     "mpegts",
                                     url};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, config_.pushProgram.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
        pushPid_ = pid;
}

namespace {

// The text or number of a key in a flat JSON object ("" or 0 when absent).
std::string jsonText(const std::string &json, const std::string &key)
{
    const std::string needle = "\"" + key + "\"";
    size_t at = json.find(needle);
    if (at == std::string::npos)
        return {};
    at = json.find(':', at + needle.size());
    if (at == std::string::npos)
        return {};
    at = json.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos)
        return {};
    if (json[at] != '"') {
        const size_t end = json.find_first_of(",}", at);
        return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    std::string out;
    for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size())
            ++i;
        out += json[i];
    }
    return out;
}

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void DevSim::startVntpPush(const Bytes &request)
{
    stopVntpPush();
    const std::string json(request.begin(), request.end());
    const std::string url = jsonText(json, "vntp_url");
    const int fps = std::atoi(jsonText(json, "video_fps").c_str());
    auto sender = std::make_unique<VnSimVntpSender>(readFile(config_.vntpH264), readFile(config_.vntpAac));
    sender->setAudioPause(config_.vntpAudioPauseTrigger, config_.vntpAudioPauseMs);
    if (url.rfind("vntp://", 0) != 0 || !sender->start(url, fps > 0 && fps <= 60 ? fps : 30.0)) {
        std::fprintf(stderr, "vn-devsim: vntp push to \"%s\" not started\n", url.c_str());
        return;
    }
    vntpSender_ = std::move(sender);
    ++vntpStarts_;
}

void DevSim::stopVntpPush()
{
    if (vntpSender_)
        vntpSender_->stop();
    vntpSender_.reset();
}

VN_LOCKED_GETTER(bool DevSim::vntpStreaming, cameraMutex_, vntpSender_ != nullptr)

void DevSim::stopPush()
{
    if (pushPid_ <= 0)
        return;
    ::kill(pushPid_, SIGTERM);
    ::waitpid(pushPid_, nullptr, 0);
    pushPid_ = -1;
}

int DevSim::requestCount(lib_vlink_cmd_id_e id) const
{
    std::lock_guard<std::mutex> lock(cameraMutex_);
    return camera_ ? camera_->requestCount(id) : 0;
}

Bytes DevSim::lastRequest(lib_vlink_cmd_id_e id) const
{
    std::lock_guard<std::mutex> lock(cameraMutex_);
    return camera_ ? camera_->lastRequest(id) : Bytes{};
}

VN_LOCKED_GETTER(std::vector<lib_vlink_cmd_id_e> DevSim::requestLog, cameraMutex_,
                 camera_ ? camera_->requestLog() : std::vector<lib_vlink_cmd_id_e>{})

void DevSim::setReply(lib_vlink_cmd_id_e id, const void *record, size_t size)
{
    std::lock_guard<std::mutex> lock(cameraMutex_);
    if (camera_)
        camera_->setReply(id, record, size);
}

void DevSim::setSilentCount(lib_vlink_cmd_id_e id, int n)
{
    std::lock_guard<std::mutex> lock(cameraMutex_);
    if (camera_)
        camera_->setSilentCount(id, n);
}

void DevSim::setRawReply(lib_vlink_cmd_id_e id, const std::string &text)
{
    std::lock_guard<std::mutex> lock(cameraMutex_);
    if (camera_)
        camera_->setRawReply(id, text);
}

void DevSim::setResult(lib_vlink_cmd_id_e id, int result)
{
    std::lock_guard<std::mutex> lock(cameraMutex_);
    if (camera_)
        camera_->setResult(id, result);
}

void DevSim::run()
{
    while (!stop_) {
        std::vector<pollfd> fds;
        fds.push_back({pipe_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        const int client = clientFd_.load();
        if (client >= 0)
            fds.push_back({client, POLLIN, 0});
        if (udpFd_ >= 0)
            fds.push_back({udpFd_, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), malformedWaitMs());
        sendMalformedDue();
        if (ready <= 0)
            continue;
        for (const pollfd &p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (p.fd == pipe_[0])
                return;
            if (p.fd == listenFd_)
                onAccept();
            else if (p.fd == udpFd_)
                onProbeDatagram();
            else if (p.fd == client)
                onClientBytes();
        }
    }
}

void DevSim::onProbeDatagram()
{
    std::vector<uint8_t> buf(65536);
    sockaddr_in from{};
    socklen_t flen = sizeof from;
    const ssize_t n = ::recvfrom(udpFd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &flen);
    if (n <= 0)
        return;
    probeFrom_.assign(reinterpret_cast<uint8_t *>(&from), reinterpret_cast<uint8_t *>(&from) + sizeof from);
    const int before = discovery_->requestCount(LIB_VLINK_CMD_device_discovery_probe_set);
    discovery_->feed(buf.data(), static_cast<size_t>(n));
    if (discovery_->requestCount(LIB_VLINK_CMD_device_discovery_probe_set) > before) {
        ++probes_;
        for (int k = 0; k < config_.forgedAnswers; ++k) {
            lib_vlink_device_discovery_probe_resp_info_s forged = answer_;
            const std::string id = config_.id + "-f" + std::to_string(++forgedSent_);
            putText(forged.device_id, id);
            putText(forged.device_name, id);
            discovery_->setReply(LIB_VLINK_CMD_device_discovery_probe_set, &forged, sizeof forged);
            discovery_->feed(buf.data(), static_cast<size_t>(n));
        }
        if (config_.forgedAnswers > 0)
            discovery_->setReply(LIB_VLINK_CMD_device_discovery_probe_set, &answer_, sizeof answer_);
    }
    probeFrom_.clear();
}

void DevSim::onAccept()
{
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int previous = clientFd_.load();
    if (previous >= 0) {
        // A peer that reconnects closes its old link first: its end-of-file may still be
        // unread when the new connection is accepted.
        char probe;
        if (::recv(previous, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
            closeClient();
        } else {
            ::close(fd);  // one control link at a time
            return;
        }
    }
    clientFd_ = fd;
    ++connections_;
    linkVerified_ = false;
    if (config_.logLinks) {
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        char from[INET_ADDRSTRLEN] = "?";
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &plen) == 0)
            ::inet_ntop(AF_INET, &peer.sin_addr, from, sizeof from);
        std::printf("vn-devsim: camera \"%s\" on %s: control link from %s\n", config_.name.c_str(),
                    config_.address.c_str(), from);
        std::fflush(stdout);
    }
}

void DevSim::onClientBytes()
{
    std::vector<uint8_t> buf(65536);
    const int fd = clientFd_.load();
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) {
        closeClient();
        return;
    }
    std::lock_guard<std::mutex> lock(cameraMutex_);
    const int verifiesBefore = camera_->requestCount(LIB_VLINK_CMD_identity_verify_set);
    collecting_ = true;
    const int startsBefore = camera_->requestCount(LIB_VLINK_CMD_rist_push_start_set);
    const int stopsBefore = camera_->requestCount(LIB_VLINK_CMD_rist_push_stop_set);
    const int vntpStartsBefore = camera_->requestCount(LIB_VLINK_CMD_vntp_push_start);
    const int vntpStopsBefore = camera_->requestCount(LIB_VLINK_CMD_vntp_push_stop);
    camera_->feed(buf.data(), static_cast<size_t>(n));
    if (config_.vntpPush) {
        if (camera_->requestCount(LIB_VLINK_CMD_vntp_push_stop) > vntpStopsBefore)
            stopVntpPush();
        if (camera_->requestCount(LIB_VLINK_CMD_vntp_push_start) > vntpStartsBefore)
            startVntpPush(camera_->lastRequest(LIB_VLINK_CMD_vntp_push_start));
    }
    if (!config_.pushProgram.empty()) {
        if (camera_->requestCount(LIB_VLINK_CMD_rist_push_stop_set) > stopsBefore)
            stopPush();
        const Bytes start = camera_->lastRequest(LIB_VLINK_CMD_rist_push_start_set);
        if (camera_->requestCount(LIB_VLINK_CMD_rist_push_start_set) > startsBefore &&
            start.size() == sizeof(lib_vlink_rist_push_start_info_s)) {
            lib_vlink_rist_push_start_info_s request;
            std::memcpy(&request, start.data(), sizeof request);
            startPush(request);
        }
    }
    const bool verified = camera_->requestCount(LIB_VLINK_CMD_identity_verify_set) > verifiesBefore &&
                          config_.verify == DevSimConfig::Verify::Accept;
    if (verified && config_.burstBytes > 0)
        sendBurst();
    if (verified && config_.malformedPerSecond > 0 && !linkVerified_) {
        linkVerified_ = true;
        verifiedAt_ = std::chrono::steady_clock::now();
        linkMalformed_ = 0;
    }
    collecting_ = false;
    std::vector<uint8_t> out;
    out.swap(pendingOut_);
    if (!out.empty())
        sendToClient(out.data(), out.size());  // one write: the peer sees the burst as one read
}

// Unsolicited basic-info replies until the burst is at least burstBytes long.
void DevSim::sendBurst()
{
    lib_vlink_device_basic_info_s info{};
    std::memset(info.device_alias_name, 'a', sizeof info.device_alias_name - 1);
    putText(info.device_name, config_.name);
    putText(info.device_model, config_.model);
    putText(info.device_id, config_.id);
    const lib_vlink_cmd_desc_s *d = lib_vlink_cmd_get(LIB_VLINK_CMD_device_basic_info_get);
    const lib_vlink_packet_info_s reply = {0, 0, 1};
    const size_t start = pendingOut_.size();
    while (pendingOut_.size() - start < config_.burstBytes) {
        if (lib_vlink_cmd_send_resp(camera_->instance(), d, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, &reply, &info) < 0)
            break;
        ++burstReplies_;
    }
    lastBurstBytes_ = pendingOut_.size();
}

int DevSim::malformedWaitMs() const
{
    if (!linkVerified_ || config_.malformedPerSecond <= 0 || clientFd_.load() < 0)
        return -1;
    // In 100 ms steps: the step in which the next frame falls due.
    const long nextMs = (linkMalformed_ + 1) * 1000 / config_.malformedPerSecond;
    const auto due = verifiedAt_ + std::chrono::milliseconds((nextMs + 99) / 100 * 100);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

void DevSim::sendMalformedDue()
{
    if (!linkVerified_ || config_.malformedPerSecond <= 0 || clientFd_.load() < 0)
        return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - verifiedAt_);
    const long due = static_cast<long>(elapsed.count()) * config_.malformedPerSecond / 1000;
    std::vector<uint8_t> out;
    long frames = 0;
    for (; linkMalformed_ < due; ++linkMalformed_, ++frames) {
        const std::vector<uint8_t> frame = malformedFrame(linkMalformed_, malformedSeed_);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    if (out.empty())
        return;
    sendToClient(out.data(), out.size());
    const long before = malformedSent_.fetch_add(frames);
    if (config_.logLinks && (before + frames) / 10000 > before / 10000) {
        std::printf("vn-devsim: %ld malformed frames sent\n", before + frames);
        std::fflush(stdout);
    }
}

void DevSim::sendToClient(const uint8_t *data, size_t len)
{
    const int fd = clientFd_.load();
    size_t off = 0;
    while (fd >= 0 && off < len) {
        const ssize_t w = ::send(fd, data + off, len - off, MSG_NOSIGNAL);
        if (w <= 0)
            break;
        off += static_cast<size_t>(w);
    }
}

void DevSim::closeClient()
{
    const int fd = clientFd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace vn::sim

namespace vn::sim {

bool parsePushFormats(const std::string &text, std::vector<lib_vlink_rist_supported_video_param_s> *out,
                      std::string *error)
{
    std::vector<lib_vlink_rist_supported_video_param_s> formats;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, comma - start);
        lib_vlink_rist_supported_video_param_s f{};
        f.max_bitrate = 8000;
        f.default_bitrate = 4500;
        f.min_bitrate = 1000;
        f.is_supported = 1;
        int used = 0;
        const int fields = std::sscanf(entry.c_str(), "%dx%d@%d%n:%d:%d:%d%n", &f.width, &f.height, &f.fps, &used,
                                       &f.max_bitrate, &f.default_bitrate, &f.min_bitrate, &used);
        const bool whole = (fields == 3 || fields == 6) && used == static_cast<int>(entry.size());
        if (!whole || f.width <= 0 || f.height <= 0 || f.fps <= 0 || f.max_bitrate < 0 || f.default_bitrate < 0 ||
            f.min_bitrate < 0) {
            if (error)
                *error = "bad format \"" + entry + "\" (WxH@FPS[:MAX:DEFAULT:MIN])";
            return false;
        }
        formats.push_back(f);
        if (formats.size() > std::size(lib_vlink_rist_supported_video_params_list_info_s{}.list)) {
            if (error)
                *error = "at most 30 formats";
            return false;
        }
        start = comma + 1;
    }
    *out = std::move(formats);
    return true;
}

}  // namespace vn::sim
