// The tracking mappings, the smoother and the PTZ view model's report handler on
// arbitrary floats and preview geometry (NaN, infinities, a crop window of no size):
// no frame that is not finite ever reaches the overlay.
#include "FakePtzPeers.h"
#include "FuzzQuiet.h"
#include "PtzDeviceOptVM.h"
#include "PtzTrackMath.h"
#include "RegistryFakes.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>

namespace {

// Cuts the input into typed values, which set one preview geometry and then drive a series of
// tracking reports. Each report takes two paths: straight through the mapping functions and a
// local smoother, and as a signal to the view model, whose own output is checked by the slot
// connected in World. The geometry is written to the preview record before any report, so both
// paths work with the same one. World is built once, so the view model carries its state from one
// input to the next.
struct Reader {
    const uint8_t* data;
    size_t size;
    // Copies no more than what is left, and the value starts zeroed: a float taken with two bytes
    // left gets those two and zeros for the rest. At the end of the input it returns zero.
    template <typename T> T take()
    {
        T v{};
        const size_t n = std::min(size, sizeof(T));
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
};

struct World {
    World()
    {
        registry = &fx.make();
        fx.installAll(*registry);
        VideoDeviceInfo d = makeDevice("R47", 0x0116, 1, 1, 4);
        FirmwareConfig f;
        f.setFirmwareVersion2("1.1.1");
        d.setFirmwareConfig(f);
        DeviceCtrlConfig c;
        c.deviceMode = DeviceMode(0);
        d.setDeviceCtrlConfig(c);
        registry->addVideoDevice(d);
        registry->setControlledDevice({"R47", 4});
        fx.advance(500);
        info = peers.addPreview("R47");
        vm = std::make_unique<PtzDeviceOptVM>(registry, &peers, fx.clock.clock());
        // Checks what the view model emits, whatever reports went in; abort makes the fuzzer
        // record the input.
        QObject::connect(vm.get(), &PtzDeviceOptVM::sigVizaTrackingResult,
                         [](double x, double y, double w, double h, int, double conf) {
                             if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
                                 !std::isfinite(conf))
                                 std::abort();
                         });
    }
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakePtzPeers peers;
    AvDeviceInfo* info = nullptr;
    // Declared last, so it is destroyed before the registry fixture and the peers it points to.
    std::unique_ptr<PtzDeviceOptVM> vm;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static World world;

    Reader r{data, size};
    ptz_track::PreviewGeometry g;
    g.rotation = r.take<int>();
    const auto flags = r.take<uint8_t>();
    g.hFlip = flags & 1;
    g.vFlip = flags & 2;
    g.ptzX = r.take<float>();
    g.ptzY = r.take<float>();
    g.ptzW = r.take<float>();
    g.ptzH = r.take<float>();
    world.info->set_rotation(g.rotation);
    world.info->set_hFlip(g.hFlip);
    world.info->set_vFlip(g.vFlip);
    world.info->set_ptzX(g.ptzX);
    world.info->set_ptzY(g.ptzY);
    world.info->set_ptzW(g.ptzW);
    world.info->set_ptzH(g.ptzH);

    if (flags & 4)
        world.vm->confirmVizaTrackTarget(r.take<double>(), r.take<double>(), r.take<double>(), r.take<double>());
    ptz_track::TrackSmoother smoother;
    // A full report takes 1 + 1 + 5 * 4 = 22 bytes. A shorter tail is filled with zeros, and each
    // round uses up at least one byte, so the loop ends.
    while (r.size > 0) {
        const auto mode = r.take<uint8_t>();
        const auto id = r.take<uint8_t>();
        const float x = r.take<float>(), y = r.take<float>(), w = r.take<float>(), h = r.take<float>();
        const float conf = r.take<float>();
        const ptz_track::Box back = ptz_track::videoToPreview(x, y, w, h, g);
        (void)ptz_track::previewToVideo(back, g);
        const ptz_track::Box s = smoother.apply(id, uint32_t(ptz_track::geometryKey(g)), back);
        // A finite result is demanded only for a finite box with a positive size; other boxes need
        // only pass through without a crash.
        if (ptz_track::isFinite(back) && back.w > 0 && back.h > 0 && !ptz_track::isFinite(s))
            std::abort();
        // The raw floats are sent, not the mapped box, so the view model has to do its own mapping
        // and filtering. The mask keeps the mode in 0 to 7.
        emit world.peers.objectTrackReport("R47", ObjectTrackMode(mode & 7), id, x, y, w, h, conf);
    }
    return 0;
}
