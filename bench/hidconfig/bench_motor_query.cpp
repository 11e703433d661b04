// How long the synchronous motor-position query holds its caller (the GUI thread in
// the program): one query over a simulated camera's HID channel whose replies take
// 0, 5 or 20 ms, and one the camera never answers (the 200-poll time-out).
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures how long a caller is blocked by one motor-position query against a simulated camera.
// Channel wires the whole path: a simulated backend and device, a camera that answers on it, and
// the real controller that sends and receives. The benchmark then delays or mutes the replies and
// counts the successful ones.
constexpr quint16 kVid = 0x328F;
constexpr quint16 kPid = 0x0116;

struct Channel {
    Channel()
    {
        SupportDeviceConfig::initSupportDeviceConfig();
        VnHidCmdHelper::setHidProtocolVerProvider(
            [](quint16 vid, quint16 pid) { return SupportDeviceConfig::getHidProtocolVer(vid, pid); });
        // The device must exist before openPath below asks for the same path.
        device = backend.addDevice("/dev/hidraw90", kVid, kPid, L"BENCH", 0xFF00);
        camera = std::make_shared<vn::sim::SimHidCamera>(vn::sim::simModelPtzV2());
        camera->attach(device);
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        ctrl = UsbHidCtrlFactory::fromDevice(backend.openPath("/dev/hidraw90"), std::make_shared<VnHidCmdV2RecvFsm>(),
                                             {}, {}, timing);
    }
    ~Channel()
    {
        // The controller goes first, while the provider and the simulated device it was opened on
        // still exist. The provider is global state and would otherwise outlive this object.
        ctrl.reset();
        VnHidCmdHelper::setHidProtocolVerProvider({});
    }
    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidDevice> device;
    std::shared_ptr<vn::sim::SimHidCamera> camera;
    std::shared_ptr<UsbHidCtrl> ctrl;
};

void BM_SyncMotorQuery(benchmark::State& state)
{
    Channel ch;
    const int delayMs = int(state.range(0));
    // A negative argument selects the unanswered case; the others are reply delays in
    // milliseconds.
    if (delayMs < 0)
        ch.camera->muteHead({9, 0x63, 1, 1}, -1);
    else
        ch.device->setReplyDelayMs(delayMs);
    int answered = 0;
    for (auto _ : state) {
        VnHidCmdHelper::hidCmdSendGetMotorPos(
            ch.ctrl.get(), MotorType::Roll, true,
            [&](RetType ret, const quint8*, quint16) { answered += ret == RetType::Success ? 1 : 0; }, 200);
    }
    // The share of queries that succeeded: 1 if all were answered, 0 if none.
    state.counters["answered"] = double(answered) / double(state.iterations());
}
// Wall time is needed because the caller mostly waits, which CPU time would hardly show.
BENCHMARK(BM_SyncMotorQuery)
    ->Arg(0)
    ->Arg(5)
    ->Arg(20)
    ->Arg(-1)
    ->ArgName("replyDelayMs")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Logging is silenced so that message output does not add to the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
