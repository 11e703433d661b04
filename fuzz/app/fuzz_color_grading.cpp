// The colour-grading view model over outside input: a .cube file of any text (sizes
// whose cube passes 32 bits included), and the camera's simple-HSL reply of any bytes.
// A table is empty or 4374 bytes with every sample in its plane's range; a reply leaves
// at most six picked colours, each "#rrggbb", and every offset in 0..255.
#include "FakeColorGradingPeers.h"
#include "FuzzQuiet.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

struct Harness {
    Harness()
    {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
        rig = new GradingRig();
        path = dir.filePath("f.cube");
    }
    QGuiApplication* app = nullptr;
    GradingRig* rig = nullptr;
    QTemporaryDir dir;
    QString path;
};

void checkOffsets(const ColorGradingVM::HslOffsets& o)
{
    for (int v : {o.hue, o.saturation, o.brightness})
        vn::fuzz::check(v >= 0 && v <= 255, "offset in 0..255");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (size == 0)
        return 0;
    ColorGradingVM& vm = *h.rig->vm;
    const QByteArray bytes = vn::fuzz::bytesOf(data + 1, size - 1);
    if (data[0] & 1) {
        QFile f(h.path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        const QByteArray t = vm.parseCubeToLut3d(h.path);
        vn::fuzz::check(t.isEmpty() || t.size() == 4374, "table size");
        for (int i = 0; i + 1 < t.size(); i += 2) {
            const int v = quint8(t[i]) | (quint8(t[i + 1]) << 8);
            vn::fuzz::check(v <= ((i / 1458) == 1 ? 4095 : 1023), "sample in its plane's range");
        }
        return 0;
    }
    vm.onSimpleHslRecv(bytes);
    const auto& picked = vm.pickedColors();
    vn::fuzz::check(picked.size() <= 6, "at most six picked colours");
    for (const auto& p : picked) {
        vn::fuzz::check(p.color.size() == 7 && p.color.startsWith('#'), "picked colour text");
        checkOffsets(p.offsets);
    }
    for (const auto& a : ColorGradingVM::kPresetAnchors)
        checkOffsets(vm.presetOffsets(a.preset));
    const QByteArray payload = vm.buildSimpleHslData();
    vn::fuzz::check(payload.size() == 36 || (payload.size() - 1) == 6 * quint8(payload[0]), "payload form");
    return 0;
}
