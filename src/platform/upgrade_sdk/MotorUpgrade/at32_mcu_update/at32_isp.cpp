/*
 * Speaks the AT32 bootloader's byte protocol through HID carrier reports. at32_cmd_send splits a
 * message into payloads and at32_cmd_recv collects payloads until the last byte is ACK or NACK;
 * the command functions string these together and repeat what failed. The device pointer and both
 * report buffers are shared by the whole file, so commands have to come from one thread at a time,
 * while at32_request_stop touches just an atomic flag and may come from another. at32_set_hid_dev
 * has to come first and at32_sync_baudrate before the other commands.
 */
#include "at32_isp.h"

#include "VnHidTransport.h"
#include "hid_carrier.h"
#include "isp_timing.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kPhaseTimeoutMs = 5000;
// The attempts multiply the timeouts: ten rounds of up to 5 s for the send and 5 s for the reply
// can hold a caller for about 100 s.
constexpr int kAttempts = 10;
// Longest single wait for a report, so a stop request is noticed after about a second at the
// latest during a read.
constexpr int kReadSliceMs = 1000;

vn::os::hid::HidDevice* g_dev = nullptr;
std::atomic<bool> g_stop{false};
uint8_t g_send[HID_CARRIER_REPORT_SIZE];
uint8_t g_recv[HID_CARRIER_REPORT_SIZE];

#define AT32_LOG(...)             \
    do {                          \
        std::printf(__VA_ARGS__); \
        std::printf("\n");        \
        std::fflush(stdout);      \
    } while (0)

bool stopped()
{
    return g_stop.load(std::memory_order_relaxed);
}

// Waits for one report within the caller's deadline. With a timeout of 5000 and 4600 ms gone it
// waits 400 ms; past the deadline it still polls once with 0.
int readSlice(uint64_t start, uint32_t timeout)
{
    const uint64_t elapsed = get_system_timestamp_ms() - start;
    const uint64_t left = elapsed >= timeout ? 0 : timeout - elapsed;
    return g_dev->readTimeout(g_recv, sizeof(g_recv), int(std::min<uint64_t>(left, kReadSliceMs)));
}

// Looks at the first byte. The receive loop has already made sure that the last one is ACK or
// NACK; for a one-byte reply the two are the same.
bool acked(const uint8_t* reply, uint32_t len)
{
    return len > 0 && reply[0] == AT32_ACK;
}

// One send and one receive; true when acknowledged. *last gets the reply's last byte (0 when none).
bool phase(const uint8_t* data, uint32_t len, uint32_t timeout, uint8_t* last = nullptr)
{
    uint8_t reply[AT32_RECV_MAX];
    uint32_t n = sizeof(reply);
    // Cleared up front so that writePhase can tell a NACK from a lost reply, which leaves 0 here.
    if (last)
        *last = 0;
    if (at32_cmd_send(data, len, kPhaseTimeoutMs) != 0)
        return false;
    if (at32_cmd_recv(reply, &n, timeout) != 0)
        return false;
    if (last && n > 0)
        *last = reply[n - 1];
    return acked(reply, n);
}

void addressBlock(uint32_t address, uint8_t* out)
{
    // High byte first, then the XOR of the four: 0x08000100 gives 08 00 01 00 and the check byte
    // 09.
    out[0] = uint8_t(address >> 24);
    out[1] = uint8_t(address >> 16);
    out[2] = uint8_t(address >> 8);
    out[3] = uint8_t(address);
    out[4] = uint8_t(out[0] ^ out[1] ^ out[2] ^ out[3]);
}

// Data reply rule: ends in ACK with data, or ACK alone followed by a reply of data + ACK.
// Returns 1 on data, 0 to retry, -1 on NACK.
int dataReply(uint8_t* reply, uint32_t* n, uint32_t timeout, bool quiet)
{
    // Kept because each receive overwrites *n with the reply's length, and the second one needs
    // the full capacity again.
    uint32_t cap = *n;
    if (at32_cmd_recv(reply, n, timeout) != 0) {
        if (!quiet)
            AT32_LOG("at32 cmd recv fail, retry");
        return 0;
    }
    if (*n == 0) {
        if (!quiet)
            AT32_LOG("at32 recv empty, retry");
        return 0;
    }
    // The last byte decides, since ACK closes a data reply while its first byte may be data.
    const uint8_t last = reply[*n - 1];
    if (last == AT32_NACK) {
        if (!quiet)
            AT32_LOG("at32 cmd NACK");
        return -1;
    }
    if (last == AT32_ACK && *n > 1)
        return 1;
    // at32_cmd_recv returns as soon as what it holds ends in ACK, so an ACK that arrives in a
    // report of its own ends the first receive and the data is still to come.
    if (last == AT32_ACK) {
        *n = cap;
        if (at32_cmd_recv(reply, n, timeout) != 0) {
            if (!quiet)
                AT32_LOG("at32 data recv fail, retry");
            return 0;
        }
        // Two bytes at least: an ACK alone would again carry no data.
        if (*n >= 2 && reply[*n - 1] == AT32_ACK)
            return 1;
        if (!quiet)
            AT32_LOG("at32 data recv no ACK end, retry");
        return 0;
    }
    if (!quiet)
        AT32_LOG("at32 unexpected resp, retry");
    return 0;
}

}  // namespace

int at32_set_hid_dev(vn::os::hid::HidDevice* dev)
{
    if (!dev) {
        AT32_LOG("at32_set_hid_dev nullptr");
        return -1;
    }
    // A stop request of the last run would otherwise fail each command of the new one. A null
    // device returns above and leaves both the flag and the old pointer as they were.
    g_stop = false;
    g_dev = dev;
    std::memset(g_send, 0, sizeof(g_send));
    g_send[0] = HID_CARRIER_PROTOCOL;
    g_send[1] = HID_CARRIER_FUNCTION;
    return 0;
}

void at32_release_hid_dev()
{
    // The pointer is not atomic, so this belongs on the thread that runs the commands. Sends and
    // receives after it return -1.
    g_dev = nullptr;
}

void at32_request_stop()
{
    g_stop = true;
}

uint8_t at32_xor_checksum(const uint8_t* data, uint32_t len)
{
    uint8_t x = 0;
    for (uint32_t i = 0; i < len; ++i)
        x ^= data[i];
    return x;
}

int at32_cmd_send(const uint8_t* data, uint32_t len, uint32_t timeout_ms)
{
    if (!g_dev) {
        AT32_LOG("at32 send: hid dev is null");
        return -1;
    }
    // One deadline for the whole message, not for each report.
    const uint64_t start = get_system_timestamp_ms();
    uint32_t offset = 0;
    // Numbering restarts at 0 for each message. An empty message sends nothing and returns 0.
    for (uint8_t seq = 0; offset < len; ++seq) {
        const uint32_t n = std::min<uint32_t>(len - offset, HID_CARRIER_PAYLOAD_MAX);
        for (;;) {
            if (stopped()) {
                AT32_LOG("at32 send aborted by stop request");
                return -1;
            }
            hid_carrier_fill(g_send, seq, data + offset, n);
            if (g_dev->write(g_send, sizeof(g_send)) != -1)
                break;
            const uint64_t elapsed = get_system_timestamp_ms() - start;
            if (elapsed >= timeout_ms) {
                AT32_LOG("at32 send timeout: elapsed=%" PRIu64, elapsed);
                return -1;
            }
        }
        offset += n;
    }
    return 0;
}

int at32_cmd_recv(uint8_t* buffer, uint32_t* len, uint32_t timeout_ms)
{
    // *len is the buffer's size on entry and the number of bytes received on return. After a
    // failure it may be above 0, with an incomplete reply in the buffer.
    const uint32_t cap = std::min(*len, AT32_RECV_MAX);
    *len = 0;
    const uint64_t start = get_system_timestamp_ms();
    if (!g_dev) {
        AT32_LOG("at32 recv: hid dev is null");
        return -1;
    }
    for (;;) {
        if (stopped()) {
            AT32_LOG("at32 recv aborted by stop request");
            return -1;
        }
        const int got = readSlice(start, timeout_ms);
        const int count = got > 0 ? hid_carrier_payload_len(g_recv, got) : -1;
        // A payload that does not fit is dropped whole, never cut.
        if (count > 0 && *len + uint32_t(count) <= cap) {
            std::memcpy(buffer + *len, g_recv + 4, size_t(count));
            *len += uint32_t(count);
        }
        // The protocol gives no length here, so the reply counts as complete when its last byte is
        // ACK or NACK. That does not suit raw binary values, which is why at32_firmware_crc_cmd
        // reads its result with a loop of its own.
        if (*len > 0 && (buffer[*len - 1] == AT32_ACK || buffer[*len - 1] == AT32_NACK))
            return 0;
        // Tested after the data, so a reply that comes in with the last slice still counts.
        const uint64_t elapsed = get_system_timestamp_ms() - start;
        if (elapsed >= timeout_ms) {
            AT32_LOG("at32 recv timeout: elapsed=%" PRIu64, elapsed);
            return -1;
        }
    }
}

int at32_send_byte_wait_ack(uint8_t byte, uint32_t timeout_ms)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Send and receive also fail once a stop is requested; this check ends the loop without
        // running through the attempts that are left.
        if (stopped())
            return -1;
        if (at32_cmd_send(&byte, 1, kPhaseTimeoutMs) != 0) {
            AT32_LOG("at32 send byte 0x%02X fail, retry %d", byte, attempt);
            continue;
        }
        uint8_t reply[AT32_RECV_MAX];
        uint32_t n = sizeof(reply);
        if (at32_cmd_recv(reply, &n, timeout_ms) != 0) {
            AT32_LOG("at32 recv fail, retry %d", attempt);
            continue;
        }
        if (acked(reply, n))
            return 0;
        AT32_LOG("at32 recv unexpected: 0x%02X retry %d", n > 0 ? reply[0] : 0, attempt);
    }
    return -1;
}

int at32_sync_baudrate()
{
    // The bootloader measures the line speed on this byte, so it has to be acknowledged before a
    // command can be understood.
    return at32_send_byte_wait_ack(0x7F, kPhaseTimeoutMs);
}

int at32_cmd_process(const uint8_t* cmd, uint32_t cmd_len, uint8_t* data, uint32_t* data_len, uint32_t timeout_ms)
{
    const uint32_t cap = *data_len;
    *data_len = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (stopped())
            return -1;
        if (at32_cmd_send(cmd, cmd_len, kPhaseTimeoutMs) != 0) {
            AT32_LOG("at32 cmd send fail, retry %d", attempt);
            continue;
        }
        uint8_t reply[AT32_RECV_MAX];
        uint32_t n = sizeof(reply);
        const int r = dataReply(reply, &n, timeout_ms, false);
        // A NACK is the chip's answer and ends the command, while a lost or malformed reply gives
        // 0 and is asked for again.
        if (r < 0)
            return -1;
        if (r == 0)
            continue;
        *data_len = std::min(n - 1, cap);
        // n includes the closing ACK, which is not copied: a reply of 4 bytes gives 3 bytes of
        // data, or fewer if the caller's buffer is smaller.
        std::memcpy(data, reply, *data_len);
        return 0;
    }
    return -1;
}

int at32_get_version_cmd(uint8_t* version, uint8_t* option1, uint8_t* option2)
{
    // Each command is a code followed by its complement, here 0x01 and 0xFE, so the chip can
    // detect a damaged byte.
    static const uint8_t cmd[2] = {0x01, 0xFE};
    uint8_t data[8];
    uint32_t n = sizeof(data);
    if (at32_cmd_process(cmd, 2, data, &n, kPhaseTimeoutMs) != 0 || n < 3)
        return -1;
    *version = data[0];
    *option1 = data[1];
    *option2 = data[2];
    return 0;
}

int at32_get_device_id_cmd(uint8_t* id)
{
    static const uint8_t cmd[2] = {0x02, 0xFD};
    uint8_t data[8];
    uint32_t n = sizeof(data);
    // The first byte is the count less one: 4 announces the five id bytes copied below, so six
    // bytes are needed in all.
    if (at32_cmd_process(cmd, 2, data, &n, kPhaseTimeoutMs) != 0 || n < 6 || data[0] != 4)
        return -1;
    std::memcpy(id, data + 1, 5);
    return 0;
}

namespace {

// Opens an erase and waits for its ACK. The chip then expects the parameter block, so a caller has
// to send one right after this returns true.
bool eraseCommand(const char* nackText)
{
    static const uint8_t cmd[2] = {0x44, 0xBB};
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        uint8_t reply[AT32_RECV_MAX];
        uint32_t n = sizeof(reply);
        if (at32_cmd_send(cmd, 2, kPhaseTimeoutMs) != 0 || at32_cmd_recv(reply, &n, kPhaseTimeoutMs) != 0)
            continue;
        if (acked(reply, n))
            return true;
        AT32_LOG("%s, retry %d", nackText, attempt);
    }
    return false;
}

}  // namespace

int at32_erase_sectors_cmd(uint16_t first, uint16_t count)
{
    if (count == 0) {
        AT32_LOG("at32 erase sectors: count must be >= 1");
        return -1;
    }
    const uint32_t paramLen = 2u * count + 3u;
    // 254 sectors make 2 * 254 + 3 = 511 bytes, exactly the size of param; one more would write
    // past its end.
    if (count >= 255) {
        AT32_LOG("at32 erase sectors: too many sectors %u, param len %u exceeds send buffer", unsigned(count),
                 unsigned(paramLen));
        return -1;
    }
    if (!eraseCommand("erase sectors cmd NACK"))
        return -1;
    uint8_t param[2 * 254 + 3];
    // The count goes out less one, high byte first, followed by the sector numbers. Sectors 0 and
    // 1 give 00 01 00 00 00 01 and the check byte 00.
    param[0] = uint8_t((count - 1) >> 8);
    param[1] = uint8_t(count - 1);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t sector = uint32_t(first) + i;
        param[2 + 2 * i] = uint8_t(sector >> 8);
        param[3 + 2 * i] = uint8_t(sector);
    }
    param[paramLen - 1] = at32_xor_checksum(param, paramLen - 1);
    // The wait grows with the work: 64 sectors get 64 * 200 + 5000 = 17800 ms.
    const uint32_t timeout = uint32_t(count) * 200u + 5000u;
    AT32_LOG("at32 erase sectors: start=%u count=%u, param_len=%u, chksum=0x%02X, timeout=%ums", unsigned(first),
             unsigned(count), unsigned(paramLen), param[paramLen - 1], unsigned(timeout));
    bool sent = false;
    // Only the sending is repeated. Once the block is out the chip may be erasing, so the reply is
    // awaited a single time and the block is not sent twice.
    for (int attempt = 1; attempt <= kAttempts && !sent; ++attempt) {
        sent = at32_cmd_send(param, paramLen, kPhaseTimeoutMs) == 0;
        if (!sent)
            AT32_LOG("erase sectors param send fail, retry %d", attempt);
    }
    if (!sent)
        return -1;
    uint8_t reply[AT32_RECV_MAX];
    uint32_t n = sizeof(reply);
    if (at32_cmd_recv(reply, &n, timeout) != 0) {
        AT32_LOG("erase sectors wait ACK timeout, device may still be erasing");
        return -1;
    }
    if (acked(reply, n))
        return 0;
    AT32_LOG("erase sectors NACK");
    return -1;
}

int at32_erase_sector_cmd(uint16_t sector)
{
    return at32_erase_sectors_cmd(sector, 1);
}

int at32_erase_global_cmd()
{
    if (!eraseCommand("erase cmd NACK"))
        return -1;
    // 0xFFFF in place of a sector count asks for the whole chip, and 0x00 is the XOR of the two
    // bytes. The reply gets 15 s because a full erase takes far longer than a normal command.
    static const uint8_t param[3] = {0xFF, 0xFF, 0x00};
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (phase(param, 3, 15000))
            return 0;
        AT32_LOG("erase param NACK, retry %d", attempt);
    }
    return -1;
}

namespace {

// One Write Memory phase: 1 acknowledged, -1 NACK (abort), 0 after the attempts.
int writePhase(const uint8_t* data, uint32_t len, const char* nackText, const char* retryText)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        uint8_t last = 0;
        if (phase(data, len, kPhaseTimeoutMs, &last))
            return 1;
        // After a NACK the chip has left the command and would read a repeated address or data
        // block as a new one, so the write is given up. Without a NACK the same phase is sent
        // again.
        if (last == AT32_NACK) {
            AT32_LOG("%s", nackText);
            return -1;
        }
        if (retryText)
            AT32_LOG("%s %d", retryText, attempt);
    }
    return 0;
}

}  // namespace

int at32_write_memory_cmd(uint32_t address, const uint8_t* data, uint32_t len)
{
    // The length travels as one byte holding len - 1, so 1 to 256 bytes can be expressed and 0
    // cannot.
    if (len == 0 || len > 256 || !data)
        return -1;
    // Drops reports already queued, without waiting, so a late ACK of an earlier command is not
    // taken for the answer to this one.
    at32_flush_recv(0);
    static const uint8_t cmd[2] = {0x31, 0xCE};
    if (writePhase(cmd, 2,
                   "write mem cmd NACK, abort cmd\n(access protect enabled, or stale resp / byte-stream desync)",
                   "write mem cmd unexpected resp, retry") != 1)
        return -1;
    uint8_t addr[5];
    addressBlock(address, addr);
    if (writePhase(addr, 5, "write mem addr NACK, abort cmd (device has left write memory)",
                   "write mem addr unexpected resp, retry") != 1)
        return -1;
    // Length byte, data, check byte, with the length included in the XOR. Four data bytes give a
    // block of six that starts with 03.
    uint8_t block[256 + 2];
    block[0] = uint8_t(len - 1);
    std::memcpy(block + 1, data, len);
    block[len + 1] = at32_xor_checksum(block, len + 1);
    return writePhase(block, len + 2, "write mem data NACK, abort cmd (device has left write memory)",
                      "write mem data unexpected resp, retry") == 1
               ? 0
               : -1;
}

void at32_flush_recv(uint32_t timeout_ms)
{
    if (!g_dev)
        return;
    int discarded = 0;
    // The timeout applies to each read, not to the whole flush, and the cap of 512 ends the loop
    // when reports keep coming.
    while (discarded < 512 && !stopped() && g_dev->readTimeout(g_recv, sizeof(g_recv), int(timeout_ms)) > 0)
        ++discarded;
    if (discarded > 0)
        AT32_LOG("at32 flush residual packets: %d", discarded);
    if (discarded >= 512)
        AT32_LOG("at32 flush hit max packet limit %d, channel may still hold residual data", 512);
}

int at32_resync_cmd_session()
{
    // The bytes of at32_get_version_cmd, which changes nothing on the chip and has a data reply
    // that is easy to recognise.
    static const uint8_t probe[2] = {0x01, 0xFE};
    static const uint8_t align = 0x00;
    for (int round = 1; round <= 4; ++round) {
        if (stopped()) {
            AT32_LOG("at32 resync aborted by stop request");
            return -1;
        }
        at32_flush_recv(200);
        if (at32_cmd_send(probe, 2, kPhaseTimeoutMs) == 0) {
            uint8_t reply[AT32_RECV_MAX];
            uint32_t n = sizeof(reply);
            if (dataReply(reply, &n, kPhaseTimeoutMs, true) == 1) {
                AT32_LOG("at32 resync ok at round %d", round);
                return 0;
            }
        }
        // If the chip still waits for part of an earlier block, the two probe bytes were taken as
        // its contents. One odd byte shifts the stream, so that a later probe starts on a command
        // boundary. Its result is ignored because the next probe shows whether it helped.
        at32_cmd_send(&align, 1, kPhaseTimeoutMs);
        AT32_LOG("at32 resync round %d fail, send 1 align byte then probe again", round);
    }
    AT32_LOG("at32 resync cmd session failed after %d rounds", 4);
    return -1;
}

namespace {

// Unlike writePhase this repeats after a NACK as well, and it checks for a stop request before
// each attempt.
bool ackedPhase(const uint8_t* data, uint32_t len, const char* nackText)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (stopped())
            return false;
        if (phase(data, len, kPhaseTimeoutMs))
            return true;
        if (nackText)
            AT32_LOG("%s, retry %d", nackText, attempt);
    }
    return false;
}

}  // namespace

int at32_jump_cmd(uint32_t address)
{
    static const uint8_t cmd[2] = {0x21, 0xDE};
    uint8_t addr[5];
    addressBlock(address, addr);
    // The address may follow only after the command is acknowledged; the short circuit keeps it
    // back otherwise.
    if (!ackedPhase(cmd, 2, "jump cmd NACK") || !ackedPhase(addr, 5, "jump addr NACK"))
        return -1;
    return 0;
}

int at32_firmware_crc_cmd(uint32_t address, uint16_t sector_count, uint32_t* crc)
{
    static const uint8_t cmd[2] = {0xAC, 0x53};
    uint8_t addr[5];
    addressBlock(address, addr);
    uint8_t countBlock[3];
    // The count less one, high byte first, then the complement of their XOR, not the plain XOR
    // used for the address: 64 sectors give 00 3F and the check byte C0.
    countBlock[0] = uint8_t((sector_count - 1) >> 8);
    countBlock[1] = uint8_t(sector_count - 1);
    countBlock[2] = uint8_t(~(countBlock[0] ^ countBlock[1]));
    if (!ackedPhase(cmd, 2, nullptr) || !ackedPhase(addr, 5, nullptr) || !ackedPhase(countBlock, 3, nullptr))
        return -1;
    if (!g_dev) {
        AT32_LOG("at32 crc recv: hid dev is null");
        return -1;
    }
    uint8_t got[8];
    uint32_t n = 0;
    const uint64_t start = get_system_timestamp_ms();
    for (;;) {
        if (stopped()) {
            AT32_LOG("at32 crc recv aborted by stop request");
            return -1;
        }
        // The result is a bare four-byte value, read here for up to 2 s counted from the last
        // acknowledged phase.
        const int r = readSlice(start, 2000);
        const int count = r > 0 ? hid_carrier_payload_len(g_recv, r) : -1;
        if (count > 0 && n + uint32_t(count) <= sizeof(got)) {
            std::memcpy(got + n, g_recv + 4, size_t(count));
            n += uint32_t(count);
        }
        // Four bytes complete the value, high byte first: 12 34 56 78 becomes 0x12345678. Bytes
        // beyond the fourth are ignored.
        if (n >= 4) {
            *crc = (uint32_t(got[0]) << 24) | (uint32_t(got[1]) << 16) | (uint32_t(got[2]) << 8) | got[3];
            return 0;
        }
        if (get_system_timestamp_ms() - start >= 2000) {
            AT32_LOG("at32 crc recv timeout");
            return -1;
        }
    }
}

// CRC-32 with the top bit first and without a final inversion. The result can be passed back in as
// crc, so a long range may be fed in pieces, as startUpgrade does for the erased bytes. From crc 0
// the byte 0x01 moves up to the top bit in seven shifts, and the eighth leaves 0x04C11DB7.
uint32_t at32_crc32_update(uint32_t crc, const uint8_t* data, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}
