// The registry's saved-list loader (key repair included) over any file content. Every
// loaded record is offline with a unique key, and what a save writes loads back to the
// same configured devices.

#include "FuzzQuiet.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceManage.h"
#include "VnClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Holds what has to exist once per process; the registries themselves are built anew for each
// input, on the same folder. One registry loads the fuzzed list and saves it, then a second one
// loads the result, and the two are compared by key and connection type. The input file is
// truncated and rewritten at the start of a run, so nothing saved for an earlier input is read.
struct Harness {
    Harness()
    {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        SupportDeviceConfig::initSupportDeviceConfig();
    }
    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    vn::ManualClock clock;
};

QMap<QString, int> configured(const VideoDeviceManage& r)
{
    QMap<QString, int> out;
    for (const auto& d : r.getAllConfiguredDevices())
        out.insert(d.deviceKey(), int(d.connectedType()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const QString path = h.dir.path() + QStringLiteral("/wiressDeviceListConfig.json");
    {
        QFile f(path);
        vn::fuzz::check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "write input");
        f.write(vn::fuzz::bytesOf(data, size));
    }
    QMap<QString, int> first;
    {
        // Scoped so that this registry is gone before the second one reads the folder.
        VideoDeviceManage r(VideoDeviceManage::Options{h.dir.path(), h.clock.clock(), nullptr, nullptr, {}});
        QSet<QString> keys;
        for (const auto& d : r.getAllVideoDevices()) {
            // Has to come before the insert, or each key would be found as its own duplicate.
            vn::fuzz::check(!keys.contains(d.deviceKey()), "one record per key");
            keys.insert(d.deviceKey());
            vn::fuzz::check(d.connectedSta() == CONNECTED_STA_INITIAL && !d.isSaved() && !d.isUsbInserted(),
                            "loaded records are offline");
        }
        // Taken before the save, so it is what the loader made of the input.
        first = configured(r);
        // Delivers events already posted before the flush asks for any pending save to be written.
        QCoreApplication::processEvents();
        r.flushPendingSave();
    }
    VideoDeviceManage again(VideoDeviceManage::Options{h.dir.path(), h.clock.clock(), nullptr, nullptr, {}});
    // Only the key and connection type of configured devices are compared; other fields may differ
    // without failing here.
    vn::fuzz::check(configured(again) == first, "a save loads back to the same configured devices");
    return 0;
}
