// Receive throughput over maximal fragmented messages, clear and encrypted, and the
// cost of sending one encrypted command.
#include "lib_vlink.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Bytes sent by the transmitting link, in order. It is global because the send callback is a plain
// function and can't capture a local buffer.
std::vector<uint8_t> g_wire;

void collect(lib_vlink_init_info, const uint8_t *frame, uint16_t len)
{
    g_wire.insert(g_wire.end(), frame, frame + len);
}

void discard(lib_vlink_init_info, const uint8_t *, uint16_t) {}

void onDispatch(lib_vlink_t *, uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t *, uint16_t len)
{
    benchmark::DoNotOptimize(len);
}

// The caller ends the returned link with lib_vlink_exit. Both ends are built here, so they share
// the same key.
lib_vlink_t *make(bool crypto, lib_vlink_send_cb send)
{
    lib_vlink_init_info info{};
    info.send_cb = send;
    info.crypto_enable = crypto ? 1 : 0;
    info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
    // Exactly 16 bytes, the AES-128 key length; the string's terminating zero is not copied.
    std::memcpy(info.key, "bench-link-key16", 16);
    info.dispatch_cb = onDispatch;
    lib_vlink_t *i = lib_vlink_create(&info);
    lib_vlink_start(i);
    return i;
}

void BM_Receive(benchmark::State &state)
{
    const bool crypto = state.range(0) != 0;
    // The benchmark library may call this function repeatedly, and collect only appends, so
    // earlier traffic must go first.
    g_wire.clear();
    lib_vlink_t *tx = make(crypto, collect);
    std::vector<uint8_t> payload(crypto ? 13791 : 13820, 'x');
    lib_vlink_packet_info_s info{};
    for (int k = 0; k < 8; ++k)
        lib_vlink_high_speed_send_ctrl_packet(tx, &info, crypto ? 5 : 1, 6, 4, 16, payload.data(),
                                              static_cast<uint32_t>(payload.size()));
    lib_vlink_t *rx = make(crypto, discard);
    // The same eight recorded messages are replayed into one receiver on each iteration.
    for (auto _ : state)
        lib_vlink_receive_stream(rx, g_wire.data(), g_wire.size());
    // Throughput counts bytes on the wire, framing included, rather than payload bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_wire.size()));
    lib_vlink_exit(tx);
    lib_vlink_exit(rx);
}
BENCHMARK(BM_Receive)->Arg(0)->Arg(1);

void BM_SendEncryptedCommand(benchmark::State &state)
{
    // Output is thrown away, so the timing covers building and encrypting the command but no
    // transport.
    lib_vlink_t *tx = make(true, discard);
    lib_vlink_packet_info_s info{};
    lib_vlink_rist_push_start_info_s start{};
    std::strcpy(start.rist_url, "rist://192.168.1.10:6000");
    start.video_width = 1920;
    start.video_height = 1080;
    for (auto _ : state)
        benchmark::DoNotOptimize(lib_vlink_send_rist_push_start_set_cmd(tx, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, &info, &start));
    lib_vlink_exit(tx);
}
BENCHMARK(BM_SendEncryptedCommand);

} // namespace

BENCHMARK_MAIN();
