/*
 * Collects what library instances log and send in two function-local static lists, and builds the
 * instances and packets that tests feed to the library. The sinks append to the lists, and tests
 * read them back through hasLog and framePayload. The lists are shared by every instance made with
 * these sinks and outlive them, so a test clears them before counting.
 */
#include "VlinkTestUtil.h"

#include <cstring>

namespace vlt {

std::vector<LogLine> &logLines()
{
    static std::vector<LogLine> lines;
    return lines;
}

void logSink(lib_vlink_log_level_e level, const char *text)
{
    logLines().push_back({ static_cast<int>(level), text });
}

bool hasLog(int level, const std::string &text)
{
    for (const auto &l : logLines())
        if (l.level == level && l.text == text)
            return true;
    return false;
}

std::vector<Bytes> &sentFrames()
{
    static std::vector<Bytes> frames;
    return frames;
}

void frameSink(lib_vlink_init_info, const uint8_t *frame, uint16_t len)
{
    sentFrames().emplace_back(frame, frame + len);
}

lib_vlink_t *makeInstance(bool crypto, const uint8_t *key, lib_vlink_dispatch_cb dispatch)
{
    lib_vlink_init_info info{};
    info.send_cb = frameSink;
    info.log_cb = logSink;
    info.crypto_enable = crypto ? 1 : 0;
    info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
    if (key)
        std::memcpy(info.key, key, 16);
    info.dispatch_cb = dispatch;
    lib_vlink_t *inst = lib_vlink_create(&info);
    lib_vlink_start(inst);
    return inst;
}

lib_vlink_high_speed_complete_ctrl_packet_s packet(const lib_vlink_cmd_desc_s *d, uint8_t dataType, bool response,
                                                   const std::string &payload)
{
    lib_vlink_high_speed_complete_ctrl_packet_s p{};
    // Ten header bytes plus the payload, without the frame markers: 5 payload bytes give 15.
    p.length = static_cast<uint16_t>(10 + payload.size());
    p.flags = static_cast<uint8_t>(dataType << 5);
    p.type = d->function_type;
    p.cmd = d->cmd;
    p.subcmd = d->subcmd;
    p.check = response ? 0x10 : 0;
    std::memcpy(p.payload, payload.data(), payload.size());
    // This terminator lies beyond the counted length, so the buffer needs room for one byte more
    // than the payload.
    p.payload[payload.size()] = 0;
    return p;
}

std::string framePayload(const Bytes &f)
{
    // Two markers of two bytes and the ten-byte header make 14, so a frame of exactly 14 has an
    // empty payload.
    if (f.size() < 14)
        return {};
    return std::string(f.begin() + 12, f.end() - 2);
}

} // namespace vlt
