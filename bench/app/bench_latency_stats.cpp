// LatencyStats::report from 1, 4 and 8 reporter threads while another thread takes
// snapshots every millisecond, beside the same record kept under one mutex.
#include "LatencyStats.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The same per-node record as LatencyStats, with one lock around all of it.
class OneMutexStats {
public:
    // Here ts is both the capture time and the frame's identity across nodes. The node indexes
    // slots_ unchecked, so it must be 0 to 12.
    void report(int node, qint64 ts)
    {
        // Read before taking the lock, so waiting for the mutex doesn't add to the recorded
        // latency.
        const qint64 now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const double lat = double(now - ts);
        std::lock_guard<std::mutex> lock(mutex_);
        double seg = 0;
        bool haveSeg = false;
        // The segment is the time since the previous node saw the same frame: ts 1000 reported at
        // 1005 by node 0 and at 1012 by node 1 gives latencies 5 and 12, a segment of 7. Node 0
        // has no predecessor, and a frame already overwritten in the ring adds no segment.
        if (node > 0) {
            for (const Entry& e : slots_[node - 1].ring) {
                if (e.ts == ts) {
                    seg = lat - e.lat;
                    haveSeg = true;
                    break;
                }
            }
        }
        Slot& s = slots_[node];
        if (haveSeg) {
            s.segSum += seg;
            ++s.segCount;
        }
        s.ring[s.pos] = {ts, lat};
        s.pos = (s.pos + 1) % 64;
        if (s.windowStart == 0)
            s.windowStart = now;
        ++s.frames;
        s.latSum += lat;
        // Zero stands for "none yet": a node's first report has no gap, and a zero gapMin takes
        // the next gap whatever its size.
        if (s.lastReport != 0) {
            const double gap = double(now - s.lastReport);
            s.gapSum += gap;
            if (s.gapMin == 0 || s.gapMin > gap)
                s.gapMin = gap;
            if (gap > s.gapMax)
                s.gapMax = gap;
        }
        s.lastReport = now;
    }
    void snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Slot& s : slots_) {
            benchmark::DoNotOptimize(s.frames ? s.latSum / s.frames : 0.0);
            s.frames = 0;
            // The rings and lastReport are kept, so segments and gaps carry on across a snapshot.
            s.latSum = s.segSum = s.gapSum = s.gapMin = s.gapMax = 0;
            s.segCount = 0;
        }
    }

private:
    struct Entry {
        qint64 ts = 0;
        double lat = 0;
    };
    struct Slot {
        std::array<Entry, 64> ring{};
        int pos = 0;
        quint32 frames = 0, segCount = 0;
        double latSum = 0, segSum = 0, gapSum = 0, gapMin = 0, gapMax = 0;
        qint64 lastReport = 0, windowStart = 0;
    };
    std::mutex mutex_;
    std::array<Slot, 13> slots_;
};

template <class Snap> struct Snapper {
    std::atomic<bool> stop{false};
    std::thread thread;
    void start(Snap snap)
    {
        // Reset before the thread starts, since the same object is started again for each run.
        stop = false;
        thread = std::thread([this, snap] {
            // Relaxed order is enough: the flag carries no other data, and join() does the
            // synchronising.
            while (!stop.load(std::memory_order_relaxed)) {
                snap();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void finish()
    {
        stop = true;
        thread.join();
    }
};

// Each reporter thread walks its frames through the first seven nodes, as a camera does.
template <class Report> void runReporter(benchmark::State& state, Report report)
{
    // Threads start 100 s apart so that their frames don't share timestamps. Within a thread each
    // frame is 1 ms older than the last, which keeps it distinct in the ring.
    const qint64 base =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        5 - state.thread_index() * 100000;
    qint64 frame = 0;
    int node = 0;
    for (auto _ : state) {
        report(node, base - frame);
        if (++node == 7) {
            node = 0;
            ++frame;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

Snapper<std::function<void()>> g_snapper;
OneMutexStats* g_oneMutex = nullptr;

void BM_LatencyReport(benchmark::State& state)
{
    LatencyStats& stats = LatencyStats::Instance();
    // The library holds all threads at the start and at the end of the timed loop, so what thread
    // 0 sets up before it is ready for the others, and what it tears down after it is no longer in
    // use.
    if (state.thread_index() == 0) {
        stats.setEnabled(true);
        g_snapper.start([&stats] { benchmark::DoNotOptimize(stats.takeSnapshot()); });
    }
    runReporter(state, [&stats](int node, qint64 ts) { stats.report(LatencyStats::Node(node), ts); });
    if (state.thread_index() == 0)
        g_snapper.finish();
}
// Wall time is needed here, as CPU time would leave out threads blocked on a lock.
BENCHMARK(BM_LatencyReport)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_LatencyReportOneMutex(benchmark::State& state)
{
    if (state.thread_index() == 0) {
        g_oneMutex = new OneMutexStats;
        g_snapper.start([] { g_oneMutex->snapshot(); });
    }
    runReporter(state, [](int node, qint64 ts) { g_oneMutex->report(node, ts); });
    if (state.thread_index() == 0) {
        // The snapshot thread dereferences g_oneMutex, so it is joined before the delete.
        g_snapper.finish();
        delete g_oneMutex;
        g_oneMutex = nullptr;
    }
}
BENCHMARK(BM_LatencyReportOneMutex)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
