// The monitor's pull buffer: a 7680-byte block write and read, and a 4096-byte sink
// read, beside libjack's jack_ringbuffer on the same sizes in the same run.
#include "AudioPullDevice.h"

#include <benchmark/benchmark.h>

#include <jack/ringbuffer.h>
#include <vector>

namespace {
constexpr size_t kBlock = 7680;
constexpr size_t kSinkRead = 4096;
constexpr size_t kRing = 7 * kBlock + 1;

void BM_PullBuffer_Block(benchmark::State& state)
{
    AudioPullBuffer b(kRing);
    std::vector<char> in(kBlock, 1), out(kBlock);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.write(in.data(), kBlock));
        benchmark::DoNotOptimize(b.read(out.data(), kBlock));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
}

void BM_JackRingbuffer_Block(benchmark::State& state)
{
    jack_ringbuffer_t* rb = jack_ringbuffer_create(kRing);
    std::vector<char> in(kBlock, 1), out(kBlock);
    for (auto _ : state) {
        if (jack_ringbuffer_write_space(rb) >= kBlock)
            benchmark::DoNotOptimize(jack_ringbuffer_write(rb, in.data(), kBlock));
        benchmark::DoNotOptimize(jack_ringbuffer_read(rb, out.data(), kBlock));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
    jack_ringbuffer_free(rb);
}

// The sink pulls 4096 bytes while the mixer keeps one block ahead.
void BM_PullBuffer_SinkRead(benchmark::State& state)
{
    AudioPullBuffer b(kRing);
    std::vector<char> in(kBlock, 1), out(kSinkRead);
    for (auto _ : state) {
        if (b.available() < kSinkRead)
            b.write(in.data(), kBlock);
        benchmark::DoNotOptimize(b.read(out.data(), kSinkRead));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSinkRead));
}

void BM_JackRingbuffer_SinkRead(benchmark::State& state)
{
    jack_ringbuffer_t* rb = jack_ringbuffer_create(kRing);
    std::vector<char> in(kBlock, 1), out(kSinkRead);
    for (auto _ : state) {
        if (jack_ringbuffer_read_space(rb) < kSinkRead)
            jack_ringbuffer_write(rb, in.data(), kBlock);
        benchmark::DoNotOptimize(jack_ringbuffer_read(rb, out.data(), kSinkRead));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSinkRead));
    jack_ringbuffer_free(rb);
}

// The device path the sink takes: watermark check, read and pacing.
void BM_PullDevice_SinkRead(benchmark::State& state)
{
    struct Dev : AudioPullDevice {
        using AudioPullDevice::AudioPullDevice;
        qint64 pull(char* d, qint64 n) { return readData(d, n); }
    };
    AudioPullBuffer b(kRing);
    Dev dev(&b);
    int requests = 0;
    dev.setFrameSize(kBlock);
    dev.setRequestCallback([&] { ++requests; });
    dev.open(QIODevice::ReadOnly);
    std::vector<char> in(kBlock, 1), out(kSinkRead);
    for (auto _ : state) {
        if (b.available() < kSinkRead)
            b.write(in.data(), kBlock);
        benchmark::DoNotOptimize(dev.pull(out.data(), kSinkRead));
    }
    benchmark::DoNotOptimize(requests);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSinkRead));
}
}  // namespace

BENCHMARK(BM_PullBuffer_Block);
BENCHMARK(BM_JackRingbuffer_Block);
BENCHMARK(BM_PullBuffer_SinkRead);
BENCHMARK(BM_JackRingbuffer_SinkRead);
BENCHMARK(BM_PullDevice_SinkRead);
BENCHMARK_MAIN();
