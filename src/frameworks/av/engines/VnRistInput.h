#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

struct rist_ctx;
struct rist_data_block;
struct rist_stats;
struct rist_logging_settings;
struct rist_peer;

// The RIST input of the network engine: a librist receiver whose payload (MPEG-TS)
// FFmpeg's mpegts demuxer reads through an AVIOContext. Reads poll the given
// interrupt callback and end with AVERROR_EXIT when it fires. Every librist
// statistics report goes to the RIST statistics hook with the URL as opened.
// librist hands each payload to a callback on its output thread, which queues a copy
// for the reader; a reader that falls behind loses the newest payloads beyond
// kQueuedPayloads, as librist's own output queue would.
class VnRistInput {
public:
    struct Address {
        std::string peer;   // librist peer URL, without our options
        int bufferMs = -1;  // from "buffer_size"; -1 when the URL has none
        int profile = 1;    // librist profile: 0 simple, 1 main, 2 advanced
        std::string peerIp;  // from "peer_ip"; not empty: only this sender is taken
    };

    static bool isRistUrl(const std::string& url);
    // Accepts rist://[@]host:port[?buffer_size=ms&rist_profile=simple|main|advanced&peer_ip=a.b.c.d].
    static bool parseUrl(const std::string& url, Address& out, std::string& error);

    // A listening (or calling) receiver, started; null with `error` set on failure.
    static std::unique_ptr<VnRistInput> open(const std::string& url, int bufferMs, AVIOInterruptCB interrupt,
                                             std::string& error);
    ~VnRistInput();
    VnRistInput(const VnRistInput&) = delete;
    VnRistInput& operator=(const VnRistInput&) = delete;

    AVIOContext* avio() const { return avio_; }
    int bufferMs() const { return bufferMs_; }
    // Payloads lost so far because the reader was kQueuedPayloads behind.
    uint64_t droppedPayloads() const;

    static constexpr int kStatsIntervalMs = 500;
    static constexpr size_t kQueuedPayloads = 1024;

private:
    VnRistInput() = default;
    static int readPacket(void* opaque, uint8_t* buf, int size);
    static int onData(void* arg, rist_data_block* block);
    static int onStats(void* arg, const rist_stats* stats);
    static int onPeerConnect(void* arg, const char* ip, uint16_t port, const char* localIp, uint16_t localPort,
                             rist_peer* peer);

    rist_ctx* ctx_ = nullptr;
    rist_logging_settings* logging_ = nullptr;
    AVIOContext* avio_ = nullptr;
    AVIOInterruptCB interrupt_{nullptr, nullptr};
    std::string url_;
    std::string peerIp_;
    std::atomic<bool> refusalLogged_{false};  // a refused sender is reported once
    int bufferMs_ = 0;
    // Under queueMutex_: payloads from librist, and those dropped.
    mutable std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<std::vector<uint8_t>> queue_;
    uint64_t dropped_ = 0;
    // The reader's own: payload not yet handed to the demuxer.
    std::vector<uint8_t> pending_;
    size_t pendingPos_ = 0;
};
