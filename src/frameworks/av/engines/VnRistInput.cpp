/*
 * Receives a RIST stream through librist and presents it to FFmpeg as a read-only AVIOContext.
 * open() parses the URL, builds the receiver, sets its callbacks, starts it and then creates the
 * context; if a step fails, the destructor cleans up the half-built object. onData() queues
 * payload copies under queueMutex_ on a librist thread, and readPacket() takes them out for the
 * demuxer, keeping a partly read one in pending_. onStats() and onPeerConnect() work from url_,
 * bufferMs_ and peerIp_, which stay unchanged once the receiver runs.
 */
#include "VnRistInput.h"

#include "VnRistStatsHook.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <librist/librist.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kAvioBufferSize = 32768;
constexpr int kPollMs = 20;

bool parseInt(const std::string& text, int& out)
{
    // Nine digits reach at most 999999999, so v cannot overflow an int. A sign is refused too, and
    // out keeps its old value on failure.
    if (text.empty() || text.size() > 9)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

int quietLog(void*, enum rist_log_level, const char*)
{
    return 0;
}

}  // namespace

bool VnRistInput::isRistUrl(const std::string& url)
{
    return url.rfind("rist://", 0) == 0;
}

bool VnRistInput::parseUrl(const std::string& url, Address& out, std::string& error)
{
    if (!isRistUrl(url)) {
        error = "not a rist:// URL";
        return false;
    }
    const size_t query = url.find('?');
    out = Address{};
    out.peer = url.substr(0, query);
    if (out.peer.size() <= std::strlen("rist://") || out.peer.find(':', 7) == std::string::npos) {
        error = "RIST URL needs host:port";
        return false;
    }
    if (query == std::string::npos)
        return true;
    size_t pos = query + 1;
    // After a trailing '&' pos equals url.size(), which substr() still accepts and which yields an
    // empty, skipped item; the next pos is one beyond and ends the loop.
    while (pos <= url.size()) {
        size_t end = url.find('&', pos);
        if (end == std::string::npos)
            end = url.size();
        const std::string item = url.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        // Without '=' the key is the whole item and eq + 1 would wrap to 0, so the value has to be
        // set empty here.
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        if (key == "buffer_size") {
            if (!parseInt(value, out.bufferMs)) {
                error = "RIST URL option buffer_size needs milliseconds, got \"" + value + "\"";
                return false;
            }
        } else if (key == "rist_profile" || key == "profile") {
            if (value == "simple" || value == "0")
                out.profile = RIST_PROFILE_SIMPLE;
            else if (value == "main" || value == "1")
                out.profile = RIST_PROFILE_MAIN;
            else if (value == "advanced" || value == "2")
                out.profile = RIST_PROFILE_ADVANCED;
            else {
                error = "RIST URL option " + key + " unknown value \"" + value + "\"";
                return false;
            }
        } else if (key == "peer_ip") {
            in_addr parsed{};
            if (value.empty() || ::inet_pton(AF_INET, value.c_str(), &parsed) != 1) {
                error = "RIST URL option peer_ip needs an IPv4 address, got \"" + value + "\"";
                return false;
            }
            // Kept as text because onPeerConnect() compares strings.
            out.peerIp = value;
        } else {
            error = "RIST URL option not supported: \"" + key + "\"";
            return false;
        }
    }
    return true;
}

std::unique_ptr<VnRistInput> VnRistInput::open(const std::string& url, int bufferMs, AVIOInterruptCB interrupt,
                                               std::string& error)
{
    Address address;
    if (!parseUrl(url, address, error))
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used. The object's address stays
    // the same when the pointer is returned, which matters because the callbacks registered below
    // get input.get() as their argument.
    std::unique_ptr<VnRistInput> input(new VnRistInput());
    input->url_ = url;
    input->interrupt_ = interrupt;
    // The URL wins over the argument: buffer_size=1000 with bufferMs 300 gives 1000. buffer_size=0
    // wins too, and then the recovery lengths from rist_parse_address2() stay as they are.
    input->bufferMs_ = address.bufferMs >= 0 ? address.bufferMs : bufferMs;
    input->peerIp_ = address.peerIp;

    // librist keeps the logging settings for the context's life.
    if (rist_logging_set(&input->logging_, RIST_LOG_ERROR, &quietLog, nullptr, nullptr, nullptr) != 0) {
        error = "rist_logging_set failed";
        return nullptr;
    }
    const int created = rist_receiver_create(&input->ctx_, static_cast<rist_profile>(address.profile), input->logging_);
    if (created != 0 || !input->ctx_) {
        input->ctx_ = nullptr;
        error = "rist_receiver_create failed";
        return nullptr;
    }
    rist_peer_config* config = nullptr;
    if (rist_parse_address2(address.peer.c_str(), &config) != 0 || !config) {
        error = "rist_parse_address2 failed for " + address.peer;
        return nullptr;
    }
    if (input->bufferMs_ > 0) {
        config->recovery_length_min = uint32_t(input->bufferMs_);
        config->recovery_length_max = uint32_t(input->bufferMs_);
    }
    rist_peer* peer = nullptr;
    const int peerResult = rist_peer_create(input->ctx_, &peer, config);
    // Released before the result is looked at, so both outcomes free it.
    rist_peer_config_free2(&config);
    if (peerResult != 0) {
        error = "rist_peer_create failed (address in use or not local?)";
        return nullptr;
    }
    // Payloads come through the callback only: librist's own output queue, read from
    // another thread, can abort on its own assertion when its reader falls behind.
    if (rist_receiver_set_output_fifo_size(input->ctx_, 0) != 0 ||
        rist_receiver_data_callback_set2(input->ctx_, &VnRistInput::onData, input.get()) != 0) {
        error = "rist_receiver_data_callback_set2 failed";
        return nullptr;
    }
    if (rist_stats_callback_set(input->ctx_, kStatsIntervalMs, &VnRistInput::onStats, input.get()) != 0) {
        error = "rist_stats_callback_set failed";
        return nullptr;
    }
    // Another host that reaches the port is not a sender of this stream.
    if (!input->peerIp_.empty() &&
        rist_auth_handler_set(input->ctx_, &VnRistInput::onPeerConnect, nullptr, input.get()) != 0) {
        error = "rist_auth_handler_set failed";
        return nullptr;
    }
    // The callbacks have to be set by now, as payloads can arrive from here on. They may be queued
    // before avio_ exists; onData() does not touch it.
    if (rist_start(input->ctx_) != 0) {
        error = "rist_start failed";
        return nullptr;
    }
    // FFmpeg may replace this buffer, so it has to come from av_malloc(). It is ours until
    // avio_alloc_context() succeeds; after that the destructor frees it through avio_->buffer.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kAvioBufferSize));
    if (!buffer) {
        error = "out of memory";
        return nullptr;
    }
    input->avio_ =
        avio_alloc_context(buffer, kAvioBufferSize, 0, input.get(), &VnRistInput::readPacket, nullptr, nullptr);
    if (!input->avio_) {
        av_free(buffer);
        error = "avio_alloc_context failed";
        return nullptr;
    }
    input->avio_->seekable = 0;
    return input;
}

VnRistInput::~VnRistInput()
{
    // Stops librist's threads first, so no statistics report or read outlives us.
    if (ctx_)
        rist_destroy(ctx_);
    if (logging_)
        rist_logging_settings_free2(&logging_);
    if (avio_) {
        // The pointer is read back from the context because FFmpeg may have swapped the buffer.
        // The demuxer must have stopped using avio() by now.
        av_freep(&avio_->buffer);
        avio_context_free(&avio_);
    }
}

uint64_t VnRistInput::droppedPayloads() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return dropped_;
}

int VnRistInput::readPacket(void* opaque, uint8_t* buf, int size)
{
    auto* self = static_cast<VnRistInput*>(opaque);
    while (true) {
        // A read returns what one payload has left rather than filling buf: 1316 bytes with size
        // 1000 give 1000, then 316. No lock is needed, as only the reader touches pending_.
        if (self->pendingPos_ < self->pending_.size()) {
            const size_t n = std::min(size_t(size), self->pending_.size() - self->pendingPos_);
            std::memcpy(buf, self->pending_.data() + self->pendingPos_, n);
            self->pendingPos_ += n;
            return int(n);
        }
        if (self->interrupt_.callback && self->interrupt_.callback(self->interrupt_.opaque))
            return AVERROR_EXIT;
        std::unique_lock<std::mutex> lock(self->queueMutex_);
        if (self->queue_.empty())
            self->queueReady_.wait_for(lock, std::chrono::milliseconds(kPollMs));
        // A timeout or a spurious wake-up leaves the queue empty and loops back to the interrupt
        // check, so a silent sender cannot hold up a cancel for long.
        if (self->queue_.empty())
            continue;
        // Swapping takes the payload without a copy; the used-up vector goes into the queue's
        // front slot and pop_front() frees it.
        self->pending_.swap(self->queue_.front());
        self->queue_.pop_front();
        self->pendingPos_ = 0;
    }
}

int VnRistInput::onData(void* arg, rist_data_block* block)
{
    auto* self = static_cast<VnRistInput*>(arg);
    if (block->payload_len > 0) {
        const auto* payload = static_cast<const uint8_t*>(block->payload);
        std::lock_guard<std::mutex> lock(self->queueMutex_);
        if (self->queue_.size() < kQueuedPayloads) {
            // The bytes are copied because the block is freed below.
            self->queue_.emplace_back(payload, payload + block->payload_len);
            self->queueReady_.notify_one();
        } else if (self->dropped_++ == 0) {
            std::fprintf(stderr, "[RIST] reader behind: payloads dropped\n");
        }
    }
    rist_receiver_data_block_free2(&block);
    return 0;
}

int VnRistInput::onPeerConnect(void* arg, const char* ip, uint16_t port, const char*, uint16_t, rist_peer*)
{
    auto* self = static_cast<VnRistInput*>(arg);
    // The port is not compared, so the sender may use any source port; a null ip is refused.
    if (ip && self->peerIp_ == ip)
        return 0;
    if (!self->refusalLogged_.exchange(true))
        fprintf(stderr, "[RIST] sender %s:%u refused, only %s may send to %s\n", ip ? ip : "?", unsigned(port),
                self->peerIp_.c_str(), self->url_.c_str());
    return -1;
}

int VnRistInput::onStats(void* arg, const rist_stats* stats)
{
    auto* self = static_cast<VnRistInput*>(arg);
    if (stats && stats->stats_type == RIST_STATS_RECEIVER_FLOW) {
        if (VnRistStatsHookFn hook = av_vantrel_rist_stats_sink()) {
            const rist_stats_receiver_flow& f = stats->stats.receiver_flow;
            VnRistStatsRecord r{};
            r.flowId = f.flow_id;
            r.bandwidthBps = f.bandwidth;
            r.receivedPackets = f.received;
            r.auxCount1 = f.recovered;
            r.lostPackets = f.lost;
            r.auxCount2 = f.missing;
            r.minSpacingUs = f.min_inter_packet_spacing;
            r.curSpacingUs = f.cur_inter_packet_spacing;
            r.maxSpacingUs = f.max_inter_packet_spacing;
            r.jitterFixed = 0;  // librist 0.2 reports no RFC 3550 jitter
            r.rttMs = f.rtt;
            r.qualityPercent = f.quality;
            r.dropLate = 0;
            r.dropFull = 0;
            r.bufferMs = uint64_t(self->bufferMs_);
            r.url = self->url_.c_str();
            // The record lives on this stack and its url points into url_, so the hook has to copy
            // what it keeps.
            hook(&r);
        }
    }
    // Reached for every report, also when it is of another type or no hook is set.
    rist_stats_free(stats);
    return 0;
}
