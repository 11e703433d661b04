#pragma once
// A simulated network camera on real sockets: it answers discovery probes sent to
// 224.0.0.251:2022 on the interfaces given, takes the control link on its own address
// (port 2023 unless told otherwise), verifies the application, acknowledges
// heartbeats and answers every command from its state (VlinkSimCamera). Failure
// modes: refused or missing verification, silent heartbeats, and a burst of replies
// written in one piece after a successful verification.

#include "VlinkSimCamera.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vn::sim {

class VnSimVntpSender;

struct DevSimConfig {
    enum class Verify {
        Accept,
        Refuse,
        Missing
    };

    std::string name = "Sim Camera";
    std::string id = "SIM-0001";
    std::string model = "VN-SIM";
    std::string address = "127.0.0.1";    // control link address, and the answer's src_ip
    uint16_t controlPort = 2023;          // 0: the system picks one
    uint16_t discoveryPort = 2022;        // 0: no discovery
    std::vector<std::string> interfaces;  // addresses whose interfaces get the probes; empty: address
    std::array<uint8_t, 16> key{};
    Verify verify = Verify::Accept;
    bool silentHeartbeat = false;
    size_t burstBytes = 0;  // > 0: replies of at least this many bytes after verifying
    // Not empty: a RIST push start runs this FFmpeg program, sending a test pattern to the
    // request's URL until the stop (or the next start, or stop()).
    std::string pushProgram;
    // A vntp push start streams the H.264 and AAC (ADTS) files below through a simulated vntp
    // sender to the request's "vntp_url" until the stop (or the next start, or stop()).
    bool vntpPush = false;
    std::string vntpH264, vntpAac;
    // Not empty: once this file exists, the vntp sender holds its audio for vntpAudioPauseMs
    // and then sends what it held at once (one time).
    std::string vntpAudioPauseTrigger;
    int vntpAudioPauseMs = 0;
    // A time sync request asks the time server it names (UDP, 32-byte exchange) and is
    // answered with success only when the server replied within a second.
    bool ntpExchange = false;
    // What the camera reports as its alias (empty: none) and its privacy trigger time (s).
    std::string alias;
    int32_t privacyTime = 0;
    // The Wi-Fi network the camera reports itself joined to (empty: none).
    std::string ssid;
    // The RIST push formats the camera reports (empty: none).
    std::vector<lib_vlink_rist_supported_video_param_s> pushFormats;
    // > 0: after its own answer, each probe also gets this many answers with ids never
    // used before ("<id>-f<n>"), as a forger would send them.
    int forgedAnswers = 0;
    // > 0: once the application is verified, this many malformed frames a second on the
    // control link (bad checksums, end and start codes, undecryptable or clear payloads),
    // each dropped by the receiver with the framing left in step.
    int malformedPerSecond = 0;
    // Prints each control link it takes and each malformed frame count reached (vn-devsim).
    bool logLinks = false;

    // The key the cameras use unless told otherwise.
    static std::array<uint8_t, 16> defaultKey();
};

// Parses "WxH@FPS[:MAX:DEFAULT:MIN],..." (bitrates in kbit/s; without them the
// default bitrate is 4500 and the bounds 1000 and 8000). False with `error` for bad
// text or more than 30 entries.
bool parsePushFormats(const std::string &text, std::vector<lib_vlink_rist_supported_video_param_s> *out,
                      std::string *error);

class DevSim {
public:
    explicit DevSim(DevSimConfig config);
    ~DevSim();
    DevSim(const DevSim &) = delete;
    DevSim &operator=(const DevSim &) = delete;

    // Opens the sockets and starts the thread; false (with `error`) when a socket fails.
    bool start(std::string *error = nullptr);
    void stop();

    uint16_t controlPort() const { return controlPort_; }
    int probesAnswered() const { return probes_.load(); }
    int connections() const { return connections_.load(); }
    int requestCount(lib_vlink_cmd_id_e id) const;
    Bytes lastRequest(lib_vlink_cmd_id_e id) const;
    // vntp pushes started, and whether one is streaming now.
    int vntpStarts() const { return vntpStarts_.load(); }
    bool vntpStreaming() const;
    std::vector<lib_vlink_cmd_id_e> requestLog() const;
    // Sets the reply record of a get command.
    void setReply(lib_vlink_cmd_id_e id, const void *record, size_t size);
    // As VlinkSimCamera's: the next n requests unanswered, a raw row's reply text, a
    // set command's handler result. Take effect on the control link after start().
    void setSilentCount(lib_vlink_cmd_id_e id, int n);
    void setRawReply(lib_vlink_cmd_id_e id, const std::string &text);
    void setResult(lib_vlink_cmd_id_e id, int result);
    int burstReplies() const { return burstReplies_.load(); }
    // Server time minus camera time of the last successful time sync, in ms; 0 before.
    int64_t clockOffsetMs() const { return clockOffsetMs_.load(); }
    int ntpExchanges() const { return ntpExchanges_.load(); }
    size_t lastBurstBytes() const { return lastBurstBytes_.load(); }
    long malformedSent() const { return malformedSent_.load(); }
    bool clientConnected() const { return clientFd_.load() >= 0; }
    const DevSimConfig &config() const { return config_; }

private:
    void run();
    void onProbeDatagram();
    void onAccept();
    void onClientBytes();
    void sendToClient(const uint8_t *data, size_t len);
    void sendBurst();
    void sendMalformedDue();
    // Milliseconds until the next malformed frames are due, -1 when none are.
    int malformedWaitMs() const;
    void closeClient();
    void startPush(const lib_vlink_rist_push_start_info_s &request);
    void stopPush();
    void startVntpPush(const Bytes &request);
    void stopVntpPush();

    DevSimConfig config_;
    int udpFd_ = -1;     // 0.0.0.0:discoveryPort, joined to the group
    int answerFd_ = -1;  // address:0, answers leave from the camera's own address
    int listenFd_ = -1;
    std::atomic<int> clientFd_{-1};
    uint16_t controlPort_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> probes_{0};
    int forgedSent_ = 0;
    lib_vlink_device_discovery_probe_resp_info_s answer_{};
    std::atomic<int> connections_{0};
    std::atomic<int> burstReplies_{0};
    std::atomic<size_t> lastBurstBytes_{0};
    // The malformed-frame stream of the current link: verified at, frames sent since.
    bool linkVerified_ = false;
    std::chrono::steady_clock::time_point verifiedAt_{};
    long linkMalformed_ = 0;
    uint32_t malformedSeed_ = 1;
    std::atomic<long> malformedSent_{0};
    int pipe_[2] = {-1, -1};
    std::thread thread_;

    // Discovery answers go to the sender of the probe being parsed.
    std::unique_ptr<VlinkSimCamera> discovery_;
    std::vector<uint8_t> probeFrom_;
    // One control link at a time.
    mutable std::mutex cameraMutex_;
    std::unique_ptr<VlinkSimCamera> camera_;
    std::vector<uint8_t> pendingOut_;
    bool collecting_ = false;
    int pushPid_ = -1;
    std::unique_ptr<VnSimVntpSender> vntpSender_;
    std::atomic<int> vntpStarts_{0};
    std::atomic<int64_t> clockOffsetMs_{0};
    std::atomic<int> ntpExchanges_{0};
    bool askTimeServer(const lib_vlink_ntp_time_sync_info_s &request);
};

}  // namespace vn::sim
